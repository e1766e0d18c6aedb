/*
 * Builds GraphQL query, mutation and fragment text from a tree of nodes. Scalars render their own
 * value, and a pair renders a key and a value, quoting only string values. An object renders its
 * name, arguments and directive, then a braced field list, then its fragment definitions. Objects
 * own their children through unique_ptr and keep a raw parent pointer, so Exit calls can climb
 * back. TGraphQLObjectAutoFree owns the root and moves a cursor to the object each builder call
 * returns; printing it as an rvalue frees the whole tree.
 */
#include "Qz.GraphQL.h"

#include "Qz.SysUtils.h"

#include <cmath>
#include <utility>

// ---------------------------------------------------------------------------
// Nodes

TGraphQLAncestor::~TGraphQLAncestor() = default;

// The default pretty form ignores the level and writes the compact form; TGraphQLScalar and
// TGraphQLObject override it to indent.
void TGraphQLAncestor::WritePretty(QString& ABuilder, int ALevel) const
{
    WriteTo(ABuilder);
}

QString TGraphQLAncestor::ToString() const
{
    // A fresh empty builder matters for objects: WriteHeader adds its trailing blank only when the
    // builder already holds text, so an anonymous root starts directly with its brace.
    QString builder;
    WriteTo(builder);
    return builder;
}

QString TGraphQLAncestor::ToPrettyString() const
{
    QString builder;
    WritePretty(builder, 0);
    return builder;
}

QString TGraphQLAncestor::Indent(int ALevel)
{
    // Two blanks per level; zero or a negative level gives no indentation, and level 3 gives six
    // blanks.
    return ALevel > 0 ? QString(2 * ALevel, u' ') : QString();
}

void TGraphQLScalar::WriteTo(QString& ABuilder) const
{
    // The raw value, unquoted; quoting is applied only by TGraphQLPair to argument values.
    ABuilder += GetValue();
}

void TGraphQLScalar::WritePretty(QString& ABuilder, int ALevel) const
{
    ABuilder += Indent(ALevel);
    WriteTo(ABuilder);
}

TGraphQLString::TGraphQLString(const QString& AValue)
    : FValue(AValue)
{
}

QString TGraphQLString::GetValue() const
{
    return FValue;
}

TGraphQLParam::TGraphQLParam(const QString& AValue)
    : FValue(AValue)
{
}

// The text is kept as given, such as a variable's display name or a type like Int!, and is written
// unquoted as an argument value.
QString TGraphQLParam::GetValue() const
{
    return FValue;
}

TGraphQLDirective::TGraphQLDirective(const TGQLDirectiveName& AName, const TGQLParam& AParam)
    : FName(AName)
    , FParam(AParam)
{
}

QString TGraphQLDirective::GetValue() const
{
    // An unnamed directive writes nothing; the leading blank in a named one separates it from the
    // header before it.
    if (FName.IsEmpty())
        return QString();
    QString text = QStringLiteral(" @") + FName.Name();
    if (!FParam.IsEmpty())
        text += TQzStringHelper::HFormat(QStringLiteral("(if: $%s)"), FParam.Name());
    return text;
}

TGraphQLBoolean::TGraphQLBoolean(bool AValue)
    : FValue(AValue)
{
}

QString TGraphQLBoolean::GetValue() const
{
    // GraphQL Boolean literals are lowercase.
    return FValue ? QStringLiteral("true") : QStringLiteral("false");
}

TGraphQLInt::TGraphQLInt(qint32 AValue)
    : FValue(AValue)
{
}

QString TGraphQLInt::GetValue() const
{
    return QString::number(FValue);
}

TGraphQLFloat::TGraphQLFloat(double AValue)
    : FValue(AValue)
{
}

QString TGraphQLFloat::GetValue() const
{
    // GraphQL has no NaN or infinity either.
    if (!std::isfinite(FValue))
        return QStringLiteral("null");
    return QzFloatToStr(FValue);
}

// ---------------------------------------------------------------------------
// Pairs

