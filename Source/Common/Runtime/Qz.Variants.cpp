/*
 * Compares and converts QVariant values under the Empty, Null, array, number and text convention.
 * VarCompareRelation handles arrays, Empty and Null itself and passes scalars to CompareScalars.
 * CompareScalars turns numeric kinds and number-like texts into an exact TNumber, so integers of
 * any width and sign never pass through double. The Def conversions fall back to the caller's
 * default. VarToIntDef can raise for a large quint32, which VarToBoolDef catches.
 */
#include "Qz.Variants.h"

#include "Qz.SysUtils.h"
#include "Qz.System.h"

#include <QtCore/QString>

#include <climits>
#include <optional>
#include <utility>
#include <variant>

namespace {

// A number of any kind, kept exact: integers stay integers so that 64-bit
// values compare without rounding.
using TNumber = std::variant<qint64, quint64, double>;

// Bool counts as a number here, so true and false compare with numbers and number texts as 1 and
// 0, although VarTypeIsOrdinal leaves Bool out.
bool IsNumberKind(int ATypeId)
{
    return VarTypeIsOrdinal(ATypeId) || VarTypeIsFloat(ATypeId) || ATypeId == QMetaType::Bool;
}

bool IsUnsignedKind(int ATypeId)
{
    return ATypeId == QMetaType::UChar || ATypeId == QMetaType::UShort || ATypeId == QMetaType::UInt
        || ATypeId == QMetaType::ULongLong;
}

// The TNumber alternative follows the type id, not the value: a quint32 holding 7 becomes quint64
// 7, and an int holding -7 becomes qint64 -7.
TNumber ToNumber(const QVariant& AValue)
{
    const int typeId = AValue.typeId();
    if (typeId == QMetaType::Bool)
        return qint64(AValue.toBool() ? 1 : 0);
    if (VarTypeIsFloat(typeId))
        return AValue.toDouble();
    if (IsUnsignedKind(typeId))
        return AValue.toULongLong();
    return AValue.toLongLong();
}

// The number a text reads as, whole numbers exactly.
std::optional<TNumber> ParseNumber(const QString& AText)
{
    bool ok = false;
    // Tried from narrowest to widest so whole numbers stay exact: "-5" becomes qint64,
    // "18446744073709551615" fails toLongLong and becomes quint64, and "1.5" becomes double. A
    // text none of them accepts gives nullopt.
    if (const qint64 signedValue = AText.toLongLong(&ok); ok)
        return signedValue;
    if (const quint64 unsignedValue = AText.toULongLong(&ok); ok)
        return unsignedValue;
    if (const double realValue = AText.toDouble(&ok); ok)
        return realValue;
    return std::nullopt;
}

template <typename T> TVariantRelationship Order(const T& AA, const T& AB)
{
    if (AA < AB)
        return TVariantRelationship::LessThan;
    if (AB < AA)
        return TVariantRelationship::GreaterThan;
    if (AA == AB)
        return TVariantRelationship::Equal;
    return TVariantRelationship::NotEqual; // NaN
}

// Two integers compare with std::cmp_less and std::cmp_greater, which compare signed against
// unsigned by value: qint64 -1 against quint64 18446744073709551615 is LessThan, where a plain <
// would convert -1 to unsigned.
TVariantRelationship CompareNumbers(const TNumber& AA, const TNumber& AB)
{
    return std::visit(
        [](auto AX, auto AY) {
            using X = decltype(AX);
            using Y = decltype(AY);
            if constexpr (std::is_integral_v<X> && std::is_integral_v<Y>) {
                if (std::cmp_less(AX, AY))
                    return TVariantRelationship::LessThan;
                if (std::cmp_greater(AX, AY))
                    return TVariantRelationship::GreaterThan;
                return TVariantRelationship::Equal;
            } else {
                // long double holds every 64-bit integer exactly on the targets we build for.
                return Order<long double>(AX, AY);
            }
        },
        AA, AB);
}

// The comparison is chosen by kind: number with number, text with text, number with text by
// parsing the text, then one meta type by QVariant::compare. Anything else, such as a date against
// a number, is NotEqual.
TVariantRelationship CompareScalars(const QVariant& AA, const QVariant& AB)
{
    const int typeA = AA.typeId();
    const int typeB = AB.typeId();
    const bool numberA = IsNumberKind(typeA);
    const bool numberB = IsNumberKind(typeB);
    const bool textA = typeA == QMetaType::QString;
    const bool textB = typeB == QMetaType::QString;

    if (numberA && numberB)
        return CompareNumbers(ToNumber(AA), ToNumber(AB));
    if (textA && textB) {
        const int order = QString::compare(AA.toString(), AB.toString(), Qt::CaseSensitive);
        return Order(order, 0);
    }
    if ((numberA && textB) || (textA && numberB)) {
        // Only the text side is parsed, and the operand order is kept so the result reads AA
        // against AB: "10" against the int 9 is GreaterThan, and "abc" against 9 is NotEqual.
        const std::optional<TNumber> parsed = ParseNumber(textA ? AA.toString() : AB.toString());
        if (!parsed)
            return TVariantRelationship::NotEqual;
        return textA ? CompareNumbers(*parsed, ToNumber(AB))
                     : CompareNumbers(ToNumber(AA), *parsed);
    }
    if (AA.metaType() == AB.metaType()) {
        // Unordered, which QVariant::compare gives for types without an order, matches none of the
        // checks and falls through to NotEqual.
        const QPartialOrdering order = QVariant::compare(AA, AB);
        if (order == QPartialOrdering::Less)
            return TVariantRelationship::LessThan;
        if (order == QPartialOrdering::Greater)
            return TVariantRelationship::GreaterThan;
        if (order == QPartialOrdering::Equivalent)
            return TVariantRelationship::Equal;
    }
    return TVariantRelationship::NotEqual;
}

// The text of a value as the conversions read it.
QString VarToText(const QVariant& AValue)
{
    const int typeId = AValue.typeId();
    if (typeId == QMetaType::Bool)
        return AValue.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (VarTypeIsFloat(typeId))
        return QzFloatToStr(AValue.toDouble());
    return AValue.toString();
}

} // namespace

