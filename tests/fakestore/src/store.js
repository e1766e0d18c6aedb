'use strict';

const fs = require('node:fs');
const path = require('node:path');

const { generateCatalogue } = require('./generator');
const { sortRows } = require('./paging');
const { dateTime, parseDateTime } = require('./wire');

const DEFAULT_FIXTURE = path.join(__dirname, '..', 'fixtures', 'default.json');

// Changes made through mutations are stamped by a clock of their own that
// starts after every seeded date (at the earliest at this time) and moves one
// second per change, so that an updated row always carries a new, later
// updatedAt, and answers stay the same from run to run.
const MUTATION_CLOCK_START = Date.UTC(2022, 6, 1, 10, 20, 30);
const SEEDED_DATE_KEYS = new Set(['createdAt', 'updatedAt', 'publishedAt']);
const FIRST_NEW_IMAGE_ID = 700001;

// The store's data, seeded from a fixture: a JSON file whose texts may hold
// "{{store}}", replaced by the store's name. It holds "shop" and either
// "generate" (options of the generated catalogue, see generator.js) or the
// catalogue itself in "products", "collections" and "locations". Reset
// returns to the seed.
class StoreData {
    constructor(seed) {
        this.seed = seed;
        this.clockStartMs = Math.max(MUTATION_CLOCK_START, latestSeededDate(seed));
        this.baseUrl = 'http://127.0.0.1';
        this.reset();
    }

    static load(file, storeName) {
        const source = file ?? DEFAULT_FIXTURE;
        const text = fs.readFileSync(source, 'utf8');
        const fixture = JSON.parse(text, (_key, value) =>
            typeof value === 'string' ? value.replaceAll('{{store}}', storeName) : value);
        if (typeof fixture?.shop !== 'object' || fixture.shop === null)
            throw new Error(`${source}: the fixture has no "shop" object`);
        const catalogue = fixture.generate !== undefined
            ? generateCatalogue(fixture.generate)
            : { products: fixture.products ?? [], collections: fixture.collections ?? [], locations: fixture.locations ?? [] };
        return new StoreData({ shop: fixture.shop, ...normalize(catalogue) });
    }

    reset() {
        this.data = structuredClone(this.seed);
        this.clockMs = this.clockStartMs;
        this.lastImageId = FIRST_NEW_IMAGE_ID - 1;
        this.index();
    }

    get shop() {
        return this.data.shop;
    }

    get products() {
        return this.data.products;
    }

    get collections() {
        return this.data.collections;
    }

    get locations() {
        return this.data.locations;
    }

    // The time of a change: one second after the previous one.
    touch() {
        this.clockMs += 1000;
        return dateTime(this.clockMs);
    }

    // The URL of a file of the store's CDN (the fake's own file endpoint).
    fileUrl(filePath) {
        return `${this.baseUrl}/cdn/${filePath}`;
    }

    // Rebuilds the look-up tables; called after every change of the rows' structure.
    index() {
        this.byType = {
            Product: new Map(),
            ProductVariant: new Map(),
            ProductOption: new Map(),
            ProductImage: new Map(),
            InventoryItem: new Map(),
            Collection: new Map(),
            Location: new Map(),
        };
        for (const product of this.products) {
            this.byType.Product.set(product.id, product);
            product.options.forEach((option) => this.byType.ProductOption.set(option.id, option));
            for (const image of product.images) {
                this.byType.ProductImage.set(image.id, image);
                this.lastImageId = Math.max(this.lastImageId, image.id);
            }
            for (const variant of product.variants) {
                this.byType.ProductVariant.set(variant.id, variant);
                this.byType.InventoryItem.set(variant.inventoryItem.id, variant.inventoryItem);
            }
        }
        this.collections.forEach((collection) => this.byType.Collection.set(collection.id, collection));
        this.locations.forEach((location) => this.byType.Location.set(location.id, location));
    }

    find(type, id) {
        return this.byType[type]?.get(id) ?? null;
    }

    // Product images added through the API are numbered from 700001 on (after
    // the highest id of the seed when that is higher); ids are never used
    // twice, also after an image was deleted.
    newImageId() {
        this.lastImageId += 1;
        return this.lastImageId;
    }

    // The node a parsed global id names, or null.
    node({ type, id, params }) {
        if (type === 'InventoryLevel')
            return this.level(Number(params.get('inventory_item_id')), id);
        if (type === 'ProductImage')
            return null; // images are not nodes in this API version
        return this.find(type, id);
    }

    level(itemId, locationId) {
        const item = this.find('InventoryItem', itemId);
        return item?.levels.find((level) => level.locationId === locationId) ?? null;
    }

    productOf(row) {
        return this.find('Product', row.productId);
    }

    variantOf(item) {
        return this.find('ProductVariant', item.variantId);
    }

