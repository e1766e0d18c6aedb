'use strict';

const { UPLOAD_RESOURCES } = require('../uploads');
const { mutationResolver, userError } = require('../userErrors');
const { gid, idOfType } = require('../wire');

// A transformed image's name: the original's with "_<width>x<height>" (and
// "@<scale>x") before the extension, as the store's CDN names them.
function transformedPath(path, maxWidth, maxHeight, scale) {
    const [file, query] = path.split('?');
    let suffix = maxWidth || maxHeight ? `_${maxWidth ?? ''}x${maxHeight ?? ''}` : '';
    if (scale && scale > 1)
        suffix += `@${scale}x`;
    const dot = file.lastIndexOf('.');
    const named = dot > file.lastIndexOf('/') ? `${file.slice(0, dot)}${suffix}${file.slice(dot)}` : `${file}${suffix}`;
    return query === undefined ? named : `${named}?${query}`;
}

function deleteImages({ id, imageIds }, { store }) {
    const product = store.find('Product', idOfType(id, 'Product'));
    if (!product)
        return { deletedImageIds: [], product: null, userErrors: [userError(['id'], 'Product does not exist')] };
    const errors = [];
    const doomed = new Set();
    imageIds.forEach((imageId, n) => {
        const number = idOfType(imageId, 'ProductImage');
        if (product.images.some((image) => image.id === number))
            doomed.add(number);
        else
            errors.push(userError(['imageIds', String(n)], `Image ${imageId} does not exist`));
    });
    if (doomed.size > 0) {
        product.images = product.images.filter((image) => !doomed.has(image.id));
        for (const variant of product.variants)
            if (doomed.has(variant.imageId))
                variant.imageId = null;
        product.updatedAt = store.touch();
        store.index();
    }
    return { deletedImageIds: [...doomed].map((number) => gid('ProductImage', number)), product, userErrors: errors };
}

function createTargets({ input }, { uploads }) {
    const errors = [];
    input.forEach((file, n) => {
        if (file.filename.trim() === '')
            errors.push(userError(['input', String(n), 'filename'], "Filename can't be blank"));
        if (file.httpMethod !== 'POST')
            errors.push(userError(['input', String(n), 'httpMethod'], 'Only POST uploads are supported by the fake store'));
        if (!UPLOAD_RESOURCES.includes(file.resource))
            errors.push(userError(['input', String(n), 'resource'], `${file.resource} uploads are not supported by the fake store`));
    });
    if (errors.length > 0)
        return { stagedTargets: [], userErrors: errors };
    return { stagedTargets: uploads.createTargets(input), userErrors: [] };
}

// Appends the staged files that the sources name (by key or resource URL).
// A file whose upload never arrived is appended all the same, as the store
// accepts it before it fetches the file, but the fake records it, and its
// picture answers 404.
function appendImages({ input }, { store, uploads }) {
    const product = store.find('Product', idOfType(input.id, 'Product'));
    if (!product)
        return { newImages: null, product: null, userErrors: [userError(['input', 'id'], 'Product does not exist')] };
    const errors = [];
    const targets = input.images.map((image, n) => {
        const target = image.src == null ? null : uploads.findBySource(image.src);
        if (!target)
            errors.push(userError(['input', 'images', String(n), 'src'], 'Image URL is invalid'));
        return target;
    });
    if (errors.length > 0)
        return { newImages: null, product: null, userErrors: errors };

    const newImages = targets.map((target, n) => {
        uploads.recordAppend(target);
        return {
            gidType: 'ProductImage',
            ownerId: product.id,
            id: store.newImageId(),
            altText: input.images[n].altText ?? null,
            width: target.imageSize?.width ?? null,
            height: target.imageSize?.height ?? null,
            path: target.filePath,
        };
    });
    product.images.push(...newImages);
    product.updatedAt = store.touch();
    store.index();
    return { newImages, product, userErrors: [] };
}

module.exports = {
    Mutation: {
        productDeleteImages: mutationResolver('productDeleteImages', { deletedImageIds: [], product: null }, deleteImages),
        stagedUploadsCreate: mutationResolver('stagedUploadsCreate', { stagedTargets: [] }, createTargets),
        productAppendImages: mutationResolver('productAppendImages', { newImages: null, product: null }, appendImages),
    },
    Image: {
        id: (image) => gid(image.gidType, image.id),
        originalSrc: (image, _args, { store }) => store.fileUrl(image.path),
        transformedSrc: (image, { maxWidth, maxHeight, scale }, { store }) =>
            store.fileUrl(transformedPath(image.path, maxWidth, maxHeight, scale)),
    },
};
