'use strict';

const fs = require('node:fs');
const path = require('node:path');
const { GraphQLScalarType, buildASTSchema, concatAST, parse } = require('graphql');

const SCHEMA_DIR = path.join(__dirname, '..', 'schema');
const RESOLVER_DIR = path.join(__dirname, 'resolvers');
const SCALAR_MEMBERS = ['serialize', 'parseValue', 'parseLiteral'];

// Builds the executable schema: every SDL file of schema/ in name order, with
// the resolvers of every module of src/resolvers/ attached. A resolver module
// exports { TypeName: { fieldName: resolve, __resolveType: resolveType } },
// and for a scalar { Name: { serialize, parseValue, parseLiteral } }. Fields
// without a resolver read the property of the same name; the type of an
// interface's row is its "__typename" unless the interface has __resolveType.
function loadSchema() {
    const documents = fs
        .readdirSync(SCHEMA_DIR)
        .filter((name) => name.endsWith('.graphql'))
        .sort()
        .map((name) => parse(fs.readFileSync(path.join(SCHEMA_DIR, name), 'utf8')));
    const schema = buildASTSchema(concatAST(documents));
    for (const name of fs.readdirSync(RESOLVER_DIR).filter((n) => n.endsWith('.js')).sort())
        attachResolvers(schema, require(path.join(RESOLVER_DIR, name)), name);
    return schema;
}

function attachResolvers(schema, resolvers, source) {
    for (const [typeName, members] of Object.entries(resolvers)) {
        const type = schema.getType(typeName);
        if (!type)
            throw new Error(`${source}: unknown type ${typeName}`);
        for (const [member, resolve] of Object.entries(members)) {
            if (member === '__resolveType') {
                type.resolveType = resolve;
                continue;
            }
            if (type instanceof GraphQLScalarType) {
                if (!SCALAR_MEMBERS.includes(member))
                    throw new Error(`${source}: unknown scalar member ${typeName}.${member}`);
                type[member] = resolve;
                continue;
            }
            const field = type.getFields()[member];
            if (!field)
                throw new Error(`${source}: unknown field ${typeName}.${member}`);
            field.resolve = resolve;
        }
    }
}

module.exports = { loadSchema };
