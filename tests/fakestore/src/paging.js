'use strict';

const { GraphQLError } = require('graphql');

const MAX_PAGE_SIZE = 250;

// A cursor is the Base64 text of {"last_id":N,"last_value":V}: the numeric
// id of the row and its value in the connection's sort (the id again when the
// rows are sorted by id). Clients build such cursors themselves to resume, so
// decoding ignores white space (a line-broken Base64 text) and accepts the
// value as a number or a text.
function encodeCursor(id, value) {
    return Buffer.from(JSON.stringify({ last_id: id, last_value: value }), 'utf8').toString('base64');
}

function decodeCursor(text) {
    const compact = String(text).replace(/\s+/g, '');
    if (compact === '' || !/^[A-Za-z0-9+/]*={0,2}$/.test(compact) || compact.length % 4 === 1)
        throw invalidCursor();
    let cursor;
    try {
        cursor = JSON.parse(Buffer.from(compact, 'base64').toString('utf8'));
    } catch {
        throw invalidCursor();
    }
    if (typeof cursor !== 'object' || cursor === null || !Number.isSafeInteger(cursor.last_id))
        throw invalidCursor();
    return { lastId: cursor.last_id, lastValue: cursor.last_value ?? cursor.last_id };
}

function invalidCursor() {
    return new GraphQLError('Invalid cursor for current pagination sort.', {
        extensions: { code: 'BAD_REQUEST' },
    });
}

// Compares sort values: numbers by size, texts ignoring letter case first.
function compareValues(a, b) {
    if (typeof a === 'number' || typeof b === 'number') {
        const left = Number(a);
        const right = Number(b);
        if (Number.isFinite(left) && Number.isFinite(right))
            return left - right;
    }
    const left = String(a ?? '');
    const right = String(b ?? '');
    const folded = left.toLowerCase().localeCompare(right.toLowerCase(), 'en');
    return folded !== 0 ? folded : left < right ? -1 : left > right ? 1 : 0;
}

// Sorts rows by their sort value, then by id.
function sortRows(rows, idOf, sortValue) {
    return [...rows].sort((a, b) => compareValues(sortValue(a), sortValue(b)) || idOf(a) - idOf(b));
}

// One page of a connection. `rows` are all rows in ascending order of
// (sortValue, idOf); `args` are the field's first/after/last/before/reverse.
// Answers { edges, nodes, pageInfo }.
function connection(rows, args, { field, idOf, sortValue = idOf }) {
    const { first, last, after, before } = args;
    checkPageSize('first', first, field);
    checkPageSize('last', last, field);
    if (first == null && last == null)
        throw new GraphQLError('you must provide one of first or last', { extensions: { code: 'BAD_REQUEST' } });

    const ordered = args.reverse ? [...rows].reverse() : rows;
    const direction = args.reverse ? -1 : 1;
    const keyOf = (row) => ({ id: idOf(row), value: sortValue(row) });
    const compareKeys = (a, b) => direction * (compareValues(a.value, b.value) || a.id - b.id);

    let start = 0;
    let end = ordered.length;
    if (after != null) {
        const cursor = toKey(decodeCursor(after));
        const index = ordered.findIndex((row) => idOf(row) === cursor.id);
        start = index >= 0 ? index + 1 : firstIndex(ordered, (row) => compareKeys(keyOf(row), cursor) > 0);
    }
    if (before != null) {
        const cursor = toKey(decodeCursor(before));
        const index = ordered.findIndex((row) => idOf(row) === cursor.id);
        end = index >= 0 ? index : firstIndex(ordered, (row) => compareKeys(keyOf(row), cursor) >= 0);
    }
    end = Math.max(start, end);
    if (first != null)
        end = Math.min(end, start + first);
    if (last != null)
        start = Math.max(start, end - last);

    const edges = ordered.slice(start, end).map((row) => ({ cursor: encodeCursor(idOf(row), sortValue(row)), node: row }));
    return {
        edges,
        nodes: edges.map((edge) => edge.node),
        pageInfo: {
            hasNextPage: end < ordered.length,
            hasPreviousPage: start > 0,
            startCursor: edges.length ? edges[0].cursor : null,
            endCursor: edges.length ? edges[edges.length - 1].cursor : null,
        },
    };
}

// A connection over rows in their own order (a product's images, variants,
// levels): the cursor's value is the row's position.
function listConnection(rows, args, field, idOf = (row) => row.id) {
    const positions = new Map(rows.map((row, index) => [row, index + 1]));
    return connection(rows, args, { field, idOf, sortValue: (row) => positions.get(row) });
}

function toKey(cursor) {
    return { id: cursor.lastId, value: cursor.lastValue };
}

function firstIndex(rows, predicate) {
    const index = rows.findIndex(predicate);
    return index < 0 ? rows.length : index;
}

function checkPageSize(name, value, field) {
    if (value == null)
        return;
    if (value < 0)
        throw new GraphQLError(`Argument '${name}' on field '${field}' must not be negative.`, {
            extensions: { code: 'BAD_REQUEST' },
        });
    if (value > MAX_PAGE_SIZE)
        throw new GraphQLError(`Argument '${name}' on field '${field}' must be at most ${MAX_PAGE_SIZE}.`, {
            extensions: { code: 'MAX_PAGE_SIZE_EXCEEDED', maximum: MAX_PAGE_SIZE },
        });
}

module.exports = { MAX_PAGE_SIZE, encodeCursor, decodeCursor, compareValues, sortRows, connection, listConnection };
