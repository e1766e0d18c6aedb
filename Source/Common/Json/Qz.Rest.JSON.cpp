/*
 * Maps C++ objects to JSON and back through per-class field tables, and holds the scalar
 * conversions those mappings use. Each mapped class has a TJsonFieldTable that copies its base's
 * fields and appends its own, and TableOf insists that the table belongs to the object's exact
 * class. Writing walks that table with TObjectWriter and builds an ordered TJsonValue; its General
 * rules serve TJsonMarshaller::ToJson and its Input rules serve TQzJsonConverter. Loading walks a
 * QJsonObject's members, finds each field by key and hands the value to the field's operations,
 * recursing into nested objects and lists. Conversion failures raise EJSONException, and
 * LoadObject prefixes the message with the class, the field and the key at each level.
 */
#include "Qz.Rest.JSON.h"

#include <QtCore/QJsonArray>
#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

#include <cmath>

// ---------------------------------------------------------------------------
// Scalar conversions

namespace {

// Describes a value for mismatch messages. A text is shown with its content, and an undefined
// value drops out of the switch and reads as "nothing".
QString JsonTypeName(const QJsonValue& AJson)
{
    switch (AJson.type()) {
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Bool:
        return QStringLiteral("a Boolean");
    case QJsonValue::Double:
        return QStringLiteral("a number");
    case QJsonValue::String:
        return QStringLiteral("the text \"%1\"").arg(AJson.toString());
    case QJsonValue::Array:
        return QStringLiteral("an array");
    case QJsonValue::Object:
        return QStringLiteral("an object");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("nothing");
}

// Whole numbers that fit are kept exact by the parser; others read as doubles.
bool ExactInteger(const QJsonValue& AJson, qint64& AValue)
{
    // A whole number that fits 64 bits is held as a qint64, which the variant reports as LongLong;
    // any other number is a double and is left to the caller.
    if (AJson.toVariant().typeId() != QMetaType::LongLong)
        return false;
    AValue = AJson.toInteger();
    return true;
}

} // namespace

namespace QzJsonDetail {

void RaiseMismatch(const char* AExpected, const QJsonValue& AJson)
{
    // For example, RaiseMismatch("a number", an object value) raises "expected a number, found an
    // object".
    throw EJSONException(QStringLiteral("expected %1, found %2")
                             .arg(QLatin1StringView(AExpected), JsonTypeName(AJson)));
}

bool StringIsUnset(const QString& AValue)
{
    // The empty text and the exact marker text both count as unset; any other text, blanks
    // included, is set.
    return AValue.isEmpty() || AValue == u"|EMPTY_STR|";
}

void StringFromJson(QString& AValue, const QJsonValue& AJson)
{
    // Null and "" load alike as the empty text. Arrays, objects and undefined values raise.
    switch (AJson.type()) {
    case QJsonValue::String:
        AValue = AJson.toString();
        return;
    case QJsonValue::Null:
        AValue.clear();
        return;
    case QJsonValue::Double:
    case QJsonValue::Bool:
        // Numbers and Booleans keep their JSON spelling.
        AValue = TJsonValue::FromQJson(AJson).ToJsonString();
        return;
    default:
        RaiseMismatch("a text", AJson);
    }
}

void BooleanFromJson(bool& AValue, const QJsonValue& AJson)
{
    if (AJson.isBool()) {
        AValue = AJson.toBool();
        return;
    }
    if (AJson.isNull()) {
        AValue = false;
        return;
    }
    // A field the program holds as a flag may arrive as an id (a product's
    // "legacyResourceId"): a whole number, or its text, is true unless it is 0.
    bool whole = false;
    bool nonZero = false;
    // For a number, 3.0 gives true, 0 gives false and 2.5 raises. For a text, toULongLong sets
    // whole only when the entire text is an unsigned decimal, so "12" gives true, "0" gives false,
    // and "-1", "1.5" or "yes" raise; arrays and objects leave whole false and raise.
    if (AJson.isDouble()) {
        const double number = AJson.toDouble();
        whole = std::trunc(number) == number;
        nonZero = number != 0;
    } else if (AJson.isString()) {
        nonZero = AJson.toString().toULongLong(&whole) != 0;
    }
    if (!whole)
        RaiseMismatch("a Boolean", AJson);
    AValue = nonZero;
}

// Integers come as numbers, 64-bit ones often as decimal text, and some
// writers send whole numbers with a fraction part ("5.0").
qint64 IntegerFromJson(const QJsonValue& AJson, qint64 AMin, qint64 AMax)
{
    if (AJson.isNull())
        return 0;
    qint64 value = 0;
    bool ok = false;
    if (AJson.isDouble()) {
        // The exact integer is tried first. Otherwise a double that is whole and within [-2^63,
        // 2^63) is converted, so 5.0 gives 5 while 5.5 or 1e19 raise; the upper bound is exclusive
        // because 2^63 does not fit a qint64.
        ok = ExactInteger(AJson, value);
        const double number = AJson.toDouble();
        if (!ok && std::trunc(number) == number && number >= -9223372036854775808.0
            && number < 9223372036854775808.0) {
            value = qint64(number);
            ok = true;
        }
    } else if (AJson.isString()) {
        // A text must be a whole decimal: "42" passes, but "5.0" raises as text. The range check
        // then applies to both kinds, so 300 read into [-128, 127] raises.
        value = AJson.toString().toLongLong(&ok);
    }
    if (!ok || value < AMin || value > AMax)
        RaiseMismatch("a whole number in range", AJson);
    return value;
}

quint64 UInt64FromJson(const QJsonValue& AJson)
{
    if (AJson.isNull())
        return 0;
    // Text covers the whole unsigned range up to 2^64 - 1, which a JSON number cannot carry
    // exactly. A text that does not parse falls through to the raise.
    if (AJson.isString()) {
        bool ok = false;
        const quint64 value = AJson.toString().toULongLong(&ok);
        if (ok)
            return value;
    } else if (AJson.isDouble()) {
        // An exact negative integer raises here and does not fall back to the double branch.
        if (qint64 value = 0; ExactInteger(AJson, value)) {
            if (value >= 0)
                return quint64(value);
        } else if (const double number = AJson.toDouble();
                   number >= 0 && number < 18446744073709551616.0 && std::trunc(number) == number) {
            // Above 2^63 the parser keeps only a double: the nearest one is taken.
            return quint64(number);
        }
    }
    RaiseMismatch("a whole number in range", AJson);
}

bool FloatIsUnset(double AValue)
{
    // Equal to the marker within a relative tolerance of 1E-16 (at least 1E-16).
    const double tolerance
        = std::max(std::min(std::abs(AValue), std::abs(JsonUnsetFloat)) * 1e-16, 1e-16);
    // The tolerance scales with the smaller magnitude but never drops below 1E-16, so for AValue 0
    // it is exactly 1E-16.
    return std::abs(AValue - JsonUnsetFloat) <= tolerance;
}

double FloatFromJson(const QJsonValue& AJson)
{
    // Numbers pass through and null gives 0. A text is read with the C locale, so "1.5" and "1e3"
    // load and "1,5" raises; other kinds raise.
    if (AJson.isDouble())
        return AJson.toDouble();
    if (AJson.isNull())
        return 0;
    if (AJson.isString()) {
        bool ok = false;
        const double value = QLocale::c().toDouble(AJson.toString(), &ok);
        if (ok)
            return value;
    }
    RaiseMismatch("a number", AJson);
}

TJsonValue DateTimeToJson(const QDateTime& AValue)
{
    if (!AValue.isValid())
        return TJsonValue();
    // Any valid date is moved to UTC before it is written as ISO 8601 with milliseconds, so the
    // text carries the UTC designator.
    return TJsonValue(AValue.toUTC().toString(Qt::ISODateWithMs));
}

QDateTime DateTimeFromJson(const QJsonValue& AJson)
{
    // Null and "" both load as an invalid QDateTime, which DateTimeToJson writes back as null.
    if (AJson.isNull() || (AJson.isString() && AJson.toString().isEmpty()))
        return QDateTime();
    if (!AJson.isString())
        RaiseMismatch("an ISO 8601 date", AJson);
    QDateTime value = QDateTime::fromString(AJson.toString(), Qt::ISODateWithMs);
    if (!value.isValid())
        RaiseMismatch("an ISO 8601 date", AJson);
    // A date without an offset is taken as UTC.
    if (value.timeSpec() == Qt::LocalTime)
        value.setTimeZone(QTimeZone::utc());
    // A text with an offset keeps its instant and is only expressed in UTC.
    return value.toUTC();
}

int EnumIndexFromJson(const QJsonValue& AJson, const char* const* ANames, int ACount)
{
    // Null gives index 0. A text must equal one of the first ACount names exactly, case included;
    // numbers raise, so an enumeration is never read by its index.
    if (AJson.isNull())
        return 0;
    if (AJson.isString()) {
        const QString name = AJson.toString();
        for (int i = 0; i < ACount; ++i) {
            if (name == QLatin1StringView(ANames[i]))
                return i;
        }
    }
    RaiseMismatch("one of the enumeration's names", AJson);
}

} // namespace QzJsonDetail

// ---------------------------------------------------------------------------
// Fields and tables

QString TJsonField::DerivedName(TJsonNameCase ACase) const
{
    // For example, "FPrice" gives "Price" as declared and "price" in camel case. Only one leading
    // F or f is removed, and only the first remaining character is lowered.
    QString name = Name;
    if (name.startsWith(u'F') || name.startsWith(u'f'))
        name.remove(0, 1);
    if (ACase == TJsonNameCase::CamelCase && !name.isEmpty())
        name[0] = name.at(0).toLower();
    return name;
}

QString TJsonField::Key(TJsonNameCase ACase) const
{
    // A declared JSON name is used verbatim under both cases.
    return DeclaredName.isEmpty() ? DerivedName(ACase) : DeclaredName;
}

const TJsonFieldTable& TJsonMappedObject::ClassJsonFields()
{
    // Has no fields and the class TJsonMappedObject, and ends every chain of base tables.
    static const TJsonFieldTable root;
    return root;
}

TJsonFieldTable::TJsonFieldTable()
    : FClass(&typeid(TJsonMappedObject))
{
}

TJsonFieldTable::TJsonFieldTable(const std::type_info& AClass, const std::type_info& ABaseClass,
                                 const TJsonFieldTable& ABase,
                                 std::initializer_list<TJsonField> AFields)
    : FClass(&AClass)
    , FFields(ABase.FFields)
{
    // ABase must be the table of ABaseClass itself; a base class that reuses its own base's table
    // reports the wrong class and is refused here.
    if (ABase.ClassInfo() != ABaseClass)
        throw EJSONException(QStringLiteral("%1 derives from %2, which declares no JSON field "
                                            "table of its own (QZ_JSON_OBJECT)")
                                 .arg(QzClassName(AClass), QzClassName(ABaseClass)));
    for (const TJsonField& field : AFields) {
        // A name repeated within AFields, or against an inherited field, raises, so a derived
        // class cannot remap a base field.
        for (const TJsonField& known : FFields) {
            if (known.Name == field.Name)
                throw EJSONException(QStringLiteral("%1: the field %2 is mapped twice")
                                         .arg(QzClassName(AClass), field.Name));
        }
        FFields.push_back(field);
        // Both keys are worked out once here, so writers pick one per field without deriving it
        // again for each object.
        FFields.back().CamelKey = field.Key(TJsonNameCase::CamelCase);
        FFields.back().DeclaredKey = field.Key(TJsonNameCase::AsDeclared);
    }
    // Later declarations overwrite earlier ones: the last declared field wins.
    for (qsizetype i = 0; i < qsizetype(FFields.size()); ++i) {
        const TJsonField& field = FFields[std::size_t(i)];
        // ListReflect fields are never found by key, so loading skips them. A field with a
        // declared name is found only by that name, and a NotMarshalled field without one is never
        // found.
        if (field.ListReflect)
            continue;
        if (!field.DeclaredName.isEmpty()) {
            FByJSONName.insert(field.DeclaredName, i);
        } else if (!field.NotMarshalled) {
            FByCamelName.insert(field.DerivedName(TJsonNameCase::CamelCase), i);
            FByDeclaredName.insert(field.DerivedName(TJsonNameCase::AsDeclared), i);
        }
    }
}

const TJsonField* TJsonFieldTable::FieldForMember(const QString& AMember, TJsonNameCase ACase) const
{
    // Declared names are looked up first, so they win over another field's derived name with the
    // same spelling. An unknown member gives null, which LoadObject ignores.
    qsizetype index = FByJSONName.value(AMember, -1);
    if (index < 0) {
        const auto& derived = ACase == TJsonNameCase::CamelCase ? FByCamelName : FByDeclaredName;
        index = derived.value(AMember, -1);
    }
    return index < 0 ? nullptr : &FFields[std::size_t(index)];
}

namespace {

// The table of the object's own class. A class that inherits its base's table
// would silently lose its own fields, so that is refused.
const TJsonFieldTable& TableOf(const TJsonMappedObject& AObject)
{
    // typeid of a polymorphic reference gives the dynamic class, so an object reached through its
    // base is still checked against its own class.
    const TJsonFieldTable& table = AObject.JsonFields();
    if (table.ClassInfo() != typeid(AObject))
        throw EJSONException(
            QStringLiteral("%1 declares no JSON field table of its own (QZ_JSON_OBJECT)")
                .arg(QzClassName(AObject)));
    return table;
}

void* MemberOf(const TJsonField& AField, const TJsonMappedObject& AObject)
{
    // Writers only read through the address; loading passes a mutable object.
    return AField.Address(const_cast<TJsonMappedObject&>(AObject));
}

// ---------------------------------------------------------------------------
// Writing

enum class TWriteRules
{
    General, // TJsonMarshaller::ToJson
    Input // TQzJsonConverter
};

// Builds a JSON object from a mapped object's table, with members in the table's order, base
// fields first. The rules decide which values are left out, and nested objects are written with
// the same rules and options.
class TObjectWriter
{
public:
    TObjectWriter(TWriteRules ARules, const TJsonMarshalOptions& AOptions)
        : FRules(ARules)
        , FOptions(AOptions)
    {
    }

