'use strict';

const assert = require('node:assert/strict');
const { after, before, beforeEach, test } = require('node:test');

const { startStore } = require('./fakeStoreClient');

// The documents the application sends (its cache tasks, lists, look-ups and
// detail views), so that the schema is checked against them as they are.
const PRODUCT_PAGE = `{ products(first: 100AFTER) { pageInfo { hasNextPage hasPreviousPage } edges { cursor node { id title status productType defaultCursor vendor description descriptionHtml tracksInventory totalInventory totalVariants hasOnlyDefaultVariant hasOutOfStockVariants isGiftCard handle tags seo { title description } createdAt updatedAt publishedAt } } } }`;
const SEARCH = `{ products(first: 50, query: QUERY) { pageInfo { hasNextPage hasPreviousPage } edges { cursor node { id title status vendor productType tags inCollection(id: "gid://shopify/Collection/5001")  featuredImage { id transformedSrc(maxWidth: 80, maxHeight: 80)  } } } } }`;
const COLLECTION_PAGE = `{ collections(first: 50, query: QUERY) { pageInfo { hasNextPage hasPreviousPage } edges { cursor node { id handle title description descriptionHtml seo { title description } ruleSet { appliedDisjunctively rules { column relation condition } } productsCount sortOrder updatedAt } } } }`;
const MANUAL_COLLECTIONS = `query CollectionsFind($first: Int = 100, $after: String = null, $sortKey: CollectionSortKeys = TITLE) { customCollections: collections(first: $first, query: "collection_type:custom", after: $after, sortKey: $sortKey) { ...CollectionFragment } }
fragment CollectionFragment on CollectionConnection { pageInfo { hasNextPage hasPreviousPage } edges { cursor node { id handle title } } }`;
const LOCATIONS = `{ locations(first: 50FLAGS) { pageInfo { hasNextPage hasPreviousPage } edges { cursor node { id name isActive fulfillsOnlineOrders activatable addressVerified deactivatable deactivatedAt deletable hasActiveInventory hasUnfulfilledOrders legacyResourceId shipsInventory address { address1 address2 city country countryCode formatted latitude longitude phone province provinceCode zip } } } } }`;
const VARIANTS = `{ product(id: "ID") { id options { id name values } variants(first: 100) { edges { cursor node { id sku title barcode displayName availableForSale inventoryQuantity inventoryPolicy image { id } inventoryItem { id requiresShipping tracked countryCodeOfOrigin provinceCodeOfOrigin harmonizedSystemCode unitCost { amount } } price compareAtPrice taxable taxCode weight weightUnit createdAt updatedAt position } } } } }`;
const MEDIA = `query ProductMedia($productId: ID!, $Count: Int!, $after: String, $isCreating: Boolean = false) { product(id: $productId) @skip(if: $isCreating) { id images(first: $Count, after: $after) { pageInfo { hasPreviousPage hasNextPage } edges { cursor node { id altText width height originalSrc transformedSrc(maxWidth: 300, maxHeight: 300) } } } mediaCount } }`;
const NODE_IMAGES = `query getProductByIDs($ids: [ID!]!) { nodes(ids: $ids) { ...ProductImages } }
fragment ProductImages on Product { id images(first: 50) { edges { node { id altText width height originalSrc transformedSrc(maxWidth: 300, maxHeight: 300) } } } }`;
const LEVELS = `{ inventoryItem(id: "ID") { id inventoryLevels(first: 100) { edges { cursor node { id available incoming location { id name } } } } } }`;

let store;
before(async () => {
    store = await startStore();
});
after(() => store.stop());
beforeEach(() => store.control('POST', 'reset'));

const base64 = (text) => Buffer.from(text, 'utf8').toString('base64');
const numberOf = (id) => Number(id.split('/').pop());
const productPage = (afterCursor) =>
    store.post(PRODUCT_PAGE.replace('AFTER', afterCursor === undefined ? '' : `, after: ${JSON.stringify(afterCursor)}`));
const search = (text) => store.post(SEARCH.replace('QUERY', JSON.stringify(text)));

