#pragma once

// Object-to-JSON mapping without reflection. Every JSON-mapped class declares a
// static table of field descriptors (C++ name, JSON key, kind, flags and
// accessors), its base class's fields first. One mechanism walks these tables
// for all three directions:
//   - TJsonMarshaller::Load fills an object from a parsed JSON object;
//   - TJsonMarshaller::ToJson writes an object as the general marshaller does
//     (TApiObject::AsJson, the settings file);
//   - TQzJsonConverter writes a mutation input: only the values that were set.
//
// Declaring a class:
//
//     class TShopifySEOInput : public TShopifyInputObject
//     {
//         QZ_JSON_OBJECT(TShopifyInputObject)   // the direct base class
//     public:
//         Nullable<QString> FTitle;
//         Nullable<QString> FDescription;
//     };
//
//     // in the .cpp file (after a class template: prefixed by its template head)
//     QZ_JSON_FIELDS(TShopifySEOInput,
//         QZ_FIELD(FTitle),
//         QZ_FIELD(FDescription))
//
// The kind of each field follows from its C++ type:
//   QString (or a class derived from it), bool, int, qint64, quint64, double,
//   QDateTime, an enumeration named with QZ_JSON_ENUM    a value
//   Nullable<T> of one of those                          an optional value
//   QList<T> of one of those (QStringList)               a JSON array of values
//   std::unique_ptr<T>, T a mapped class                 a nested object
//   std::vector<std::unique_ptr<T>>, T a mapped class    a JSON array of objects
// Attributes follow the field name in QZ_FIELD, in any order:
//   JSONName("id")              the JSON key; otherwise the field name without a
//                               leading F or f, first letter lower-cased
//   JSONMarshalled(false)       never written; still loaded under its JSONName
//   JsonIsArray(&C::FFlag)      a list that the input writer writes only while
//                               the Boolean member FFlag is true, and then even
//                               when empty (FFlag itself is not mapped)
//   JsonGenericListReflect(),   a list that is written but never loaded: the
//   JsonGenericObjListReflect() twin of an array that loading fills
//   JsonKeepNulls()             a list of objects that keeps the null entries of
//                               its JSON array (a plain "nodes" look-up answers
//                               null for an id it does not know); other lists
//                               drop them
//   JSONCryptAttribute<I>()     (Qz.JSON.Crypt.h) a text enciphered in JSON
// A member without a descriptor is not mapped at all. Every class whose objects
// are read or written declares QZ_JSON_OBJECT and QZ_JSON_FIELDS, also when it
// adds no field (QZ_JSON_FIELDS(TShopifyApiObject)): reading or writing an object
// whose class declares no table of its own raises EJSONException rather than
// silently dropping its fields.

#include "Qz.JSON.h"
#include "Qz.System.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QString>

#include <array>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <type_traits>
#include <typeinfo>
#include <vector>

// An optional value: a value that was not given is told apart from an empty or
// zero one. The input writer leaves an unset value out.
template <typename T> class Nullable
{
public:
    Nullable() = default;
    Nullable(const T& AValue)
        : FHasValue(true)
        , FValue(AValue)
    {
    }
    // Unset for a null pointer, else set to the value pointed to.
    Nullable(const T* AValue)
        : FHasValue(AValue != nullptr)
        , FValue(AValue ? *AValue : T())
    {
    }
    Nullable(T* AValue)
        : Nullable(static_cast<const T*>(AValue))
    {
    }
    // A pointer to anything else would otherwise convert to bool.
    template <typename U> Nullable(U*) = delete;

    static Nullable Create(const T& AValue) { return Nullable(AValue); }

    // Marks the value unset; the stored value is kept.
    void Clear() { FHasValue = false; }
    bool IsNull() const { return !FHasValue; }
    bool HasValue() const { return FHasValue; }

    // Raise EInvalidOperation when the value is unset.
    const T& Value() const
    {
        if (!FHasValue)
            throw EInvalidOperation(QStringLiteral("Invalid NULL variant operation"));
        return FValue;
    }
    operator T() const { return Value(); }

    void SetValue(const T& AValue)
    {
        FValue = AValue;
        FHasValue = true;
    }
    T ValueOrDefault() const { return FHasValue ? FValue : T(); }
    T ValueOrDefault(const T& ADefault) const { return FHasValue ? FValue : ADefault; }

private:
    bool FHasValue = false;
    T FValue = T();
};