namespace {

// Text as a GraphQL string literal: quotes, backslashes, line feeds and
// carriage returns escaped, other control characters but the tab as \uXXXX.
QString QuotedValue(const QString& AText)
{
    // The reserve covers the text plus the two quotes; escapes may still make the result longer.
    QString quoted;
    quoted.reserve(AText.size() + 2);
    quoted += u'"';
    for (const QChar c : AText) {
        switch (c.unicode()) {
        case u'"':
            quoted += QLatin1String("\\\"");
            break;
        case u'\\':
            quoted += QLatin1String("\\\\");
            break;
        case u'\n':
            quoted += QLatin1String("\\n");
            break;
        case u'\r':
            quoted += QLatin1String("\\r");
            break;
        case u'\t':
            // The tab is the one control character copied as it is.
            quoted += c;
            break;
        default:
            if (c.unicode() < 0x20)
                quoted += QLatin1String("\\u")
                    + QString::number(c.unicode(), 16).toUpper().rightJustified(4, u'0');
            else
                quoted += c;
        }
    }
    quoted += u'"';
    return quoted;
}

} // namespace

TGraphQLPair::TGraphQLPair(std::unique_ptr<TGraphQLString> AKey,
                           std::unique_ptr<TGraphQLScalar> AValue)
    : FPairKey(std::move(AKey))
    , FPairValue(std::move(AValue))
{
    // Only the unique_ptr overload can pass a null, since the other overloads build both nodes
    // with make_unique.
    if (!FPairKey || !FPairValue)
        throw EArgumentNilException(QStringLiteral("A GraphQL argument needs a key and a value"));
}

TGraphQLPair::TGraphQLPair(const QString& AKeyName, const QString& AValue)
    : TGraphQLPair(std::make_unique<TGraphQLString>(AKeyName),
                   std::make_unique<TGraphQLString>(AValue))
{
}

// A C string is read as UTF-8. Without this overload, a string literal would pick the bool
// overload, because pointer-to-bool is a standard conversion and beats the user-defined conversion
// to QString.
TGraphQLPair::TGraphQLPair(const QString& AKeyName, const char* AValue)
    : TGraphQLPair(AKeyName, QString::fromUtf8(AValue))
{
}

TGraphQLPair::TGraphQLPair(const QString& AKeyName, const TGQLParam& AValue)
    : TGraphQLPair(std::make_unique<TGraphQLString>(AKeyName),
                   std::make_unique<TGraphQLParam>(AValue.ToDisplayName()))
{
}

TGraphQLPair::TGraphQLPair(const QString& AKeyName, qint32 AValue)
    : TGraphQLPair(std::make_unique<TGraphQLString>(AKeyName),
                   std::make_unique<TGraphQLInt>(AValue))
{
}

TGraphQLPair::TGraphQLPair(const QString& AKeyName, bool AValue)
    : TGraphQLPair(std::make_unique<TGraphQLString>(AKeyName),
                   std::make_unique<TGraphQLBoolean>(AValue))
{
}

void TGraphQLPair::WriteTo(QString& ABuilder) const
{
    // The key is always written raw, never quoted.
    ABuilder += FPairKey->GetValue();
    ABuilder += QLatin1String(": ");
    // Quoting depends on the value's dynamic type: a TGraphQLString, or anything derived from it,
    // goes through QuotedValue, while any other scalar is written as its raw value. For example,
    // key id with Int 5 gives "id: 5", and key name with string a"b gives name: "a\"b".
    if (dynamic_cast<const TGraphQLString*>(FPairValue.get()))
        ABuilder += QuotedValue(FPairValue->GetValue());
    else
        ABuilder += FPairValue->GetValue();
}

// ---------------------------------------------------------------------------
// Objects

TGraphQLObject::TGraphQLObject(const QString& AValue)
    : TGraphQLString(AValue)
    , FDirective(std::make_unique<TGraphQLDirective>())
{
}

// Fields, arguments, fragments and the directive are held by unique_ptr, so destroying an object
// frees its whole subtree. FParent is a raw back pointer and owns nothing.
TGraphQLObject::~TGraphQLObject() = default;

TGraphQLObjectAutoFree TGraphQLObject::Query(const QString& AQueryName)
{
    // When IsEmptyWT holds for the name, no query keyword is written and the document starts with
    // its braces; otherwise "GetItems" becomes "query GetItems".
    const QString text = TQzStringHelper::IsEmptyWT(AQueryName)
        ? AQueryName
        : QStringLiteral("query ") + AQueryName;
    return TGraphQLObjectAutoFree(std::make_unique<TGraphQLObject>(text));
}

