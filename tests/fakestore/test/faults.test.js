'use strict';

const assert = require('node:assert/strict');
const { after, before, beforeEach, test } = require('node:test');

const { startStore } = require('./fakeStoreClient');

let store;
before(async () => {
    store = await startStore();
});
after(() => store.stop());
beforeEach(() => store.control('POST', 'reset'));

const SHOP = JSON.stringify({ query: '{ shop { id } }' });

function postShop() {
    return store.request({
        method: 'POST',
        path: '/admin/api/2022-07/graphql.json',
        headers: { Host: `node-test.localhost:${store.port}`, 'Content-Type': 'application/json', 'X-Shopify-Access-Token': 'shpat_node_test' },
        body: SHOP,
    });
}

test('a fault answers a redirect with its headers', async () => {
    const target = `http://node-test.localhost:${store.port + 1}/admin/api/2022-07/graphql.json`;
    for (const status of [301, 302, 307, 308]) {
        await store.control('POST', 'faults', { status, headers: { Location: target } });
        const answer = await postShop();
        assert.deepEqual([answer.status, answer.headers.location, answer.body.toString()], [status, target, ''], `${status}`);
    }
    const log = (await store.request({ path: '/__control/log' })).body.toString().trim().split('\n').map((line) => JSON.parse(line));
    assert.deepEqual(log.map((entry) => entry.status), [301, 302, 307, 308]);
});

test('refuses fault headers without a status or with a value that is not one line of text', async () => {
    const faults = [
        { headers: { Location: 'http://127.0.0.1:1/' } },
        { status: 302, headers: { Location: 'http://127.0.0.1:1/\r\nSet-Cookie: a=b' } },
        { status: 302, headers: { 'Bad Name': 'x' } },
        { status: 302, headers: ['Location'] },
    ];
    for (const fault of faults) {
        const answer = await store.request({ method: 'POST', path: '/__control/faults', body: JSON.stringify(fault) });
        assert.equal(answer.status, 400, JSON.stringify(fault));
    }
    assert.deepEqual((await store.control('GET', 'faults')).queued, []);
});

test('a flood answers 200 with that many bytes and no length', async () => {
    await store.control('POST', 'faults', { floodBytes: 200000 });
    const answer = await postShop();
    assert.equal(answer.status, 200);
    assert.equal(answer.headers['content-length'], undefined);
    assert.equal(answer.body.length, 200000);
    assert.ok(answer.body.toString().startsWith('{"data":"x'));
});

test('a held file answers once its hold is released, and a reset releases it too', async () => {
    await store.control('POST', 'files', { path: 'held/1.png', hold: 'file' });
    let answered = false;
    const first = store.request({ path: '/cdn/held/1.png' }).then((answer) => {
        answered = true;
        return answer;
    });
    while ((await store.control('GET', 'faults')).held.length === 0)
        await new Promise((resolve) => setTimeout(resolve, 10));
    assert.equal(answered, false);
    assert.deepEqual(await store.control('POST', 'release', { id: 'file' }), { released: 1 });
    assert.equal((await first).status, 200);

    await store.control('POST', 'files', { path: 'held/2.png', hold: 'file' });
    const second = store.request({ path: '/cdn/held/2.png' });
    while ((await store.control('GET', 'faults')).held.length === 0)
        await new Promise((resolve) => setTimeout(resolve, 10));
    await store.control('POST', 'reset');
    assert.equal((await second).status, 200);
});

test('refuses a file hold that is no id', async () => {
    const answer = await store.request({ method: 'POST', path: '/__control/files', body: JSON.stringify({ path: 'x.png', hold: 3 }) });
    assert.equal(answer.status, 400);
});

test('a fault for a root field waits for a request with it; the others take the faults without one', async () => {
    await store.control('POST', 'faults', [{ status: 500, rootField: 'product' }, { status: 502 }]);
    const first = await postShop();
    const second = await postShop();
    assert.deepEqual([first.status, second.status], [502, 200]);
    assert.deepEqual((await store.control('GET', 'faults')).queued, [{ status: 500, rootField: 'product' }]);
});