class TJsonFieldTable;

// Base of every class that the mapping reads and writes.
class TJsonMappedObject
{
public:
    virtual ~TJsonMappedObject() = default;

    // The field table of the object's most-derived class (QZ_JSON_OBJECT).
    virtual const TJsonFieldTable& JsonFields() const = 0;
    // The input writer leaves a nested object out when this answers true.
    virtual bool IsEmpty() const { return false; }

    // The table that derived classes extend: no fields.
    static const TJsonFieldTable& ClassJsonFields();
};

// Declares, in a class body, that the class is JSON-mapped; Base is its direct
// base class. Pair it with QZ_JSON_FIELDS for the class.
#define QZ_JSON_OBJECT(Base)                                                                       \
public:                                                                                            \
    using JsonBase = Base;                                                                         \
    static const TJsonFieldTable& ClassJsonFields();                                               \
    const TJsonFieldTable& JsonFields() const override                                             \
    {                                                                                              \
        return ClassJsonFields();                                                                  \
    }                                                                                              \
                                                                                                   \
private:

// Defines the field table of Class: its base's fields, then the fields given,
// in declaration order. Within it, QZ_FIELD names a member of Class.
#define QZ_JSON_FIELDS(Class, ...)                                                                 \
    const TJsonFieldTable& Class::ClassJsonFields()                                                \
    {                                                                                              \
        using Self = Class;                                                                        \
        static_assert(std::is_base_of_v<typename Self::JsonBase,                                   \
                                        Self> && !std::is_same_v<typename Self::JsonBase, Self>,   \
                      "QZ_JSON_OBJECT names a base class");                                        \
        static const TJsonFieldTable table(typeid(Self), typeid(typename Self::JsonBase),          \
                                           Self::JsonBase::ClassJsonFields(), {__VA_ARGS__});      \
        return table;                                                                              \
    }

