'use strict';

const assert = require('node:assert/strict');
const { after, before, beforeEach, test } = require('node:test');

const { startStore } = require('./fakeStoreClient');

// The mutations as the application sends them.
const PRODUCT_UPDATE = `mutation productUpdate($input: ProductInput!) { productUpdate(input: $input) { product { ...ProductData } userErrors { field message } } }
fragment ProductData on Product { id title status productType vendor descriptionHtml tracksInventory totalInventory totalVariants hasOnlyDefaultVariant hasOutOfStockVariants isGiftCard handle tags seo { title description } createdAt updatedAt publishedAt }`;
const VARIANT_UPDATE = `mutation productVariantUpdate($input: ProductVariantInput!) { productVariantUpdate(input: $input) { productVariant { ...VariantData } userErrors { field message } } }
fragment VariantData on ProductVariant { id title sku barcode displayName availableForSale inventoryQuantity inventoryPolicy price compareAtPrice taxable taxCode weight weightUnit inventoryItem { id requiresShipping tracked countryCodeOfOrigin provinceCodeOfOrigin harmonizedSystemCode unitCost { amount currencyCode } } position createdAt updatedAt }`;
const ITEM_UPDATE = 'mutation inventoryItemUpdate($id: ID!, $input: InventoryItemUpdateInput!) { inventoryItemUpdate(id: $id, input: $input) { userErrors { field message } } }';
const DELETE_IMAGES = `mutation productDeleteImages($id: ID!, $imageIds: [ID!]!) { productDeleteImages(id: $id, imageIds: $imageIds) { deletedImageIds product { ...ProductData } userErrors { field message } } }
fragment ProductData on Product { id title status productType vendor images(first: 20) { edges { node { id altText width height originalSrc transformedSrc(maxWidth: 300, maxHeight: 300)  } } } createdAt updatedAt publishedAt }`;
const ADJUST = 'mutation inventoryAdjustQuantity($input: InventoryAdjustQuantityInput!) { inventoryAdjustQuantity(input: $input) { inventoryLevel { id available } userErrors { field message } } }';
const ACTIVATE = 'mutation inventoryActivate($inventoryItemId: ID!, $locationId: ID!) { inventoryActivate(inventoryItemId: $inventoryItemId, locationId: $locationId) { inventoryLevel { id available } userErrors { field message } } }';
const DEACTIVATE = 'mutation inventoryDeactivate($inventoryLevelId: ID!) { inventoryDeactivate(inventoryLevelId: $inventoryLevelId) { userErrors { field message } } }';

const PRODUCT = 'gid://shopify/Product/1001';
const VARIANT = 'gid://shopify/ProductVariant/200101';
const ITEM = 'gid://shopify/InventoryItem/400101';

let store;
before(async () => {
    store = await startStore();
});
after(() => store.stop());
beforeEach(() => store.control('POST', 'reset'));

async function read(query) {
    const answer = await store.post(query);
    assert.equal(answer.errors, undefined, JSON.stringify(answer.errors));
    return answer.data;
}

async function mutate(query, variables, name) {
    const answer = await store.post(query, variables);
    assert.equal(answer.errors, undefined, JSON.stringify(answer.errors));
    assert.equal(answer.extensions.cost.actualQueryCost, 10);
    return answer.data[name];
}

const productFields = `{ product(id: "${PRODUCT}") { title handle vendor productType status tags seo { title description } descriptionHtml description updatedAt
    inCollection(id: "gid://shopify/Collection/5010") collections(first: 100) { nodes { id } } } }`;
const variantFields = `{ product(id: "${PRODUCT}") { totalInventory variants(first: 3) { nodes { id sku barcode price compareAtPrice weight weightUnit taxable inventoryPolicy position image { id } updatedAt
    inventoryItem { tracked requiresShipping countryCodeOfOrigin provinceCodeOfOrigin harmonizedSystemCode unitCost { amount } inventoryLevels(first: 10) { nodes { id available location { id } } } } } } } }`;

