'use strict';

const crypto = require('node:crypto');

const { imageSize } = require('./png');

const UPLOAD_PATH = '/staged-uploads/';
const UPLOAD_STATUS = 201;
const UPLOAD_RESOURCES = ['PRODUCT_IMAGE', 'IMAGE', 'COLLECTION_IMAGE', 'SHOP_IMAGE', 'FILE'];
const SIGNER = 'fake-uploads@crateline-fake.iam.gserviceaccount.com';

// Staged uploads, in the manner of the store's cloud bucket: stagedUploadsCreate
// hands out one target per file (a form URL and the form's parameters, "key"
// among them); the client POSTs a multipart form to the URL with the
// parameters, in the order given, and then the file in a part named "file",
// without the store's access token; the answer is 201. A later
// productAppendImages names the uploaded files by their key (or resource URL).
//
// Tests steer the targets of the following stagedUploadsCreate calls: the
// status a target's upload is answered with, a target without a URL, and
// fewer targets than files.
class StagedUploads {
    constructor(store, files) {
        this.store = store;
        this.files = files;
        this.reset();
    }

    reset() {
        this.settings = { targets: [], maxTargets: null };
        this.targets = [];
        this.uploads = [];
        this.appended = [];
    }

    // {"targets": [{"status": 403}, {"emptyUrl": true}], "maxTargets": n}: the
    // i-th target of each later stagedUploadsCreate gets targets[i]; at most
    // maxTargets targets per call. Replaces the earlier settings.
    configure({ targets, maxTargets }) {
        const list = targets ?? [];
        if (!Array.isArray(list))
            throw new Error('"targets" must be an array');
        for (const target of list) {
            if (typeof target !== 'object' || target === null)
                throw new Error('each of "targets" is an object');
            if (target.status !== undefined && (!Number.isInteger(target.status) || target.status < 100 || target.status > 599))
                throw new Error('a target\'s "status" must be an HTTP status');
        }
        if (maxTargets !== undefined && maxTargets !== null && (!Number.isInteger(maxTargets) || maxTargets < 0))
            throw new Error('"maxTargets" must be a whole number');
        this.settings = {
            targets: list.map((target) => ({ status: target.status ?? UPLOAD_STATUS, emptyUrl: Boolean(target.emptyUrl) })),
            maxTargets: maxTargets ?? null,
        };
    }

    status() {
        return {
            settings: this.settings,
            targets: this.targets.map((target) => ({
                key: target.key,
                filename: target.filename,
                mimeType: target.mimeType,
                url: target.url,
                resourceUrl: target.resourceUrl,
                status: target.status,
                uploaded: target.uploaded,
            })),
            uploads: this.uploads,
            appended: this.appended,
            neverUploaded: this.appended.filter((entry) => !entry.uploaded).map((entry) => entry.key),
        };
    }

    get url() {
        return `${this.store.baseUrl}${UPLOAD_PATH}`;
    }

    // The targets for the inputs of one stagedUploadsCreate call, in order.
    createTargets(inputs) {
        const count = Math.min(inputs.length, this.settings.maxTargets ?? inputs.length);
        const shopNumber = /(\d+)$/.exec(this.store.shop.id)?.[1] ?? '0';
        return inputs.slice(0, count).map((input, index) => {
            const number = this.targets.length + 1;
            const setting = this.settings.targets[index] ?? { status: UPLOAD_STATUS, emptyUrl: false };
            const key = `tmp/${shopNumber}/products/${number}/${input.filename}`;
            const resourceUrl = `${this.url}${key.split('/').map(encodeURIComponent).join('/')}`;
            const target = {
                number,
                filename: input.filename,
                mimeType: input.mimeType,
                key,
                url: setting.emptyUrl ? '' : this.url,
                resourceUrl,
                status: setting.status,
                parameters: formParameters(input, key),
                filePath: `shop/products/uploads/${number}-${input.filename.replace(/[^A-Za-z0-9._-]/g, '_')}`,
                uploaded: false,
                size: null,
                imageSize: null,
            };
            this.targets.push(target);
            return target;
        });
    }

    // The target that an image source names by its key or resource URL.
    findBySource(source) {
        return this.targets.find((target) => target.key === source || target.resourceUrl === source) ?? null;
    }

    // productAppendImages took the file of this target.
    recordAppend(target) {
        this.appended.push({ key: target.key, uploaded: target.uploaded });
        if (!target.uploaded)
            this.files.configure({ path: target.filePath, status: 404 });
    }

    static handles(pathname) {
        return pathname === UPLOAD_PATH;
    }

    handle(req, body) {
        if (req.method !== 'POST')
            return {
                status: 405,
                headers: { Allow: 'POST', 'Content-Type': 'application/xml; charset=UTF-8' },
                body: xmlError('MethodNotAllowed', 'Use POST'),
            };
        const problems = [];
        if (req.headers['x-shopify-access-token'] !== undefined)
            problems.push("the upload carries the store's access token");
        if (req.headers.authorization !== undefined)
            problems.push('the upload carries an Authorization header');
        const contentType = req.headers['content-type'] ?? '';
        const boundary = /^multipart\/form-data;.*\bboundary=(?:"([^"]+)"|([^;\s]+))/i.exec(contentType);
        const parts = boundary ? parseMultipart(body, boundary[1] ?? boundary[2]) : null;
        if (!boundary)
            problems.push('the upload is not a multipart form');
        else if (!parts)
            problems.push('the multipart form cannot be read');

