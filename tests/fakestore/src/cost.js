'use strict';

const { Kind, getOperationAST } = require('graphql');

const { collectFragments, forEachField: forEachFieldOf, responseKey } = require('./document');

// A simple estimate of query cost in the spirit of the store's own:
//   - a scalar or enum field costs 0;
//   - an object field (or a list of objects without paging) costs 1 plus its selection;
//   - a list whose size the document fixes (`nodes(ids: [...])`) costs, per
//     id, 1 plus the selection of one item; the actual cost counts the items
//     returned;
//   - a connection (a field taking `first` or `last`) costs 2 plus, for each
//     item, 1 plus the selection of its `edges { node }` and `nodes`; its
//     `pageInfo`, `edges` and `cursor` cost nothing; the requested cost counts
//     `first`/`last` items, the actual cost the items returned;
//   - a root field of a mutation costs 10 in all;
//   - fragments count where they are spread; `@skip`/`@include` count in the
//     requested cost, and skipped fields cost nothing in the actual cost.
const MUTATION_FIELD_COST = 10;
const CONNECTION_COST = 2;
const OBJECT_COST = 1;
// Arguments that list the items a field answers, one item each.
const LIST_SIZE_ARGUMENTS = ['ids'];

function requestedCost(document, operationName, variables) {
    return estimate(document, operationName, variables, undefined);
}

// The cost of what an answer actually holds: null or absent objects cost
// nothing and a connection counts the items it returned.
function actualCost(document, operationName, variables, data) {
    return estimate(document, operationName, variables, data ?? null);
}

function estimate(document, operationName, variables, data) {
    const operation = getOperationAST(document, operationName);
    if (!operation)
        return 0;
    const context = {
        fragments: collectFragments(document),
        variables: variables ?? {},
        defaults: new Map(),
        actual: data !== undefined,
    };
    for (const definition of operation.variableDefinitions ?? []) {
        if (definition.defaultValue)
            context.defaults.set(definition.variable.name.value, definition.defaultValue);
    }
    if (operation.operation === 'mutation') {
        let cost = 0;
        forEachField(operation.selectionSet, context, (field) => {
            if (!context.actual || data?.[responseKey(field)] !== undefined)
                cost += MUTATION_FIELD_COST;
        });
        return cost;
    }
    return selectionCost(operation.selectionSet, data, context);
}

function selectionCost(selectionSet, value, context) {
    let cost = 0;
    forEachField(selectionSet, context, (field) => {
        cost += fieldCost(field, value, context);
    });
    return cost;
}

function fieldCost(field, parent, context) {
    if (!field.selectionSet)
        return 0;
    const value = context.actual ? parent?.[responseKey(field)] : undefined;
    if (context.actual && (value === null || value === undefined))
        return 0;
    const pageSize = connectionPageSize(field, context);
    if (pageSize !== null)
        return CONNECTION_COST + connectionItemsCost(field, value, pageSize, context);
    const listSize = fixedListSize(field, context);
    if (listSize !== null)
        return itemsCost(field.selectionSet, value, listSize, context, (list) => list ?? []);
    if (Array.isArray(value))
        return OBJECT_COST + value.reduce((sum, item) => sum + selectionCost(field.selectionSet, item, context), 0);
    return OBJECT_COST + selectionCost(field.selectionSet, value, context);
}

function connectionItemsCost(field, connection, pageSize, context) {
    let cost = 0;
    forEachField(field.selectionSet, context, (member) => {
        const name = member.name.value;
        if (name === 'edges' && member.selectionSet) {
            forEachField(member.selectionSet, context, (edgeMember) => {
                if (edgeMember.name.value !== 'node' || !edgeMember.selectionSet)
                    return;
                cost += itemsCost(edgeMember.selectionSet, connection, pageSize, context, (list) =>
                    (list?.[responseKey(member)] ?? []).map((edge) => edge?.[responseKey(edgeMember)]));
            });
        } else if (name === 'nodes' && member.selectionSet) {
            cost += itemsCost(member.selectionSet, connection, pageSize, context, (list) =>
                list?.[responseKey(member)] ?? []);
        } else if (name !== 'pageInfo') {
            cost += fieldCost(member, connection, context);
        }
    });
    return cost;
}

function itemsCost(selectionSet, connection, pageSize, context, itemsOf) {
    if (!context.actual)
        return pageSize * (OBJECT_COST + selectionCost(selectionSet, undefined, context));
    return itemsOf(connection)
        .filter((item) => item !== null && item !== undefined)
        .reduce((sum, item) => sum + OBJECT_COST + selectionCost(selectionSet, item, context), 0);
}

// The number of items a connection field asks for, or null when the field is
// not paged.
function connectionPageSize(field, context) {
    const argument = (field.arguments ?? []).find((a) => a.name.value === 'first' || a.name.value === 'last');
    if (!argument)
        return null;
    const size = Number(valueOf(argument.value, context));
    return Number.isFinite(size) && size > 0 ? Math.floor(size) : 0;
}

// The number of items a list field asks for by listing them, or null when
// the document does not fix it.
function fixedListSize(field, context) {
    const argument = (field.arguments ?? []).find((a) => LIST_SIZE_ARGUMENTS.includes(a.name.value));
    if (!argument)
        return null;
    const list = valueOf(argument.value, context);
    return Array.isArray(list) ? list.length : null;
}

function valueOf(node, context) {
    if (node.kind === Kind.VARIABLE) {
        const name = node.name.value;
        if (context.variables[name] !== undefined)
            return context.variables[name];
        const fallback = context.defaults.get(name);
        return fallback ? valueOf(fallback, context) : null;
    }
    if (node.kind === Kind.INT || node.kind === Kind.FLOAT)
        return Number(node.value);
    if (node.kind === Kind.LIST)
        return node.values.map((item) => valueOf(item, context));
    return null;
}

function forEachField(selectionSet, context, visit) {
    forEachFieldOf(selectionSet, context.fragments, visit);
}

module.exports = { requestedCost, actualCost };