TGraphQLObjectAutoFree TGraphQLObject::Mutation(const TMutationName& AMutationName)
{
    // The prefix is always added, with no case for an empty name.
    return TGraphQLObjectAutoFree(
        std::make_unique<TGraphQLObject>(QStringLiteral("mutation ") + AMutationName));
}

TGraphQLObject& TGraphQLObject::AddArgument(std::unique_ptr<TGraphQLPair> APair)
{
    // A null pair is ignored; arguments are written in the order they were added.
    if (APair)
        FArgs.push_back(std::move(APair));
    return *this;
}

TGraphQLObject& TGraphQLObject::AddArgument(const QString& AArgName, const TGQLParam& AArgValue)
{
    return AddArgument(std::make_unique<TGraphQLPair>(AArgName, AArgValue));
}

TGraphQLObject& TGraphQLObject::AddArgument(const QString& AArgName, const QString& AValue)
{
    return AddArgument(std::make_unique<TGraphQLPair>(AArgName, AValue));
}

TGraphQLObject& TGraphQLObject::AddArgument(const QString& AArgName, const char* AValue)
{
    return AddArgument(std::make_unique<TGraphQLPair>(AArgName, AValue));
}

TGraphQLObject& TGraphQLObject::AddArgument(const QString& AArgName, qint32 AValue)
{
    return AddArgument(std::make_unique<TGraphQLPair>(AArgName, AValue));
}

TGraphQLObject& TGraphQLObject::AddArgument(const QString& AArgName, bool AValue)
{
    return AddArgument(std::make_unique<TGraphQLPair>(AArgName, AValue));
}

TGraphQLObject& TGraphQLObject::AddArgument(const TGQLParam& AArgParam, const QString& AArgType)
{
    // This is the variable-definition form for an operation header. The key is the variable's
    // display name and the type is a raw TGraphQLParam, giving the display name, ": ", and a type
    // such as Int!.
    return AddArgument(
        std::make_unique<TGraphQLPair>(std::make_unique<TGraphQLString>(AArgParam.ToDisplayName()),
                                       std::make_unique<TGraphQLParam>(AArgType)));
}

TGraphQLObject& TGraphQLObject::AddArgument(const TGQLParam& AArgParam, const QString& AArgType,
                                            const QString& ADefValue)
{
    // A blank default is dropped; otherwise it is appended to the type, so the type Int with the
    // default 10 gives "Int = 10".
    if (TQzStringHelper::IsEmptyWT(ADefValue))
        return AddArgument(AArgParam, AArgType);
    return AddArgument(AArgParam, AArgType + QLatin1String(" = ") + ADefValue);
}

TGraphQLObject& TGraphQLObject::AddDirective(const TGQLDirectiveName& ADirective,
                                             const TGQLParam& AParam)
{
    // Replaces any earlier directive; an object carries one directive at a time.
    FDirective = std::make_unique<TGraphQLDirective>(ADirective, AParam);
    return *this;
}

TGraphQLObject& TGraphQLObject::AddFragment(const QString& AFragmentName)
{
    // A fragment spread is a plain leaf field named "..." followed by the name, such as
    // "...ItemParts"; the cursor stays on this object.
    return AddField(QStringLiteral("...") + AFragmentName);
}

TGraphQLObject& TGraphQLObject::EnterFragmentDefinition(const QString& AFragmentName,
                                                        const QString& ATypeCondition)
{
    // The definition is kept apart from FFields and written after this object's closing brace. Its
    // parent is set so that ExitFragmentDefinition returns here, and the reference returned is the
    // new fragment.
    auto fragment = std::make_unique<TGraphQLObject>(TQzStringHelper::HFormat(
        QStringLiteral("fragment %s on %s"), QVariantList {AFragmentName, ATypeCondition}));
    fragment->FParent = this;
    FFragments.push_back(std::move(fragment));
    return *FFragments.back();
}

TGraphQLObject& TGraphQLObject::ExitFragmentDefinition()
{
    // Same as ExitField: it returns the object that created the fragment.
    return ExitField();
}

TGraphQLObject& TGraphQLObject::AddField(std::unique_ptr<TGraphQLScalar> AField)
{
    // A null field is ignored.
    if (!AField)
        return *this;
    // An object added here may be entered later by name; leaving it must
    // come back here.
    if (auto* object = dynamic_cast<TGraphQLObject*>(AField.get()))
        object->FParent = this;
    FFields.push_back(std::move(AField));
    return *this;
}

