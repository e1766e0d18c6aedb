'use strict';

const { GraphQLError } = require('graphql');

// The store's wire conventions: global ids, money and decimal texts, and
// date-times in UTC without fractions of a second.

const GID = /^gid:\/\/shopify\/([A-Za-z]+)\/(\d+)(?:\?(.*))?$/;

function gid(type, id) {
    return `gid://shopify/${type}/${id}`;
}

// An inventory level is the quantity of one item at one location; its id
// names both.
function inventoryLevelGid(level) {
    return `${gid('InventoryLevel', level.locationId)}?inventory_item_id=${level.itemId}`;
}

// Splits a global id into its type, number and query parameters; null for a
// text that is not a global id.
function parseGid(text) {
    const match = GID.exec(String(text));
    if (!match)
        return null;
    return { type: match[1], id: Number(match[2]), params: new URLSearchParams(match[3] ?? '') };
}

// Like parseGid, but a malformed id is an error, worded as the store words it.
function requireGid(text) {
    const parsed = parseGid(text);
    if (!parsed)
        throw new GraphQLError(`Invalid global id '${text}'`, {
            extensions: { code: 'argumentLiteralsIncompatible', typeName: 'CoercionError' },
        });
    return parsed;
}

// The number of a global id of the given type, or null.
function idOfType(text, type) {
    const parsed = parseGid(text);
    return parsed && parsed.type === type ? parsed.id : null;
}

// The same for an argument that must be a global id: a malformed one is an error.
function requireIdOfType(text, type) {
    const parsed = requireGid(text);
    return parsed.type === type ? parsed.id : null;
}

const DECIMAL = /^-?\d+(\.\d+)?$/;

function isDecimalText(text) {
    return DECIMAL.test(text);
}

// Money as the store writes it: two decimals ("12.50").
function money(value) {
    return Number(value).toFixed(2);
}

// A Decimal as the store writes it: at least one decimal ("4.5", "10.0").
function decimal(value) {
    const number = Number(value);
    return Number.isInteger(number) ? number.toFixed(1) : String(number);
}

function dateTime(ms) {
    return new Date(ms).toISOString().replace(/\.\d{3}Z$/, 'Z');
}

function parseDateTime(text) {
    return Date.parse(text);
}

module.exports = {
    gid,
    inventoryLevelGid,
    parseGid,
    requireGid,
    idOfType,
    requireIdOfType,
    isDecimalText,
    money,
    decimal,
    dateTime,
    parseDateTime,
};
