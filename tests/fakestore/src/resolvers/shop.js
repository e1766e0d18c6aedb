'use strict';

module.exports = {
    QueryRoot: {
        shop: (_root, _args, { store }) => store.shop,
    },
};
