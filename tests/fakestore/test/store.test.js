'use strict';

const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { after, test } = require('node:test');

const { StoreData } = require('../src/store');

const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'fakestore-'));
after(() => fs.rmSync(dir, { recursive: true, force: true }));

function fixtureFile(fixture) {
    const file = path.join(dir, 'fixture.json');
    fs.writeFileSync(file, JSON.stringify(fixture));
    return file;
}

test('changes are stamped after every seeded date, also after a reset', () => {
    const cases = [
        { name: 'the generated catalogue', file: undefined, first: '2022-07-01T10:20:31Z' },
        {
            name: 'a fixture with a later update',
            file: fixtureFile({
                shop: { name: 'Demo' },
                products: [{ id: 1, updatedAt: '2023-05-01T00:00:00Z' }, { id: 2 }],
            }),
            first: '2023-05-01T00:00:01Z',
        },
    ];
    for (const c of cases) {
        const data = StoreData.load(c.file, 'demo');
        assert.equal(data.touch(), c.first, c.name);
        data.reset();
        assert.equal(data.touch(), c.first, c.name);
    }
});
