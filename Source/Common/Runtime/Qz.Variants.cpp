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

bool IsNumberKind(int typeId)
{
    return VarTypeIsOrdinal(typeId) || VarTypeIsFloat(typeId) || typeId == QMetaType::Bool;
}

bool IsUnsignedKind(int typeId)
{
    return typeId == QMetaType::UChar || typeId == QMetaType::UShort || typeId == QMetaType::UInt
        || typeId == QMetaType::ULongLong;
}

TNumber ToNumber(const QVariant& value)
{
    const int typeId = value.typeId();
    if (typeId == QMetaType::Bool)
        return qint64(value.toBool() ? 1 : 0);
    if (VarTypeIsFloat(typeId))
        return value.toDouble();
    if (IsUnsignedKind(typeId))
        return value.toULongLong();
    return value.toLongLong();
}

// The number a text reads as, whole numbers exactly.
std::optional<TNumber> ParseNumber(const QString& text)
{
    bool ok = false;
    if (const qint64 signedValue = text.toLongLong(&ok); ok)
        return signedValue;
    if (const quint64 unsignedValue = text.toULongLong(&ok); ok)
        return unsignedValue;
    if (const double realValue = text.toDouble(&ok); ok)
        return realValue;
    return std::nullopt;
}

template <typename T> TVariantRelationship Order(const T& a, const T& b)
{
    if (a < b)
        return TVariantRelationship::LessThan;
    if (b < a)
        return TVariantRelationship::GreaterThan;
    if (a == b)
        return TVariantRelationship::Equal;
    return TVariantRelationship::NotEqual; // NaN
}

TVariantRelationship CompareNumbers(const TNumber& a, const TNumber& b)
{
    return std::visit(
        [](auto x, auto y) {
            using X = decltype(x);
            using Y = decltype(y);
            if constexpr (std::is_integral_v<X> && std::is_integral_v<Y>) {
                if (std::cmp_less(x, y))
                    return TVariantRelationship::LessThan;
                if (std::cmp_greater(x, y))
                    return TVariantRelationship::GreaterThan;
                return TVariantRelationship::Equal;
            } else {
                // long double holds every 64-bit integer exactly on the targets we build for.
                return Order<long double>(x, y);
            }
        },
        a, b);
}

TVariantRelationship CompareScalars(const QVariant& a, const QVariant& b)
{
    const int typeA = a.typeId();
    const int typeB = b.typeId();
    const bool numberA = IsNumberKind(typeA);
    const bool numberB = IsNumberKind(typeB);
    const bool textA = typeA == QMetaType::QString;
    const bool textB = typeB == QMetaType::QString;

    if (numberA && numberB)
        return CompareNumbers(ToNumber(a), ToNumber(b));
    if (textA && textB) {
        const int order = QString::compare(a.toString(), b.toString(), Qt::CaseSensitive);
        return Order(order, 0);
    }
    if ((numberA && textB) || (textA && numberB)) {
        const std::optional<TNumber> parsed = ParseNumber(textA ? a.toString() : b.toString());
        if (!parsed)
            return TVariantRelationship::NotEqual;
        return textA ? CompareNumbers(*parsed, ToNumber(b)) : CompareNumbers(ToNumber(a), *parsed);
    }
    if (a.metaType() == b.metaType()) {
        const QPartialOrdering order = QVariant::compare(a, b);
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
QString VarToText(const QVariant& value)
{
    const int typeId = value.typeId();
    if (typeId == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (VarTypeIsFloat(typeId))
        return QzFloatToStr(value.toDouble());
    return value.toString();
}

} // namespace

QVariant VarNull()
{
    return QVariant::fromValue(nullptr);
}

bool VarIsEmpty(const QVariant& value)
{
    return !value.isValid();
}

bool VarIsNull(const QVariant& value)
{
    return value.typeId() == QMetaType::Nullptr;
}

bool VarIsArray(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantList;
}

TVariantRelationship VarCompareRelation(const QVariant& a, const QVariant& b)
{
    if (VarIsArray(a) || VarIsArray(b))
        return VarArrayCompareRelation(a, b);
    if (VarIsEmpty(a))
        return VarIsEmpty(b) ? TVariantRelationship::Equal : TVariantRelationship::NotEqual;
    if (VarIsNull(a))
        return VarIsNull(b) ? TVariantRelationship::Equal : TVariantRelationship::NotEqual;
    if (VarIsEmpty(b) || VarIsNull(b))
        return TVariantRelationship::NotEqual;
    return CompareScalars(a, b);
}

TVariantRelationship VarArrayCompareRelation(const QVariant& a, const QVariant& b)
{
    const QVariantList listA = VarIsArray(a) ? a.toList() : QVariantList {a};
    const QVariantList listB = VarIsArray(b) ? b.toList() : QVariantList {b};
    if (listA.size() != listB.size())
        return TVariantRelationship::NotEqual;
    for (qsizetype i = 0; i < listA.size(); ++i) {
        const TVariantRelationship relation = VarCompareRelation(listA.at(i), listB.at(i));
        if (relation != TVariantRelationship::Equal)
            return relation;
    }
    return TVariantRelationship::Equal;
}

bool VarIsSame(const QVariant& a, const QVariant& b)
{
    return VarCompareRelation(a, b) == TVariantRelationship::Equal;
}

bool VarTypeIsOrdinal(int typeId)
{
    switch (typeId) {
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

bool VarTypeIsFloat(int typeId)
{
    return typeId == QMetaType::Float || typeId == QMetaType::Double;
}

bool VarIsOrdinal(const QVariant& value)
{
    return VarTypeIsOrdinal(value.typeId());
}

int VarToIntDef(const QVariant& value, int defaultValue)
{
    if (VarIsEmpty(value) || VarIsNull(value))
        return defaultValue;
    switch (value.typeId()) {
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
        return value.toInt();
    case QMetaType::UInt: {
        const uint unsignedValue = value.toUInt();
        if (unsignedValue > uint(INT_MAX))
            throw EConvertError(
                QStringLiteral("%1 is out of the range of a 32-bit integer").arg(unsignedValue));
        return int(unsignedValue);
    }
    default:
        break;
    }
    bool ok = false;
    const int result = VarToText(value).toInt(&ok, 10);
    return ok ? result : defaultValue;
}

double VarToFloatDef(const QVariant& value, double defaultValue)
{
    const int typeId = value.typeId();
    if (VarTypeIsOrdinal(typeId) || VarTypeIsFloat(typeId))
        return value.toDouble();
    if (typeId == QMetaType::QString) {
        bool ok = false;
        const double result = value.toString().toDouble(&ok);
        return ok ? result : defaultValue;
    }
    return defaultValue;
}

bool VarToBoolDef(const QVariant& value, bool defaultValue)
{
    const int typeId = value.typeId();
    if (typeId == QMetaType::Bool)
        return value.toBool();
    if (VarTypeIsOrdinal(typeId) || VarTypeIsFloat(typeId)) {
        try {
            return (VarToIntDef(value, defaultValue ? 1 : 0) & 0xFF) != 0;
        } catch (const EConvertError&) {
            return defaultValue;
        }
    }
    if (typeId == QMetaType::QString) {
        const QString text = value.toString();
        if (text.compare(QStringLiteral("True"), Qt::CaseInsensitive) == 0)
            return true;
        if (text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0)
            return false;
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok ? number != 0 : defaultValue;
    }
    return defaultValue;
}
