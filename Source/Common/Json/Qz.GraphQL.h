#pragma once

// GraphQL documents built in code as a small tree of nodes and printed as
// text: compact (one line, what is sent to the store) or pretty (indented).
//
//     QString text = TGraphQLObject::Query(QString())
//                        .EnterField("shop").AddField({"id", "name"}).ExitField()
//                        .ToString();
//
// Query() and Mutation() return a TGraphQLObjectAutoFree, a move-only value
// that owns the whole tree and remembers where the chain stands. Taking its
// text with ToString() consumes it, so the tree is freed exactly once and
// nothing can reach it afterwards.

#include "Qz.System.h"

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>
#include <vector>

using TMutationName = QString;

// A variable name without its "$".
class TGQLParam
{
public:
    TGQLParam() = default;
    explicit TGQLParam(const QString& AName)
        : FName(AName)
    {
    }

    const QString& Name() const { return FName; }
    bool IsEmpty() const { return FName.isEmpty(); }
    QString ToDisplayName() const { return u'$' + FName; }

private:
    QString FName;
};

class TGQLDirectiveName
{
public:
    TGQLDirectiveName() = default;
    explicit TGQLDirectiveName(const QString& AName)
        : FName(AName)
    {
    }

    const QString& Name() const { return FName; }
    bool IsEmpty() const { return FName.isEmpty(); }

private:
    QString FName;
};

class TGraphQLAncestor
{
public:
    TGraphQLAncestor() = default;
    TGraphQLAncestor(const TGraphQLAncestor&) = delete;
    TGraphQLAncestor& operator=(const TGraphQLAncestor&) = delete;
    virtual ~TGraphQLAncestor();

    // Appends the compact text to ABuilder, which the whole tree shares.
    virtual void WriteTo(QString& ABuilder) const = 0;
    // Appends the indented text at nesting level ALevel.
    virtual void WritePretty(QString& ABuilder, int ALevel) const;

    QString ToString() const;
    QString ToPrettyString() const;

protected:
    static QString Indent(int ALevel);
};

class TGraphQLScalar : public TGraphQLAncestor
{
public:
    void WriteTo(QString& ABuilder) const override;
    void WritePretty(QString& ABuilder, int ALevel) const override;
    virtual QString GetValue() const = 0;
};

// A name or text; as an argument value it prints as a quoted string.
class TGraphQLString : public TGraphQLScalar
{
public:
    explicit TGraphQLString(const QString& AValue);
    QString GetValue() const override;

protected:
    QString FValue;
};

// Written raw: a variable reference or a type.
class TGraphQLParam : public TGraphQLScalar
{
public:
    explicit TGraphQLParam(const QString& AValue);
    QString GetValue() const override;

private:
    QString FValue;
};

// " @name" or " @name(if: $param)"; empty while it has no name.
class TGraphQLDirective : public TGraphQLScalar
{
public:
    TGraphQLDirective() = default;
    TGraphQLDirective(const TGQLDirectiveName& AName, const TGQLParam& AParam);
    QString GetValue() const override;

private:
    TGQLDirectiveName FName;
    TGQLParam FParam;
};

class TGraphQLBoolean : public TGraphQLScalar
{
public:
    explicit TGraphQLBoolean(bool AValue);
    QString GetValue() const override;

private:
    bool FValue;
};

class TGraphQLNumber : public TGraphQLScalar
{
};

class TGraphQLInt : public TGraphQLNumber
{
public:
    explicit TGraphQLInt(qint32 AValue);
    QString GetValue() const override;

private:
    qint32 FValue;
};

class TGraphQLFloat : public TGraphQLNumber
{
public:
    explicit TGraphQLFloat(double AValue);
    QString GetValue() const override;

private:
    double FValue;
};

// An argument or a variable definition: "key: value".
class TGraphQLPair : public TGraphQLAncestor
{
public:
    TGraphQLPair(std::unique_ptr<TGraphQLString> AKey, std::unique_ptr<TGraphQLScalar> AValue);
    TGraphQLPair(const QString& AKeyName, const QString& AValue);
    TGraphQLPair(const QString& AKeyName, const char* AValue);
    TGraphQLPair(const QString& AKeyName, const TGQLParam& AValue);
    TGraphQLPair(const QString& AKeyName, qint32 AValue);
    TGraphQLPair(const QString& AKeyName, bool AValue);

    void WriteTo(QString& ABuilder) const override;

private:
    std::unique_ptr<TGraphQLString> FPairKey;
    std::unique_ptr<TGraphQLScalar> FPairValue;
};

class TGraphQLObjectAutoFree;

// An operation, a selection or a fragment definition. Its text is the
// operation header, the field name (or "alias: name") or the fragment header.
// Every building operation returns the object to go on with.
class TGraphQLObject : public TGraphQLString
{
public:
    explicit TGraphQLObject(const QString& AValue);
    ~TGraphQLObject() override;

