'use strict';

const assert = require('node:assert/strict');
const { after, before, beforeEach, test } = require('node:test');

const { startStore } = require('./fakeStoreClient');

// Requests 2 + 100 points; "oak" finds 25 products, so it costs 2 + 25.
const OAK_PAGE = '{ products(first: 100, query: "oak") { nodes { id } } }';
const productIds = (count) => Array.from({ length: count }, (_, i) => `gid://shopify/Product/${1001 + (i % 250)}`);
const NODES = 'query($ids: [ID!]!) { nodes(ids: $ids) { id } }';

let store;
before(async () => {
    store = await startStore();
});
after(() => store.stop());
beforeEach(async () => {
    await store.control('POST', 'reset');
    await store.control('POST', 'clock', { freeze: true });
});

async function waitForHold(id) {
    for (let attempt = 0; attempt < 500; ++attempt) {
        if ((await store.control('GET', 'faults')).held.includes(id))
            return;
        await new Promise((resolve) => setTimeout(resolve, 10));
    }
    throw new Error(`no request is held as "${id}"`);
}

const available = async () => (await store.control('GET', 'throttle')).currentlyAvailable;
const isThrottled = (answer) => answer.errors?.[0]?.extensions?.code === 'THROTTLED' && answer.data === undefined;

test('a query in flight holds its requested cost until it ends, then pays its actual cost', async () => {
    await store.control('POST', 'throttle', { available: 150 });
    await store.control('POST', 'faults', { hold: 'first' });
    const first = store.post(OAK_PAGE);
    await waitForHold('first');
    assert.equal(await available(), 150 - 102);

    const second = await store.post(OAK_PAGE);
    assert.ok(isThrottled(second), JSON.stringify(second));
    assert.equal(second.extensions.cost.throttleStatus.currentlyAvailable, 48);

    await store.control('POST', 'release', { id: 'first' });
    const answer = await first;
    assert.equal(answer.data.products.nodes.length, 25);
    assert.deepEqual([answer.extensions.cost.requestedQueryCost, answer.extensions.cost.actualQueryCost], [102, 27]);
    assert.equal(answer.extensions.cost.throttleStatus.currentlyAvailable, 150 - 27);

    const third = await store.post(OAK_PAGE);
    assert.equal(third.extensions.cost.throttleStatus.currentlyAvailable, 150 - 27 - 27);
});

test('nodes by ids are priced per id, and more than the bucket holds is refused', async () => {
    const cases = [
        { ids: 5, requested: 5 },
        { ids: 100, requested: 100 },
        { ids: 1001, requested: 1001, code: 'MAX_COST_EXCEEDED' },
    ];
    for (const c of cases) {
        const answer = await store.post(NODES, { ids: productIds(c.ids) });
        assert.equal(answer.extensions.cost.requestedQueryCost, c.requested, `${c.ids} ids`);
        if (c.code) {
            assert.equal(answer.data, undefined);
            assert.equal(answer.errors[0].extensions.code, c.code);
            assert.match(answer.errors[0].message, /^Query cost is 1001, which exceeds/);
        } else {
            assert.equal(answer.errors, undefined);
            assert.equal(answer.data.nodes.length, c.ids);
            assert.equal(answer.extensions.cost.actualQueryCost, c.requested);
        }
    }
    assert.equal(await available(), 1000 - 5 - 100);
});

test('the request log keeps the cost each answer reported, throttled ones included', async () => {
    const answers = [await store.post(OAK_PAGE)];
    await store.control('POST', 'throttle', { throttleNext: 1 });
    answers.push(await store.post(OAK_PAGE));
    const entries = store.app.log.entries;
    assert.equal(entries.length, 2);
    for (const [i, entry] of entries.entries()) {
        const cost = answers[i].extensions.cost;
        assert.deepEqual(entry.cost, {
            requested: cost.requestedQueryCost,
            actual: cost.actualQueryCost,
            throttleStatus: cost.throttleStatus,
        });
    }
    assert.equal(entries[1].cost.actual, null);
});
