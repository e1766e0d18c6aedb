'use strict';

const MAXIMUM_AVAILABLE = 1000;
const RESTORE_RATE = 50; // points per second

// The store's leaky bucket of query cost points: it holds at most 1000 points,
// refills at 50 points a second on the test clock, and a query is answered only
// when its requested cost is available. The knobs let tests force the
// throttled answer and the answer without extensions.
class Throttle {
    constructor(clock) {
        this.clock = clock;
        this.reset();
    }

    reset() {
        this.level = MAXIMUM_AVAILABLE;
        this.updatedAt = this.clock.now();
        this.throttleNext = 0;
        this.omitExtensions = false;
    }

    refill() {
        const now = this.clock.now();
        const elapsed = Math.max(0, now - this.updatedAt);
        this.level = Math.min(MAXIMUM_AVAILABLE, this.level + (elapsed * RESTORE_RATE) / 1000);
        this.updatedAt = now;
    }

    setAvailable(points) {
        this.refill();
        this.level = Math.min(MAXIMUM_AVAILABLE, Math.max(0, points));
    }

    // Decides whether a query of the given requested cost may run now.
    admit(requestedCost) {
        this.refill();
        if (this.throttleNext > 0) {
            this.throttleNext -= 1;
            return false;
        }
        return requestedCost <= this.level;
    }

    charge(cost) {
        this.refill();
        this.level = Math.max(0, this.level - cost);
    }

    // The throttleStatus member of an answer's cost extension.
    throttleStatus() {
        this.refill();
        return {
            maximumAvailable: MAXIMUM_AVAILABLE,
            currentlyAvailable: Math.floor(this.level),
            restoreRate: RESTORE_RATE,
        };
    }

    status() {
        return {
            ...this.throttleStatus(),
            throttleNext: this.throttleNext,
            omitExtensions: this.omitExtensions,
        };
    }
}

module.exports = { Throttle, MAXIMUM_AVAILABLE, RESTORE_RATE };
