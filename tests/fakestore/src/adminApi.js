'use strict';

const { GraphQLError, execute, getOperationAST, parse, validate } = require('graphql');

const { actualCost, requestedCost } = require('./cost');
const { describeOperation } = require('./document');
const { MAXIMUM_AVAILABLE } = require('./throttle');
const { sleep } = require('./util');
const { variableErrors } = require('./variables');

const API_VERSION = '2022-07';
const API_PATH = /^\/admin\/api\/([^/]+)\/graphql\.json$/;

const NOT_FOUND = { status: 404, body: '{"errors":"Not Found"}' };
const UNAUTHORIZED = {
    status: 401,
    body: '{"errors":"[API] Invalid API key or access token (unrecognized login or wrong password)"}',
};
const BAD_REQUEST = { status: 400, body: '{"errors":{"query":"Required parameter missing or invalid"}}' };

// The store's Admin GraphQL endpoint: POST
// http://<store>.localhost:<port>/admin/api/2022-07/graphql.json with the
// access token in "X-Shopify-Access-Token" and a JSON body holding "query"
// and, optionally, "variables" and "operationName".
class AdminApi {
    // `context` is what the resolvers see: { store, uploads, userErrors }.
    constructor({ storeName, token, schema, context, throttle, faults }) {
        this.host = `${storeName}.localhost`.toLowerCase();
        this.token = token;
        this.schema = schema;
        this.context = context;
        this.throttle = throttle;
        this.faults = faults;
    }

    // Returns { status, headers?, body } or { drop: true }.
    async handle(req, pathname, body, entry) {
        const address = API_PATH.exec(pathname);
        if (hostName(req.headers.host) !== this.host || !address || address[1] !== API_VERSION)
            return NOT_FOUND;
        if (req.method !== 'POST')
            return { status: 405, headers: { Allow: 'POST' }, body: '{"errors":"Method Not Allowed"}' };
        if (req.headers['x-shopify-access-token'] !== this.token)
            return UNAUTHORIZED;

        const request = parseRequest(body);
        if (!request)
            return BAD_REQUEST;
        if (request.variables !== undefined)
            entry.variables = request.variables;
        let document = null;
        let syntaxError = null;
        try {
            document = parse(request.query);
            Object.assign(entry, describeOperation(document, request.operationName));
        } catch (error) {
            syntaxError = error;
        }

        const fault = this.faults.next(entry.rootFields ?? []);
        if (fault)
            entry.fault = fault;
        // A held or delayed request stands for a slow answer. When the query
        // runs, it waits after its cost is reserved, as a slow query holds
        // its points at the store; otherwise it waits before the answer.
        const wait = async () => {
            if (fault?.hold !== undefined)
                await this.faults.hold(fault.hold);
            if (fault?.delayMs)
                await sleep(fault.delayMs);
        };
        if (fault && (fault.drop || fault.floodBytes !== undefined || fault.status !== undefined)) {
            await wait();
            if (fault.drop)
                return { drop: true };
            if (fault.floodBytes !== undefined)
                return { status: 200, flood: fault.floodBytes };
            return {
                status: fault.status,
                headers: { 'Content-Type': fault.contentType ?? guessType(fault.body), ...fault.headers },
                body: fault.body ?? '',
            };
        }

        let answer;
        if (syntaxError) {
            await wait();
            answer = { errors: [syntaxError], cost: this.cost(0, 0) };
        } else {
            answer = await this.run(document, request, entry, wait);
        }
        if (fault && answer.data) {
            if (fault.errors)
                answer.errors = [...(answer.errors ?? []), ...fault.errors];
            if (fault.nullNode !== undefined)
                answer.data[fault.nullNode] = null;
            if (fault.missingNode !== undefined)
                delete answer.data[fault.missingNode];
        }
        return { status: 200, body: this.envelope(answer) };
    }

    // Validates, prices and runs the document; `wait` is called once, after
    // the reservation when the query runs, else before the answer.
    async run(document, request, entry, wait) {
        const variables = isObject(request.variables) ? request.variables : undefined;
        const operationName = typeof request.operationName === 'string' ? request.operationName : undefined;
        const requested = requestedCost(document, operationName, variables);
        const refused = this.refusal(document, operationName, variables, requested);
        if (refused) {
            await wait();
            entry.cost = this.cost(requested, 0);
            return { errors: refused, cost: entry.cost };
        }

        const reservation = this.throttle.reserve(requested);
        if (!reservation) {
            entry.throttled = true;
            await wait();
            entry.cost = this.cost(requested, null);
            return {
                errors: [{ message: 'Throttled', extensions: { code: 'THROTTLED' } }],
                cost: entry.cost,
            };
        }
        let result;
        try {
            await wait();
            result = await execute({
                schema: this.schema,
                document,
                variableValues: variables,
                operationName,
                contextValue: this.context,
            });
        } catch (error) {
            this.throttle.settle(reservation, requested);
            throw error;
        }
        const actual = actualCost(document, operationName, variables, result.data);
        this.throttle.settle(reservation, actual);
        entry.cost = this.cost(requested, actual);
        return { errors: result.errors, data: result.data, cost: entry.cost };
    }