test('pages through 250 products in three pages of 100 with cursors and page flags', async () => {
    const seen = [];
    let cursor;
    const expected = [[100, true, false], [100, true, true], [50, false, true]];
    for (const [size, hasNext, hasPrevious] of expected) {
        const answer = await productPage(cursor);
        assert.equal(answer.errors, undefined);
        const { pageInfo, edges } = answer.data.products;
        assert.deepEqual([edges.length, pageInfo.hasNextPage, pageInfo.hasPreviousPage], [size, hasNext, hasPrevious]);
        for (const { cursor: edgeCursor, node } of edges) {
            const id = numberOf(node.id);
            assert.equal(Buffer.from(edgeCursor, 'base64').toString(), `{"last_id":${id},"last_value":${id}}`);
            assert.equal(node.defaultCursor, edgeCursor);
            seen.push(id);
        }
        cursor = edges[edges.length - 1].cursor;
        // The page's cost: 2 for the connection, 2 per product (itself and its seo).
        assert.deepEqual([answer.extensions.cost.requestedQueryCost, answer.extensions.cost.actualQueryCost], [202, 2 + size * 2]);
    }
    assert.deepEqual(seen, Array.from({ length: 250 }, (_, i) => 1001 + i));
});

test('resumes from a cursor the client builds from the last cached id', async () => {
    const answer = await productPage(base64('{"last_id":1200,"last_value":1200}'));
    const ids = answer.data.products.edges.map((edge) => numberOf(edge.node.id));
    assert.deepEqual([ids[0], ids.length, answer.data.products.pageInfo.hasPreviousPage], [1201, 50, true]);

    // The same cursor broken into lines, and one for a row that no longer exists.
    const broken = base64('{"last_id":1200,"last_value":1200}').replace(/(.{20})/, '$1\r\n');
    assert.equal(numberOf((await productPage(broken)).data.products.edges[0].node.id), 1201);
    assert.equal(numberOf((await productPage(base64('{"last_id":5,"last_value":5}'))).data.products.edges[0].node.id), 1001);

    const invalid = await productPage('not a cursor');
    assert.equal(invalid.data, undefined);
    assert.match(invalid.errors[0].message, /Invalid cursor/);
});

test('refuses a page of more than 250 rows', async () => {
    const answer = await store.post('{ products(first: 251) { edges { node { id } } } }');
    assert.equal(answer.data, undefined);
    assert.equal(answer.errors[0].extensions.code, 'MAX_PAGE_SIZE_EXCEEDED');
    assert.equal((await store.post('{ products(first: 250) { nodes { id } } }')).data.products.nodes.length, 250);
});

test('filters products by each term of the search syntax', async () => {
    const cases = [
        ['OAK ', 25, (node) => /oak/i.test(node.title)],
        ['oak classic', 6, (node) => /oak/i.test(node.title) && /classic/i.test(node.title)],
        ['vendor:"Oak & Iron" ', 32, (node) => node.vendor === 'Oak & Iron'],
        ['vendor:"Café Mobil" ', 32, (node) => node.vendor === 'Café Mobil'],
        ['product_type:"Box" ', 40, (node) => node.productType === 'Box'],
        ['tag:"sale" ', 24, (node) => node.tags.includes('sale')],
        ['status:"Draft,Archived" ', 31, (node) => node.status === 'DRAFT' || node.status === 'ARCHIVED'],
        ['crate vendor:"Crateline" status:"ACTIVE" tag:"eco" product_type:"Crate" ', 3,
            (node) => node.vendor === 'Crateline' && node.tags.includes('eco') && node.productType === 'Crate'],
        ['nothing-like-this ', 0, () => true],
    ];
    for (const [text, count, check] of cases) {
        const answer = await search(text);
        assert.equal(answer.errors, undefined, text);
        const nodes = answer.data.products.edges.map((edge) => edge.node);
        const total = count > 50 ? 50 : count;
        assert.equal(nodes.length, total, text);
        assert.equal(answer.data.products.pageInfo.hasNextPage, count > 50, text);
        assert.ok(nodes.every(check), text);
    }
    const special = (await search('"Café" Édition ')).data.products.edges.map((edge) => edge.node);
    assert.deepEqual(special.map((node) => node.title), ['Beech Classic Crate "Café" Édition']);
    const inHome = (await search('oak ')).data.products.edges.map((edge) => [numberOf(edge.node.id), edge.node.inCollection]);
    assert.ok(inHome.every(([id, member]) => member === id <= 1060), JSON.stringify(inHome));
});