TGraphQLObject& TGraphQLObject::AddField(const QString& AFieldName)
{
    return AddField(std::make_unique<TGraphQLString>(AFieldName));
}

TGraphQLObject& TGraphQLObject::AddField(const QStringList& AFieldNames)
{
    for (const QString& name : AFieldNames)
        AddField(name);
    return *this;
}

TGraphQLObject& TGraphQLObject::EnterField(std::unique_ptr<TGraphQLObject> AField)
{
    if (!AField)
        return *this;
    // If an object field with the same text exists, it is returned and the passed object is
    // discarded; a leaf with that text throws from FindObjectField.
    if (TGraphQLObject* existing = FindObjectField(AField->GetValue()))
        return *existing;
    AField->FParent = this;
    // The reference is taken before the move, because AField is empty afterwards. The object stays
    // at the same heap address, so the reference remains valid.
    TGraphQLObject& entered = *AField;
    FFields.push_back(std::move(AField));
    return entered;
}

TGraphQLObject& TGraphQLObject::EnterField(const QString& AFieldName)
{
    // Looking up first means an existing object is entered without building a throwaway one.
    if (TGraphQLObject* existing = FindObjectField(AFieldName))
        return *existing;
    return EnterField(std::make_unique<TGraphQLObject>(AFieldName));
}

TGraphQLObject& TGraphQLObject::EnterField(const QString& AFieldName, const QString& AFieldType)
{
    // The name and type are joined into one text, such as "user: User", and that whole text is
    // what later lookups compare.
    return EnterField(
        TQzStringHelper::HFormat(QStringLiteral("%s: %s"), QVariantList {AFieldName, AFieldType}));
}

TGraphQLObject& TGraphQLObject::ExitField()
{
    // On a root, or on an object never attached to a parent, the object itself is returned, so an
    // extra Exit stays in place.
    return FParent ? *FParent : *this;
}

TGraphQLObject& TGraphQLObject::Add(const std::function<void(TGraphQLObject&)>& AProc)
{
    // An empty std::function is skipped.
    if (AProc)
        AProc(*this);
    return *this;
}

TGraphQLObject* TGraphQLObject::FindObjectField(const QString& AText) const
{
    // The fields are scanned in insertion order, and the first field with equal text decides the
    // result.
    for (const auto& field : FFields) {
        if (!TQzStringHelper::Equals(field->GetValue(), AText))
            continue;
        if (auto* object = dynamic_cast<TGraphQLObject*>(field.get()))
            return object;
        // A leaf holds no selection to continue on.
        throw EInvalidOperation(
            QStringLiteral("GraphQL field \"%1\" is a leaf and cannot be entered").arg(AText));
    }
    // No match: the caller builds and attaches a new object.
    return nullptr;
}

void TGraphQLObject::WriteHeader(QString& ABuilder) const
{
    ABuilder += GetValue();
    // Arguments go in parentheses, separated by a comma and a blank, such as item(id: 5, active:
    // true).
    if (HasArgs()) {
        ABuilder += u'(';
        for (size_t k = 0; k < FArgs.size(); ++k) {
            if (k > 0)
                ABuilder += QLatin1String(", ");
            FArgs[k]->WriteTo(ABuilder);
        }
        ABuilder += u')';
    }
    // FDirective is not null here: the constructor creates one and AddDirective only replaces it.
    FDirective->WriteTo(ABuilder);
    // Whatever came before in the shared builder counts, so an empty
    // anonymous root opens with "{" while every later object gets a blank.
    if (!ABuilder.isEmpty())
        ABuilder += u' ';
}

void TGraphQLObject::WriteTo(QString& ABuilder) const
{
    WriteHeader(ABuilder);
    // The compact form puts each field followed by a blank inside "{ }". For a root "query Q" with
    // fields a and b, the header gives "query Q ", and the result is "query Q { a b }".
    if (HasFields()) {
        ABuilder += QLatin1String("{ ");
        for (const auto& field : FFields) {
            field->WriteTo(ABuilder);
            ABuilder += u' ';
        }
        ABuilder += u'}';
    }
    // Fragment definitions follow the object, each on a new line and each written as a whole
    // object of its own.
    for (const auto& fragment : FFragments) {
        ABuilder += u'\n';
        fragment->WriteTo(ABuilder);
    }
}

