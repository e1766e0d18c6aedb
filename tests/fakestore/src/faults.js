'use strict';

// Faults scripted by a test, one per Admin API request in arrival order.
// A fault with `rootField` waits in the script for a request with that root
// field (another request takes the first fault without one, or none).
// A fault is an object with any of these members, applied in this order:
//   hold: "id"            park the request until the test releases "id"
//   delayMs: n            answer n milliseconds (real time) later
//                         (a query that runs waits with its cost reserved)
//   drop: true            close the connection without an answer
//   floodBytes: n         answer 200 with a body of n bytes sent as they are
//                         read, without a length (an answer that never ends)
//   status: n, body: "…", contentType: "…", headers: {"Name": "value"}
//                         answer with this status, body and headers instead of
//                         running the query (a 200 with an HTML body is the
//                         non-JSON answer, a 302 with "Location" a redirect)
//   errors: [{...}]       run the query, then add these errors beside the data
//   nullNode: "key"       run the query, then set the root member "key" to null
//   missingNode: "key"    run the query, then leave the root member "key" out
const FAULT_MEMBERS = {
    rootField: 'string',
    hold: 'string',
    delayMs: 'number',
    drop: 'boolean',
    floodBytes: 'number',
    status: 'number',
    body: 'string',
    contentType: 'string',
    headers: 'object',
    errors: 'array',
    nullNode: 'string',
    missingNode: 'string',
};

function checkFault(fault) {
    if (typeof fault !== 'object' || fault === null || Array.isArray(fault))
        throw new Error('a fault is a JSON object');
    for (const [member, value] of Object.entries(fault)) {
        const expected = FAULT_MEMBERS[member];
        if (!expected)
            throw new Error(`unknown fault member "${member}"`);
        const actual = Array.isArray(value) ? 'array' : value === null ? 'null' : typeof value;
        if (actual !== expected)
            throw new Error(`fault member "${member}" must be of type ${expected}`);
    }
    for (const [name, value] of Object.entries(fault.headers ?? {})) {
        if (!/^[A-Za-z0-9-]+$/.test(name) || typeof value !== 'string' || /[\r\n]/.test(value))
            throw new Error(`fault header "${name}" must be a header name with a one-line text value`);
    }
    if ((fault.body !== undefined || fault.contentType !== undefined || fault.headers !== undefined) && fault.status === undefined)
        throw new Error('a fault with a body or headers needs a status');
}

class FaultScript {
    constructor() {
        this.queue = [];
        this.holds = new Map(); // id -> [release functions]
    }

    reset() {
        this.queue = [];
        this.releaseAll();
    }

    add(faults) {
        const list = Array.isArray(faults) ? faults : [faults];
        list.forEach(checkFault);
        this.queue.push(...list);
    }

    // The first fault for a request with these root fields, taken out of the script.
    next(rootFields = []) {
        const at = this.queue.findIndex((fault) => fault.rootField === undefined || rootFields.includes(fault.rootField));
        return at < 0 ? null : this.queue.splice(at, 1)[0];
    }

    hold(id) {
        return new Promise((resolve) => {
            const waiting = this.holds.get(id) ?? [];
            waiting.push(resolve);
            this.holds.set(id, waiting);
        });
    }

    release(id) {
        const waiting = this.holds.get(id) ?? [];
        this.holds.delete(id);
        waiting.forEach((resolve) => resolve());
        return waiting.length;
    }

    releaseAll() {
        return [...this.holds.keys()].reduce((sum, id) => sum + this.release(id), 0);
    }

    status() {
        const held = [];
        for (const [id, waiting] of this.holds)
            waiting.forEach(() => held.push(id));
        return { queued: this.queue, held };
    }
}

module.exports = { FaultScript };