test('productUpdate changes what later reads answer, collections included', async () => {
    const before = (await read(productFields)).product;
    const payload = await mutate(PRODUCT_UPDATE, {
        input: {
            id: PRODUCT,
            title: 'Oak Crate Renamed',
            vendor: 'Boxwell',
            productType: 'Box',
            status: 'ARCHIVED',
            tags: ['one', ' two ', 'ONE'],
            seo: { title: 'SEO title', description: 'SEO text' },
            descriptionHtml: '<p>New &amp; better</p>',
            collectionsToJoin: ['gid://shopify/Collection/5010'],
            collectionsToLeave: ['gid://shopify/Collection/5002'],
        },
    }, 'productUpdate');
    assert.deepEqual(payload.userErrors, []);
    assert.equal(payload.product.title, 'Oak Crate Renamed');

    const after = (await read(productFields)).product;
    assert.deepEqual(
        [after.title, after.vendor, after.productType, after.status, after.tags, after.seo, after.description],
        ['Oak Crate Renamed', 'Boxwell', 'Box', 'ARCHIVED', ['one', 'two'], { title: 'SEO title', description: 'SEO text' }, 'New & better']);
    assert.ok(after.updatedAt > before.updatedAt);
    assert.equal(after.inCollection, true);
    const ids = after.collections.nodes.map((node) => node.id);
    assert.ok(ids.includes('gid://shopify/Collection/5010') && !ids.includes('gid://shopify/Collection/5002'));
    // Smart collections follow the rules: the new vendor's and type's.
    assert.ok(ids.includes('gid://shopify/Collection/5050') && !ids.includes('gid://shopify/Collection/5046'));
    assert.ok(ids.includes('gid://shopify/Collection/5055') && !ids.includes('gid://shopify/Collection/5054'));
    const counts = await read('{ a: collection(id: "gid://shopify/Collection/5010") { productsCount } b: collection(id: "gid://shopify/Collection/5002") { productsCount } }');
    assert.deepEqual([counts.a.productsCount, counts.b.productsCount], [7, 5]);

    // An empty tags list clears them; a smart collection cannot be joined.
    assert.deepEqual((await mutate(PRODUCT_UPDATE, { input: { id: PRODUCT, tags: [] } }, 'productUpdate')).product.tags, []);
    const refused = await mutate(PRODUCT_UPDATE, { input: { id: PRODUCT, collectionsToJoin: ['gid://shopify/Collection/5046'], title: '' } }, 'productUpdate');
    assert.equal(refused.product, null);
    assert.deepEqual(refused.userErrors.map((error) => error.field), [['title'], ['collectionsToJoin', '0']]);
    assert.equal((await read(productFields)).product.title, 'Oak Crate Renamed');
    const unknown = await mutate(PRODUCT_UPDATE, { input: { id: 'gid://shopify/Product/42', title: 'x' } }, 'productUpdate');
    assert.deepEqual(unknown.userErrors, [{ field: ['id'], message: 'Product does not exist' }]);
});

test('productVariantUpdate changes the variant and its inventory item; a null code clears it', async () => {
    await mutate(VARIANT_UPDATE, { input: { id: VARIANT, harmonizedSystemCode: '940360' } }, 'productVariantUpdate');
    assert.equal((await read(variantFields)).product.variants.nodes[0].inventoryItem.harmonizedSystemCode, '940360');

    const payload = await mutate(VARIANT_UPDATE, {
        input: {
            id: VARIANT,
            sku: 'NEW-SKU',
            barcode: '123',
            price: '12.5',
            compareAtPrice: 20,
            weight: 2.5,
            weightUnit: 'POUNDS',
            taxable: false,
            inventoryPolicy: 'CONTINUE',
            requiresShipping: false,
            inventoryItem: { cost: '3.25', tracked: false },
            position: 2,
            imageId: 'gid://shopify/ProductImage/600105',
            harmonizedSystemCode: null,
        },
    }, 'productVariantUpdate');
    assert.deepEqual(payload.userErrors, []);
    assert.deepEqual([payload.productVariant.price, payload.productVariant.compareAtPrice], ['12.50', '20.00']);

    const variants = (await read(variantFields)).product.variants.nodes;
    const variant = variants[1];
    assert.equal(variants[0].id, 'gid://shopify/ProductVariant/200102');
    assert.deepEqual(
        [variant.id, variant.sku, variant.barcode, variant.price, variant.compareAtPrice, variant.weight, variant.weightUnit, variant.taxable, variant.inventoryPolicy, variant.position, variant.image],
        [VARIANT, 'NEW-SKU', '123', '12.50', '20.00', 2.5, 'POUNDS', false, 'CONTINUE', 2, { id: 'gid://shopify/ProductImage/600105' }]);
    const item = variant.inventoryItem;
    assert.deepEqual([item.tracked, item.requiresShipping, item.harmonizedSystemCode, item.unitCost], [false, false, null, { amount: '3.25' }]);

    const refused = await mutate(VARIANT_UPDATE, { input: { id: VARIANT, price: '-1', harmonizedSystemCode: '12' } }, 'productVariantUpdate');
    assert.deepEqual(refused.userErrors.map((error) => error.field), [['price'], ['harmonizedSystemCode']]);
    assert.equal((await read(variantFields)).product.variants.nodes[1].price, '12.50');
});