void TGraphQLObject::WritePretty(QString& ABuilder, int ALevel) const
{
    // For "query Q" with field a at level 0, the pretty form is "query Q {", then a newline and "
    // a", then a newline and "}".
    ABuilder += Indent(ALevel);
    WriteHeader(ABuilder);
    if (HasFields()) {
        ABuilder += u'{';
        for (const auto& field : FFields) {
            ABuilder += u'\n';
            field->WritePretty(ABuilder, ALevel + 1);
        }
        ABuilder += u'\n';
        ABuilder += Indent(ALevel);
        ABuilder += u'}';
    }
    for (const auto& fragment : FFragments) {
        ABuilder += QLatin1String("\n\n");
        // Fragments are separated by a blank line and always start at level 0, whatever the level
        // of the object holding them.
        fragment->WritePretty(ABuilder, 0);
    }
}

// ---------------------------------------------------------------------------
// Auto-free roots

TGraphQLObjectAutoFree::TGraphQLObjectAutoFree(std::unique_ptr<TGraphQLObject> ARoot)
    : FRoot(std::move(ARoot))
    , FCurrent(FRoot.get())
{
}

// The source is left with no root and a null cursor, so any later use of it throws from Current or
// Root.
TGraphQLObjectAutoFree::TGraphQLObjectAutoFree(TGraphQLObjectAutoFree&& AOther) noexcept
    : FRoot(std::move(AOther.FRoot))
    , FCurrent(std::exchange(AOther.FCurrent, nullptr))
{
}

TGraphQLObjectAutoFree& TGraphQLObjectAutoFree::operator=(TGraphQLObjectAutoFree&& AOther) noexcept
{
    // Assigning FRoot frees the tree this wrapper held before.
    FRoot = std::move(AOther.FRoot);
    FCurrent = std::exchange(AOther.FCurrent, nullptr);
    return *this;
}

TGraphQLObjectAutoFree::~TGraphQLObjectAutoFree() = default;

TGraphQLObject& TGraphQLObjectAutoFree::Current() const
{
    // A printed or moved-from wrapper has no root, and its cursor is null then.
    if (!FRoot)
        throw EInvalidOperation(QStringLiteral("The GraphQL document has already been printed"));
    return *FCurrent;
}

const TGraphQLObject& TGraphQLObjectAutoFree::Root() const
{
    if (!FRoot)
        throw EInvalidOperation(QStringLiteral("The GraphQL document has already been printed"));
    return *FRoot;
}

TGraphQLObjectAutoFree& TGraphQLObjectAutoFree::AddArgument(std::unique_ptr<TGraphQLPair> APair) &
{
    // Each lvalue operation forwards to the cursor object and moves the cursor to the object it
    // returns. Enter calls step into the child, Exit calls step back to the parent, and the other
    // calls leave the cursor where it is.
    FCurrent = &Current().AddArgument(std::move(APair));
    return *this;
}

TGraphQLObjectAutoFree& TGraphQLObjectAutoFree::AddArgument(const QString& AArgName,
                                                            const TGQLParam& AArgValue) &
{
    FCurrent = &Current().AddArgument(AArgName, AArgValue);
    return *this;
}

TGraphQLObjectAutoFree& TGraphQLObjectAutoFree::AddArgument(const QString& AArgName,
                                                            const QString& AValue) &
{
    FCurrent = &Current().AddArgument(AArgName, AValue);
    return *this;
}

TGraphQLObjectAutoFree& TGraphQLObjectAutoFree::AddArgument(const QString& AArgName,
                                                            const char* AValue) &
{
    FCurrent = &Current().AddArgument(AArgName, AValue);
    return *this;
}

TGraphQLObjectAutoFree& TGraphQLObjectAutoFree::AddArgument(const QString& AArgName,
                                                            qint32 AValue) &
{
    FCurrent = &Current().AddArgument(AArgName, AValue);
    return *this;
}

TGraphQLObjectAutoFree& TGraphQLObjectAutoFree::AddArgument(const QString& AArgName, bool AValue) &
{
    FCurrent = &Current().AddArgument(AArgName, AValue);
    return *this;
}

TGraphQLObjectAutoFree& TGraphQLObjectAutoFree::AddArgument(const TGQLParam& AArgParam,
                                                            const QString& AArgType) &
{
    FCurrent = &Current().AddArgument(AArgParam, AArgType);
    return *this;
}

