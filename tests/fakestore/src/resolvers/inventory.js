'use strict';

const { applyItemChanges, checkItemChanges } = require('../inventoryItems');
const { listConnection } = require('../paging');
const { mutationResolver, userError } = require('../userErrors');
const { decimal, gid, idOfType, inventoryLevelGid, parseGid, requireIdOfType } = require('../wire');

function levelOf(text, store) {
    const parsed = parseGid(text);
    return parsed?.type === 'InventoryLevel' ? store.node(parsed) : null;
}

function updateItem({ id, input }, { store }) {
    const item = store.find('InventoryItem', idOfType(id, 'InventoryItem'));
    if (!item)
        return { inventoryItem: null, userErrors: [userError(['id'], 'Inventory item does not exist')] };
    const errors = checkItemChanges(input);
    if (errors.length > 0)
        return { inventoryItem: null, userErrors: errors };
    applyItemChanges(item, input, store.touch());
    return { inventoryItem: item, userErrors: [] };
}

function adjustQuantity({ input }, { store }) {
    const level = levelOf(input.inventoryLevelId, store);
    if (!level)
        return { inventoryLevel: null, userErrors: [userError(['input', 'inventoryLevelId'], 'Inventory level does not exist')] };
    level.available += input.availableDelta;
    level.updatedAt = store.touch();
    return { inventoryLevel: level, userErrors: [] };
}

function activate({ inventoryItemId, locationId, available }, { store }) {
    const item = store.find('InventoryItem', idOfType(inventoryItemId, 'InventoryItem'));
    const location = store.find('Location', idOfType(locationId, 'Location'));
    const errors = [];
    if (!item)
        errors.push(userError(['inventoryItemId'], 'Inventory item does not exist'));
    if (!location)
        errors.push(userError(['locationId'], 'Location does not exist'));
    else if (!location.isActive)
        errors.push(userError(['locationId'], `${location.name} is not active`));
    if (errors.length > 0)
        return { inventoryLevel: null, userErrors: errors };
    let level = item.levels.find((candidate) => candidate.locationId === location.id);
    if (!level) {
        level = {
            __typename: 'InventoryLevel',
            itemId: item.id,
            locationId: location.id,
            available: available ?? 0,
            incoming: 0,
            updatedAt: store.touch(),
        };
        item.levels.push(level);
    }
    return { inventoryLevel: level, userErrors: [] };
}

// An item stays stocked at one location at least, as in the store.
function deactivate({ inventoryLevelId }, { store }) {
    const level = levelOf(inventoryLevelId, store);
    if (!level)
        return { userErrors: [userError(['inventoryLevelId'], 'Inventory level does not exist')] };
    const item = store.find('InventoryItem', level.itemId);
    if (item.levels.length === 1) {
        const name = store.find('Location', level.locationId)?.name ?? 'this location';
        return {
            userErrors: [userError(['inventoryLevelId'],
                `The product couldn't be unstocked from ${name} because products need to be stocked at a minimum of 1 location.`)],
        };
    }
    item.levels = item.levels.filter((candidate) => candidate !== level);
    item.updatedAt = store.touch();
    return { userErrors: [] };
}

module.exports = {
    QueryRoot: {
        inventoryItem: (_root, { id }, { store }) => store.find('InventoryItem', requireIdOfType(id, 'InventoryItem')),
    },
    Mutation: {
        inventoryItemUpdate: mutationResolver('inventoryItemUpdate', { inventoryItem: null }, updateItem),
        inventoryAdjustQuantity: mutationResolver('inventoryAdjustQuantity', { inventoryLevel: null }, adjustQuantity),
        inventoryActivate: mutationResolver('inventoryActivate', { inventoryLevel: null }, activate),
        inventoryDeactivate: mutationResolver('inventoryDeactivate', {}, deactivate),
    },
    InventoryItem: {
        id: (item) => gid('InventoryItem', item.id),
        duplicateSkuCount: (item, _args, { store }) => {
            const sku = store.variantOf(item).sku;
            if (!sku)
                return 0;
            return store.products.reduce((count, product) =>
                count + product.variants.filter((variant) => variant.inventoryItem !== item && variant.sku === sku).length, 0);
        },
        inventoryLevels: (item, args) => listConnection(item.levels, args, 'inventoryLevels', (level) => level.locationId),
        legacyResourceId: (item) => String(item.id),
        locationsCount: (item) => item.levels.length,
        sku: (item, _args, { store }) => store.variantOf(item).sku,
        unitCost: (item, _args, { store }) =>
            item.unitCost === null ? null : { amount: decimal(item.unitCost), currencyCode: store.shop.currencyCode },
    },
    InventoryLevel: {
        id: inventoryLevelGid,
        canDeactivate: (level, _args, { store }) => store.find('InventoryItem', level.itemId).levels.length > 1,
        deactivationAlert: () => null,
        location: (level, _args, { store }) => store.find('Location', level.locationId),
    },
};
