'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');
const { parse } = require('graphql');

const { actualCost, requestedCost } = require('../src/cost');
const { describeOperation } = require('../src/document');

const PRODUCT_PAGE = `{ products(first: 100) { pageInfo { hasNextPage } edges { cursor node { id title seo { title } } } } }`;

test('requested cost follows the documented estimate', () => {
    const cases = [
        ['scalars only cost nothing', '{ shop { id name } }', {}, 1],
        ['a nested object and a list of objects cost 1 each', '{ shop { id domains { id host } } }', {}, 2],
        ['a connection costs 2 plus its items', PRODUCT_PAGE, {}, 2 + 100 * 2],
        ['the page size comes from a variable', 'query($n: Int) { products(first: $n) { nodes { id } } }', { n: 10 }, 12],
        ['or from its default', 'query($n: Int = 5) { products(last: $n) { edges { node { id } } } }', {}, 7],
        ['nested connections multiply', '{ products(first: 10) { edges { node { variants(first: 5) { edges { node { id } } } } } } }', {}, 2 + 10 * (1 + 2 + 5)],
        ['fragments count where spread', '{ shop { ...S } } fragment S on Shop { domains { id } }', {}, 2],
        ['a mutation field costs 10 in all', 'mutation { productUpdate(input: {}) { product { id } userErrors { field } } }', {}, 10],
        ['the named operation is the one that counts', 'query A { shop { id } } query B { shop { domains { id } } }', {}, 2, 'B'],
        ['nodes by ids cost one item per id', '{ nodes(ids: ["a", "b", "c"]) { id ... on Product { seo { title } } } }', {}, 3 * 2],
        ['the ids may come from a variable', 'query($ids: [ID!]!) { nodes(ids: $ids) { id } }', { ids: Array(100).fill('x') }, 100],
        ['or from its default', 'query($ids: [ID!]! = ["a", "b"]) { nodes(ids: $ids) { id } }', {}, 2],
    ];
    for (const [name, query, variables, expected, operationName] of cases)
        assert.equal(requestedCost(parse(query), operationName, variables), expected, name);
});

test('actual cost counts what the answer holds', () => {
    const page = {
        products: {
            pageInfo: { hasNextPage: false },
            edges: [
                { cursor: 'a', node: { id: '1', title: 'x', seo: { title: 's' } } },
                { cursor: 'b', node: { id: '2', title: 'y', seo: null } },
            ],
        },
    };
    assert.equal(actualCost(parse(PRODUCT_PAGE), undefined, {}, page), 2 + 2 + 1);
    assert.equal(actualCost(parse('{ shop { id } }'), undefined, {}, { shop: null }), 0);
    assert.equal(actualCost(parse('{ shop { id } }'), undefined, {}, null), 0);
    assert.equal(actualCost(parse('{ s: shop { domains { id } } }'), undefined, {}, { s: { domains: [{ id: 1 }] } }), 2);
    const nodes = parse('{ nodes(ids: ["a", "b", "c"]) { id ... on Product { seo { title } } } }');
    assert.equal(actualCost(nodes, undefined, {}, { nodes: [{ id: 'a', seo: { title: 't' } }, null, { id: 'c' }] }), 2 + 1);
});

test('the log describes the operation that runs', () => {
    const document = parse('query First { shop { id } } mutation Second { a: one { id } ...R } fragment R on Mutation { two }');
    assert.deepEqual(describeOperation(document, 'Second'), {
        operationType: 'mutation',
        operationName: 'Second',
        rootFields: ['one', 'two'],
    });
    assert.deepEqual(describeOperation(parse('{ shop { id } }')), {
        operationType: 'query',
        operationName: null,
        rootFields: ['shop'],
    });
});
