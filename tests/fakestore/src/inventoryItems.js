'use strict';

const { userError } = require('./userErrors');
const { decimal } = require('./wire');

// Changes of an inventory item, made by inventoryItemUpdate and, for the
// members a variant carries, by productVariantUpdate. Null or an empty text
// clears an optional value.

const HS_CODE = /^\d{6,13}$/;

function checkItemChanges(changes) {
    const errors = [];
    if (changes.cost != null && Number(changes.cost) < 0)
        errors.push(userError(['cost'], 'Cost must be greater than or equal to 0'));
    const code = changes.harmonizedSystemCode;
    if (code != null && code !== '' && !HS_CODE.test(code))
        errors.push(userError(['harmonizedSystemCode'], 'Harmonized system code must be between 6 and 13 digits'));
    return errors;
}

function applyItemChanges(item, changes, at) {
    if ('cost' in changes)
        item.unitCost = changes.cost === null ? null : decimal(changes.cost);
    for (const key of ['tracked', 'requiresShipping'])
        if (key in changes && changes[key] !== null)
            item[key] = changes[key];
    for (const key of ['countryCodeOfOrigin', 'provinceCodeOfOrigin', 'harmonizedSystemCode'])
        if (key in changes)
            item[key] = changes[key] === '' ? null : changes[key];
    item.updatedAt = at;
}

module.exports = { checkItemChanges, applyItemChanges };
