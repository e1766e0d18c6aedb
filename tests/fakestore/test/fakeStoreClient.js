'use strict';

const http = require('node:http');

const { FakeStore } = require('../src/server');
const { StoreData } = require('../src/store');

const STORE_NAME = 'node-test';
const TOKEN = 'shpat_node_test';

// One HTTP exchange with 127.0.0.1:port; answers { status, headers, body }.
function request(port, { method = 'GET', path, headers = {}, body }) {
    return new Promise((resolve, reject) => {
        const req = http.request({ host: '127.0.0.1', port, method, path, headers }, (res) => {
            const chunks = [];
            res.on('data', (chunk) => chunks.push(chunk));
            res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks) }));
        });
        req.on('error', reject);
        req.end(body);
    });
}

// A fake store in this process on a free loopback port, for the tests that go
// through HTTP: post(query, variables) answers the parsed JSON of the Admin
// API, control(method, route, body) calls the control interface.
async function startStore(fixtureFile) {
    const app = new FakeStore({ storeName: STORE_NAME, token: TOKEN, store: StoreData.load(fixtureFile, STORE_NAME) });
    const port = await app.listen(0);

    async function post(query, variables) {
        const answer = await request(port, {
            method: 'POST',
            path: '/admin/api/2022-07/graphql.json',
            headers: { Host: `${STORE_NAME}.localhost:${port}`, 'Content-Type': 'application/json', 'X-Shopify-Access-Token': TOKEN },
            body: JSON.stringify(variables === undefined ? { query } : { query, variables }),
        });
        return JSON.parse(answer.body.toString('utf8'));
    }

    async function control(method, route, body) {
        const answer = await request(port, {
            method,
            path: `/__control/${route}`,
            headers: { 'Content-Type': 'application/json' },
            body: body === undefined ? undefined : JSON.stringify(body),
        });
        if (answer.status !== 200)
            throw new Error(`control ${method} ${route}: ${answer.status} ${answer.body}`);
        return JSON.parse(answer.body.toString('utf8'));
    }

    return {
        app,
        port,
        post,
        control,
        request: (options) => request(port, options),
        stop: () => app.close(),
    };
}

module.exports = { startStore };
