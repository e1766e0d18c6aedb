'use strict';

const assert = require('node:assert/strict');
const { test } = require('node:test');

const { equalsIgnoringCase, oneOf, searchPredicate, tokenize } = require('../src/search');

test('splits the search text into free words and field terms', () => {
    assert.deepEqual(tokenize(' oak  vendor:"Oak & Iron" status:ACTIVE,DRAFT "two words" tag:x\\"y '), [
        { field: null, value: 'oak' },
        { field: 'vendor', value: 'Oak & Iron' },
        { field: 'status', value: 'ACTIVE,DRAFT' },
        { field: null, value: 'two words' },
        { field: 'tag', value: 'x\\"y' },
    ]);
    assert.deepEqual(tokenize('tag:"say \\"hi\\""   '), [{ field: 'tag', value: 'say "hi"' }]);
    assert.deepEqual(tokenize('   '), []);
});

test('every term must match; unknown fields are ignored', () => {
    const rows = [
        { title: 'Oak Crate', vendor: 'Crateline', status: 'ACTIVE' },
        { title: 'Pine Crate', vendor: 'crateline', status: 'DRAFT' },
        { title: 'Oak Shelf', vendor: 'Boxwell', status: 'ARCHIVED' },
    ];
    const spec = {
        words: (row) => row.title,
        filters: { vendor: equalsIgnoringCase((row) => row.vendor), status: oneOf((row) => row.status) },
    };
    const titles = (text) => rows.filter(searchPredicate(text, spec)).map((row) => row.title);
    assert.deepEqual(titles('OAK '), ['Oak Crate', 'Oak Shelf']);
    assert.deepEqual(titles('crate vendor:"CRATELINE" '), ['Oak Crate', 'Pine Crate']);
    assert.deepEqual(titles('status:"active,Archived" '), ['Oak Crate', 'Oak Shelf']);
    assert.deepEqual(titles('oak status:"DRAFT" '), []);
    assert.deepEqual(titles('colour:red "oak c"'), ['Oak Crate']);
    assert.equal(titles(null).length, 3);
});
