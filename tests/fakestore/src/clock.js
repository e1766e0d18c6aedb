'use strict';

const { performance } = require('node:perf_hooks');

// Whole milliseconds for the throttle bucket. It follows real time until a
// test freezes it; a frozen clock moves only when the test advances it, so the
// bucket's refill can be checked without waiting. Whole numbers keep the
// bucket's arithmetic exact.
class TestClock {
    constructor() {
        this.reset();
    }

    reset() {
        this.offset = 0;
        this.frozenAt = null;
    }

    now() {
        return (this.frozenAt ?? realNow()) + this.offset;
    }

    get frozen() {
        return this.frozenAt !== null;
    }

    freeze() {
        if (!this.frozen)
            this.frozenAt = realNow();
    }

    resume() {
        if (!this.frozen)
            return;
        this.offset = this.now() - realNow();
        this.frozenAt = null;
    }

    advance(ms) {
        this.offset += Math.round(ms);
    }

    status() {
        return { nowMs: this.now(), frozen: this.frozen };
    }
}

function realNow() {
    return Math.floor(performance.now());
}

module.exports = { TestClock };
