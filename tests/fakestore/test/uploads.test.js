'use strict';

const assert = require('node:assert/strict');
const { after, before, beforeEach, test } = require('node:test');

const { solidPng } = require('../src/png');
const { startStore } = require('./fakeStoreClient');

const STAGED = 'mutation stagedUploadsCreate($input: [StagedUploadInput!]!) { stagedUploadsCreate(input: $input) { stagedTargets { resourceUrl url parameters { name value } } userErrors { field message } } }';
const APPEND = 'mutation productAppendImages($input: ProductAppendImagesInput!) { productAppendImages(input: $input) { newImages { id altText width height originalSrc } userErrors { field message } } }';
const PRODUCT = 'gid://shopify/Product/1002';

let store;
before(async () => {
    store = await startStore();
});
after(() => store.stop());
beforeEach(() => store.control('POST', 'reset'));

async function stage(...filenames) {
    const answer = await store.post(STAGED, {
        input: filenames.map((filename) => ({ filename, httpMethod: 'POST', mimeType: 'image/png', resource: 'PRODUCT_IMAGE' })),
    });
    assert.equal(answer.errors, undefined);
    return answer.data.stagedUploadsCreate;
}

const keyOf = (target) => target.parameters.find((parameter) => parameter.name === 'key').value;

// A multipart form as the application builds it: the parameters in order,
// then the file.
function form(fields, file, boundary = '----crateline7d1') {
    const chunks = [];
    for (const [name, value] of fields)
        chunks.push(Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="${name}"\r\n\r\n${value}\r\n`));
    if (file)
        chunks.push(Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="${file.name}"\r\nContent-Type: image/png\r\n\r\n`),
            file.bytes, Buffer.from('\r\n'));
    chunks.push(Buffer.from(`--${boundary}--\r\n`));
    return { body: Buffer.concat(chunks), contentType: `multipart/form-data; boundary=${boundary}` };
}

function upload(target, { fields, file, headers = {} } = {}) {
    const multipart = form(fields ?? target.parameters.map((parameter) => [parameter.name, parameter.value]),
        file === undefined ? { name: 'photo.png', bytes: solidPng('photo', 24) } : file);
    return store.request({
        method: 'POST',
        path: new URL(target.url).pathname,
        headers: { 'Content-Type': multipart.contentType, ...headers },
        body: multipart.body,
    });
}

test('a staged upload goes round: targets, the form POST, the append and the file on the CDN', async () => {
    const staged = await stage('photo one.png', 'b.png');
    assert.deepEqual(staged.userErrors, []);
    const [first, second] = staged.stagedTargets;
    assert.equal(first.url, `http://127.0.0.1:${store.port}/staged-uploads/`);
    assert.deepEqual(first.parameters.map((parameter) => parameter.name),
        ['Content-Type', 'success_action_status', 'acl', 'key', 'x-goog-date', 'x-goog-credential', 'x-goog-algorithm', 'x-goog-signature', 'policy']);
    assert.equal(keyOf(first), 'tmp/55001/products/1/photo one.png');
    assert.equal(first.resourceUrl, `${first.url}tmp/55001/products/1/photo%20one.png`);

    const picture = solidPng('round trip', 32);
    const answer = await upload(first, { file: { name: 'photo one.png', bytes: picture } });
    assert.equal(answer.status, 201, answer.body.toString());
    assert.match(answer.body.toString(), /<Key>tmp\/55001\/products\/1\/photo one.png<\/Key>/);
    assert.equal((await upload(second)).status, 201);

    const appended = await store.post(APPEND, { input: { id: PRODUCT, images: [{ src: keyOf(first), altText: 'One' }, { src: second.resourceUrl }] } });
    const { newImages, userErrors } = appended.data.productAppendImages;
    assert.deepEqual(userErrors, []);
    assert.deepEqual(newImages.map((image) => [image.id, image.altText, image.width, image.height]),
        [['gid://shopify/ProductImage/700001', 'One', 32, 32], ['gid://shopify/ProductImage/700002', null, 24, 24]]);
    const served = await store.request({ path: new URL(newImages[0].originalSrc).pathname });
    assert.deepEqual([served.status, served.body.equals(picture)], [200, true]);

    const product = (await store.post(`{ product(id: "${PRODUCT}") { mediaCount featuredImage { id transformedSrc(maxWidth: 300, maxHeight: 300) } } }`)).data.product;
    assert.equal(product.mediaCount, 2);
    assert.equal(product.featuredImage.id, 'gid://shopify/ProductImage/700001');
    assert.ok((await store.request({ path: new URL(product.featuredImage.transformedSrc).pathname })).body.equals(picture));

    const status = await store.control('GET', 'uploads');
    assert.deepEqual(status.uploads.map((entry) => [entry.status, entry.problems]), [[201, []], [201, []]]);
    assert.deepEqual(status.neverUploaded, []);
    const logged = (await (await store.request({ path: '/__control/log' })).body.toString()).trim().split('\n').map((line) => JSON.parse(line));
    assert.ok(logged.some((entry) => entry.path === '/staged-uploads/' && entry.status === 201));
});

