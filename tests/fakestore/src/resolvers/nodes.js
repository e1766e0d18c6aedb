'use strict';

const { GraphQLError } = require('graphql');

const { MAX_PAGE_SIZE } = require('../paging');
const { requireGid } = require('../wire');

// Look-ups by global id: a well-formed id that names nothing gives null; a
// malformed one is an error.
module.exports = {
    QueryRoot: {
        node: (_root, { id }, { store }) => store.node(requireGid(id)),
        nodes: (_root, { ids }, { store }) => {
            if (ids.length > MAX_PAGE_SIZE)
                throw new GraphQLError(`The ids argument may hold at most ${MAX_PAGE_SIZE} ids.`, {
                    extensions: { code: 'MAX_PAGE_SIZE_EXCEEDED', maximum: MAX_PAGE_SIZE },
                });
            return ids.map((id) => store.node(requireGid(id)));
        },
    },
};
