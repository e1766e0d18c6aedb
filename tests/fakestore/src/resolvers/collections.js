'use strict';

const { connection, listConnection, sortRows } = require('../paging');
const { searchPredicate } = require('../search');
const { plainText, truncate } = require('../text');
const { gid, requireIdOfType } = require('../wire');

const COLLECTION_SEARCH = {
    words: (collection) => collection.title,
    filters: {
        collection_type: (value) => {
            const type = value.trim().toLowerCase();
            return (collection) => (collection.ruleSet === null ? 'custom' : 'smart') === type;
        },
    },
};

const COLLECTION_SORT = {
    ID: (collection) => collection.id,
    RELEVANCE: (collection) => collection.id,
    TITLE: (collection) => collection.title,
    UPDATED_AT: (collection) => collection.updatedAt,
};

function collectionsConnection(store, args) {
    const matches = searchPredicate(args.query, COLLECTION_SEARCH);
    const idOf = (collection) => collection.id;
    const sortValue = COLLECTION_SORT[args.sortKey] ?? idOf;
    const rows = sortRows(store.collections.filter(matches), idOf, sortValue);
    return connection(rows, args, { field: 'collections', idOf, sortValue });
}

module.exports = {
    QueryRoot: {
        collections: (_root, args, { store }) => collectionsConnection(store, args),
        collection: (_root, { id }, { store }) => store.find('Collection', requireIdOfType(id, 'Collection')),
    },
    Collection: {
        id: (collection) => gid('Collection', collection.id),
        description: (collection, { truncateAt }) => truncate(plainText(collection.descriptionHtml), truncateAt),
        legacyResourceId: (collection) => String(collection.id),
        products: (collection, args, { store }) => listConnection(store.productsOf(collection), args, 'products'),
        productsCount: (collection, _args, { store }) => store.productsOf(collection).length,
    },
};