QVariant VarNull()
{
    return QVariant::fromValue(nullptr);
}

bool VarIsEmpty(const QVariant& AValue)
{
    return !AValue.isValid();
}

bool VarIsNull(const QVariant& AValue)
{
    return AValue.typeId() == QMetaType::Nullptr;
}

bool VarIsArray(const QVariant& AValue)
{
    return AValue.typeId() == QMetaType::QVariantList;
}

TVariantRelationship VarCompareRelation(const QVariant& AA, const QVariant& AB)
{
    // Arrays come first, so a scalar against a list compares as a one-element list: 5 against [5]
    // is Equal, and 5 against [5, 6] is NotEqual.
    if (VarIsArray(AA) || VarIsArray(AB))
        return VarArrayCompareRelation(AA, AB);
    // CompareScalars never sees Empty or Null: Empty against Null, or either against 0 or "",
    // gives NotEqual.
    if (VarIsEmpty(AA))
        return VarIsEmpty(AB) ? TVariantRelationship::Equal : TVariantRelationship::NotEqual;
    if (VarIsNull(AA))
        return VarIsNull(AB) ? TVariantRelationship::Equal : TVariantRelationship::NotEqual;
    if (VarIsEmpty(AB) || VarIsNull(AB))
        return TVariantRelationship::NotEqual;
    return CompareScalars(AA, AB);
}

TVariantRelationship VarArrayCompareRelation(const QVariant& AA, const QVariant& AB)
{
    const QVariantList listA = VarIsArray(AA) ? AA.toList() : QVariantList {AA};
    const QVariantList listB = VarIsArray(AB) ? AB.toList() : QVariantList {AB};
    if (listA.size() != listB.size())
        return TVariantRelationship::NotEqual;
    // Nested lists recurse through VarCompareRelation, and the first relation other than Equal
    // decides: [1, 5] against [2, 0] is LessThan from the first pair alone.
    for (qsizetype i = 0; i < listA.size(); ++i) {
        const TVariantRelationship relation = VarCompareRelation(listA.at(i), listB.at(i));
        if (relation != TVariantRelationship::Equal)
            return relation;
    }
    return TVariantRelationship::Equal;
}

bool VarIsSame(const QVariant& AA, const QVariant& AB)
{
    return VarCompareRelation(AA, AB) == TVariantRelationship::Equal;
}

bool VarTypeIsOrdinal(int ATypeId)
{
    switch (ATypeId) {
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

bool VarTypeIsFloat(int ATypeId)
{
    return ATypeId == QMetaType::Float || ATypeId == QMetaType::Double;
}

bool VarIsOrdinal(const QVariant& AValue)
{
    return VarTypeIsOrdinal(AValue.typeId());
}

int VarToIntDef(const QVariant& AValue, int ADefaultValue)
{
    if (VarIsEmpty(AValue) || VarIsNull(AValue))
        return ADefaultValue;
    // A quint32 is range-checked rather than cast, so 3000000000 raises EConvertError instead of
    // wrapping to a negative int.
    switch (AValue.typeId()) {
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
        return AValue.toInt();
    case QMetaType::UInt: {
        const uint unsignedValue = AValue.toUInt();
        if (unsignedValue > uint(INT_MAX))
            throw EConvertError(
                QStringLiteral("%1 is out of the range of a 32-bit integer").arg(unsignedValue));
        return int(unsignedValue);
    }
    default:
        break;
    }
    bool ok = false;
    // Other kinds go through their text and a base-10 int parse: a double 3.0 gives 3, while 2.5,
    // true or a qint64 beyond the int range gives the default.
    const int result = VarToText(AValue).toInt(&ok, 10);
    return ok ? result : ADefaultValue;
}

double VarToFloatDef(const QVariant& AValue, double ADefaultValue)
{
    const int typeId = AValue.typeId();
    // Bool is neither ordinal nor float, so true gives the default here, unlike in VarToBoolDef.
    if (VarTypeIsOrdinal(typeId) || VarTypeIsFloat(typeId))
        return AValue.toDouble();
    if (typeId == QMetaType::QString) {
        bool ok = false;
        const double result = AValue.toString().toDouble(&ok);
        return ok ? result : ADefaultValue;
    }
    return ADefaultValue;
}

bool VarToBoolDef(const QVariant& AValue, bool ADefaultValue)
{
    const int typeId = AValue.typeId();
    if (typeId == QMetaType::Bool)
        return AValue.toBool();
    // Only the low byte counts: 1 is true, 256 false, 257 true. A value such as 0.5 fails
    // VarToIntDef's parse, which then returns the default mapped to 0 or 1, so the result is
    // ADefaultValue.
    if (VarTypeIsOrdinal(typeId) || VarTypeIsFloat(typeId)) {
        try {
            return (VarToIntDef(AValue, ADefaultValue ? 1 : 0) & 0xFF) != 0;
        } catch (const EConvertError&) {
            return ADefaultValue;
        }
    }
    if (typeId == QMetaType::QString) {
        const QString text = AValue.toString();
        if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        // A text other than True or False is read as a double: "0.0" is false, "2" is true, and
        // "yes" gives the default.
        const double number = text.toDouble(&ok);
        return ok ? number != 0 : ADefaultValue;
    }
    return ADefaultValue;
}
