'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');

const { connection, decodeCursor, encodeCursor } = require('../src/paging');

const rows = Array.from({ length: 10 }, (_, i) => ({ id: 101 + i, title: `T${String(9 - i).padStart(2, '0')}` }));
const byId = { field: 'rows', idOf: (row) => row.id };
const ids = (page) => page.nodes.map((row) => row.id);

test('a cursor is the Base64 of last_id and last_value, read back with white space ignored', () => {
    const cursor = encodeCursor(1001, 1001);
    assert.equal(Buffer.from(cursor, 'base64').toString(), '{"last_id":1001,"last_value":1001}');
    assert.deepEqual(decodeCursor(cursor), { lastId: 1001, lastValue: 1001 });
    // As the client's Base64 encoder writes long texts: lines of 76 characters and CR LF.
    const long = Buffer.from('{"last_id":9007199254740991,"last_value":9007199254740991}').toString('base64');
    const broken = `${long.slice(0, 76)}\r\n${long.slice(76)}`;
    assert.deepEqual(decodeCursor(broken), { lastId: 9007199254740991, lastValue: 9007199254740991 });
    assert.deepEqual(decodeCursor(` ${Buffer.from('{"last_id":7,"last_value":"7"}').toString('base64')}\n`), { lastId: 7, lastValue: '7' });
    for (const bad of ['', 'not base64!', Buffer.from('[1]').toString('base64'), Buffer.from('{"last_id":"x"}').toString('base64')])
        assert.throws(() => decodeCursor(bad), /Invalid cursor/, bad);
});

test('pages forwards and backwards with page flags', () => {
    const first = connection(rows, { first: 4 }, byId);
    assert.deepEqual(ids(first), [101, 102, 103, 104]);
    assert.deepEqual([first.pageInfo.hasNextPage, first.pageInfo.hasPreviousPage], [true, false]);
    assert.equal(first.pageInfo.endCursor, first.edges[3].cursor);

    const middle = connection(rows, { first: 4, after: first.pageInfo.endCursor }, byId);
    assert.deepEqual(ids(middle), [105, 106, 107, 108]);
    assert.deepEqual([middle.pageInfo.hasNextPage, middle.pageInfo.hasPreviousPage], [true, true]);

    const last = connection(rows, { first: 4, after: middle.pageInfo.endCursor }, byId);
    assert.deepEqual(ids(last), [109, 110]);
    assert.deepEqual([last.pageInfo.hasNextPage, last.pageInfo.hasPreviousPage], [false, true]);

    const before = connection(rows, { last: 3, before: encodeCursor(105, 105) }, byId);
    assert.deepEqual(ids(before), [102, 103, 104]);
    assert.deepEqual([before.pageInfo.hasNextPage, before.pageInfo.hasPreviousPage], [true, true]);

    assert.deepEqual(ids(connection(rows, { first: 3, reverse: true }, byId)), [110, 109, 108]);
    const empty = connection(rows, { first: 5, after: encodeCursor(110, 110) }, byId);
    assert.deepEqual([empty.edges, empty.pageInfo.hasNextPage, empty.pageInfo.startCursor], [[], false, null]);
});

test('resumes after a row that is gone by its place in the sort', () => {
    assert.deepEqual(ids(connection(rows, { first: 2, after: encodeCursor(99, 99) }, byId)), [101, 102]);
    const missing = rows.filter((row) => row.id !== 104);
    assert.deepEqual(ids(connection(missing, { first: 2, after: encodeCursor(104, 104) }, byId)), [105, 106]);
    const byTitle = { field: 'rows', idOf: (row) => row.id, sortValue: (row) => row.title };
    const sorted = [...rows].sort((a, b) => a.title.localeCompare(b.title));
    assert.deepEqual(ids(connection(sorted, { first: 2, after: encodeCursor(999, 'T04') }, byTitle)), [105, 104]);
});

test('refuses pages above 250 rows and a page without a size', () => {
    assert.equal(connection(rows, { first: 250 }, byId).nodes.length, 10);
    assert.throws(() => connection(rows, { first: 251 }, byId), /'first' on field 'rows' must be at most 250/);
    assert.throws(() => connection(rows, { last: 300 }, byId), /'last' on field 'rows' must be at most 250/);
    assert.throws(() => connection(rows, {}, byId), /you must provide one of first or last/);
});