test('filters collections by title words and collection type', async () => {
    const page = async (text) => (await store.post(COLLECTION_PAGE.replace('QUERY', JSON.stringify(text)))).data.collections;
    const custom = await page('collection_type:"custom" ');
    assert.equal(custom.edges.length, 45);
    assert.ok(custom.edges.every((edge) => edge.node.ruleSet === null));
    const smart = await page('collection_type:smart ');
    assert.equal(smart.edges.length, 15);
    assert.deepEqual(smart.edges[0].node.ruleSet, {
        appliedDisjunctively: false,
        rules: [{ column: 'VENDOR', relation: 'EQUALS', condition: 'Crateline' }],
    });
    assert.deepEqual((await page('summer collection_type:custom ')).edges.map((edge) => edge.node.title),
        ['Summer Sale', 'Summer Sale 2', 'Summer Sale 3']);

    const manual = (await store.post(MANUAL_COLLECTIONS)).data.customCollections;
    const titles = manual.edges.map((edge) => edge.node.title);
    assert.equal(titles.length, 45);
    assert.deepEqual(titles.slice(0, 3), ['Archive', 'Archive 2', 'Archive 3']);
    assert.equal(Buffer.from(manual.edges[0].cursor, 'base64').toString(), '{"last_id":5012,"last_value":"Archive"}');
});

test('answers nodes by id, null for an unknown id and an error for a malformed one', async () => {
    const ids = ['gid://shopify/Product/1003', 'gid://shopify/Product/99999', 'gid://shopify/Collection/5001', 'gid://shopify/Product/1002'];
    const answer = await store.post(NODE_IMAGES, { ids });
    assert.equal(answer.errors, undefined);
    const [product, unknown, collection, bare] = answer.data.nodes;
    assert.equal(unknown, null);
    assert.deepEqual(collection, {}); // a node of another type matches no fragment
    assert.deepEqual(bare, { id: 'gid://shopify/Product/1002', images: { edges: [] } });
    const image = product.images.edges[0].node;
    const cdn = `http://127.0.0.1:${store.port}/cdn/`;
    assert.deepEqual(image, {
        id: 'gid://shopify/ProductImage/600301',
        altText: 'Birch Classic Crate',
        width: 800,
        height: 800,
        originalSrc: `${cdn}shop/products/p1003-1.png?v=1656670830`,
        transformedSrc: `${cdn}shop/products/p1003-1_300x300.png?v=1656670830`,
    });
    const picture = await store.request({ path: new URL(image.transformedSrc).pathname });
    assert.deepEqual([picture.status, picture.headers['content-type']], [200, 'image/png']);

    const malformed = await store.post('{ nodes(ids: ["1001"]) { id } }');
    assert.equal(malformed.data, undefined);
    assert.equal(malformed.errors[0].message, "Invalid global id '1001'");
    assert.equal((await store.post('{ node(id: "gid://shopify/Location/7999") { id } }')).data.node, null);
});

test('writes the wire conventions of the store', async () => {
    const plain = (await store.post(VARIANTS.replace('ID', 'gid://shopify/Product/1003'))).data.product;
    const variant = plain.variants.edges[0].node;
    assert.deepEqual(
        [variant.barcode, variant.compareAtPrice, variant.price, variant.inventoryItem.unitCost, variant.inventoryItem.harmonizedSystemCode],
        [null, null, '24.00', null, '442190']);
    assert.deepEqual([variant.inventoryPolicy, variant.weightUnit, variant.title, variant.position], ['DENY', 'KILOGRAMS', 'S', 1]);
    assert.equal(variant.displayName, 'Birch Classic Crate - S');
    assert.match(variant.createdAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$/);

    const rich = (await store.post(VARIANTS.replace('ID', 'gid://shopify/Product/1001'))).data.product;
    assert.equal(rich.variants.edges.length, 9);
    assert.deepEqual(rich.options.map((option) => [option.name, option.values]), [['Size', ['S', 'M', 'L']], ['Colour', ['Natural', 'Black', 'White']]]);
    assert.deepEqual(rich.variants.edges[0].node.inventoryItem.unitCost, { amount: '4.0' });

    const draft = (await productPage(base64('{"last_id":1001,"last_value":1001}'))).data.products.edges[0].node;
    assert.deepEqual([draft.id, draft.status, draft.publishedAt, draft.hasOnlyDefaultVariant, draft.tags],
        ['gid://shopify/Product/1002', 'DRAFT', null, true, []]);
    assert.deepEqual(draft.seo, { title: null, description: null });
    const featured = await store.post('{ product(id: "gid://shopify/Product/1002") { featuredImage { id } mediaCount legacyResourceId } }');
    assert.deepEqual(featured.data.product, { featuredImage: null, mediaCount: 0, legacyResourceId: '1002' });

    const media = await store.post(MEDIA, { productId: 'gid://shopify/Product/1001', isCreating: false, Count: 11, after: null });
    assert.equal(media.data.product.mediaCount, 15);
    assert.equal(media.data.product.images.edges.length, 11);
    assert.equal(media.data.product.images.pageInfo.hasNextPage, true);

    const levels = (await store.post(LEVELS.replace('ID', 'gid://shopify/InventoryItem/400101'))).data.inventoryItem.inventoryLevels.edges;
    assert.deepEqual(levels.map((edge) => edge.node.id), [
        'gid://shopify/InventoryLevel/7001?inventory_item_id=400101',
        'gid://shopify/InventoryLevel/7002?inventory_item_id=400101',
        'gid://shopify/InventoryLevel/7003?inventory_item_id=400101',
        'gid://shopify/InventoryLevel/7004?inventory_item_id=400101',
    ]);
    assert.deepEqual(levels[0].node.location, { id: 'gid://shopify/Location/7001', name: 'Main Warehouse' });
});