#define QZ_FIELD(Name, ...)                                                                        \
    TJsonField::Of<&Self::Name>(QStringLiteral(#Name) __VA_OPT__(, ) __VA_ARGS__)

// Names of an enumeration's values in JSON, in the order of the values from 0.
// A value without a name is not written. Use at global scope.
#define QZ_JSON_ENUM(Type, ...)                                                                    \
    template <> struct TJsonEnumNames<Type>                                                        \
    {                                                                                              \
        static constexpr std::array Names {__VA_ARGS__};                                           \
    }

template <typename E> struct TJsonEnumNames;

enum class TJsonValueKind
{
    String,
    Boolean,
    Integer,
    Int64,
    UInt64,
    Float,
    DateTime,
    Enumeration
};

enum class TJsonFieldShape
{
    Value,
    Nullable,
    ValueList,
    Object,
    ObjectList
};

// How member names are formed from field names.
enum class TJsonNameCase
{
    CamelCase, // FProductType gives productType
    AsDeclared // FProductType gives ProductType
};

// Options of the general marshaller. The defaults are those of TApiObject.
struct TJsonMarshalOptions
{
    TJsonNameCase NameCase = TJsonNameCase::CamelCase;
    // Also write empty texts and empty arrays (left out by default).
    bool WriteEmpty = false;
};

// Converts a text field's value on its way into JSON and back.
class TJSONInterceptor
{
public:
    virtual ~TJSONInterceptor() = default;
    virtual QString StringConverter(const QString& AValue) const = 0;
    virtual QString StringReverter(const QString& AValue) const = 0;
};

// Operations on one scalar C++ type, reached through untyped pointers.
struct TJsonScalarOps
{
    TJsonValueKind Kind;
    // Holds the input writer's "unset" marker.
    bool (*IsUnset)(const void* AValue);
    // Has nothing to write: an empty text, an invalid date, a nameless enumeration value.
    bool (*IsBlank)(const void* AValue);
    TJsonValue (*ToJson)(const void* AValue);
    // Raises EJSONException when the JSON value does not fit; null gives the default value.
    void (*FromJson)(void* AValue, const QJsonValue& AJson);
    // The text of a text kind, null for every other kind.
    QString* (*Text)(void* AValue);
};

// Operations on one kind of member, reached through untyped pointers. Which of
// them are set depends on the shape.
struct TJsonMemberOps
{
    TJsonFieldShape Shape;
    // Value, Nullable, ValueList: the scalar inside.
    const TJsonScalarOps* Scalar = nullptr;
    // Nullable
    bool (*IsSet)(const void* AMember) = nullptr;
    const void* (*NullableValue)(const void* AMember) = nullptr;
    void (*LoadNullable)(void* AMember, const QJsonValue& AJson) = nullptr;
    // ValueList and ObjectList
    qsizetype (*Count)(const void* AMember) = nullptr;
    void (*ClearList)(void* AMember) = nullptr;
    // ValueList
    const void* (*ValueAt)(const void* AMember, qsizetype AIndex) = nullptr;
    void (*AppendValue)(void* AMember, const QJsonValue& AJson) = nullptr;
    // Object
    TJsonMappedObject* (*Object)(void* AMember) = nullptr;
    TJsonMappedObject* (*EnsureObject)(void* AMember) = nullptr;
    void (*ResetObject)(void* AMember) = nullptr;
    // ObjectList
    TJsonMappedObject* (*ObjectAt)(void* AMember, qsizetype AIndex) = nullptr;
    TJsonMappedObject* (*AppendObject)(void* AMember) = nullptr;
    void (*AppendNull)(void* AMember) = nullptr;
};

namespace QzJsonDetail {

template <typename T>
concept StringLike = std::is_base_of_v<QString, T>;

template <typename T>
concept NamedEnum = std::is_enum_v<T> && requires
{
    TJsonEnumNames<T>::Names.size();
};

template <typename T>
concept Scalar = StringLike<T> || std::is_same_v<T, bool> || std::is_same_v<T, int> || std::
    is_same_v<T, qint64> || std::is_same_v<T, quint64> || std::is_same_v<
        T, double> || std::is_same_v<T, QDateTime> || NamedEnum<T>;

template <typename T>
concept MappedObject = std::is_base_of_v<TJsonMappedObject, T>;

bool StringIsUnset(const QString& AValue);
void StringFromJson(QString& AValue, const QJsonValue& AJson);
void BooleanFromJson(bool& AValue, const QJsonValue& AJson);
qint64 IntegerFromJson(const QJsonValue& AJson, qint64 AMin, qint64 AMax);
quint64 UInt64FromJson(const QJsonValue& AJson);
bool FloatIsUnset(double AValue);
double FloatFromJson(const QJsonValue& AJson);
TJsonValue DateTimeToJson(const QDateTime& AValue);
QDateTime DateTimeFromJson(const QJsonValue& AJson);
int EnumIndexFromJson(const QJsonValue& AJson, const char* const* ANames, int ACount);
// Raises EJSONException naming the JSON value's type.
[[noreturn]] void RaiseMismatch(const char* AExpected, const QJsonValue& AJson);

template <typename T> struct ScalarTraits;

template <StringLike T> struct ScalarTraits<T>
{
    static constexpr TJsonValueKind Kind = TJsonValueKind::String;
    static bool IsUnset(const T& AValue) { return StringIsUnset(AValue); }
    static bool IsBlank(const T& AValue) { return AValue.isEmpty(); }
    static TJsonValue ToJson(const T& AValue)
    {
        return TJsonValue(static_cast<const QString&>(AValue));
    }
    static void FromJson(T& AValue, const QJsonValue& AJson) { StringFromJson(AValue, AJson); }
};

template <> struct ScalarTraits<bool>
{
    static constexpr TJsonValueKind Kind = TJsonValueKind::Boolean;
    static bool IsUnset(bool) { return false; }
    static bool IsBlank(bool) { return false; }
    static TJsonValue ToJson(bool AValue) { return TJsonValue(AValue); }
    static void FromJson(bool& AValue, const QJsonValue& AJson) { BooleanFromJson(AValue, AJson); }
};

// The input writer's marker of an integer that was not given.
inline constexpr qint64 JsonUnsetInteger = -98789;
// The input writer's marker of a floating-point value that was not given.
inline constexpr double JsonUnsetFloat = -98765.56789;

template <> struct ScalarTraits<int>
{
    static constexpr TJsonValueKind Kind = TJsonValueKind::Integer;
    static bool IsUnset(int AValue) { return AValue == JsonUnsetInteger; }
    static bool IsBlank(int) { return false; }
    static TJsonValue ToJson(int AValue) { return TJsonValue(AValue); }
    static void FromJson(int& AValue, const QJsonValue& AJson)
    {
        AValue = int(IntegerFromJson(AJson, std::numeric_limits<int>::min(),
                                     std::numeric_limits<int>::max()));
    }
};

template <> struct ScalarTraits<qint64>
{
    static constexpr TJsonValueKind Kind = TJsonValueKind::Int64;
    static bool IsUnset(qint64 AValue) { return AValue == JsonUnsetInteger; }
    static bool IsBlank(qint64) { return false; }
    static TJsonValue ToJson(qint64 AValue) { return TJsonValue(AValue); }
    static void FromJson(qint64& AValue, const QJsonValue& AJson)
    {
        AValue = IntegerFromJson(AJson, std::numeric_limits<qint64>::min(),
                                 std::numeric_limits<qint64>::max());
    }
};

template <> struct ScalarTraits<quint64>
{
    static constexpr TJsonValueKind Kind = TJsonValueKind::UInt64;
    static bool IsUnset(quint64) { return false; }
    static bool IsBlank(quint64) { return false; }
    static TJsonValue ToJson(quint64 AValue) { return TJsonValue(AValue); }
    static void FromJson(quint64& AValue, const QJsonValue& AJson)
    {
        AValue = UInt64FromJson(AJson);
    }
};

template <> struct ScalarTraits<double>
{
    static constexpr TJsonValueKind Kind = TJsonValueKind::Float;
    static bool IsUnset(double AValue) { return FloatIsUnset(AValue); }
    static bool IsBlank(double) { return false; }
    static TJsonValue ToJson(double AValue) { return TJsonValue(AValue); }
    static void FromJson(double& AValue, const QJsonValue& AJson) { AValue = FloatFromJson(AJson); }
};

template <> struct ScalarTraits<QDateTime>
{
    static constexpr TJsonValueKind Kind = TJsonValueKind::DateTime;
    static bool IsUnset(const QDateTime& AValue) { return !AValue.isValid(); }
    static bool IsBlank(const QDateTime& AValue) { return !AValue.isValid(); }
    static TJsonValue ToJson(const QDateTime& AValue) { return DateTimeToJson(AValue); }
    static void FromJson(QDateTime& AValue, const QJsonValue& AJson)
    {
        AValue = DateTimeFromJson(AJson);
    }
};

template <NamedEnum T> struct ScalarTraits<T>
{
    static constexpr TJsonValueKind Kind = TJsonValueKind::Enumeration;
    static constexpr auto& Names = TJsonEnumNames<T>::Names;
    static bool IsUnset(T AValue) { return IsBlank(AValue); }
    static bool IsBlank(T AValue)
    {
        const auto index = static_cast<long long>(AValue);
        return index < 0 || index >= static_cast<long long>(Names.size());
    }
    static TJsonValue ToJson(T AValue)
    {
        return IsBlank(AValue) ? TJsonValue() : TJsonValue(Names[std::size_t(AValue)]);
    }
    static void FromJson(T& AValue, const QJsonValue& AJson)
    {
        AValue = static_cast<T>(EnumIndexFromJson(AJson, Names.data(), int(Names.size())));
    }
};

template <Scalar T>
inline constexpr TJsonScalarOps ScalarOps {
    ScalarTraits<T>::Kind,
    [](const void* AValue) { return ScalarTraits<T>::IsUnset(*static_cast<const T*>(AValue)); },
    [](const void* AValue) { return ScalarTraits<T>::IsBlank(*static_cast<const T*>(AValue)); },
    [](const void* AValue) { return ScalarTraits<T>::ToJson(*static_cast<const T*>(AValue)); },
    [](void* AValue, const QJsonValue& AJson) {
        ScalarTraits<T>::FromJson(*static_cast<T*>(AValue), AJson);
    },
    [](void* AValue) -> QString* {
        if constexpr (StringLike<T>)
            return static_cast<T*>(AValue);
        else
            return nullptr;
    },
};

template <typename M> struct MemberTraits
{
    static constexpr bool Supported = false;
};

template <Scalar T> struct MemberTraits<T>
{
    static constexpr bool Supported = true;
    static constexpr TJsonMemberOps Ops {TJsonFieldShape::Value, &ScalarOps<T>};
};

template <Scalar T> struct MemberTraits<Nullable<T>>
{
    static constexpr bool Supported = true;
    static constexpr TJsonMemberOps Ops = [] {
        TJsonMemberOps ops {TJsonFieldShape::Nullable, &ScalarOps<T>};
        ops.IsSet = [](const void* AMember) {
            return static_cast<const Nullable<T>*>(AMember)->HasValue();
        };
        ops.NullableValue = [](const void* AMember) -> const void* {
            return &static_cast<const Nullable<T>*>(AMember)->Value();
        };
        ops.LoadNullable = [](void* AMember, const QJsonValue& AJson) {
            auto* member = static_cast<Nullable<T>*>(AMember);
            if (AJson.isNull()) {
                member->Clear();
                return;
            }
            T value = T();
            ScalarTraits<T>::FromJson(value, AJson);
            member->SetValue(value);
        };
        return ops;
    }();
};

template <Scalar T> struct MemberTraits<QList<T>>
{
    static constexpr bool Supported = true;
    static constexpr TJsonMemberOps Ops = [] {
        TJsonMemberOps ops {TJsonFieldShape::ValueList, &ScalarOps<T>};
        ops.Count = [](const void* AMember) {
            return static_cast<const QList<T>*>(AMember)->size();
        };
        ops.ClearList = [](void* AMember) {
            static_cast<QList<T>*>(AMember)->clear();
        };
        ops.ValueAt = [](const void* AMember, qsizetype AIndex) -> const void* {
            return &static_cast<const QList<T>*>(AMember)->at(AIndex);
        };
        ops.AppendValue = [](void* AMember, const QJsonValue& AJson) {
            T value = T();
            ScalarTraits<T>::FromJson(value, AJson);
            static_cast<QList<T>*>(AMember)->append(value);
        };
        return ops;
    }();
};

template <MappedObject T> struct MemberTraits<std::unique_ptr<T>>
{
    using TMember = std::unique_ptr<T>;
    static constexpr bool Supported = true;
    static constexpr TJsonMemberOps Ops = [] {
        TJsonMemberOps ops {TJsonFieldShape::Object};
        ops.Object = [](void* AMember) -> TJsonMappedObject* {
            return static_cast<TMember*>(AMember)->get();
        };
        ops.EnsureObject = [](void* AMember) -> TJsonMappedObject* {
            auto* member = static_cast<TMember*>(AMember);
            if (!*member)
                *member = std::make_unique<T>();
            return member->get();
        };
        ops.ResetObject = [](void* AMember) {
            static_cast<TMember*>(AMember)->reset();
        };
        return ops;
    }();
};

template <MappedObject T> struct MemberTraits<std::vector<std::unique_ptr<T>>>
{
    using TMember = std::vector<std::unique_ptr<T>>;
    static constexpr bool Supported = true;
    static constexpr TJsonMemberOps Ops = [] {
        TJsonMemberOps ops {TJsonFieldShape::ObjectList};
        ops.Count = [](const void* AMember) {
            return qsizetype(static_cast<const TMember*>(AMember)->size());
        };
        ops.ClearList = [](void* AMember) {
            static_cast<TMember*>(AMember)->clear();
        };
        ops.ObjectAt = [](void* AMember, qsizetype AIndex) -> TJsonMappedObject* {
            return (*static_cast<TMember*>(AMember))[std::size_t(AIndex)].get();
        };
        ops.AppendObject = [](void* AMember) -> TJsonMappedObject* {
            return static_cast<TMember*>(AMember)->emplace_back(std::make_unique<T>()).get();
        };
        ops.AppendNull = [](void* AMember) {
            static_cast<TMember*>(AMember)->emplace_back();
        };
        return ops;
    }();
};

template <typename P> struct MemberPointer;

template <typename C, typename M> struct MemberPointer<M C::*>
{
    using Class = C;
    using Type = M;
};

} // namespace QzJsonDetail

// One mapped field of a class.
struct TJsonField
{
    QString Name; // the C++ member, "FProductType"
    QString DeclaredName; // JSONName: the declared key; empty when it is derived from Name
    const TJsonMemberOps* Ops = nullptr;
    // The member inside an object of the declaring class (or a class derived from it).
    void* (*Address)(TJsonMappedObject& AObject) = nullptr;
    bool NotMarshalled = false; // JSONMarshalled(false)
    bool ListReflect = false; // JsonGenericListReflect, JsonGenericObjListReflect
    bool KeepNulls = false; // JsonKeepNulls
    // JsonIsArray: whether the list is written; empty when the list's size decides.
    std::function<bool(const TJsonMappedObject&)> HasValue;
    std::shared_ptr<const TJSONInterceptor> Interceptor;

    TJsonFieldShape Shape() const { return Ops->Shape; }
    // The derived member name: Name without one leading F or f, its first
    // letter lower-cased for CamelCase.
    QString DerivedName(TJsonNameCase ACase) const;
    // The declared name when there is one, else the derived name.
    QString Key(TJsonNameCase ACase) const;
    // Key of both cases, kept by the table so that writers do not rebuild them.
    QString CamelKey;
    QString DeclaredKey;

    template <auto Member, typename... TAttributes>
    static TJsonField Of(const QString& AName, const TAttributes&... AAttributes)
    {
        using Pointer = QzJsonDetail::MemberPointer<decltype(Member)>;
        using C = typename Pointer::Class;
        using M = typename Pointer::Type;
        static_assert(QzJsonDetail::MappedObject<C>, "JSON fields belong to a TJsonMappedObject");
        static_assert(QzJsonDetail::MemberTraits<M>::Supported,
                      "This member type cannot be mapped to JSON (see Qz.Rest.JSON.h)");
        TJsonField field;
        field.Name = AName;
        field.Ops = &QzJsonDetail::MemberTraits<M>::Ops;
        field.Address = [](TJsonMappedObject& AObject) -> void* {
            return &(static_cast<C&>(AObject).*Member);
        };
        (AAttributes.template ApplyTo<C, M>(field), ...);
        return field;
    }
};

// Field attributes (see the top of this header).
struct JSONName
{
    explicit JSONName(const QString& AName)
        : Name(AName)
    {
    }
    template <typename C, typename M> void ApplyTo(TJsonField& AField) const
    {
        AField.DeclaredName = Name;
    }
    QString Name;
};

struct JSONMarshalled
{
    explicit JSONMarshalled(bool AMarshalled)
        : Marshalled(AMarshalled)
    {
    }
    template <typename C, typename M> void ApplyTo(TJsonField& AField) const
    {
        AField.NotMarshalled = !Marshalled;
    }
    bool Marshalled;
};

template <typename Holder> struct JsonIsArray
{
    explicit JsonIsArray(bool Holder::*AHasValue)
        : HasValue(AHasValue)
    {
    }
    template <typename C, typename M> void ApplyTo(TJsonField& AField) const
    {
        static_assert(std::is_base_of_v<Holder, C>, "The flag must be a member of the same class");
        static_assert(QzJsonDetail::MemberTraits<M>::Ops.Shape == TJsonFieldShape::ValueList
                          || QzJsonDetail::MemberTraits<M>::Ops.Shape
                              == TJsonFieldShape::ObjectList,
                      "JsonIsArray applies to lists");
        AField.HasValue = [flag = HasValue](const TJsonMappedObject& AObject) {
            return static_cast<const C&>(AObject).*flag;
        };
    }
    bool Holder::*HasValue;
};

struct JsonGenericListReflect
{
    template <typename C, typename M> void ApplyTo(TJsonField& AField) const
    {
        static_assert(QzJsonDetail::MemberTraits<M>::Ops.Shape == TJsonFieldShape::ValueList,
                      "JsonGenericListReflect applies to lists of values");
        AField.ListReflect = true;
    }
};

struct JsonGenericObjListReflect
{
    template <typename C, typename M> void ApplyTo(TJsonField& AField) const
    {
        static_assert(QzJsonDetail::MemberTraits<M>::Ops.Shape == TJsonFieldShape::ObjectList,
                      "JsonGenericObjListReflect applies to lists of objects");
        AField.ListReflect = true;
    }
};

struct JsonKeepNulls
{
    template <typename C, typename M> void ApplyTo(TJsonField& AField) const
    {
        static_assert(QzJsonDetail::MemberTraits<M>::Ops.Shape == TJsonFieldShape::ObjectList,
                      "JsonKeepNulls applies to lists of objects");
        AField.KeepNulls = true;
    }
};

struct JsonInterceptor
{
    explicit JsonInterceptor(std::shared_ptr<const TJSONInterceptor> AInterceptor)
        : Interceptor(std::move(AInterceptor))
    {
    }
    template <typename C, typename M> void ApplyTo(TJsonField& AField) const
    {
        static_assert(QzJsonDetail::StringLike<M>, "Interceptors apply to text fields");
        AField.Interceptor = Interceptor;
    }
    std::shared_ptr<const TJSONInterceptor> Interceptor;
};

// The fields of one class, its bases' first, and the loader's member look-up.
class TJsonFieldTable
{
public:
    // The root table (TJsonMappedObject): no fields.
    TJsonFieldTable();
    // Raises EJSONException when two fields share a C++ name, or when ABase is
    // not the table of ABaseClass (the base class declares no table of its own).
    TJsonFieldTable(const std::type_info& AClass, const std::type_info& ABaseClass,
                    const TJsonFieldTable& ABase, std::initializer_list<TJsonField> AFields);

    const std::type_info& ClassInfo() const { return *FClass; }
    const std::vector<TJsonField>& Fields() const { return FFields; }

    // The field that a JSON member fills, or null. A field whose JSONName is the
    // member's name wins, also when it is not marshalled (the last declared of
    // several); otherwise the field whose derived name it is, unless that field
    // has a JSONName or is not marshalled. List reflections are never filled.
    const TJsonField* FieldForMember(const QString& AMember, TJsonNameCase ACase) const;

private:
    const std::type_info* FClass;
    std::vector<TJsonField> FFields;
    QHash<QString, qsizetype> FByJSONName;
    QHash<QString, qsizetype> FByCamelName;
    QHash<QString, qsizetype> FByDeclaredName;
};

// The general marshaller: every mapped field, by declaration order.
class TJsonMarshaller
{
public:
    TJsonMarshaller() = delete;

    // A JSON object of the object's fields. Empty texts and empty arrays are left
    // out unless AOptions.WriteEmpty; unset optional values, invalid dates and
    // fields that are not marshalled are always left out; an absent nested object
    // is written as null; dates as ISO 8601 in UTC.
    static TJsonValue ToJson(const TJsonMappedObject& AObject,
                             const TJsonMarshalOptions& AOptions = {});

    // Fills the object's fields from the JSON object's members (see
    // TJsonFieldTable::FieldForMember). Members without a field are ignored and
    // fields without a member keep their value. Nested objects load into the
    // existing object, which is created when absent; null removes it. Arrays
    // replace the list's content. Scalars read what a store's API sends: null as
    // the type's default (empty, false, 0), 64-bit integers and decimals also as
    // text, integers also as whole numbers with a fraction part ("5.0"), and a
    // Boolean also from a whole number or its text (non-zero is true). Dates are
    // read as ISO 8601, taken as UTC when they carry no offset. A value that
    // does not fit its field raises EJSONException naming the field.
    static void Load(TJsonMappedObject& AObject, const QJsonObject& AJson,
                     const TJsonMarshalOptions& AOptions = {});
};

// Writes mutation inputs: only the values that were set reach the JSON.
// Left out: fields not marshalled; integers holding -98789; floating-point
// values at -98765.56789; texts that are empty or "|EMPTY_STR|"; unset
// Nullables; absent or empty (IsEmpty) nested objects; lists without entries,
// except a JsonIsArray list whose flag is set (written even empty) and whose
// flag is clear (never written). Booleans are always written; list entries
// and Nullable values are written whatever they hold.
class TQzJsonConverter
{
public:
    TQzJsonConverter() = delete;

    // Compact ASCII text of the object's members; "{}" for a null object.
    static QString ObjectToJson(const TJsonMappedObject* AObj);
    // Adds the object's members to AJsonObj; nothing when either is null.
    static void ObjectToJson(const TJsonMappedObject* AObj, TJsonValue* AJsonObj);
    // A new JSON object holding the object's members.
    static TJsonValue CreateJSON(const TJsonMappedObject* AObject);
};
