'use strict';

const { performance } = require('node:perf_hooks');

// Milliseconds for the throttle bucket. It follows real time until a test
// freezes it; a frozen clock moves only when the test advances it, so the
// bucket's refill can be checked without waiting.
class TestClock {
    constructor() {
        this.reset();
    }

    reset() {
        this.offset = 0;
        this.frozenAt = null;
    }

    now() {
        return (this.frozenAt ?? performance.now()) + this.offset;
    }

    get frozen() {
        return this.frozenAt !== null;
    }

    freeze() {
        if (!this.frozen)
            this.frozenAt = performance.now();
    }

    resume() {
        if (!this.frozen)
            return;
        this.offset = this.now() - performance.now();
        this.frozenAt = null;
    }

    advance(ms) {
        this.offset += ms;
    }

    status() {
        return { nowMs: this.now(), frozen: this.frozen };
    }
}

module.exports = { TestClock };