test('an upload is checked: the parameters in order with their values, then the file, and no token', async () => {
    const [target] = (await stage('a.png')).stagedTargets;
    const parameters = target.parameters.map((parameter) => [parameter.name, parameter.value]);
    const cases = [
        ['the access token', { headers: { 'X-Shopify-Access-Token': 'shpat_node_test' } }, "access token"],
        ['parameters out of order', { fields: [parameters[1], parameters[0], ...parameters.slice(2)] }, "the form's fields are"],
        ['a changed value', { fields: parameters.map(([name, value]) => [name, name === 'acl' ? 'public-read' : value]) }, 'the field "acl"'],
        ['no file', { file: null }, "the form's fields are"],
        ['an unknown key', { fields: parameters.map(([name, value]) => [name, name === 'key' ? 'tmp/other.png' : value]) }, 'no target has this key'],
    ];
    for (const [name, options, problem] of cases) {
        const answer = await upload(target, options);
        assert.equal(answer.status, 400, name);
        assert.ok(answer.body.toString().includes(problem), `${name}: ${answer.body}`);
    }
    const notAForm = await store.request({ method: 'POST', path: '/staged-uploads/', headers: { 'Content-Type': 'image/png' }, body: 'x' });
    assert.equal(notAForm.status, 400);
    const status = await store.control('GET', 'uploads');
    assert.equal(status.uploads.length, cases.length + 1);
    assert.equal(status.targets[0].uploaded, false);
});

test('knobs give a target another status, an empty url, or fewer targets than files', async () => {
    await store.control('POST', 'uploads', { targets: [{}, { status: 403 }, { emptyUrl: true }] });
    const staged = await stage('a.png', 'b.png', 'c.png');
    const [a, b, c] = staged.stagedTargets;
    assert.equal(c.url, '');
    assert.equal((await upload(a)).status, 201);
    const refused = await upload(b);
    assert.equal(refused.status, 403);
    assert.match(refused.body.toString(), /AccessDenied/);
    const posted = await upload({ ...c, url: a.url });
    assert.equal(posted.status, 400);
    assert.match(posted.body.toString(), /the target has no URL/);

    // Appending the key of a file that never arrived is accepted, recorded,
    // and its picture is missing.
    const appended = await store.post(APPEND, { input: { id: PRODUCT, images: [{ src: keyOf(a) }, { src: keyOf(b) }] } });
    const images = appended.data.productAppendImages.newImages;
    assert.equal(images.length, 2);
    const status = await store.control('GET', 'uploads');
    assert.deepEqual(status.neverUploaded, [keyOf(b)]);
    assert.deepEqual(status.appended.map((entry) => entry.uploaded), [true, false]);
    assert.equal((await store.request({ path: new URL(images[1].originalSrc).pathname })).status, 404);

    await store.control('POST', 'uploads', { maxTargets: 1 });
    assert.equal((await stage('d.png', 'e.png')).stagedTargets.length, 1);
    await assert.rejects(store.control('POST', 'uploads', { targets: [{ status: 42 }] }), /400/);
});

test('the staged-upload inputs and sources are checked', async () => {
    const missingMime = await store.post(STAGED, { input: [{ filename: 'photo.xyz9', httpMethod: 'POST', resource: 'PRODUCT_IMAGE' }] });
    assert.equal(missingMime.data, undefined);
    assert.match(missingMime.errors[0].message, /for 0\.mimeType \(Expected value to not be null\)/);
    const withSize = await store.post(STAGED, { input: [{ filename: 'a.png', mimeType: 'image/png', httpMethod: 'POST', resource: 'PRODUCT_IMAGE', fileSize: '123' }] });
    assert.equal(withSize.data.stagedUploadsCreate.stagedTargets.length, 1);
    const put = await store.post(STAGED, { input: [{ filename: 'a.png', mimeType: 'image/png', resource: 'PRODUCT_IMAGE' }] });
    assert.deepEqual(put.data.stagedUploadsCreate.userErrors.map((error) => error.field), [['input', '0', 'httpMethod']]);

    const unknown = await store.post(APPEND, { input: { id: PRODUCT, images: [{ src: 'https://example.com/x.png' }] } });
    assert.deepEqual(unknown.data.productAppendImages, {
        newImages: null,
        userErrors: [{ field: ['input', 'images', '0', 'src'], message: 'Image URL is invalid' }],
    });
});