    // The errors that keep a document from running: validation, variables
    // that do not fit their types, a cost above what the bucket can hold.
    refusal(document, operationName, variables, requested) {
        const validationErrors = validate(this.schema, document);
        if (validationErrors.length > 0)
            return validationErrors.map(storeStyleError);
        const operation = getOperationAST(document, operationName);
        const invalidVariables = operation ? variableErrors(this.schema, operation, variables) : [];
        if (invalidVariables.length > 0)
            return invalidVariables;
        if (requested > MAXIMUM_AVAILABLE) {
            const message = `Query cost is ${requested}, which exceeds the single query max cost limit (${MAXIMUM_AVAILABLE}).`;
            return [{ message, extensions: { code: 'MAX_COST_EXCEEDED', cost: requested, maxCost: MAXIMUM_AVAILABLE } }];
        }
        return null;
    }

    cost(requested, actual) {
        return { requested, actual, throttleStatus: this.throttle.throttleStatus() };
    }

    // The answer's JSON: "errors", "data" and "extensions" in this order, the
    // throttle status's maximum and rate written as the store writes them (1000.0).
    envelope({ errors, data, cost }) {
        const members = [];
        if (errors?.length)
            members.push(`"errors":${JSON.stringify(errors.map(errorJson))}`);
        if (data !== undefined && data !== null)
            members.push(`"data":${JSON.stringify(data)}`);
        if (!this.throttle.omitExtensions) {
            const t = cost.throttleStatus;
            members.push(
                `"extensions":{"cost":{"requestedQueryCost":${cost.requested},` +
                    `"actualQueryCost":${cost.actual === null ? 'null' : cost.actual},` +
                    `"throttleStatus":{"maximumAvailable":${decimal(t.maximumAvailable)},` +
                    `"currentlyAvailable":${t.currentlyAvailable},"restoreRate":${decimal(t.restoreRate)}}}}`);
        }
        return `{${members.join(',')}}`;
    }
}

function parseRequest(body) {
    try {
        const request = JSON.parse(body.toString('utf8'));
        return isObject(request) && typeof request.query === 'string' ? request : null;
    } catch {
        return null;
    }
}

function isObject(value) {
    return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function hostName(header) {
    return (header ?? '').replace(/:\d+$/, '').toLowerCase();
}

function guessType(body) {
    try {
        JSON.parse(body ?? '');
        return 'application/json; charset=utf-8';
    } catch {
        return 'text/html; charset=utf-8';
    }
}

function decimal(value) {
    return Number.isInteger(value) ? `${value}.0` : `${value}`;
}

function errorJson(error) {
    return error instanceof GraphQLError ? error.toJSON() : error;
}

// The store words its most common validation errors its own way; clients show
// these messages and read the codes.
function storeStyleError(error) {
    const json = error.toJSON();
    let match = /^Cannot query field "(\w+)" on type "(\w+)"\./.exec(error.message);
    if (match) {
        const [, fieldName, typeName] = match;
        return {
            ...json,
            message: `Field '${fieldName}' doesn't exist on type '${typeName}'`,
            extensions: { code: 'undefinedField', typeName, fieldName },
        };
    }
    match = /^Field "(\w+)" is not defined by type "(\w+)"\./.exec(error.message);
    if (match) {
        const [, argumentName, name] = match;
        return {
            ...json,
            message: `InputObject '${name}' doesn't accept argument '${argumentName}'`,
            extensions: { code: 'argumentNotAccepted', name, typeName: 'InputObject', argumentName },
        };
    }
    match = /^Unknown argument "(\w+)" on field "\w+\.(\w+)"\./.exec(error.message);
    if (match) {
        const [, argumentName, name] = match;
        return {
            ...json,
            message: `Field '${name}' doesn't accept argument '${argumentName}'`,
            extensions: { code: 'argumentNotAccepted', name, typeName: 'Field', argumentName },
        };
    }
    return json;
}

module.exports = { AdminApi, API_VERSION };