    // "query name", or an anonymous document when the name is blank.
    static TGraphQLObjectAutoFree Query(const QString& AQueryName);
    static TGraphQLObjectAutoFree Mutation(const TMutationName& AMutationName);

    TGraphQLObject& AddArgument(std::unique_ptr<TGraphQLPair> APair);
    TGraphQLObject& AddArgument(const QString& AArgName, const TGQLParam& AArgValue);
    TGraphQLObject& AddArgument(const QString& AArgName, const QString& AValue);
    // Keeps string literals strings: without it they would convert to bool.
    TGraphQLObject& AddArgument(const QString& AArgName, const char* AValue);
    TGraphQLObject& AddArgument(const QString& AArgName, qint32 AValue);
    TGraphQLObject& AddArgument(const QString& AArgName, bool AValue);
    // Variable definitions: "$param: type" and "$param: type = default".
    TGraphQLObject& AddArgument(const TGQLParam& AArgParam, const QString& AArgType);
    TGraphQLObject& AddArgument(const TGQLParam& AArgParam, const QString& AArgType,
                                const QString& ADefValue);
    TGraphQLObject& AddDirective(const TGQLDirectiveName& ADirective, const TGQLParam& AParam);
    TGraphQLObject& AddFragment(const QString& AFragmentName);
    // Returns the new fragment definition; ExitFragmentDefinition returns here.
    TGraphQLObject& EnterFragmentDefinition(const QString& AFragmentName,
                                            const QString& ATypeCondition);
    TGraphQLObject& ExitFragmentDefinition();
    TGraphQLObject& AddField(std::unique_ptr<TGraphQLScalar> AField);
    TGraphQLObject& AddField(const QString& AFieldName);
    TGraphQLObject& AddField(const QStringList& AFieldNames);
    // Entering a field this object already selects returns that field.
    // Entering a name that is already a leaf field raises EInvalidOperation.
    TGraphQLObject& EnterField(std::unique_ptr<TGraphQLObject> AField);
    TGraphQLObject& EnterField(const QString& AFieldName);
    // "alias: field".
    TGraphQLObject& EnterField(const QString& AFieldName, const QString& AFieldType);
    // The parent; an object without one returns itself, so a chain that
    // leaves once too often stays on the root.
    TGraphQLObject& ExitField();
    TGraphQLObject& Add(const std::function<void(TGraphQLObject&)>& AProc);

    TGraphQLObject* Parent() const { return FParent; }
    bool HasArgs() const { return !FArgs.empty(); }
    bool HasFields() const { return !FFields.empty(); }

    void WriteTo(QString& ABuilder) const override;
    void WritePretty(QString& ABuilder, int ALevel) const override;

private:
    void WriteHeader(QString& ABuilder) const;
    TGraphQLObject* FindObjectField(const QString& AText) const;

    TGraphQLObject* FParent = nullptr;
    std::vector<std::unique_ptr<TGraphQLPair>> FArgs;
    std::unique_ptr<TGraphQLDirective> FDirective;
    std::vector<std::unique_ptr<TGraphQLScalar>> FFields;
    std::vector<std::unique_ptr<TGraphQLObject>> FFragments;
};

// The root of a document made by Query or Mutation: owns the tree and applies
// each building operation where the chain stands. Chains work on temporaries
// and on variables alike; ToString() and the rvalue ToPrettyString() print
// the whole document from its root and free it:
//
//     auto query = TGraphQLObject::Query(QString());
//     query.EnterField("products").AddArgument("first", 50);
//     if (hasCursor)
//         query.AddArgument("after", cursor);
//     return std::move(query).ExitField().ToString();
//
// Using a printed (or moved-from) root raises EInvalidOperation.
class TGraphQLObjectAutoFree
{
public:
    TGraphQLObjectAutoFree(TGraphQLObjectAutoFree&& AOther) noexcept;
    TGraphQLObjectAutoFree& operator=(TGraphQLObjectAutoFree&& AOther) noexcept;
    ~TGraphQLObjectAutoFree();

