'use strict';

// User errors that tests script per mutation: the next call of the named
// mutation answers them. Without "apply" the mutation changes nothing and its
// payload holds no object, as the store answers input it refuses; with
// "apply" the mutation runs and the errors are added to its own.
class UserErrorScript {
    constructor() {
        this.reset();
    }

    reset() {
        this.queue = [];
    }

    add({ mutation, userErrors, apply, times }) {
        if (typeof mutation !== 'string' || mutation === '')
            throw new Error('"mutation" is required');
        if (!Array.isArray(userErrors) || userErrors.length === 0)
            throw new Error('"userErrors" must be a non-empty array');
        for (const error of userErrors) {
            if (typeof error?.message !== 'string')
                throw new Error('every user error needs a "message"');
            if (error.field !== undefined && error.field !== null
                && !(Array.isArray(error.field) && error.field.every((part) => typeof part === 'string')))
                throw new Error('a user error\'s "field" is an array of strings or null');
        }
        const count = times ?? 1;
        if (!Number.isInteger(count) || count < 1)
            throw new Error('"times" must be a whole number of at least 1');
        const entry = {
            mutation,
            userErrors: userErrors.map((error) => ({ field: error.field ?? null, message: error.message })),
            apply: Boolean(apply),
        };
        for (let n = 0; n < count; n++)
            this.queue.push(entry);
    }

    // The scripted answer for this call of the mutation, or null.
    take(mutation) {
        const index = this.queue.findIndex((entry) => entry.mutation === mutation);
        return index < 0 ? null : this.queue.splice(index, 1)[0];
    }

    status() {
        return { queued: this.queue };
    }
}

// Wraps a mutation's resolver: `run(args, context)` answers its payload with
// "userErrors"; `empty` is the payload of a refused call.
function mutationResolver(name, empty, run) {
    return (_root, args, context) => {
        const scripted = context.userErrors.take(name);
        if (scripted && !scripted.apply)
            return { ...empty, userErrors: scripted.userErrors };
        const payload = run(args, context);
        if (scripted)
            payload.userErrors = [...payload.userErrors, ...scripted.userErrors];
        return payload;
    };
}

function userError(field, message) {
    return { field, message };
}

module.exports = { UserErrorScript, mutationResolver, userError };