    void WriteMembers(const TJsonMappedObject& AObject, TJsonValue& AInto) const
    {
        // A field whose value comes back as nullopt adds no member at all, which differs from a
        // member written as null.
        for (const TJsonField& field : TableOf(AObject).Fields()) {
            if (field.NotMarshalled)
                continue;
            if (std::optional<TJsonValue> value = FieldValue(field, AObject))
                AInto.Add(FOptions.NameCase == TJsonNameCase::CamelCase ? field.CamelKey
                                                                        : field.DeclaredKey,
                          std::move(*value));
        }
    }

private:
    bool Input() const { return FRules == TWriteRules::Input; }

    TJsonValue NestedObject(const TJsonMappedObject& AObject) const
    {
        TJsonValue object = TJsonValue::Object();
        WriteMembers(AObject, object);
        return object;
    }

    std::optional<TJsonValue> FieldValue(const TJsonField& AField,
                                         const TJsonMappedObject& AObject) const
    {
        void* member = MemberOf(AField, AObject);
        const TJsonMemberOps& ops = *AField.Ops;
        switch (ops.Shape) {
        case TJsonFieldShape::Value:
            return PlainValue(AField, member);
        case TJsonFieldShape::Nullable:
            // An unset nullable is left out under both rules.
            if (!ops.IsSet(member))
                return std::nullopt;
            return ops.Scalar->ToJson(ops.NullableValue(member));
        case TJsonFieldShape::ValueList:
        case TJsonFieldShape::ObjectList:
            return ListValue(AField, AObject, member);
        case TJsonFieldShape::Object: {
            const TJsonMappedObject* nested = ops.Object(member);
            // Under Input an absent or empty nested object is left out. Under General an absent
            // one is written as null and an empty one as an object with no members.
            if (Input()) {
                if (!nested || nested->IsEmpty())
                    return std::nullopt;
            } else if (!nested) {
                return TJsonValue();
            }
            return NestedObject(*nested);
        }
        }
        return std::nullopt;
    }

