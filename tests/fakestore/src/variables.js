'use strict';

const {
    GraphQLInputObjectType,
    coerceInputValue,
    getLocation,
    getNamedType,
    getNullableType,
    isListType,
    isNonNullType,
    typeFromAST,
} = require('graphql');

// Checks the request's variables against the operation's variable types
// before the operation runs, and words what is wrong the way the store does:
// one error per variable,
//   Variable $input of type ProductInput! was provided invalid value for
//   bodyHtml (Field is not defined on ProductInput)
// with the value and the problems (path and explanation) in "extensions".
// An input object member that the input type does not define is such a
// problem, so the input types of the schema decide which keys a mutation takes.
function variableErrors(schema, operation, variables) {
    const errors = [];
    for (const definition of operation.variableDefinitions ?? []) {
        const name = definition.variable.name.value;
        const type = typeFromAST(schema, definition.type);
        if (!type)
            continue; // reported by validation
        const value = variables?.[name];
        const problems = [];
        if (value === undefined) {
            if (isNonNullType(type) && !definition.defaultValue)
                problems.push({ path: [], explanation: 'Expected value to not be null' });
        } else {
            coerceInputValue(value, type, (path, invalidValue, error) =>
                problems.push(problem(type, path, invalidValue, error.message)));
        }
        if (problems.length === 0)
            continue;
        const typeText = printType(definition.type);
        const details = problems
            .map((item) => (item.path.length ? `for ${item.path.join('.')} (${item.explanation})` : `(${item.explanation})`))
            .join(', ');
        errors.push({
            message: `Variable $${name} of type ${typeText} was provided invalid value ${details}`,
            locations: definition.loc ? [getLocation(definition.loc.source, definition.loc.start)] : [],
            extensions: { value: value ?? null, problems },
        });
    }
    return errors;
}

function problem(type, path, invalidValue, message) {
    const segments = path.map(String);
    const unknown = /^Field "(\w+)" is not defined by type "(\w+)"/.exec(message);
    if (unknown)
        return { path: [...segments, unknown[1]], explanation: `Field is not defined on ${unknown[2]}` };
    const missing = /^Field "(\w+)" of required type "[^"]+" was not provided/.exec(message);
    if (missing)
        return { path: [...segments, missing[1]], explanation: 'Expected value to not be null' };
    if (invalidValue === null)
        return { path: segments, explanation: 'Expected value to not be null' };
    const target = typeAt(type, path);
    return {
        path: segments,
        explanation: `Could not coerce value ${JSON.stringify(invalidValue)} to ${target ? getNamedType(target).name : 'its type'}`,
    };
}

// The input type found by following a path of member names and list indexes.
function typeAt(type, path) {
    let current = type;
    for (const segment of path) {
        const nullable = getNullableType(current);
        if (isListType(nullable) && typeof segment === 'number')
            current = nullable.ofType;
        else if (nullable instanceof GraphQLInputObjectType && nullable.getFields()[segment])
            current = nullable.getFields()[segment].type;
        else
            return null;
    }
    return current;
}

function printType(node) {
    if (node.kind === 'NonNullType')
        return `${printType(node.type)}!`;
    if (node.kind === 'ListType')
        return `[${printType(node.type)}]`;
    return node.name.value;
}

module.exports = { variableErrors };
