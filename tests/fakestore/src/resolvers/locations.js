'use strict';

const { connection, sortRows } = require('../paging');
const { searchPredicate } = require('../search');
const { gid } = require('../wire');

const LOCATION_SEARCH = { words: (location) => location.name, filters: {} };

const LOCATION_SORT = {
    ID: (location) => location.id,
    RELEVANCE: (location) => location.id,
    NAME: (location) => location.name,
};

// Active locations, and on request the deactivated ones and the legacy
// locations of fulfillment services.
function locationsConnection(store, args) {
    const matches = searchPredicate(args.query, LOCATION_SEARCH);
    const wanted = (location) =>
        (location.isActive || args.includeInactive) && (!location.legacy || args.includeLegacy) && matches(location);
    const idOf = (location) => location.id;
    const sortValue = LOCATION_SORT[args.sortKey] ?? idOf;
    const rows = sortRows(store.locations.filter(wanted), idOf, sortValue);
    return connection(rows, args, { field: 'locations', idOf, sortValue });
}

function hasInventory(location, store) {
    return store.products.some((product) => product.variants.some((variant) =>
        variant.inventoryItem.levels.some((level) => level.locationId === location.id)));
}

function formatted(address) {
    const cityLine = [address.zip, address.city].filter(Boolean).join(' ');
    return [address.address1, address.address2, cityLine, address.province, address.country].filter(Boolean);
}

module.exports = {
    QueryRoot: {
        locations: (_root, args, { store }) => locationsConnection(store, args),
    },
    Location: {
        id: (location) => gid('Location', location.id),
        activatable: (location) => !location.isActive,
        deactivatable: (location) => location.isActive && !location.legacy,
        deletable: (location) => !location.isActive,
        hasActiveInventory: (location, _args, { store }) => hasInventory(location, store),
        legacyResourceId: (location) => String(location.id),
    },
    LocationAddress: {
        formatted,
    },
};
