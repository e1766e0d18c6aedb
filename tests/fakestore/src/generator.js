'use strict';

const { dateTime } = require('./wire');

// A deterministic catalogue for the fake store: the same options always give
// the same products, collections, locations and stock, so that tests can rely
// on them. The shape (counts, id ranges and the special rows) is listed in
// README.md.

const MATERIALS = ['Oak', 'Pine', 'Birch', 'Beech', 'Walnut', 'Steel', 'Willow', 'Bamboo', 'Cedar', 'Maple'];
const PRODUCT_TYPES = ['Crate', 'Box', 'Shelf', 'Basket', 'Trolley', 'Accessory'];
const STYLES = ['Classic', 'Compact', 'Deluxe', 'Stackable', 'Rustic', 'Slim', 'Tall', 'Wide', 'Folding', 'Mini'];
const VENDORS = ['Crateline', 'Nordholz', 'Kistenwerk', 'Oak & Iron', 'Boxwell', 'Regalia', 'Fjord Goods', 'Café Mobil'];
const TAGS = [
    'eco', 'handmade', 'sale', 'new', 'bestseller', 'outdoor', 'kitchen', 'storage', 'gift', 'limited', 'vintage', 'modular',
];
const SIZES = ['S', 'M', 'L', 'XL'];
const COUNTRIES = ['DE', 'PL', 'CN', 'SE', null];
const THEMES = [
    'Home page', 'Summer Sale', 'New Arrivals', 'Kitchen Corner', 'Garden & Patio', 'Workshop', 'Gift Ideas',
    'Small Spaces', 'Shop Fittings', 'Café Essentials', 'Market Stall', 'Archive', 'Back to School', 'Winter Market',
    'Staff Picks',
];
const SORT_ORDERS = [
    'MANUAL', 'BEST_SELLING', 'ALPHA_ASC', 'ALPHA_DESC', 'PRICE_ASC', 'PRICE_DESC', 'CREATED', 'CREATED_DESC',
];

const FIRST_PRODUCT_ID = 1001;
const FIRST_COLLECTION_ID = 5001;
const CUSTOM_COLLECTIONS = 45;
const IMAGE_VERSION = 1656670830;
const DAY = 86400000;
const HOUR = 3600000;
const CREATED_FROM = Date.UTC(2021, 0, 1, 9, 0, 0);

// The locations: four active ones, an inactive one and the legacy location
// of a fulfillment service.
const LOCATIONS = [
    {
        id: 7001,
        name: 'Main Warehouse',
        address: address('Lagerstraße 12', 'Halle 3', '10117', 'Berlin', 'DE', '+49 30 1234567', [52.52, 13.405]),
    },
    {
        id: 7002,
        name: 'Shop Kreuzberg',
        fulfillsOnlineOrders: false,
        address: address('Oranienstraße 25', null, '10999', 'Berlin', 'DE', '+49 30 7654321', [52.5, 13.42]),
    },
    {
        id: 7003,
        name: 'Hamburg Depot',
        address: address('Am Sandtorkai 4', null, '20457', 'Hamburg', 'DE', null, [53.5438, 9.9886]),
    },
    {
        id: 7004,
        name: 'Pop-up Wien',
        fulfillsOnlineOrders: false,
        addressVerified: false,
        address: {
            ...address('Mariahilfer Straße 88', null, '1070', 'Wien', 'AT', null, [null, null]),
            province: 'Wien',
            provinceCode: 'AT-9',
        },
    },
    {
        id: 7005,
        name: 'Old Depot Leipzig',
        isActive: false,
        fulfillsOnlineOrders: false,
        shipsInventory: false,
        deactivatedAt: '2022-05-02T09:00:00Z',
        address: address('Karl-Heine-Straße 1', null, '04229', 'Leipzig', 'DE', null, [51.33, 12.34]),
    },
    {
        id: 7006,
        name: 'Fulfilment Partner',
        legacy: true,
        hasUnfulfilledOrders: true,
        address: address('Industriepark 7', null, '34123', 'Kassel', 'DE', '+49 561 998877', [51.31, 9.49]),
    },
];

function address(address1, address2, zip, city, countryCode, phone, [latitude, longitude]) {
    const country = { DE: 'Germany', AT: 'Austria' }[countryCode];
    return {
        address1, address2, city, country, countryCode, province: null, provinceCode: null, zip, phone, latitude, longitude,
    };
}

function slug(text) {
    return text
        .normalize('NFKD')
        .replace(/[\u0300-\u036f]/g, '')
        .toLowerCase()
        .replace(/[^a-z0-9]+/g, '-')
        .replace(/^-|-$/g, '');
}

// Text inside an element, escaped as the store's rich-text editor writes it
// (as a browser serializes a text node): quotes stay as they are.
function escapeHtml(text) {
    return text.replace(/[&<>]/g, (c) => ({ '&': '&amp;', '<': '&lt;', '>': '&gt;' })[c]);
}