TGraphQLObjectAutoFree& TGraphQLObjectAutoFree::AddArgument(const TGQLParam& AArgParam,
                                                            const QString& AArgType,
                                                            const QString& ADefValue) &
{
    FCurrent = &Current().AddArgument(AArgParam, AArgType, ADefValue);
    return *this;
}

TGraphQLObjectAutoFree& TGraphQLObjectAutoFree::AddDirective(const TGQLDirectiveName& ADirective,
                                                             const TGQLParam& AParam) &
{
    FCurrent = &Current().AddDirective(ADirective, AParam);
    return *this;
}

TGraphQLObjectAutoFree& TGraphQLObjectAutoFree::AddFragment(const QString& AFragmentName) &
{
    FCurrent = &Current().AddFragment(AFragmentName);
    return *this;
}

TGraphQLObjectAutoFree&
TGraphQLObjectAutoFree::EnterFragmentDefinition(const QString& AFragmentName,
                                                const QString& ATypeCondition) &
{
    // The cursor moves into the new fragment; ExitFragmentDefinition brings it back to the object
    // that defined it.
    FCurrent = &Current().EnterFragmentDefinition(AFragmentName, ATypeCondition);
    return *this;
}

TGraphQLObjectAutoFree& TGraphQLObjectAutoFree::ExitFragmentDefinition() &
{
    FCurrent = &Current().ExitFragmentDefinition();
    return *this;
}

TGraphQLObjectAutoFree& TGraphQLObjectAutoFree::AddField(std::unique_ptr<TGraphQLScalar> AField) &
{
    FCurrent = &Current().AddField(std::move(AField));
    return *this;
}

TGraphQLObjectAutoFree& TGraphQLObjectAutoFree::AddField(const QString& AFieldName) &
{
    FCurrent = &Current().AddField(AFieldName);
    return *this;
}

TGraphQLObjectAutoFree& TGraphQLObjectAutoFree::AddField(const QStringList& AFieldNames) &
{
    FCurrent = &Current().AddField(AFieldNames);
    return *this;
}

TGraphQLObjectAutoFree& TGraphQLObjectAutoFree::EnterField(std::unique_ptr<TGraphQLObject> AField) &
{
    FCurrent = &Current().EnterField(std::move(AField));
    return *this;
}

TGraphQLObjectAutoFree& TGraphQLObjectAutoFree::EnterField(const QString& AFieldName) &
{
    FCurrent = &Current().EnterField(AFieldName);
    return *this;
}

TGraphQLObjectAutoFree& TGraphQLObjectAutoFree::EnterField(const QString& AFieldName,
                                                           const QString& AFieldType) &
{
    FCurrent = &Current().EnterField(AFieldName, AFieldType);
    return *this;
}

TGraphQLObjectAutoFree& TGraphQLObjectAutoFree::ExitField() &
{
    // At the root, ExitField returns the root itself, so the cursor cannot leave the tree.
    FCurrent = &Current().ExitField();
    return *this;
}

TGraphQLObjectAutoFree&
TGraphQLObjectAutoFree::Add(const std::function<void(TGraphQLObject&)>& AProc) &
{
    // The callback receives the cursor object; whatever the callback enters, the cursor stays on
    // that object afterwards.
    FCurrent = &Current().Add(AProc);
    return *this;
}

TGraphQLObjectAutoFree TGraphQLObjectAutoFree::AddArgument(std::unique_ptr<TGraphQLPair> APair) &&
{
    // The rvalue forms let a chain start on the temporary returned by Query or Mutation. Each form
    // runs the lvalue form on *this and moves the wrapper out, so ownership of the tree travels
    // along the chain and the temporary is left empty.
    return std::move(AddArgument(std::move(APair)));
}

TGraphQLObjectAutoFree TGraphQLObjectAutoFree::AddArgument(const QString& AArgName,
                                                           const TGQLParam& AArgValue) &&
{
    return std::move(AddArgument(AArgName, AArgValue));
}

TGraphQLObjectAutoFree TGraphQLObjectAutoFree::AddArgument(const QString& AArgName,
                                                           const QString& AValue) &&
{
    return std::move(AddArgument(AArgName, AValue));
}

