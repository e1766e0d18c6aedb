'use strict';

const fs = require('node:fs');

// Every request but the control interface's, in arrival order. An entry is
// visible from the moment its body has arrived and is completed with its
// status when the answer goes out; the JSONL file, when given, receives each
// entry once it is complete and starts over on reset, like the log itself.
class RequestLog {
    constructor(file) {
        this.file = file ?? null;
        this.reset();
    }

    reset() {
        this.entries = [];
        this.sequence = 0;
        if (this.file)
            fs.writeFileSync(this.file, '');
    }

    open(req, body, clock) {
        const entry = {
            seq: ++this.sequence,
            receivedAt: new Date().toISOString(),
            finishedAt: null,
            clockMs: clock.now(),
            method: req.method,
            path: req.url,
            headers: { ...req.headers },
            body: body.toString('utf8'),
            bodyAscii: body.every((byte) => byte < 0x80),
            operationType: null,
            operationName: null,
            rootFields: [],
            status: null,
        };
        this.entries.push(entry);
        return entry;
    }

    close(entry, status) {
        entry.status = status;
        entry.finishedAt = new Date().toISOString();
        // A request released by a reset belongs to the log that was cleared.
        if (this.file && this.entries.includes(entry))
            fs.appendFileSync(this.file, `${JSON.stringify(entry)}\n`);
    }

    jsonl() {
        return this.entries.map((entry) => `${JSON.stringify(entry)}\n`).join('');
    }
}

module.exports = { RequestLog };