function vendorName(i, vendorCount) {
    if (vendorCount === VENDORS.length)
        return VENDORS[(i * 3) % VENDORS.length];
    const index = i % vendorCount;
    return index < VENDORS.length ? VENDORS[index] : `Vendor ${String(index + 1).padStart(3, '0')}`;
}

function productImages(productId, count, title) {
    return Array.from({ length: count }, (_, k) => ({
        id: 600000 + (productId - 1000) * 100 + k + 1,
        altText: k === 0 ? title : null,
        width: k % 2 === 0 ? 800 : 1024,
        height: k % 2 === 0 ? 800 : 768,
        path: `shop/products/p${productId}-${k + 1}.png?v=${IMAGE_VERSION}`,
    }));
}

// The options of a product; its variants are all combinations of their values.
function optionsOf(productId, i) {
    if (productId === FIRST_PRODUCT_ID)
        return [
            { name: 'Size', values: ['S', 'M', 'L'] },
            { name: 'Colour', values: ['Natural', 'Black', 'White'] },
        ];
    const sizes = 1 + (i % 4);
    if (sizes === 1)
        return [{ name: 'Title', values: ['Default Title'] }];
    return [{ name: 'Size', values: SIZES.slice(0, sizes) }];
}

function combinations(options) {
    return options.reduce(
        (rows, option) => rows.flatMap((row) => option.values.map((value) => [...row, value])),
        [[]]);
}

function levelsOf(i, v, itemId, at) {
    const locations = [7001];
    if (i % 2 === 0)
        locations.push(7002);
    if (i % 3 === 0)
        locations.push(7003);
    if (i % 5 === 0)
        locations.push(7004);
    if (i % 10 === 5)
        locations.push(7006);
    return locations.map((locationId, n) => ({
        locationId,
        itemId,
        available: ((i * 7 + v * 3 + n * 5) % 25) - 3,
        incoming: (i + v + n) % 4 === 0 ? 10 : 0,
        updatedAt: at,
    }));
}

function generateProduct(i, options) {
    const id = FIRST_PRODUCT_ID + i;
    const material = MATERIALS[i % 10];
    const productType = PRODUCT_TYPES[Math.floor(i / 10) % 6];
    const style = STYLES[Math.floor(i / 60) % 10];
    let title = `${material} ${style} ${productType}`;
    let vendor = vendorName(i, options.vendors);
    let status = i % 25 === 24 ? 'ARCHIVED' : i % 10 === 9 ? 'DRAFT' : 'ACTIVE';
    let tags = [TAGS[i % 12]];
    if (i % 3 === 0)
        tags.push(TAGS[(i * 5 + 1) % 12]);
    if (i % 7 === 0)
        tags.push(TAGS[(i + 6) % 12]);
    tags = [...new Set(tags)];
    let imageCount = i % 5;
    let seo = i % 4 === 0
        ? { title: `${title} | Crateline`, description: `Buy the ${title} from ${vendor}.` }
        : { title: null, description: null };

    // The special products of the catalogue.
    if (id === 1001)
        imageCount = 15;
    if (id === 1002) {
        status = 'DRAFT';
        imageCount = 0;
        tags = [];
        seo = { title: null, description: null };
    }
    if (id === 1004) {
        title = `${title} "Café" Édition`;
        vendor = VENDORS[7];
    }

    const createdMs = CREATED_FROM + i * DAY + ((i * 37) % 60) * 60000;
    const updatedMs = createdMs + (((i * 13) % 200) + 1) * DAY;
    const createdAt = dateTime(createdMs);
    const updatedAt = dateTime(updatedMs);
    const images = productImages(id, imageCount, title);
    const optionRows = id === 1002 ? [{ name: 'Title', values: ['Default Title'] }] : optionsOf(id, i);
    const basePrice = 10 + ((i * 7) % 90) + (i % 2) * 0.5;

    const variants = combinations(optionRows).map((values, index) => {
        const v = index + 1;
        const variantId = 200000 + (id - 1000) * 100 + v;
        const itemId = 400000 + (id - 1000) * 100 + v;
        const price = basePrice + index * 2;
        const plain = id === 1003;
        return {
            id: variantId,
            options: values,
            sku: `${slug(vendor).slice(0, 3).toUpperCase()}-${id}-${v}`,
            barcode: !plain && i % 3 === 0 ? `40${String(id).padStart(6, '0')}${String(v).padStart(3, '0')}` : null,
            price: price.toFixed(2),
            compareAtPrice: !plain && i % 6 === 0 ? (price + 5).toFixed(2) : null,
            taxable: i % 9 !== 4,
            taxCode: null,
            weight: i % 7 === 3 ? (0.5 + (i % 10) * 0.25) * 1000 : 0.5 + (i % 10) * 0.25,
            weightUnit: i % 7 === 3 ? 'GRAMS' : 'KILOGRAMS',
            inventoryPolicy: i % 11 === 5 ? 'CONTINUE' : 'DENY',
            imageId: index < images.length ? images[index].id : null,
            createdAt,
            updatedAt,
            inventoryItem: {
                id: itemId,
                tracked: i % 13 !== 6,
                requiresShipping: i % 17 !== 8,
                countryCodeOfOrigin: plain ? null : COUNTRIES[i % 5],
                provinceCodeOfOrigin: null,
                harmonizedSystemCode: plain || i % 4 === 1 ? '442190' : null,
                unitCost: plain || i % 3 === 2 ? null : (price * 0.4).toFixed(1),
                createdAt,
                updatedAt,
                levels: levelsOf(i, v, itemId, updatedAt),
            },
        };
    });

    return {
        id,
        title,
        handle: slug(`${title} ${id}`),
        vendor,
        productType,
        status,
        descriptionHtml: `<p>The ${escapeHtml(title)} by ${escapeHtml(vendor)}.</p>`
            + `<p>Made of ${material.toLowerCase()}.</p>`,
        tags,
        seo,
        isGiftCard: false,
        createdAt,
        updatedAt,
        publishedAt: status === 'ACTIVE' ? dateTime(createdMs + DAY) : null,
        options: optionRows.map((option, k) => ({ id: 800000 + (id - 1000) * 10 + k + 1, ...option })),
        images,
        variants,
    };
}

