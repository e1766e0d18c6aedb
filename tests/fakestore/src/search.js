'use strict';

// The store's search syntax as far as the application writes it in a
// connection's `query:` argument: terms separated by blanks, all of which a
// row must match. A free word (or a "quoted phrase") matches the row's title
// (a location's name) ignoring letter case; `name:value` or `name:"value"`
// filters by the field `name`, where the connection knows it. Filters a
// connection does not know are ignored, as the store ignores them; blanks
// around the terms, trailing ones included, do not matter.

function tokenize(text) {
    const terms = [];
    let i = 0;
    const length = text.length;
    while (i < length) {
        while (i < length && /\s/.test(text[i]))
            i += 1;
        if (i >= length)
            break;
        const field = /^([A-Za-z_]+):/.exec(text.slice(i));
        if (field)
            i += field[0].length;
        let value;
        if (text[i] === '"') {
            [value, i] = quoted(text, i + 1);
        } else {
            const startAt = i;
            while (i < length && !/\s/.test(text[i]))
                i += 1;
            value = text.slice(startAt, i);
        }
        terms.push(field ? { field: field[1].toLowerCase(), value } : { field: null, value });
    }
    return terms;
}

// A quoted text up to the closing quote; a backslash escapes the next character.
function quoted(text, i) {
    let value = '';
    while (i < text.length && text[i] !== '"') {
        if (text[i] === '\\' && i + 1 < text.length)
            i += 1;
        value += text[i];
        i += 1;
    }
    return [value, i + 1];
}

function folded(text) {
    return String(text ?? '').toLowerCase();
}

// A predicate for the rows of a connection. `words` gives the text that free
// words match; `filters` maps a field name to (value) => (row) => Boolean.
function searchPredicate(text, { words, filters }) {
    if (text == null)
        return () => true;
    const tests = [];
    for (const term of tokenize(String(text))) {
        if (term.field === null) {
            if (term.value === '')
                continue;
            const word = folded(term.value);
            tests.push((row) => folded(words(row)).includes(word));
        } else if (filters[term.field]) {
            tests.push(filters[term.field](term.value));
        }
    }
    return (row) => tests.every((test) => test(row));
}

// Filters shared by the connections: an exact text ignoring case, and a
// comma-separated list of values ignoring case.
function equalsIgnoringCase(valueOf) {
    return (value) => (row) => folded(valueOf(row)) === folded(value);
}

function oneOf(valueOf) {
    return (value) => {
        const accepted = value.split(',').map((part) => folded(part.trim())).filter((part) => part !== '');
        return (row) => accepted.includes(folded(valueOf(row)));
    };
}

module.exports = { tokenize, searchPredicate, equalsIgnoringCase, oneOf };
