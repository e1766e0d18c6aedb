/*
 * Pins how the variant helpers classify, compare and convert QVariant values. They keep empty (an
 * invalid QVariant) and null (VarNull) as two separate states. VarCompareRelation orders mixed
 * numbers, text, lists, dates and nulls, and VarIsSame must agree with it wherever the relation is
 * Equal. The conversion tests show when each VarTo*Def function returns its default, and the one
 * input where VarToIntDef raises instead.
 */
#include "Qz.System.h"
#include "Qz.Variants.h"

#include <QtCore/QDateTime>
#include <QtCore/QJsonValue>
#include <QtCore/QLocale>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

using R = TVariantRelationship;

// Wraps any value with QVariant::fromValue, so the stored type is exactly T (qint8, float, quint64
// and so on) and not widened.
template <typename T> QVariant V(T AValue)
{
    return QVariant::fromValue(AValue);
}

// Builds a QVariantList variant so that tables can nest lists inside lists.
QVariant List(std::initializer_list<QVariant> AItems)
{
    return QVariantList(AItems);
}

} // namespace

TEST(VariantsTest, EmptyAndNullAreTwoDistinctStates)
{
    EXPECT_TRUE(VarIsEmpty(QVariant()));
    EXPECT_FALSE(VarIsNull(QVariant()));
    EXPECT_TRUE(VarIsNull(VarNull()));
    EXPECT_FALSE(VarIsEmpty(VarNull()));
    // A JSON null converted to a variant counts as null, like VarNull.
    EXPECT_TRUE(VarIsNull(QJsonValue(QJsonValue::Null).toVariant()));
    // A null QString is a string variant, not a null variant.
    EXPECT_FALSE(VarIsNull(QVariant(QString())));
    EXPECT_FALSE(VarIsSame(QVariant(), VarNull()));
    EXPECT_TRUE(VarIsSame(QVariant(), QVariant()));
    EXPECT_TRUE(VarIsSame(VarNull(), VarNull()));
}

TEST(VariantsTest, RelationTable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const QDateTime early(QDate(2022, 7, 1), QTime(12, 0));
    const struct
    {
        const char* what;
        QVariant a;
        QVariant b;
        R expected;
    } cases[] = {
        {"empty, empty", QVariant(), QVariant(), R::Equal},
        {"null, null", VarNull(), VarNull(), R::Equal},
        {"empty, null", QVariant(), VarNull(), R::NotEqual},
        {"null, empty", VarNull(), QVariant(), R::NotEqual},
        {"empty, 0", QVariant(), V(0), R::NotEqual},
        {"0, empty", V(0), QVariant(), R::NotEqual},
        {"null, empty text", VarNull(), V(u""_s), R::NotEqual},
        {"5, [5]", V(5), List({5}), R::Equal},
        {"[5], 5", List({5}), V(5), R::Equal},
        {"5, [5, 6]", V(5), List({5, 6}), R::NotEqual},
        {"[1, a], [1, a]", List({1, u"a"_s}), List({1, u"a"_s}), R::Equal},
        {"[1, 2], [1, 3]", List({1, 2}), List({1, 3}), R::LessThan},
        {"[[1, 2]], [[1, 2]]", List({List({1, 2})}), List({List({1, 2})}), R::Equal},
        {"[null], null", List({VarNull()}), VarNull(), R::Equal},
        {"[], []", List({}), List({}), R::Equal},
        {"int 3, double 3.0", V(3), V(3.0), R::Equal},
        {"2, 2.5", V(2), V(2.5), R::LessThan},
        {"float 0.5, double 0.25", V(0.5f), V(0.25), R::GreaterThan},
        {"qint8 -1, quint8 255", V(qint8(-1)), V(quint8(255)), R::LessThan},
        {"2^53 + 1, 2^53", V(9007199254740993LL), V(9007199254740992LL), R::GreaterThan},
        {"quint64 max, -1", V(std::numeric_limits<quint64>::max()), V(qint64(-1)), R::GreaterThan},
        {"true, 1", V(true), V(1), R::Equal},
        {"false, true", V(false), V(true), R::LessThan},
        {"text 5, 5", V(u"5"_s), V(5), R::Equal},
        {"text 10, 9", V(u"10"_s), V(9), R::GreaterThan},
        {"9, text 2.5e1", V(9), V(u"2.5e1"_s), R::LessThan},
        {"text abc, 1", V(u"abc"_s), V(1), R::NotEqual},
        {"a, b", V(u"a"_s), V(u"b"_s), R::LessThan},
        {"a, A", V(u"a"_s), V(u"A"_s), R::GreaterThan},
        {"text equal", V(u"Crème"_s), V(u"Crème"_s), R::Equal},
        {"date-time earlier, later", V(early), V(early.addSecs(1)), R::LessThan},
        {"date-time equal", V(early), V(early), R::Equal},
        {"date, 1", V(early.date()), V(1), R::NotEqual},
        {"NaN, NaN", V(nan), V(nan), R::NotEqual},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VarCompareRelation(c.a, c.b), c.expected);
        // Every row checks both functions, so VarIsSame is true exactly where the relation is
        // Equal.
        EXPECT_EQ(VarIsSame(c.a, c.b), c.expected == R::Equal);
    }
}