function generateCollections(productIds) {
    const collections = [];
    for (let j = 0; j < CUSTOM_COLLECTIONS; j++) {
        const id = FIRST_COLLECTION_ID + j;
        const title = j < THEMES.length ? THEMES[j] : `${THEMES[j % THEMES.length]} ${Math.floor(j / THEMES.length) + 1}`;
        let members;
        if (j === 0)
            members = productIds.slice(0, 60);
        else if (j === CUSTOM_COLLECTIONS - 1)
            members = [];
        else
            members = productIds.filter((_, i) => i % (CUSTOM_COLLECTIONS - 2) === j - 1);
        if ((j === 1 || j === 2) && productIds.length > 0)
            members = [productIds[0], ...members.filter((member) => member !== productIds[0])];
        collections.push(collection(id, j, title, j === 0 ? 'MANUAL' : SORT_ORDERS[j % 8], null, members));
    }

    const smart = [
        ...VENDORS.map((vendor) => [`${vendor} Brand`, false, [['VENDOR', 'EQUALS', vendor]]]),
        ...['Crates', 'Boxes', 'Shelves', 'Baskets', 'Trolleys'].map((plural, k) =>
            [`All ${plural}`, false, [['TYPE', 'EQUALS', PRODUCT_TYPES[k]]]]),
        ['Sale & Limited', true, [['TAG', 'EQUALS', 'sale'], ['TAG', 'EQUALS', 'limited']]],
        ['Premium Crates', false, [['TYPE', 'EQUALS', 'Crate'], ['VARIANT_PRICE', 'GREATER_THAN', '50']]],
    ];
    smart.forEach(([title, appliedDisjunctively, rules], k) => {
        const j = CUSTOM_COLLECTIONS + k;
        const ruleSet = {
            appliedDisjunctively,
            rules: rules.map(([column, relation, condition]) => ({ column, relation, condition })),
        };
        const sortOrder = k % 3 === 2 ? 'ALPHA_ASC' : 'BEST_SELLING';
        collections.push(collection(FIRST_COLLECTION_ID + j, j, title, sortOrder, ruleSet, []));
    });
    return collections;
}

function collection(id, j, title, sortOrder, ruleSet, productIds) {
    return {
        id,
        title,
        handle: slug(title),
        descriptionHtml: `<p>${escapeHtml(title)}: chosen for you.</p>`,
        seo: j % 3 === 0
            ? { title: `${title} | Crateline`, description: `The ${title} collection.` }
            : { title: null, description: null },
        image: j % 4 === 3
            ? null
            : {
                id: 900000 + (id - 5000),
                altText: j % 2 === 0 ? title : null,
                width: 600,
                height: 400,
                path: `shop/collections/c${id}.png?v=${IMAGE_VERSION}`,
            },
        sortOrder,
        updatedAt: dateTime(Date.UTC(2022, 1, 1, 8, 0, 0) + j * HOUR),
        ruleSet,
        productIds,
    };
}

function generateLocations() {
    return LOCATIONS.map((location) => ({
        isActive: true,
        legacy: false,
        fulfillsOnlineOrders: true,
        shipsInventory: true,
        addressVerified: true,
        hasUnfulfilledOrders: false,
        deactivatedAt: null,
        ...location,
    }));
}

// Generates the catalogue. Options: products (250), vendors (8).
function generateCatalogue(options = {}) {
    const settings = { products: 250, vendors: VENDORS.length, ...options };
    if (!Number.isInteger(settings.products) || settings.products < 0 || settings.products > 9000)
        throw new Error('"generate.products" must be a whole number from 0 to 9000');
    if (!Number.isInteger(settings.vendors) || settings.vendors < 1)
        throw new Error('"generate.vendors" must be a whole number of at least 1');
    const products = Array.from({ length: settings.products }, (_, i) => generateProduct(i, settings));
    return {
        products,
        collections: generateCollections(products.map((product) => product.id)),
        locations: generateLocations(),
    };
}

module.exports = { generateCatalogue };
