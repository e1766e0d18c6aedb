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

const CHECK = '/update-check?product_code=kw_shopify_mac&action=check_new_version&version=1.0';

async function log() {
    const text = (await store.request({ path: '/__control/log' })).body.toString().trim();
    return text === '' ? [] : text.split('\n').map((line) => JSON.parse(line));
}

test('answers the scripted version and notes, and logs the request', async () => {
    const first = await store.request({ path: CHECK });
    assert.deepEqual([first.status, JSON.parse(first.body)], [200, { version: '0.0.0.0', notes: '' }]);

    await store.control('POST', 'update', { version: '99.0.0.0', notes: '<p>New</p>' });
    const second = await store.request({ path: CHECK });
    assert.deepEqual(JSON.parse(second.body), { version: '99.0.0.0', notes: '<p>New</p>' });

    assert.deepEqual((await log()).map((entry) => [entry.method, entry.path, entry.status]),
        [['GET', CHECK, 200], ['GET', CHECK, 200]]);
});

test('a scripted status answers without a body until a reset', async () => {
    for (const status of [304, 500]) {
        await store.control('POST', 'update', { status });
        const answer = await store.request({ path: CHECK });
        assert.deepEqual([answer.status, answer.body.toString()], [status, ''], `${status}`);
    }
    await store.control('POST', 'reset');
    assert.deepEqual(await store.control('GET', 'update'), { status: 200, version: '0.0.0.0', notes: '', delayMs: 0 });
});

test('refuses settings of the wrong kind and other methods', async () => {
    for (const settings of [{ status: 99 }, { version: 2 }, { notes: null }, { delayMs: -1 }]) {
        const answer = await store.request({ method: 'POST', path: '/__control/update', body: JSON.stringify(settings) });
        assert.equal(answer.status, 400, JSON.stringify(settings));
    }
    assert.equal((await store.request({ method: 'POST', path: CHECK, body: '{}' })).status, 405);
});
