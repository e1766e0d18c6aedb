'use strict';

const { connection, encodeCursor, listConnection, sortRows } = require('../paging');
const { equalsIgnoringCase, oneOf, searchPredicate } = require('../search');
const { plainText, truncate } = require('../text');
const { mutationResolver, userError } = require('../userErrors');
const { applyItemChanges, checkItemChanges } = require('../inventoryItems');
const { decimal, gid, idOfType, money, parseGid, requireIdOfType } = require('../wire');

const PRODUCT_SEARCH = {
    words: (product) => product.title,
    filters: {
        vendor: equalsIgnoringCase((product) => product.vendor),
        product_type: equalsIgnoringCase((product) => product.productType),
        tag: (value) => (product) => product.tags.some((tag) => tag.toLowerCase() === value.toLowerCase()),
        status: oneOf((product) => product.status),
    },
};

const PRODUCT_SORT = {
    ID: (product) => product.id,
    RELEVANCE: (product) => product.id,
    TITLE: (product) => product.title,
    VENDOR: (product) => product.vendor,
    PRODUCT_TYPE: (product) => product.productType,
    CREATED_AT: (product) => product.createdAt,
    UPDATED_AT: (product) => product.updatedAt,
    PUBLISHED_AT: (product) => product.publishedAt ?? '',
};

function productsConnection(store, args) {
    const matches = searchPredicate(args.query, PRODUCT_SEARCH);
    const idOf = (product) => product.id;
    const sortValue = args.sortKey === 'INVENTORY_TOTAL'
        ? (product) => totalInventory(product, store)
        : PRODUCT_SORT[args.sortKey] ?? idOf;
    const rows = sortRows(store.products.filter(matches), idOf, sortValue);
    return connection(rows, args, { field: 'products', idOf, sortValue });
}

function totalInventory(product, store) {
    return product.variants.reduce((sum, variant) => sum + store.inventoryQuantity(variant), 0);
}

function isDefaultOnly(product) {
    return product.variants.length === 1 && product.options.length === 1
        && product.options[0].name === 'Title' && product.options[0].values[0] === 'Default Title';
}

function priceOf(product, pick, store) {
    const prices = product.variants.map((variant) => Number(variant.price));
    return { amount: decimal(prices.length ? pick(...prices) : 0), currencyCode: store.shop.currencyCode };
}

function variantTitle(variant) {
    return variant.options.join(' / ');
}

// ---- productUpdate ---------------------------------------------------------

// Members of ProductInput that the fake store accepts and applies, or accepts
// without a visible effect; the others are refused with a user error.
const PRODUCT_INPUT_IGNORED = ['id', 'redirectNewHandle', 'requiresSellingPlan', 'templateSuffix', 'giftCardTemplateSuffix'];
const PRODUCT_INPUT_APPLIED = [
    'title', 'handle', 'productType', 'customProductType', 'vendor', 'descriptionHtml', 'status', 'tags', 'seo',
    'collectionsToJoin', 'collectionsToLeave', 'giftCard',
];

function unsupported(input, known) {
    return Object.keys(input)
        .filter((key) => !known.includes(key))
        .map((key) => userError([key], `${key} is not supported by the fake store`));
}

function cleanTags(tags) {
    const seen = new Set();
    const result = [];
    for (const tag of tags.map((text) => text.trim()).filter((text) => text !== '')) {
        if (!seen.has(tag.toLowerCase())) {
            seen.add(tag.toLowerCase());
            result.push(tag);
        }
    }
    return result;
}

function collectionChanges(input, store, errors) {
    const resolve = (key) => (input[key] ?? []).map((text, n) => {
        const collection = store.find('Collection', idOfType(text, 'Collection'));
        if (!collection)
            errors.push(userError([key, String(n)], `Collection ${text} does not exist`));
        else if (collection.ruleSet)
            errors.push(userError([key, String(n)], `Collection ${text} is a smart collection; its products follow its rules`));
        return collection;
    });
    return { join: resolve('collectionsToJoin'), leave: resolve('collectionsToLeave') };
}