    TGraphQLObjectAutoFree& AddArgument(std::unique_ptr<TGraphQLPair> APair) &;
    TGraphQLObjectAutoFree& AddArgument(const QString& AArgName, const TGQLParam& AArgValue) &;
    TGraphQLObjectAutoFree& AddArgument(const QString& AArgName, const QString& AValue) &;
    TGraphQLObjectAutoFree& AddArgument(const QString& AArgName, const char* AValue) &;
    TGraphQLObjectAutoFree& AddArgument(const QString& AArgName, qint32 AValue) &;
    TGraphQLObjectAutoFree& AddArgument(const QString& AArgName, bool AValue) &;
    TGraphQLObjectAutoFree& AddArgument(const TGQLParam& AArgParam, const QString& AArgType) &;
    TGraphQLObjectAutoFree& AddArgument(const TGQLParam& AArgParam, const QString& AArgType,
                                        const QString& ADefValue) &;
    TGraphQLObjectAutoFree& AddDirective(const TGQLDirectiveName& ADirective,
                                         const TGQLParam& AParam) &;
    TGraphQLObjectAutoFree& AddFragment(const QString& AFragmentName) &;
    TGraphQLObjectAutoFree& EnterFragmentDefinition(const QString& AFragmentName,
                                                    const QString& ATypeCondition) &;
    TGraphQLObjectAutoFree& ExitFragmentDefinition() &;
    TGraphQLObjectAutoFree& AddField(std::unique_ptr<TGraphQLScalar> AField) &;
    TGraphQLObjectAutoFree& AddField(const QString& AFieldName) &;
    TGraphQLObjectAutoFree& AddField(const QStringList& AFieldNames) &;
    TGraphQLObjectAutoFree& EnterField(std::unique_ptr<TGraphQLObject> AField) &;
    TGraphQLObjectAutoFree& EnterField(const QString& AFieldName) &;
    TGraphQLObjectAutoFree& EnterField(const QString& AFieldName, const QString& AFieldType) &;
    TGraphQLObjectAutoFree& ExitField() &;
    // AProc gets the object the chain stands on; the chain stays there.
    TGraphQLObjectAutoFree& Add(const std::function<void(TGraphQLObject&)>& AProc) &;

    // The same on a temporary; the result carries the tree on.
    TGraphQLObjectAutoFree AddArgument(std::unique_ptr<TGraphQLPair> APair) &&;
    TGraphQLObjectAutoFree AddArgument(const QString& AArgName, const TGQLParam& AArgValue) &&;
    TGraphQLObjectAutoFree AddArgument(const QString& AArgName, const QString& AValue) &&;
    TGraphQLObjectAutoFree AddArgument(const QString& AArgName, const char* AValue) &&;
    TGraphQLObjectAutoFree AddArgument(const QString& AArgName, qint32 AValue) &&;
    TGraphQLObjectAutoFree AddArgument(const QString& AArgName, bool AValue) &&;
    TGraphQLObjectAutoFree AddArgument(const TGQLParam& AArgParam, const QString& AArgType) &&;
    TGraphQLObjectAutoFree AddArgument(const TGQLParam& AArgParam, const QString& AArgType,
                                       const QString& ADefValue) &&;
    TGraphQLObjectAutoFree AddDirective(const TGQLDirectiveName& ADirective,
                                        const TGQLParam& AParam) &&;
    TGraphQLObjectAutoFree AddFragment(const QString& AFragmentName) &&;
    TGraphQLObjectAutoFree EnterFragmentDefinition(const QString& AFragmentName,
                                                   const QString& ATypeCondition) &&;
    TGraphQLObjectAutoFree ExitFragmentDefinition() &&;
    TGraphQLObjectAutoFree AddField(std::unique_ptr<TGraphQLScalar> AField) &&;
    TGraphQLObjectAutoFree AddField(const QString& AFieldName) &&;
    TGraphQLObjectAutoFree AddField(const QStringList& AFieldNames) &&;
    TGraphQLObjectAutoFree EnterField(std::unique_ptr<TGraphQLObject> AField) &&;
    TGraphQLObjectAutoFree EnterField(const QString& AFieldName) &&;
    TGraphQLObjectAutoFree EnterField(const QString& AFieldName, const QString& AFieldType) &&;
    TGraphQLObjectAutoFree ExitField() &&;
    TGraphQLObjectAutoFree Add(const std::function<void(TGraphQLObject&)>& AProc) &&;

    // Compact text of the whole document; frees the tree.
    QString ToString() &&;
    // Pretty text of the whole document; frees the tree.
    QString ToPrettyString() &&;
    // Pretty text of the whole document; the tree stays alive.
    QString ToPrettyString() const&;

private:
    friend class TGraphQLObject;
    explicit TGraphQLObjectAutoFree(std::unique_ptr<TGraphQLObject> ARoot);

    TGraphQLObject& Current() const;
    const TGraphQLObject& Root() const;

    std::unique_ptr<TGraphQLObject> FRoot;
    TGraphQLObject* FCurrent = nullptr;
};

// Base of the queued mutations: holds the mutation's name. Not a node.
class TGraphQLMutation
{
public:
    TGraphQLMutation() = default;
    virtual ~TGraphQLMutation();

    const TMutationName& MutationName() const { return FMutationName; }
    void SetMutationName(const TMutationName& AValue) { FMutationName = AValue; }

protected:
    TMutationName FMutationName;
};
