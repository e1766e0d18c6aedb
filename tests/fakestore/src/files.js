'use strict';

const { solidPng } = require('./png');
const { sleep } = require('./util');

const CDN_PREFIX = '/cdn/';

// The image files of the store's CDN: GET /cdn/<path> answers a PNG made for
// that path, or the file uploaded for it (also under the names of its
// transformed versions, "name_300x300.png"). Tests may give a path another
// status and a delay, and read how often each path was asked for and how many
// requests were in flight at once. A path may also be held: its requests
// wait, among the fault script's holds, until the test releases the hold.
class FileEndpoint {
    constructor(faults) {
        this.faults = faults;
        this.reset();
    }

    reset() {
        this.settings = new Map();
        this.stored = new Map();
        this.hits = new Map();
        this.inFlight = 0;
        this.maxInFlight = 0;
    }

    static handles(pathname) {
        return pathname.startsWith(CDN_PREFIX);
    }

    configure({ path, status, delayMs, hold }) {
        if (typeof path !== 'string' || path === '')
            throw new Error('"path" is required');
        if (status !== undefined && (!Number.isInteger(status) || status < 100 || status > 599))
            throw new Error('"status" must be an HTTP status');
        if (delayMs !== undefined && (typeof delayMs !== 'number' || delayMs < 0))
            throw new Error('"delayMs" must be a number of milliseconds');
        if (hold !== undefined && (typeof hold !== 'string' || hold === ''))
            throw new Error('"hold" must be the id of a hold');
        this.settings.set(path, { status: status ?? 200, delayMs: delayMs ?? 0, hold: hold ?? null });
    }

    // Serves these bytes for the path from now on.
    store(path, bytes, contentType) {
        this.stored.set(path, { bytes, contentType });
    }

    storedFile(path) {
        return this.stored.get(path) ?? this.stored.get(path.replace(/_\d*x\d*(?:@\d+x)?(?=\.[^./]*$)/, '')) ?? null;
    }

    status() {
        return { hits: Object.fromEntries(this.hits), inFlight: this.inFlight, maxInFlight: this.maxInFlight };
    }

    async handle(req, pathname) {
        const path = decodePath(pathname.slice(CDN_PREFIX.length));
        this.hits.set(path, (this.hits.get(path) ?? 0) + 1);
        this.inFlight += 1;
        this.maxInFlight = Math.max(this.maxInFlight, this.inFlight);
        try {
            const { status, delayMs, hold } = this.settings.get(path) ?? { status: 200, delayMs: 0, hold: null };
            if (hold)
                await this.faults.hold(hold);
            if (delayMs > 0)
                await sleep(delayMs);
            if (req.method !== 'GET' && req.method !== 'HEAD')
                return { status: 405, headers: { Allow: 'GET, HEAD' }, body: 'Method Not Allowed' };
            if (status !== 200)
                return { status, body: `Status ${status}` };
            const file = this.storedFile(path);
            if (file)
                return { status, headers: { 'Content-Type': file.contentType }, body: file.bytes };
            return { status, headers: { 'Content-Type': 'image/png' }, body: solidPng(path) };
        } finally {
            this.inFlight -= 1;
        }
    }
}

function decodePath(text) {
    try {
        return decodeURIComponent(text);
    } catch {
        return text;
    }
}

module.exports = { FileEndpoint };
