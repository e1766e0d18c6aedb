'use strict';

const { Kind, getOperationAST } = require('graphql');

function collectFragments(document) {
    const fragments = new Map();
    for (const definition of document.definitions) {
        if (definition.kind === Kind.FRAGMENT_DEFINITION)
            fragments.set(definition.name.value, definition);
    }
    return fragments;
}

// Calls visit for every field of a selection set, inline fragments and
// fragment spreads included (a spread that refers to itself is followed once).
function forEachField(selectionSet, fragments, visit, spreading = new Set()) {
    for (const selection of selectionSet.selections) {
        if (selection.kind === Kind.FIELD) {
            visit(selection);
        } else if (selection.kind === Kind.INLINE_FRAGMENT) {
            forEachField(selection.selectionSet, fragments, visit, spreading);
        } else if (selection.kind === Kind.FRAGMENT_SPREAD) {
            const name = selection.name.value;
            const fragment = fragments.get(name);
            if (!fragment || spreading.has(name))
                continue;
            spreading.add(name);
            forEachField(fragment.selectionSet, fragments, visit, spreading);
            spreading.delete(name);
        }
    }
}

function responseKey(field) {
    return field.alias?.value ?? field.name.value;
}

// What the request log records of a parsed document: the operation that runs,
// its type and name, and the names of its root fields.
function describeOperation(document, operationName) {
    const operation = getOperationAST(document, operationName);
    if (!operation)
        return { operationType: null, operationName: null, rootFields: [] };
    const rootFields = [];
    forEachField(operation.selectionSet, collectFragments(document), (field) => rootFields.push(field.name.value));
    return {
        operationType: operation.operation,
        operationName: operation.name?.value ?? null,
        rootFields,
    };
}

module.exports = { collectFragments, forEachField, responseKey, describeOperation };