    inventoryQuantity(variant) {
        return variant.inventoryItem.levels.reduce((sum, level) => sum + level.available, 0);
    }

    // Whether a product belongs to a collection: listed in a custom
    // collection, or matching the rules of a smart one.
    isMember(collection, product) {
        if (!collection.ruleSet)
            return collection.productIds.includes(product.id);
        const { appliedDisjunctively, rules } = collection.ruleSet;
        const matches = (rule) => ruleMatches(rule, product, this);
        return appliedDisjunctively ? rules.some(matches) : rules.every(matches);
    }

    // A collection's products in its sort order.
    productsOf(collection) {
        if (!collection.ruleSet && collection.sortOrder === 'MANUAL')
            return collection.productIds.map((id) => this.find('Product', id)).filter(Boolean);
        const members = this.products.filter((product) => this.isMember(collection, product));
        const id = (product) => product.id;
        const minPrice = (product) => Math.min(...product.variants.map((variant) => Number(variant.price)));
        const created = (product) => parseDateTime(product.createdAt);
        switch (collection.sortOrder) {
        case 'ALPHA_ASC':
            return sortRows(members, id, (product) => product.title);
        case 'ALPHA_DESC':
            return sortRows(members, id, (product) => product.title).reverse();
        case 'PRICE_ASC':
            return sortRows(members, id, minPrice);
        case 'PRICE_DESC':
            return sortRows(members, id, minPrice).reverse();
        case 'CREATED':
            return sortRows(members, id, created);
        case 'CREATED_DESC':
            return sortRows(members, id, created).reverse();
        default:
            return members;
        }
    }

    collectionsOf(product) {
        return this.collections.filter((collection) => this.isMember(collection, product));
    }

    // The distinct values of a product field (a list for tags), sorted.
    productValues(valuesOf) {
        const values = new Set();
        for (const product of this.products)
            [].concat(valuesOf(product)).filter((value) => value !== '').forEach((value) => values.add(value));
        return sortRows([...values], () => 0, (value) => value);
    }
}

// Fills in what a hand-written fixture may leave out and links rows to their
// parents, so that generated and hand-written catalogues look alike.
// The latest of the seed's creation, update and publication times, in ms.
function latestSeededDate(value) {
    let latest = -Infinity;
    const visit = (node) => {
        if (Array.isArray(node)) {
            node.forEach(visit);
        } else if (node !== null && typeof node === 'object') {
            for (const [key, member] of Object.entries(node)) {
                if (SEEDED_DATE_KEYS.has(key) && typeof member === 'string') {
                    const ms = parseDateTime(member);
                    if (!Number.isNaN(ms))
                        latest = Math.max(latest, ms);
                } else {
                    visit(member);
                }
            }
        }
    };
    visit(value);
    return latest;
}

function normalize({ products, collections, locations }) {
    return {
        products: products.map((product) => {
            const options = (product.options ?? [{ name: 'Title', values: ['Default Title'] }]).map((option, k) => ({
                __typename: 'ProductOption',
                id: option.id ?? product.id * 10 + k + 1,
                productId: product.id,
                name: option.name,
                values: [...option.values],
            }));
            const createdAt = product.createdAt ?? '2022-01-01T09:00:00Z';
            return {
                __typename: 'Product',
                id: product.id,
                title: product.title ?? `Product ${product.id}`,
                handle: product.handle ?? `product-${product.id}`,
                vendor: product.vendor ?? '',
                productType: product.productType ?? '',
                status: product.status ?? 'ACTIVE',
                descriptionHtml: product.descriptionHtml ?? '',
                tags: product.tags ?? [],
                seo: { title: null, description: null, ...product.seo },
                isGiftCard: product.isGiftCard ?? false,
                createdAt,
                updatedAt: product.updatedAt ?? createdAt,
                publishedAt: product.publishedAt ?? null,
                options,
                images: (product.images ?? []).map((image) => normalizeImage(image, 'ProductImage', product.id)),
                variants: (product.variants ?? [{}]).map((variant, v) => normalizeVariant(variant, v, product, createdAt)),
            };
        }),
        collections: collections.map((collection) => ({
            __typename: 'Collection',
            id: collection.id,
            title: collection.title ?? `Collection ${collection.id}`,
            handle: collection.handle ?? `collection-${collection.id}`,
            descriptionHtml: collection.descriptionHtml ?? '',
            seo: { title: null, description: null, ...collection.seo },
            image: collection.image ? normalizeImage(collection.image, 'CollectionImage', collection.id) : null,
            sortOrder: collection.sortOrder ?? 'BEST_SELLING',
            updatedAt: collection.updatedAt ?? '2022-01-01T09:00:00Z',
            ruleSet: collection.ruleSet ?? null,
            productIds: collection.ruleSet ? [] : [...(collection.productIds ?? [])],
        })),
        locations: locations.map((location) => ({
            __typename: 'Location',
            id: location.id,
            name: location.name ?? `Location ${location.id}`,
            isActive: location.isActive ?? true,
            legacy: location.legacy ?? false,
            fulfillsOnlineOrders: location.fulfillsOnlineOrders ?? true,
            shipsInventory: location.shipsInventory ?? true,
            addressVerified: location.addressVerified ?? true,
            hasUnfulfilledOrders: location.hasUnfulfilledOrders ?? false,
            deactivatedAt: location.deactivatedAt ?? null,
            address: {
                address1: null, address2: null, city: null, country: null, countryCode: null, province: null,
                provinceCode: null, zip: null, phone: null, latitude: null, longitude: null,
                ...location.address,
            },
        })),
    };
}

