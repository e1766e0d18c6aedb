'use strict';

const CONTROL_PREFIX = '/__control/';

// The tests' handle on the fake store, on the same port under /__control/:
// reset, clock, throttle knobs, faults and holds, file settings, staged
// uploads, scripted user errors, the update service and the request log.
// Bodies and answers are JSON, except the log, which is JSONL.
// The routes are listed in README.md.
class Control {
    constructor(app) {
        this.app = app;
        this.routes = {
            'POST reset': () => {
                app.reset();
                return {};
            },
            'GET clock': () => app.clock.status(),
            'POST clock': (body) => {
                if (body.freeze === true)
                    app.clock.freeze();
                else if (body.freeze === false)
                    app.clock.resume();
                if (body.advanceMs !== undefined)
                    app.clock.advance(number(body.advanceMs, 'advanceMs'));
                return app.clock.status();
            },
            'GET throttle': () => app.throttle.status(),
            'POST throttle': (body) => {
                if (body.available !== undefined)
                    app.throttle.setAvailable(number(body.available, 'available'));
                if (body.throttleNext !== undefined)
                    app.throttle.throttleNext = Math.max(0, Math.floor(number(body.throttleNext, 'throttleNext')));
                if (body.omitExtensions !== undefined)
                    app.throttle.omitExtensions = Boolean(body.omitExtensions);
                return app.throttle.status();
            },
            'GET faults': () => app.faults.status(),
            'POST faults': (body) => {
                app.faults.add(body);
                return app.faults.status();
            },
            'POST release': (body) => ({
                released: body.id === undefined ? app.faults.releaseAll() : app.faults.release(String(body.id)),
            }),
            'GET uploads': () => app.uploads.status(),
            'POST uploads': (body) => {
                app.uploads.configure(body);
                return app.uploads.status();
            },
            'GET user-errors': () => app.userErrors.status(),
            'POST user-errors': (body) => {
                for (const entry of Array.isArray(body) ? body : [body])
                    app.userErrors.add(entry);
                return app.userErrors.status();
            },
            'GET update': () => app.updateCheck.status(),
            'POST update': (body) => {
                app.updateCheck.configure(body);
                return app.updateCheck.status();
            },
            'GET files': () => app.files.status(),
            'POST files': (body) => {
                app.files.configure(body);
                return app.files.status();
            },
        };
    }

    static handles(pathname) {
        return pathname.startsWith(CONTROL_PREFIX);
    }

    handle(req, pathname, body) {
        const name = pathname.slice(CONTROL_PREFIX.length);
        if (req.method === 'GET' && name === 'log')
            return { status: 200, headers: { 'Content-Type': 'application/x-ndjson' }, body: this.app.log.jsonl() };
        const route = this.routes[`${req.method} ${name}`];
        if (!route)
            return json(404, { error: `no control route ${req.method} ${pathname}` });
        let input = {};
        if (body.length > 0) {
            try {
                input = JSON.parse(body.toString('utf8'));
            } catch {
                return json(400, { error: 'the body is not JSON' });
            }
        }
        try {
            return json(200, route(input));
        } catch (error) {
            return json(400, { error: error.message });
        }
    }
}

function number(value, name) {
    if (typeof value !== 'number' || !Number.isFinite(value))
        throw new Error(`"${name}" must be a number`);
    return value;
}

function json(status, value) {
    return { status, headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(value) };
}

module.exports = { Control };