test('inventoryItemUpdate changes the item\'s origin', async () => {
    const payload = await mutate(ITEM_UPDATE, { id: ITEM, input: { countryCodeOfOrigin: 'FR', provinceCodeOfOrigin: 'FR-IDF' } }, 'inventoryItemUpdate');
    assert.deepEqual(payload.userErrors, []);
    const item = (await read(`{ inventoryItem(id: "${ITEM}") { id countryCodeOfOrigin provinceCodeOfOrigin } }`)).inventoryItem;
    assert.deepEqual(item, { id: ITEM, countryCodeOfOrigin: 'FR', provinceCodeOfOrigin: 'FR-IDF' });
    await mutate(ITEM_UPDATE, { id: ITEM, input: { countryCodeOfOrigin: null } }, 'inventoryItemUpdate');
    assert.equal((await read(`{ inventoryItem(id: "${ITEM}") { countryCodeOfOrigin } }`)).inventoryItem.countryCodeOfOrigin, null);

    const invalid = await store.post(ITEM_UPDATE, { id: ITEM, input: { countryCodeOfOrigin: 'XX' } });
    assert.equal(invalid.data, undefined);
    assert.match(invalid.errors[0].message, /invalid value for countryCodeOfOrigin/);
});

test('productDeleteImages removes the images from later reads', async () => {
    const payload = await mutate(DELETE_IMAGES, { id: PRODUCT, imageIds: ['gid://shopify/ProductImage/600101', 'gid://shopify/ProductImage/600302'] }, 'productDeleteImages');
    assert.deepEqual(payload.deletedImageIds, ['gid://shopify/ProductImage/600101']);
    assert.deepEqual(payload.userErrors.map((error) => error.field), [['imageIds', '1']]);
    assert.equal(payload.product.images.edges[0].node.id, 'gid://shopify/ProductImage/600102');
    const product = (await read(`{ product(id: "${PRODUCT}") { mediaCount featuredImage { id } variants(first: 1) { nodes { image { id } } } } }`)).product;
    assert.deepEqual(product, { mediaCount: 14, featuredImage: { id: 'gid://shopify/ProductImage/600102' }, variants: { nodes: [{ image: null }] } });
});

test('the inventory mutations adjust, stock and unstock an item at locations', async () => {
    const level = 'gid://shopify/InventoryLevel/7002?inventory_item_id=400101';
    const adjusted = await mutate(ADJUST, { input: { availableDelta: -9, inventoryLevelId: level } }, 'inventoryAdjustQuantity');
    assert.deepEqual(adjusted, { inventoryLevel: { id: level, available: -4 }, userErrors: [] });
    let data = await read(variantFields);
    assert.equal(data.product.variants.nodes[0].inventoryItem.inventoryLevels.nodes[1].available, -4);
    assert.equal(data.product.totalInventory, 327 - 9);

    // Item 400102 is stocked at 7001 to 7004; 7006 is a legacy location, 7005 inactive.
    const item = 'gid://shopify/InventoryItem/400102';
    const activated = await mutate(ACTIVATE, { inventoryItemId: item, locationId: 'gid://shopify/Location/7006' }, 'inventoryActivate');
    assert.deepEqual(activated.inventoryLevel, { id: 'gid://shopify/InventoryLevel/7006?inventory_item_id=400102', available: 0 });
    const inactive = await mutate(ACTIVATE, { inventoryItemId: item, locationId: 'gid://shopify/Location/7005' }, 'inventoryActivate');
    assert.deepEqual([inactive.inventoryLevel, inactive.userErrors[0].field], [null, ['locationId']]);

    const locations = async () => (await read(`{ inventoryItem(id: "${item}") { locationsCount inventoryLevels(first: 10) { nodes { location { id } } } } }`))
        .inventoryItem.inventoryLevels.nodes.map((node) => Number(node.location.id.split('/').pop()));
    assert.deepEqual(await locations(), [7001, 7002, 7003, 7004, 7006]);
    for (const location of [7002, 7003, 7004, 7006]) {
        const payload = await mutate(DEACTIVATE, { inventoryLevelId: `gid://shopify/InventoryLevel/${location}?inventory_item_id=400102` }, 'inventoryDeactivate');
        assert.deepEqual(payload.userErrors, []);
    }
    assert.deepEqual(await locations(), [7001]);
    const last = await mutate(DEACTIVATE, { inventoryLevelId: 'gid://shopify/InventoryLevel/7001?inventory_item_id=400102' }, 'inventoryDeactivate');
    assert.match(last.userErrors[0].message, /stocked at a minimum of 1 location/);
    data = await read(`{ inventoryItem(id: "${item}") { locationsCount } }`);
    assert.equal(data.inventoryItem.locationsCount, 1);
});