TEST(VariantsTest, OrdinalAndFloatKinds)
{
    for (const int typeId :
         {QMetaType::SChar, QMetaType::UChar, QMetaType::Short, QMetaType::UShort, QMetaType::Int,
          QMetaType::UInt, QMetaType::LongLong, QMetaType::ULongLong}) {
        // All eight signed and unsigned integer widths count as ordinal and none as float.
        EXPECT_TRUE(VarTypeIsOrdinal(typeId)) << QMetaType(typeId).name();
        EXPECT_FALSE(VarTypeIsFloat(typeId)) << QMetaType(typeId).name();
    }
    // Bool and Char are not ordinal, even though they are integral in C++.
    for (const int typeId : {QMetaType::Bool, QMetaType::Char, QMetaType::Double,
                             QMetaType::QString, QMetaType::Nullptr, QMetaType::UnknownType})
        EXPECT_FALSE(VarTypeIsOrdinal(typeId)) << QMetaType(typeId).name();
    EXPECT_TRUE(VarTypeIsFloat(QMetaType::Float));
    EXPECT_TRUE(VarTypeIsFloat(QMetaType::Double));
    // VarIsOrdinal applies the same rule to the type stored in a variant.
    EXPECT_TRUE(VarIsOrdinal(V(qint64(5))));
    EXPECT_FALSE(VarIsOrdinal(V(5.0)));
    EXPECT_FALSE(VarIsOrdinal(V(true)));
}

TEST(VariantsTest, ToIntDefTable)
{
    const struct
    {
        const char* what;
        QVariant value;
        int defaultValue;
        int expected;
    } cases[] = {
        {"text 12", V(u"12"_s), 7, 12},
        {"text -12", V(u"-12"_s), 7, -12},
        {"text x", V(u"x"_s), 7, 7},
        {"text 1e3", V(u"1e3"_s), 7, 7},
        {"text beyond int", V(u"2147483648"_s), 7, 7},
        {"null", VarNull(), 7, 7},
        {"empty", QVariant(), 7, 7},
        {"double 3.0", V(3.0), 7, 3},
        {"double 2.5", V(2.5), 7, 7},
        {"double 1e6", V(1e6), 7, 1000000},
        {"float 4", V(4.0f), 7, 4},
        {"Boolean true", V(true), 7, 7},
        {"qint8 -5", V(qint8(-5)), 7, -5},
        {"quint8 255", V(quint8(255)), 7, 255},
        {"qint16 -300", V(qint16(-300)), 7, -300},
        {"quint16 65535", V(quint16(65535)), 7, 65535},
        {"quint32 in range", V(2147483647u), 7, 2147483647},
        {"qint64 12", V(qint64(12)), 7, 12},
        {"qint64 beyond int", V(qint64(1) << 40), 7, 7},
        {"quint64 3", V(quint64(3)), 7, 3},
        {"date", V(QDate(2022, 7, 1)), 7, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VarToIntDef(c.value, c.defaultValue), c.expected);
    }
    // Unlike every row above, a quint32 above int range raises EConvertError instead of returning
    // the default.
    EXPECT_THROW(VarToIntDef(V(4294967295u), 7), EConvertError);
}

TEST(VariantsTest, ToFloatDefTable)
{
    const struct
    {
        const char* what;
        QVariant value;
        double expected;
    } cases[] = {
        {"int 3", V(3), 3.0},
        {"qint64", V(qint64(1) << 40), 1099511627776.0},
        {"double 2.5", V(2.5), 2.5},
        {"text 2.5", V(u"2.5"_s), 2.5},
        {"text with comma", V(u"2,5"_s), -1.0},
        {"text x", V(u"x"_s), -1.0},
        {"Boolean", V(true), -1.0},
        {"null", VarNull(), -1.0},
        {"empty", QVariant(), -1.0},
        {"date", V(QDate(2022, 7, 1)), -1.0},
    };
    // The current default locale is saved so that later tests run under it again.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(VarToFloatDef(c.value, -1.0), c.expected);
    }
    // Non-fatal EXPECT checks never leave the loop early, so this restore always runs.
    QLocale::setDefault(previous);
}

TEST(VariantsTest, ToBoolDefTable)
{
    const struct
    {
        const char* what;
        QVariant value;
        bool defaultValue;
        bool expected;
    } cases[] = {
        {"256 has low byte 0", V(256), true, false},
        {"1", V(1), false, true},
        {"0", V(0), true, false},
        {"257", V(257), false, true},
        {"double 2.5 gives the default", V(2.5), true, true},
        {"double 2.5 gives the default (false)", V(2.5), false, false},
        {"double 1.0", V(1.0), false, true},
        {"quint32 out of range gives the default", V(4294967295u), true, true},
        {"Boolean true", V(true), false, true},
        {"Boolean false", V(false), true, false},
        {"text True", V(u"True"_s), false, true},
        {"text false", V(u"false"_s), true, false},
        {"text 0", V(u"0"_s), true, false},
        {"text 2.5", V(u"2.5"_s), false, true},
        {"text yes", V(u"yes"_s), true, true},
        {"null", VarNull(), true, true},
        {"empty", QVariant(), true, true},
        {"date", V(QDate(2022, 7, 1)), true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(VarToBoolDef(c.value, c.defaultValue), c.expected);
    }
}
