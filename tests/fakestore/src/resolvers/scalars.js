'use strict';

const { Kind } = require('graphql');

const { isDecimalText, money } = require('../wire');

// The store's text scalars: money and decimals travel as strings ("12.50",
// "4.5"; numbers are accepted on input), unsigned 64-bit integers as strings
// of digits.
function textScalar(parse) {
    return {
        serialize: (value) => value,
        parseValue: parse,
        parseLiteral: (node) => {
            if (node.kind !== Kind.STRING && node.kind !== Kind.INT && node.kind !== Kind.FLOAT)
                throw new TypeError('expected a string');
            return parse(node.value);
        },
    };
}

function decimalText(name) {
    return (value) => {
        const text = typeof value === 'number' && Number.isFinite(value) ? String(value) : value;
        if (typeof text !== 'string' || !isDecimalText(text.trim()))
            throw new TypeError(`invalid ${name} ${JSON.stringify(value)}`);
        return text.trim();
    };
}

module.exports = {
    Money: textScalar((value) => money(decimalText('Money')(value))),
    Decimal: textScalar(decimalText('Decimal')),
    UnsignedInt64: textScalar((value) => {
        const text = String(value);
        if (!/^\d+$/.test(text) || BigInt(text) > 0xffffffffffffffffn)
            throw new TypeError(`invalid UnsignedInt64 ${JSON.stringify(value)}`);
        return text;
    }),
};
