'use strict';

const { connection } = require('../paging');

// A sorted list of texts as a connection; the cursor's id is the position.
function stringConnection(values, args, field) {
    const positions = new Map(values.map((value, index) => [value, index + 1]));
    return connection(values, args, { field, idOf: (value) => positions.get(value), sortValue: (value) => value });
}

module.exports = {
    QueryRoot: {
        shop: (_root, _args, { store }) => store.shop,
    },
    Shop: {
        productVendors: (_shop, args, { store }) =>
            stringConnection(store.productValues((product) => product.vendor), args, 'productVendors'),
        productTags: (_shop, args, { store }) =>
            stringConnection(store.productValues((product) => product.tags), args, 'productTags'),
        productTypes: (_shop, args, { store }) =>
            stringConnection(store.productValues((product) => product.productType), args, 'productTypes'),
    },
};