function updateProduct({ input }, { store }) {
    const product = store.find('Product', input.id == null ? null : idOfType(input.id, 'Product'));
    if (!product)
        return { product: null, userErrors: [userError(['id'], 'Product does not exist')] };

    const errors = unsupported(input, [...PRODUCT_INPUT_IGNORED, ...PRODUCT_INPUT_APPLIED]);
    if ('title' in input && !input.title?.trim())
        errors.push(userError(['title'], "Title can't be blank"));
    if ('status' in input && input.status === null)
        errors.push(userError(['status'], "Status can't be blank"));
    const handleTaken = (handle) => store.products.some((other) => other !== product && other.handle === handle);
    if ('handle' in input && input.handle !== null && handleTaken(input.handle))
        errors.push(userError(['handle'], `Handle '${input.handle}' already in use. Please provide a new handle.`));
    const collections = collectionChanges(input, store, errors);
    if (errors.length)
        return { product: null, userErrors: errors };

    if ('title' in input)
        product.title = input.title;
    if ('handle' in input)
        product.handle = input.handle ?? product.handle;
    for (const key of ['productType', 'customProductType'])
        if (key in input)
            product.productType = input[key] ?? '';
    if ('vendor' in input)
        product.vendor = input.vendor ?? '';
    if ('descriptionHtml' in input)
        product.descriptionHtml = input.descriptionHtml ?? '';
    if ('status' in input)
        product.status = input.status;
    if ('tags' in input)
        product.tags = cleanTags(input.tags ?? []);
    if ('seo' in input)
        product.seo = { ...product.seo, ...(input.seo ?? { title: null, description: null }) };
    if ('giftCard' in input && input.giftCard !== null)
        product.isGiftCard = input.giftCard;
    for (const collection of collections.join)
        if (!collection.productIds.includes(product.id))
            collection.productIds.push(product.id);
    for (const collection of collections.leave)
        collection.productIds = collection.productIds.filter((id) => id !== product.id);
    product.updatedAt = store.touch();
    for (const collection of [...collections.join, ...collections.leave])
        collection.updatedAt = product.updatedAt;
    return { product, userErrors: [] };
}

// ---- productVariantUpdate --------------------------------------------------

const VARIANT_INPUT_IGNORED = ['id', 'title', 'inventoryManagement', 'productId'];
const VARIANT_INPUT_APPLIED = [
    'sku', 'barcode', 'price', 'compareAtPrice', 'taxable', 'taxCode', 'weight', 'weightUnit', 'inventoryPolicy',
    'position', 'options', 'imageId', 'requiresShipping', 'harmonizedSystemCode', 'inventoryItem',
];

function updateVariant({ input }, { store }) {
    const variant = store.find('ProductVariant', input.id == null ? null : idOfType(input.id, 'ProductVariant'));
    if (!variant)
        return { product: null, productVariant: null, userErrors: [userError(['id'], 'Product variant does not exist')] };
    const product = store.productOf(variant);
    const item = variant.inventoryItem;

    const errors = unsupported(input, [...VARIANT_INPUT_IGNORED, ...VARIANT_INPUT_APPLIED]);
    if (input.productId != null && idOfType(input.productId, 'Product') !== product.id)
        errors.push(userError(['productId'], 'The variant does not belong to this product'));
    if ('price' in input && input.price === null)
        errors.push(userError(['price'], "Price can't be blank"));
    for (const key of ['price', 'compareAtPrice'])
        if (input[key] != null && Number(input[key]) < 0)
            errors.push(userError([key], `${key === 'price' ? 'Price' : 'Compare at price'} must be greater than or equal to 0`));
    if ('options' in input && input.options !== null) {
        if (input.options.length !== product.options.length)
            errors.push(userError(['options'], `The variant needs ${product.options.length} option values`));
        else if (product.variants.some((other) => other !== variant && variantTitle(other) === input.options.join(' / ')))
            errors.push(userError(['options'], `The variant '${input.options.join(' / ')}' already exists.`));
    }
    let imageId = variant.imageId;
    if ('imageId' in input) {
        imageId = input.imageId === null ? null : parseGid(input.imageId)?.id ?? -1;
        if (imageId !== null && !product.images.some((image) => image.id === imageId))
            errors.push(userError(['imageId'], 'Image does not exist'));
    }
    const itemChanges = {
        ...(input.inventoryItem ?? {}),
        ...('requiresShipping' in input ? { requiresShipping: input.requiresShipping } : {}),
        ...('harmonizedSystemCode' in input ? { harmonizedSystemCode: input.harmonizedSystemCode } : {}),
    };
    errors.push(...checkItemChanges(itemChanges));
    if (errors.length)
        return { product: null, productVariant: null, userErrors: errors };

    for (const key of ['sku', 'barcode', 'compareAtPrice', 'taxCode'])
        if (key in input)
            variant[key] = input[key] === '' ? null : input[key];
    for (const key of ['price', 'taxable', 'weight', 'weightUnit', 'inventoryPolicy'])
        if (key in input && input[key] !== null)
            variant[key] = input[key];
    if ('options' in input && input.options !== null) {
        variant.options = [...input.options];
        product.options.forEach((option, k) => {
            if (!option.values.includes(input.options[k]))
                option.values.push(input.options[k]);
        });
    }
    if ('position' in input && input.position !== null) {
        const others = product.variants.filter((other) => other !== variant);
        const index = Math.min(Math.max(input.position, 1), product.variants.length) - 1;
        product.variants = [...others.slice(0, index), variant, ...others.slice(index)];
    }
    variant.imageId = imageId;
    const at = store.touch();
    if (Object.keys(itemChanges).length > 0)
        applyItemChanges(item, itemChanges, at);
    variant.updatedAt = at;
    product.updatedAt = at;
    return { product, productVariant: variant, userErrors: [] };
}

