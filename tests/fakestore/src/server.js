'use strict';

const http = require('node:http');

const { AdminApi } = require('./adminApi');
const { TestClock } = require('./clock');
const { Control } = require('./control');
const { FaultScript } = require('./faults');
const { FileEndpoint } = require('./files');
const { RequestLog } = require('./requestLog');
const { loadSchema } = require('./schema');
const { Throttle } = require('./throttle');
const { StagedUploads } = require('./uploads');
const { UpdateCheck } = require('./updateCheck');
const { UserErrorScript } = require('./userErrors');

// The fake store: its data, the parts that tests steer, and the HTTP server
// that routes requests to the control interface, the file endpoint, the
// staged-upload endpoint, the update service or the Admin API.
class FakeStore {
    constructor({ storeName, token, store, logFile }) {
        this.store = store;
        this.clock = new TestClock();
        this.throttle = new Throttle(this.clock);
        this.faults = new FaultScript();
        this.files = new FileEndpoint(this.faults);
        this.uploads = new StagedUploads(store, this.files);
        this.userErrors = new UserErrorScript();
        this.updateCheck = new UpdateCheck();
        this.log = new RequestLog(logFile);
        this.control = new Control(this);
        this.api = new AdminApi({
            storeName,
            token,
            schema: loadSchema(),
            context: { store, uploads: this.uploads, userErrors: this.userErrors },
            throttle: this.throttle,
            faults: this.faults,
        });
        this.server = http.createServer((req, res) => {
            this.dispatch(req, res).catch((error) => {
                process.stderr.write(`fake_store: ${error.stack ?? error}\n`);
                if (!res.headersSent)
                    send(res, { status: 500, body: '{"errors":"Internal Server Error"}' });
                else
                    res.destroy();
            });
        });
    }

    reset() {
        this.store.reset();
        this.clock.reset();
        this.throttle.reset();
        this.faults.reset();
        this.files.reset();
        this.uploads.reset();
        this.userErrors.reset();
        this.updateCheck.reset();
        this.log.reset();
    }

    // Listens on the loopback address only; resolves to the port.
    listen(port) {
        return new Promise((resolve, reject) => {
            this.server.once('error', reject);
            this.server.listen(port, '127.0.0.1', () => {
                const address = this.server.address();
                this.store.baseUrl = `http://127.0.0.1:${address.port}`;
                resolve(address.port);
            });
        });
    }

    close() {
        this.faults.releaseAll();
        this.server.closeAllConnections?.();
        return new Promise((resolve) => this.server.close(() => resolve()));
    }

    async dispatch(req, res) {
        const body = await readBody(req);
        const pathname = new URL(req.url, 'http://127.0.0.1').pathname;
        if (Control.handles(pathname)) {
            send(res, this.control.handle(req, pathname, body));
            return;
        }
        const entry = this.log.open(req, body, this.clock);
        let answer;
        if (FileEndpoint.handles(pathname))
            answer = await this.files.handle(req, pathname);
        else if (StagedUploads.handles(pathname))
            answer = this.uploads.handle(req, body);
        else if (UpdateCheck.handles(pathname))
            answer = await this.updateCheck.handle(req);
        else
            answer = await this.api.handle(req, pathname, body, entry);
        if (answer.drop) {
            entry.dropped = true;
            this.log.close(entry, null);
            req.socket.destroy();
            return;
        }
        this.log.close(entry, answer.status);
        if (answer.flood !== undefined)
            flood(res, answer.flood);
        else
            send(res, answer, req.method === 'HEAD');
    }
}

// A 200 whose body of `total` bytes goes out without a length, as fast as the
// client reads it, until it is all sent or the client has gone.
function flood(res, total) {
    const chunk = Buffer.alloc(64 * 1024, 'x');
    chunk.write('{"data":"');
    let left = total;
    res.writeHead(200, { 'Content-Type': 'application/json; charset=utf-8' });
    const pump = () => {
        while (left > 0 && !res.destroyed) {
            const part = left >= chunk.length ? chunk : chunk.subarray(0, left);
            left -= part.length;
            if (!res.write(part))
                return res.once('drain', pump);
        }
        if (!res.destroyed)
            res.end();
    };
    res.on('close', () => {
        left = 0;
    });
    pump();
}

function readBody(req) {
    return new Promise((resolve, reject) => {
        const chunks = [];
        req.on('data', (chunk) => chunks.push(chunk));
        req.on('end', () => resolve(Buffer.concat(chunks)));
        req.on('error', reject);
    });
}

function send(res, { status, headers, body }, headOnly = false) {
    const bytes = Buffer.isBuffer(body) ? body : Buffer.from(body ?? '', 'utf8');
    res.writeHead(status, {
        'Content-Type': 'application/json; charset=utf-8',
        ...headers,
        'Content-Length': bytes.length,
    });
    res.end(headOnly ? undefined : bytes);
}

module.exports = { FakeStore };