test('lists active locations, and inactive and legacy ones on request', async () => {
    const names = async (flags) =>
        (await store.post(LOCATIONS.replace('FLAGS', flags))).data.locations.edges.map((edge) => edge.node.name);
    assert.deepEqual(await names(''), ['Hamburg Depot', 'Main Warehouse', 'Pop-up Wien', 'Shop Kreuzberg']);
    assert.deepEqual(await names(', includeInactive: true'), ['Hamburg Depot', 'Main Warehouse', 'Old Depot Leipzig', 'Pop-up Wien', 'Shop Kreuzberg']);
    assert.deepEqual(await names(', includeLegacy: true, query: "depot "'), ['Hamburg Depot']);
    assert.equal((await names(', includeInactive: true, includeLegacy: true')).length, 6);
    // The list sends the ids of a reload as variables that the document does not declare.
    const reload = await store.post(LOCATIONS.replace('FLAGS', ''), { ids: ['gid://shopify/Location/7001'] });
    assert.deepEqual([reload.errors, reload.data.locations.edges.length], [undefined, 4]);

    const all = (await store.post(LOCATIONS.replace('FLAGS', ', includeInactive: true'))).data.locations.edges.map((edge) => edge.node);
    const inactive = all.find((node) => node.name === 'Old Depot Leipzig');
    assert.deepEqual(
        [inactive.isActive, inactive.deactivatedAt, inactive.activatable, inactive.deactivatable, inactive.legacyResourceId],
        [false, '2022-05-02T09:00:00Z', true, false, '7005']);
    const main = all.find((node) => node.name === 'Main Warehouse');
    assert.deepEqual([main.deactivatedAt, main.address.formatted], [null, ['Lagerstraße 12', 'Halle 3', '10117 Berlin', 'Germany']]);
});

test('lists the shop\'s vendors, tags and product types as sorted string connections', async () => {
    const answer = await store.post('{ shop { productVendors(first: 250) { edges { node } } productTags(first: 5) { pageInfo { hasNextPage } edges { cursor node } } productTypes(first: 250) { edges { node } } } }');
    const shop = answer.data.shop;
    assert.deepEqual(shop.productVendors.edges.map((edge) => edge.node),
        ['Boxwell', 'Café Mobil', 'Crateline', 'Fjord Goods', 'Kistenwerk', 'Nordholz', 'Oak & Iron', 'Regalia']);
    assert.deepEqual(shop.productTypes.edges.map((edge) => edge.node), ['Accessory', 'Basket', 'Box', 'Crate', 'Shelf', 'Trolley']);
    assert.deepEqual(shop.productTags.edges.map((edge) => edge.node), ['bestseller', 'eco', 'gift', 'handmade', 'kitchen']);
    assert.equal(shop.productTags.pageInfo.hasNextPage, true);
    assert.equal(answer.extensions.cost.requestedQueryCost, 7);
});

test('serves a collection\'s products in its sort order', async () => {
    const productsOf = async (id, first) => (await store.post(
        `{ collection(id: "gid://shopify/Collection/${id}") { id title productsCount products(first: ${first}) { pageInfo { hasNextPage hasPreviousPage } edges { cursor node { id title status featuredImage { id transformedSrc(maxWidth: 80, maxHeight: 80) } } } } } }`)).data.collection;
    const home = await productsOf(5001, 50);
    assert.deepEqual([home.productsCount, home.products.edges.length, home.products.pageInfo.hasNextPage], [60, 50, true]);
    assert.equal(home.products.edges[1].node.featuredImage, null);
    const alphabetical = await productsOf(5003, 50);
    const titles = alphabetical.products.edges.map((edge) => edge.node.title);
    assert.deepEqual(titles, [...titles].sort());
    assert.deepEqual((await productsOf(5045, 50)).products.edges, []);
    assert.equal((await store.post('{ collection(id: "gid://shopify/Collection/1") { id } }')).data.collection, null);
});
