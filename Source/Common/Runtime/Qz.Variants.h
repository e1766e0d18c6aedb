#pragma once

// Comparison and defaulting conversions of the dynamically typed values that
// the dataset, entity and model layers hold.
//
// A value is a QVariant, read with this convention:
//   - Empty: never assigned, an invalid QVariant: QVariant().
//   - Null: known to hold nothing (SQL NULL, JSON null): VarNull(), a QVariant
//     holding std::nullptr_t. QJsonValue::Null.toVariant() gives the same.
//   - Arrays: QVariantList.
//   - Integer kinds: qint8 (signed char), quint8, qint16, quint16, qint32,
//     quint32, qint64, quint64. Float kinds: float, double.
//   - Strings: QString. Booleans: bool. Date-times: QDateTime, QDate, QTime.
//
// QVariant::isNull() is true for both Empty and Null, so code that must tell
// them apart asks VarIsEmpty and VarIsNull.

#include <QtCore/QVariant>

// The relation of two values; the numbers are those the platform used.
enum class TVariantRelationship
{
    Equal = 0,
    LessThan = 1,
    GreaterThan = 2,
    NotEqual = 3,
};

// The Null value.
QVariant VarNull();

bool VarIsEmpty(const QVariant& AValue);
bool VarIsNull(const QVariant& AValue);
bool VarIsArray(const QVariant& AValue);

// Empty equals only Empty and Null only Null; neither equals any other value.
// An array compares element by element, and a scalar compares as a
// one-element array. Numbers compare by value across their kinds (false and
// true count as 0 and 1), a text against a number by the number it reads as,
// texts ordinally, and values of one other kind by their own order. Values
// that have no order between them are NotEqual.
TVariantRelationship VarCompareRelation(const QVariant& AA, const QVariant& AB);
TVariantRelationship VarArrayCompareRelation(const QVariant& AA, const QVariant& AB);
bool VarIsSame(const QVariant& AA, const QVariant& AB);

// Kinds are QMetaType ids (QVariant::typeId()).
bool VarTypeIsOrdinal(int ATypeId);
bool VarTypeIsFloat(int ATypeId);
bool VarIsOrdinal(const QVariant& AValue);

// Empty and Null give the default. 8-, 16- and 32-bit integers give their
// value (a quint32 above the int range raises EConvertError); every other kind
// is turned into its text and read as a decimal integer, the default when that
// fails: 3.0 gives 3, 2.5 and true give the default.
int VarToIntDef(const QVariant& AValue, int ADefaultValue);

// Numbers give their value; texts are read with "." as decimal separator
// whatever the locale; anything else, and any failure, gives the default.
double VarToFloatDef(const QVariant& AValue, double ADefaultValue);

// Booleans give their value; numbers are true when the low byte of their
// integer value is not 0 (256 is false); texts read "True", "False" (any
// letter case) or a number; anything else, and any failure, gives the default.
bool VarToBoolDef(const QVariant& AValue, bool ADefaultValue);