    std::optional<TJsonValue> PlainValue(const TJsonField& AField, void* AMember) const
    {
        const TJsonScalarOps& scalar = *AField.Ops->Scalar;
        // Input leaves out only values the scalar calls unset. General leaves out values IsBlank
        // reports, except that WriteEmpty keeps blank texts.
        if (Input()) {
            if (scalar.IsUnset(AMember))
                return std::nullopt;
        } else if (scalar.IsBlank(AMember)
                   && !(FOptions.WriteEmpty && scalar.Kind == TJsonValueKind::String)) {
            return std::nullopt;
        }
        // The interceptor converts the member's text before writing, and the result is always a
        // JSON string.
        if (AField.Interceptor)
            return TJsonValue(AField.Interceptor->StringConverter(*scalar.Text(AMember)));
        return scalar.ToJson(AMember);
    }

    std::optional<TJsonValue> ListValue(const TJsonField& AField, const TJsonMappedObject& AObject,
                                        void* AMember) const
    {
        const TJsonMemberOps& ops = *AField.Ops;
        const qsizetype count = ops.Count(AMember);
        // Under Input, a field with a HasValue test is written whenever the test passes, even as
        // [], and left out otherwise. Without a test, or under General, an empty list is left out
        // unless WriteEmpty is set.
        if (Input() && AField.HasValue) {
            if (!AField.HasValue(AObject))
                return std::nullopt;
        } else if (count < 1 && !FOptions.WriteEmpty) {
            return std::nullopt;
        }
        TJsonValue array = TJsonValue::Array();
        for (qsizetype i = 0; i < count; ++i) {
            if (ops.Shape == TJsonFieldShape::ValueList) {
                array.Append(ops.Scalar->ToJson(ops.ValueAt(AMember, i)));
            } else if (const TJsonMappedObject* item = ops.ObjectAt(AMember, i)) {
                array.Append(NestedObject(*item));
            } else {
                // A missing item is written as {} under Input and as null under General, so
                // positions are kept.
                array.Append(Input() ? TJsonValue::Object() : TJsonValue());
            }
        }
        return array;
    }