test('an input key that the input type does not define is a top-level error', async () => {
    const cases = [
        [PRODUCT_UPDATE, { input: { id: PRODUCT, bodyHtml: 'x' } }, 'for bodyHtml (Field is not defined on ProductInput)'],
        [VARIANT_UPDATE, { input: { id: VARIANT, inventoryItem: { cost: '1', sku: 'x' } } }, 'for inventoryItem.sku (Field is not defined on InventoryItemInput)'],
        [ITEM_UPDATE, { id: ITEM, input: { countryHarmonizedSystemCodes: [] } }, 'for countryHarmonizedSystemCodes'],
        [ADJUST, { input: { inventoryLevelId: 'gid://shopify/InventoryLevel/7001?inventory_item_id=400101', availableDelta: 1, reason: 'correction' } }, 'for reason'],
        ['mutation { productUpdate(input: { id: "gid://shopify/Product/1001", bodyHtml: "x" }) { userErrors { message } } }', undefined,
            "InputObject 'ProductInput' doesn't accept argument 'bodyHtml'"],
    ];
    for (const [query, variables, message] of cases) {
        const answer = await store.post(query, variables);
        assert.equal(answer.data, undefined, message);
        assert.ok(answer.errors[0].message.includes(message), answer.errors[0].message);
    }
    const first = await store.post(PRODUCT_UPDATE, { input: { id: PRODUCT, bodyHtml: 'x' } });
    assert.deepEqual(first.errors[0].extensions.problems, [{ path: ['bodyHtml'], explanation: 'Field is not defined on ProductInput' }]);
    assert.equal((await read(productFields)).product.title, 'Oak Classic Crate');
});

test('scripted user errors refuse the next call of their mutation, or come on top of it', async () => {
    const userErrors = [{ field: ['title'], message: 'Title is too fancy' }];
    await store.control('POST', 'user-errors', { mutation: 'productUpdate', userErrors });
    const refused = await mutate(PRODUCT_UPDATE, { input: { id: PRODUCT, title: 'Fancy' } }, 'productUpdate');
    assert.deepEqual(refused, { product: null, userErrors });
    assert.equal((await read(productFields)).product.title, 'Oak Classic Crate');

    // Only the named mutation is affected; the next call of it goes through.
    await store.control('POST', 'user-errors', [
        { mutation: 'inventoryDeactivate', userErrors: [{ message: 'Not now' }] },
        { mutation: 'stagedUploadsCreate', userErrors: [{ field: ['input'], message: 'Slow down' }], apply: true },
    ]);
    assert.deepEqual((await store.control('GET', 'user-errors')).queued.map((entry) => entry.mutation), ['inventoryDeactivate', 'stagedUploadsCreate']);
    assert.equal((await mutate(PRODUCT_UPDATE, { input: { id: PRODUCT, title: 'Plain' } }, 'productUpdate')).product.title, 'Plain');
    const deactivate = await mutate(DEACTIVATE, { inventoryLevelId: 'gid://shopify/InventoryLevel/7002?inventory_item_id=400101' }, 'inventoryDeactivate');
    assert.deepEqual(deactivate.userErrors, [{ field: null, message: 'Not now' }]);
    const staged = await mutate('mutation s($input: [StagedUploadInput!]!) { stagedUploadsCreate(input: $input) { stagedTargets { url } userErrors { field message } } }',
        { input: [{ filename: 'a.png', mimeType: 'image/png', httpMethod: 'POST', resource: 'PRODUCT_IMAGE' }] }, 'stagedUploadsCreate');
    assert.equal(staged.stagedTargets.length, 1);
    assert.deepEqual(staged.userErrors, [{ field: ['input'], message: 'Slow down' }]);

    await assert.rejects(store.control('POST', 'user-errors', { mutation: 'productUpdate', userErrors: [] }), /400/);
});

test('a reset brings the seed back', async () => {
    await mutate(PRODUCT_UPDATE, { input: { id: PRODUCT, title: 'Changed' } }, 'productUpdate');
    await store.control('POST', 'reset');
    const product = (await read(productFields)).product;
    assert.deepEqual([product.title, product.updatedAt], ['Oak Classic Crate', '2021-01-02T09:00:00Z']);
});
