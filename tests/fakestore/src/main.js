'use strict';

const { parseArgs } = require('node:util');

const { FakeStore } = require('./server');
const { StoreData } = require('./store');

const USAGE = `usage: fake_store --port PORT --store NAME --token TOKEN [--fixture FILE] [--log FILE] [--exit-on-stdin-close]

Serves a fake of the store's Admin GraphQL API on 127.0.0.1 and prints the
port it listens on as its first line (use --port 0 for a free port).
  --fixture FILE           seed data (JSON); by default fixtures/default.json,
                           the shop with the generated catalogue
  --log FILE               write the request log to FILE, one JSON object a line
  --exit-on-stdin-close    stop when standard input ends (for test fixtures)`;

const STORE_NAME = /^[A-Za-z0-9][A-Za-z0-9-]*$/;

function options(argv) {
    const { values } = parseArgs({
        args: argv,
        options: {
            port: { type: 'string', default: '0' },
            store: { type: 'string' },
            token: { type: 'string' },
            fixture: { type: 'string' },
            log: { type: 'string' },
            'exit-on-stdin-close': { type: 'boolean', default: false },
            help: { type: 'boolean', default: false },
        },
        strict: true,
    });
    if (values.help)
        return null;
    const port = Number(values.port);
    if (!Number.isInteger(port) || port < 0 || port > 65535)
        throw new Error(`invalid --port "${values.port}"`);
    if (!values.store || !STORE_NAME.test(values.store))
        throw new Error('--store needs a name of letters, digits and hyphens');
    if (!values.token)
        throw new Error('--token is required');
    return { ...values, port };
}

async function main(argv) {
    let settings;
    try {
        settings = options(argv);
    } catch (error) {
        process.stderr.write(`fake_store: ${error.message}\n${USAGE}\n`);
        return 2;
    }
    if (!settings) {
        process.stdout.write(`${USAGE}\n`);
        return 0;
    }

    const fakeStore = new FakeStore({
        storeName: settings.store,
        token: settings.token,
        store: StoreData.load(settings.fixture, settings.store),
        logFile: settings.log,
    });
    const port = await fakeStore.listen(settings.port);
    process.stdout.write(`${port}\n`);

    const stop = () => fakeStore.close().then(() => process.exit(0));
    process.on('SIGINT', stop);
    process.on('SIGTERM', stop);
    if (settings['exit-on-stdin-close']) {
        process.stdin.on('end', stop);
        process.stdin.on('error', stop);
        process.stdin.resume();
    }
    return null;
}

module.exports = { main };