    TWriteRules FRules;
    TJsonMarshalOptions FOptions;
};

// ---------------------------------------------------------------------------
// Loading

void LoadObject(TJsonMappedObject& AObject, const QJsonObject& AJson,
                const TJsonMarshalOptions& AOptions);

void LoadField(const TJsonField& AField, TJsonMappedObject& AObject, const QJsonValue& AJson,
               const TJsonMarshalOptions& AOptions)
{
    void* member = AField.Address(AObject);
    const TJsonMemberOps& ops = *AField.Ops;
    switch (ops.Shape) {
    case TJsonFieldShape::Value:
        // With an interceptor the member is a text: null clears it, a string goes through
        // StringReverter and any other kind raises.
        if (AField.Interceptor) {
            QString* text = ops.Scalar->Text(member);
            if (AJson.isNull())
                text->clear();
            else if (AJson.isString())
                *text = AField.Interceptor->StringReverter(AJson.toString());
            else
                QzJsonDetail::RaiseMismatch("a text", AJson);
        } else {
            ops.Scalar->FromJson(member, AJson);
        }
        return;
    case TJsonFieldShape::Nullable:
        ops.LoadNullable(member, AJson);
        return;
    case TJsonFieldShape::ValueList:
    case TJsonFieldShape::ObjectList: {
        // Null leaves an empty list, because toArray of a non-array is empty. An array replaces
        // the contents, since the list is cleared first.
        if (!AJson.isNull() && !AJson.isArray())
            QzJsonDetail::RaiseMismatch("an array", AJson);
        ops.ClearList(member);
        const QJsonArray elements = AJson.toArray();
        for (const QJsonValue& element : elements) {
            if (ops.Shape == TJsonFieldShape::ValueList) {
                ops.AppendValue(member, element);
            } else if (element.isObject()) {
                LoadObject(*ops.AppendObject(member), element.toObject(), AOptions);
            } else if (element.isNull()) {
                // A null item in an object list is dropped unless KeepNulls is set, so later items
                // move up one place against the JSON.
                if (AField.KeepNulls)
                    ops.AppendNull(member);
            } else {
                QzJsonDetail::RaiseMismatch("an object", element);
            }
        }
        return;
    }
    case TJsonFieldShape::Object:
        // Null resets the nested object. An object is loaded into the one EnsureObject gives, and
        // LoadObject leaves untouched any of its fields whose member is absent.
        if (AJson.isNull())
            ops.ResetObject(member);
        else if (AJson.isObject())
            LoadObject(*ops.EnsureObject(member), AJson.toObject(), AOptions);
        else
            QzJsonDetail::RaiseMismatch("an object", AJson);
        return;
    }
}

void LoadObject(TJsonMappedObject& AObject, const QJsonObject& AJson,
                const TJsonMarshalOptions& AOptions)
{
    const TJsonFieldTable& table = TableOf(AObject);
    // Members are visited in QJsonObject's order. Unknown keys are ignored, and fields with no
    // member keep their current values.
    for (auto it = AJson.begin(); it != AJson.end(); ++it) {
        const TJsonField* field = table.FieldForMember(it.key(), AOptions.NameCase);
        if (!field)
            continue;
        try {
            LoadField(*field, AObject, it.value(), AOptions);
        } catch (const EJSONException& e) {
            throw EJSONException(
                QStringLiteral("%1.%2 (\"%3\"): %4")
                    .arg(QzClassName(AObject), field->Name, it.key(), e.Message()));
        }
    }
}

} // namespace

TJsonValue TJsonMarshaller::ToJson(const TJsonMappedObject& AObject,
                                   const TJsonMarshalOptions& AOptions)
{
    TJsonValue object = TJsonValue::Object();
    TObjectWriter(TWriteRules::General, AOptions).WriteMembers(AObject, object);
    return object;
}

void TJsonMarshaller::Load(TJsonMappedObject& AObject, const QJsonObject& AJson,
                           const TJsonMarshalOptions& AOptions)
{
    LoadObject(AObject, AJson, AOptions);
}

QString TQzJsonConverter::ObjectToJson(const TJsonMappedObject* AObj)
{
    // A null pointer gives "{}", because CreateJSON then returns the empty object.
    return CreateJSON(AObj).ToJsonString();
}

void TQzJsonConverter::ObjectToJson(const TJsonMappedObject* AObj, TJsonValue* AJsonObj)
{
    // Writes with Input rules and default options into AJsonObj, which must already be an object,
    // since Add raises otherwise.
    if (!AObj || !AJsonObj)
        return;
    TObjectWriter(TWriteRules::Input, TJsonMarshalOptions()).WriteMembers(*AObj, *AJsonObj);
}

TJsonValue TQzJsonConverter::CreateJSON(const TJsonMappedObject* AObject)
{
    TJsonValue object = TJsonValue::Object();
    ObjectToJson(AObject, &object);
    return object;
}