        const keyPart = parts?.find((part) => part.name === 'key');
        const target = keyPart ? this.targets.find((candidate) => candidate.key === keyPart.content.toString('utf8')) : null;
        if (parts && !target)
            problems.push(keyPart ? 'no target has this key' : 'the form has no "key" field');
        if (target)
            problems.push(...checkForm(target, parts));

        const record = { key: target?.key ?? null, status: 400, problems };
        this.uploads.push(record);
        if (problems.length > 0)
            return xmlAnswer(400, xmlError('InvalidArgument', problems.join('; ')));
        record.status = target.status;
        if (target.status !== UPLOAD_STATUS)
            return xmlAnswer(target.status, xmlError('AccessDenied', 'The upload was refused.'));

        const file = parts[parts.length - 1];
        target.uploaded = true;
        target.size = file.content.length;
        target.imageSize = imageSize(file.content);
        this.files.store(target.filePath, file.content, file.contentType ?? target.mimeType);
        const etag = crypto.createHash('md5').update(file.content).digest('hex');
        return xmlAnswer(UPLOAD_STATUS,
            `<?xml version='1.0' encoding='UTF-8'?><PostResponse><Location>${escapeXml(target.resourceUrl)}</Location>` +
            `<Bucket>crateline-fake-uploads</Bucket><Key>${escapeXml(target.key)}</Key><ETag>"${etag}"</ETag></PostResponse>`);
    }
}

// The form parameters of a target, in the order the client must send them.
function formParameters(input, key) {
    const date = '20220701T102030Z';
    const policy = Buffer.from(JSON.stringify({
        conditions: [{ 'Content-Type': input.mimeType }, { success_action_status: String(UPLOAD_STATUS) }, { acl: 'private' }, { key }],
        expiration: '2022-07-02T10:20:30Z',
    })).toString('base64');
    return [
        { name: 'Content-Type', value: input.mimeType },
        { name: 'success_action_status', value: String(UPLOAD_STATUS) },
        { name: 'acl', value: 'private' },
        { name: 'key', value: key },
        { name: 'x-goog-date', value: date },
        { name: 'x-goog-credential', value: `${SIGNER}/20220701/auto/storage/goog4_request` },
        { name: 'x-goog-algorithm', value: 'GOOG4-RSA-SHA256' },
        { name: 'x-goog-signature', value: crypto.createHash('sha256').update(key).digest('hex') },
        { name: 'policy', value: policy },
    ];
}

// What is wrong with a form for its target: the parameters in their order
// with their values, then the file, and nothing else.
function checkForm(target, parts) {
    const problems = [];
    if (target.url === '')
        problems.push('the target has no URL to upload to');
    const expected = [...target.parameters.map((parameter) => parameter.name), 'file'];
    const actual = parts.map((part) => part.name);
    if (expected.join('\n') !== actual.join('\n'))
        problems.push(`the form's fields are [${actual.join(', ')}] instead of [${expected.join(', ')}]`);
    for (const parameter of target.parameters) {
        const part = parts.find((candidate) => candidate.name === parameter.name);
        if (part && part.content.toString('utf8') !== parameter.value)
            problems.push(`the field "${parameter.name}" does not hold the target's value`);
    }
    const file = parts.find((part) => part.name === 'file');
    if (file && file.filename === null)
        problems.push('the "file" part has no file name');
    return problems;
}

// The parts of a multipart/form-data body: { name, filename, contentType,
// content }; null when the body is not such a form.
function parseMultipart(body, boundary) {
    const delimiter = Buffer.from(`--${boundary}`);
    const separator = Buffer.from(`\r\n--${boundary}`);
    let position = body.indexOf(delimiter);
    if (position < 0)
        return null;
    const parts = [];
    for (;;) {
        position += delimiter.length;
        const after = body.subarray(position, position + 2).toString('latin1');
        if (after === '--')
            return parts;
        if (after !== '\r\n')
            return null;
        const headerEnd = body.indexOf('\r\n\r\n', position + 2);
        if (headerEnd < 0)
            return null;
        const headers = body.subarray(position + 2, headerEnd).toString('utf8').split('\r\n');
        const next = body.indexOf(separator, headerEnd + 4);
        if (next < 0)
            return null;
        const part = { name: null, filename: null, contentType: null, content: body.subarray(headerEnd + 4, next) };
        for (const line of headers) {
            const colon = line.indexOf(':');
            const name = line.slice(0, colon).trim().toLowerCase();
            const value = line.slice(colon + 1).trim();
            if (name === 'content-disposition') {
                part.name = dispositionParameter(value, 'name');
                part.filename = dispositionParameter(value, 'filename');
            } else if (name === 'content-type') {
                part.contentType = value;
            }
        }
        parts.push(part);
        position = next + 2;
    }
}

function dispositionParameter(header, name) {
    const match = new RegExp(`;\\s*${name}="((?:[^"\\\\]|\\\\.)*)"`, 'i').exec(header)
        ?? new RegExp(`;\\s*${name}=([^;\\s]+)`, 'i').exec(header);
    return match ? match[1].replace(/\\(.)/g, '$1') : null;
}

function escapeXml(text) {
    return String(text).replace(/[<>&]/g, (c) => `&#${c.charCodeAt(0)};`);
}

function xmlError(code, message) {
    return `<?xml version='1.0' encoding='UTF-8'?><Error><Code>${code}</Code><Message>${escapeXml(message)}</Message></Error>`;
}

function xmlAnswer(status, body) {
    return { status, headers: { 'Content-Type': 'application/xml; charset=UTF-8' }, body };
}

module.exports = { StagedUploads, UPLOAD_RESOURCES };
