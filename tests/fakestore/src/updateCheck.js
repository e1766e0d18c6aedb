'use strict';

const { sleep } = require('./util');

const UPDATE_PATH = '/update-check';

// The product's update service: GET /update-check (any host, any query; the
// application sends its product code, the action and its running version)
// answers 200 with {"version", "notes"}, or the scripted status with an empty
// body. Tests script the status, the newest version, its release notes and a
// delay before the answer.
class UpdateCheck {
    constructor() {
        this.reset();
    }

    reset() {
        this.settings = { status: 200, version: '0.0.0.0', notes: '', delayMs: 0 };
    }

    static handles(pathname) {
        return pathname === UPDATE_PATH;
    }

    // Changes the members given; the others keep their values.
    configure({ status, version, notes, delayMs }) {
        if (status !== undefined && (!Number.isInteger(status) || status < 100 || status > 599))
            throw new Error('"status" must be an HTTP status');
        if (version !== undefined && typeof version !== 'string')
            throw new Error('"version" must be a string');
        if (notes !== undefined && typeof notes !== 'string')
            throw new Error('"notes" must be a string');
        if (delayMs !== undefined && (typeof delayMs !== 'number' || !(delayMs >= 0)))
            throw new Error('"delayMs" must be a number of milliseconds');
        this.settings = {
            status: status ?? this.settings.status,
            version: version ?? this.settings.version,
            notes: notes ?? this.settings.notes,
            delayMs: delayMs ?? this.settings.delayMs,
        };
    }

    status() {
        return { ...this.settings };
    }

    async handle(req) {
        const { status, version, notes, delayMs } = this.settings;
        if (req.method !== 'GET')
            return { status: 405, headers: { Allow: 'GET' }, body: '' };
        if (delayMs > 0)
            await sleep(delayMs);
        if (status !== 200)
            return { status, body: '' };
        return { status, body: JSON.stringify({ version, notes }) };
    }
}

module.exports = { UpdateCheck };
