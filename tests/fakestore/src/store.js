'use strict';

const fs = require('node:fs');
const path = require('node:path');

const DEFAULT_FIXTURE = path.join(__dirname, '..', 'fixtures', 'default.json');

// The store's data, seeded from a fixture: a JSON file whose texts may hold
// "{{store}}", replaced by the store's name. Reset returns to the seed.
class StoreData {
    constructor(seed) {
        this.seed = seed;
        this.reset();
    }

    static load(file, storeName) {
        const text = fs.readFileSync(file ?? DEFAULT_FIXTURE, 'utf8');
        const seed = JSON.parse(text, (_key, value) =>
            typeof value === 'string' ? value.replaceAll('{{store}}', storeName) : value);
        if (typeof seed?.shop !== 'object' || seed.shop === null)
            throw new Error(`${file ?? DEFAULT_FIXTURE}: the fixture has no "shop" object`);
        return new StoreData(seed);
    }

    reset() {
        this.data = structuredClone(this.seed);
    }

    get shop() {
        return this.data.shop;
    }
}

module.exports = { StoreData };