TGraphQLObjectAutoFree TGraphQLObjectAutoFree::AddArgument(const QString& AArgName,
                                                           const char* AValue) &&
{
    return std::move(AddArgument(AArgName, AValue));
}

TGraphQLObjectAutoFree TGraphQLObjectAutoFree::AddArgument(const QString& AArgName,
                                                           qint32 AValue) &&
{
    return std::move(AddArgument(AArgName, AValue));
}

TGraphQLObjectAutoFree TGraphQLObjectAutoFree::AddArgument(const QString& AArgName, bool AValue) &&
{
    return std::move(AddArgument(AArgName, AValue));
}

TGraphQLObjectAutoFree TGraphQLObjectAutoFree::AddArgument(const TGQLParam& AArgParam,
                                                           const QString& AArgType) &&
{
    return std::move(AddArgument(AArgParam, AArgType));
}

TGraphQLObjectAutoFree TGraphQLObjectAutoFree::AddArgument(const TGQLParam& AArgParam,
                                                           const QString& AArgType,
                                                           const QString& ADefValue) &&
{
    return std::move(AddArgument(AArgParam, AArgType, ADefValue));
}

TGraphQLObjectAutoFree TGraphQLObjectAutoFree::AddDirective(const TGQLDirectiveName& ADirective,
                                                            const TGQLParam& AParam) &&
{
    return std::move(AddDirective(ADirective, AParam));
}

TGraphQLObjectAutoFree TGraphQLObjectAutoFree::AddFragment(const QString& AFragmentName) &&
{
    return std::move(AddFragment(AFragmentName));
}

TGraphQLObjectAutoFree
TGraphQLObjectAutoFree::EnterFragmentDefinition(const QString& AFragmentName,
                                                const QString& ATypeCondition) &&
{
    return std::move(EnterFragmentDefinition(AFragmentName, ATypeCondition));
}

TGraphQLObjectAutoFree TGraphQLObjectAutoFree::ExitFragmentDefinition() &&
{
    return std::move(ExitFragmentDefinition());
}

TGraphQLObjectAutoFree TGraphQLObjectAutoFree::AddField(std::unique_ptr<TGraphQLScalar> AField) &&
{
    return std::move(AddField(std::move(AField)));
}

TGraphQLObjectAutoFree TGraphQLObjectAutoFree::AddField(const QString& AFieldName) &&
{
    return std::move(AddField(AFieldName));
}

TGraphQLObjectAutoFree TGraphQLObjectAutoFree::AddField(const QStringList& AFieldNames) &&
{
    return std::move(AddField(AFieldNames));
}

TGraphQLObjectAutoFree TGraphQLObjectAutoFree::EnterField(std::unique_ptr<TGraphQLObject> AField) &&
{
    return std::move(EnterField(std::move(AField)));
}

TGraphQLObjectAutoFree TGraphQLObjectAutoFree::EnterField(const QString& AFieldName) &&
{
    return std::move(EnterField(AFieldName));
}

TGraphQLObjectAutoFree TGraphQLObjectAutoFree::EnterField(const QString& AFieldName,
                                                          const QString& AFieldType) &&
{
    return std::move(EnterField(AFieldName, AFieldType));
}

TGraphQLObjectAutoFree TGraphQLObjectAutoFree::ExitField() &&
{
    return std::move(ExitField());
}

TGraphQLObjectAutoFree
TGraphQLObjectAutoFree::Add(const std::function<void(TGraphQLObject&)>& AProc) &&
{
    return std::move(Add(AProc));
}

QString TGraphQLObjectAutoFree::ToString() &&
{
    // The text is taken before the tree is freed; afterwards the wrapper holds nothing, and any
    // further call throws EInvalidOperation.
    const QString text = Root().ToString();
    FRoot.reset();
    FCurrent = nullptr;
    return text;
}

QString TGraphQLObjectAutoFree::ToPrettyString() &&
{
    const QString text = Root().ToPrettyString();
    FRoot.reset();
    FCurrent = nullptr;
    return text;
}

QString TGraphQLObjectAutoFree::ToPrettyString() const&
{
    // Unlike the rvalue forms, this one keeps the tree, so the chain can continue or the text can
    // be printed again.
    return Root().ToPrettyString();
}

// ---------------------------------------------------------------------------

TGraphQLMutation::~TGraphQLMutation() = default;
