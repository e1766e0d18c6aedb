'use strict';

const MAXIMUM_AVAILABLE = 1000;
const RESTORE_RATE = 50; // points per second

// The store's leaky bucket of query cost points: it holds at most 1000 points,
// refills at 50 points a second on the test clock, and a query is answered only
// when its requested cost is available. The knobs let tests force the
// throttled answer and the answer without extensions. The level is kept in
// thousandths of a point, so that whole milliseconds refill it exactly.
class Throttle {
    constructor(clock) {
        this.clock = clock;
        this.reset();
    }

    reset() {
        this.milliPoints = MAXIMUM_AVAILABLE * 1000;
        this.updatedAt = this.clock.now();
        this.throttleNext = 0;
        this.omitExtensions = false;
    }

    refill() {
        const now = this.clock.now();
        const elapsed = Math.max(0, now - this.updatedAt);
        this.milliPoints = Math.min(MAXIMUM_AVAILABLE * 1000, this.milliPoints + elapsed * RESTORE_RATE);
        this.updatedAt = now;
    }

    setAvailable(points) {
        this.refill();
        this.milliPoints = Math.round(Math.min(MAXIMUM_AVAILABLE, Math.max(0, points)) * 1000);
    }

    // Decides whether a query of the given requested cost may run now.
    admit(requestedCost) {
        this.refill();
        if (this.throttleNext > 0) {
            this.throttleNext -= 1;
            return false;
        }
        return requestedCost * 1000 <= this.milliPoints;
    }

    charge(cost) {
        this.refill();
        this.milliPoints = Math.max(0, this.milliPoints - cost * 1000);
    }

    // The throttleStatus member of an answer's cost extension.
    throttleStatus() {
        this.refill();
        return {
            maximumAvailable: MAXIMUM_AVAILABLE,
            currentlyAvailable: Math.floor(this.milliPoints / 1000),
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
