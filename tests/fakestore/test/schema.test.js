'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');

const { loadSchema } = require('../src/schema');

test('the schema has the store\'s types where a guess would differ', () => {
    const schema = loadSchema();
    const countries = schema.getType('CountryCode').getValues().map((value) => value.name);
    assert.equal(countries.length, 245);
    assert.ok(countries.includes('AN'));
    for (const territory of ['AQ', 'AS', 'FM', 'GU', 'MH', 'MP', 'PR', 'PW', 'VI'])
        assert.ok(!countries.includes(territory), territory);
    assert.equal(String(schema.getType('Product').getFields().storefrontId.type), 'StorefrontID!');
    assert.equal(schema.getType('ProductInput').getFields().redirectNewHandle.defaultValue, false);
    assert.deepEqual(Object.keys(schema.getType('StringConnection').getFields()), ['edges', 'pageInfo']);
    const variant = schema.getType('ProductVariantInput').getFields();
    for (const kept of ['title', 'fulfillmentServiceId', 'inventoryManagement'])
        assert.ok(kept in variant, kept);
});
