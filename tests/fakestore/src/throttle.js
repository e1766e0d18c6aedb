'use strict';

const MAXIMUM_AVAILABLE = 1000;
const RESTORE_RATE = 50; // points per second

// The store's leaky bucket of query cost points: it holds at most 1000 points
// and refills at 50 points a second on the test clock. A query runs only when
// its requested cost is available; that cost is taken before it runs, and the
// difference to its actual cost is given back when it ends, so queries in
// flight at once are all charged up front. The knobs let tests force the
// throttled answer and the answer without extensions. The level is kept in
// thousandths of a point, so that whole milliseconds refill it exactly.
class Throttle {
    constructor(clock) {
        this.clock = clock;
        this.reset();
    }

    reset() {
        this.generation = (this.generation ?? 0) + 1;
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

    // Takes the requested cost of a query that is about to run; answers the
    // reservation to settle when it ends, or null when the query is throttled.
    reserve(requestedCost) {
        this.refill();
        if (this.throttleNext > 0) {
            this.throttleNext -= 1;
            return null;
        }
        if (requestedCost * 1000 > this.milliPoints)
            return null;
        this.milliPoints -= requestedCost * 1000;
        return { requested: requestedCost, generation: this.generation };
    }

    // Gives back what a query reserved beyond its actual cost (or takes what
    // it cost beyond the reservation). A reservation made before a reset is
    // void: it must not move the fresh bucket.
    settle(reservation, actualCost) {
        if (reservation.generation !== this.generation)
            return;
        this.refill();
        const level = this.milliPoints + (reservation.requested - actualCost) * 1000;
        this.milliPoints = Math.min(MAXIMUM_AVAILABLE * 1000, Math.max(0, level));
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