function normalizeImage(image, gidType, ownerId) {
    return {
        gidType,
        ownerId,
        id: image.id,
        altText: image.altText ?? null,
        width: image.width ?? null,
        height: image.height ?? null,
        path: image.path,
    };
}

function normalizeVariant(variant, v, product, createdAt) {
    const id = variant.id ?? product.id * 100 + v + 1;
    const item = variant.inventoryItem ?? {};
    const itemId = item.id ?? id + 100000000;
    const updatedAt = variant.updatedAt ?? createdAt;
    return {
        __typename: 'ProductVariant',
        id,
        productId: product.id,
        options: variant.options ?? ['Default Title'],
        sku: variant.sku ?? null,
        barcode: variant.barcode ?? null,
        price: variant.price ?? '0.00',
        compareAtPrice: variant.compareAtPrice ?? null,
        taxable: variant.taxable ?? true,
        taxCode: variant.taxCode ?? null,
        weight: variant.weight ?? 0,
        weightUnit: variant.weightUnit ?? 'KILOGRAMS',
        inventoryPolicy: variant.inventoryPolicy ?? 'DENY',
        imageId: variant.imageId ?? null,
        createdAt: variant.createdAt ?? createdAt,
        updatedAt,
        inventoryItem: {
            __typename: 'InventoryItem',
            id: itemId,
            variantId: id,
            tracked: item.tracked ?? true,
            requiresShipping: item.requiresShipping ?? true,
            countryCodeOfOrigin: item.countryCodeOfOrigin ?? null,
            provinceCodeOfOrigin: item.provinceCodeOfOrigin ?? null,
            harmonizedSystemCode: item.harmonizedSystemCode ?? null,
            unitCost: item.unitCost ?? null,
            createdAt: item.createdAt ?? createdAt,
            updatedAt: item.updatedAt ?? updatedAt,
            levels: (item.levels ?? []).map((level) => ({
                __typename: 'InventoryLevel',
                itemId,
                locationId: level.locationId,
                available: level.available ?? 0,
                incoming: level.incoming ?? 0,
                updatedAt: level.updatedAt ?? updatedAt,
            })),
        },
    };
}

// The rules of smart collections: a rule holds when any of the product's
// values for the column stands in the relation to the condition (the NOT_
// relations: when none of them is in the positive relation).
function ruleMatches({ column, relation, condition }, product, store) {
    const variants = product.variants;
    const values = {
        TAG: product.tags,
        TITLE: [product.title],
        TYPE: [product.productType],
        VENDOR: [product.vendor],
        VARIANT_TITLE: variants.map((variant) => variant.options.join(' / ')),
        VARIANT_PRICE: variants.map((variant) => variant.price),
        VARIANT_COMPARE_AT_PRICE: variants.map((variant) => variant.compareAtPrice),
        VARIANT_WEIGHT: variants.map((variant) => variant.weight),
        VARIANT_INVENTORY: variants.map((variant) => store.inventoryQuantity(variant)),
        IS_PRICE_REDUCED: variants.map((variant) =>
            variant.compareAtPrice !== null && Number(variant.compareAtPrice) > Number(variant.price) ? true : null),
    }[column] ?? [];
    const text = (value) => String(value ?? '').toLowerCase();
    const wanted = text(condition);
    const positive = {
        EQUALS: (value) => text(value) === wanted,
        CONTAINS: (value) => text(value).includes(wanted),
        STARTS_WITH: (value) => text(value).startsWith(wanted),
        ENDS_WITH: (value) => text(value).endsWith(wanted),
        GREATER_THAN: (value) => value !== null && Number(value) > Number(condition),
        LESS_THAN: (value) => value !== null && Number(value) < Number(condition),
        IS_SET: (value) => value !== null && value !== undefined,
    };
    switch (relation) {
    case 'NOT_EQUALS':
        return !values.some(positive.EQUALS);
    case 'NOT_CONTAINS':
        return !values.some(positive.CONTAINS);
    case 'IS_NOT_SET':
        return !values.some(positive.IS_SET);
    default:
        return positive[relation] ? values.some(positive[relation]) : false;
    }
}

module.exports = { StoreData };