module.exports = {
    QueryRoot: {
        products: (_root, args, { store }) => productsConnection(store, args),
        product: (_root, { id }, { store }) => store.find('Product', requireIdOfType(id, 'Product')),
    },
    Mutation: {
        productUpdate: mutationResolver('productUpdate', { product: null }, updateProduct),
        productVariantUpdate: mutationResolver('productVariantUpdate', { product: null, productVariant: null }, updateVariant),
    },
    Product: {
        id: (product) => gid('Product', product.id),
        collections: (product, args, { store }) =>
            listConnection(store.collectionsOf(product), args, 'collections'),
        defaultCursor: (product) => encodeCursor(product.id, product.id),
        description: (product, { truncateAt }) => truncate(plainText(product.descriptionHtml), truncateAt),
        featuredImage: (product) => product.images[0] ?? null,
        hasOnlyDefaultVariant: isDefaultOnly,
        hasOutOfStockVariants: (product, _args, { store }) =>
            product.variants.some((variant) => variant.inventoryItem.tracked && store.inventoryQuantity(variant) <= 0),
        images: (product, args) => listConnection(product.images, args, 'images'),
        inCollection: (product, { id }, { store }) => {
            const collection = store.find('Collection', requireIdOfType(id, 'Collection'));
            return collection !== null && store.isMember(collection, product);
        },
        legacyResourceId: (product) => String(product.id),
        mediaCount: (product) => product.images.length,
        onlineStorePreviewUrl: (product, _args, { store }) => `${store.shop.url}/products/${product.handle}`,
        options: (product, { first }) => (first == null ? product.options : product.options.slice(0, Math.max(0, first))),
        priceRange: (product, _args, { store }) => ({
            maxVariantPrice: priceOf(product, Math.max, store),
            minVariantPrice: priceOf(product, Math.min, store),
        }),
        storefrontId: (product) => Buffer.from(gid('Product', product.id)).toString('base64'),
        totalInventory: (product, _args, { store }) => totalInventory(product, store),
        totalVariants: (product) => product.variants.length,
        tracksInventory: (product) => product.variants.some((variant) => variant.inventoryItem.tracked),
        variants: (product, args) => listConnection(product.variants, args, 'variants'),
    },
    ProductOption: {
        id: (option) => gid('ProductOption', option.id),
        position: (option, _args, { store }) => store.productOf(option).options.indexOf(option) + 1,
    },
    ProductVariant: {
        id: (variant) => gid('ProductVariant', variant.id),
        availableForSale: (variant, _args, { store }) =>
            store.productOf(variant).status === 'ACTIVE'
            && (!variant.inventoryItem.tracked || variant.inventoryPolicy === 'CONTINUE' || store.inventoryQuantity(variant) > 0),
        compareAtPrice: (variant) => (variant.compareAtPrice === null ? null : money(variant.compareAtPrice)),
        displayName: (variant, _args, { store }) => `${store.productOf(variant).title} - ${variantTitle(variant)}`,
        image: (variant, _args, { store }) =>
            store.productOf(variant).images.find((image) => image.id === variant.imageId) ?? null,
        inventoryQuantity: (variant, _args, { store }) => store.inventoryQuantity(variant),
        legacyResourceId: (variant) => String(variant.id),
        position: (variant, _args, { store }) => store.productOf(variant).variants.indexOf(variant) + 1,
        price: (variant) => money(variant.price),
        title: variantTitle,
    },
};
