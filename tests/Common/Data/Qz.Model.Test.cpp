/*
 * Tests for reading typed values out of a TModelArgs list and for how Refresh passes its arguments
 * on. A table of cases reads the same key three ways through the TModelParams::ParseArgsValue
 * overloads. The Boolean and integer overloads only match a pair of their own kind, return whether
 * one was found, and write the out value only then. The text overload returns the last text under
 * the exact key. Two small model subclasses record what reaches DoRefresh and count calls to the
 * argument-taking Refresh, showing which Refresh overloads dispatch virtually.
 */
#include "Qz.Model.h"
#include "Qz.Variants.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace {

// Keeps every argument list that reaches DoRefresh.
class TRecordingModel : public TModelAbstract
{
public:
    // One entry per DoRefresh call, in call order, so a test can compare the whole sequence of
    // argument lists at once.
    QList<TModelArgs> Refreshes;

protected:
    void DoRefresh(const TModelArgs& AArgs) override { Refreshes.append(AArgs); }
};

// Notifies around a refresh with arguments, as view models do.
class TNotifyingModel : public TRecordingModel
{
public:
    using TModelAbstract::Refresh;

    int Notifications = 0;

    // Counts only after the inherited Refresh has run. The using declaration above keeps the
    // inherited no-argument overload callable on this class, since this override would otherwise
    // hide it.
    void Refresh(const TModelArgs& AArgs) override
    {
        TRecordingModel::Refresh(AArgs);
        ++Notifications;
    }
};

// QVariant::fromValue keeps T as the stored type, so rows can hold quint8, qint16, qint64 or
// quint64 where a bare literal would be stored as int.
template <typename T> QVariant ArgValue(T AValue)
{
    return QVariant::fromValue(AValue);
}

} // namespace

TEST(ModelParamsTest, ReadsOneArgumentOfEachKind)
{
    // Each row reads AKey from Args three ways: as a Boolean, as an integer
    // and as a string. std::nullopt: no pair of that kind, out value untouched.
    const struct
    {
        const char* Name;
        TModelArgs Args;
        QString Key;
        std::optional<bool> Boolean;
        std::optional<int> Integer;
        QString Text;
    } cases[] = {
        {"empty list", {}, "ReloadData", std::nullopt, std::nullopt, ""},
        {"Boolean true", {{"ReloadData", true}}, "ReloadData", true, std::nullopt, ""},
        {"Boolean false", {{"ReloadData", false}}, "ReloadData", false, std::nullopt, ""},
        {"other letter case does not match",
         {{"reloaddata", true}, {"RELOADDATA", 1}, {"Reloaddata", "x"}},
         "ReloadData",
         std::nullopt,
         std::nullopt,
         ""},
        {"other keys only",
         {{"PageIndex", 3}, {"ProductID", "gid://shopify/Product/1"}},
         "ID",
         std::nullopt,
         std::nullopt,
         ""},
        {"integer 1 is not a Boolean", {{"ReloadData", 1}}, "ReloadData", std::nullopt, 1, ""},
        {"text \"True\" is neither Boolean nor integer",
         {{"ReloadData", "True"}},
         "ReloadData",
         std::nullopt,
         std::nullopt,
         "True"},
        {"empty and null values are of no kind",
         {{"ReloadData", QVariant()}, {"ReloadData", VarNull()}},
         "ReloadData",
         std::nullopt,
         std::nullopt,
         ""},
        {"first Boolean after pairs of other kinds",
         {{"ReloadData", 1}, {"ReloadData", "yes"}, {"ReloadData", false}, {"ReloadData", true}},
         "ReloadData",
         false,
         1,
         "yes"},
        {"first integer wins",
         {{"PageIndex", 2}, {"PageIndex", 5}},
         "PageIndex",
         std::nullopt,
         2,
         ""},
        {"texts, floats and Booleans are passed over for an integer",
         {{"PageIndex", "3"},
          {"PageIndex", 4.0},
          {"PageIndex", true},
          {"PageIndex", ArgValue<qint64>(7)}},
         "PageIndex",
         true,
         7,
         "3"},
        {"8-bit unsigned",
         {{"RecCount", ArgValue<quint8>(200)}},
         "RecCount",
         std::nullopt,
         200,
         ""},
        {"16-bit signed",
         {{"RecCount", ArgValue<qint16>(-300)}},
         "RecCount",
         std::nullopt,
         -300,
         ""},
        {"64-bit at the lower limit",
         {{"RecCount", ArgValue<qint64>(std::numeric_limits<int>::min())}},
         "RecCount",
         std::nullopt,
         std::numeric_limits<int>::min(),
         ""},
        {"unsigned 64-bit at the upper limit",
         {{"RecCount", ArgValue<quint64>(std::numeric_limits<int>::max())}},
         "RecCount",
         std::nullopt,
         std::numeric_limits<int>::max(),
         ""},
        {"last text wins", {{"ID", "a"}, {"ID", "b"}}, "ID", std::nullopt, std::nullopt, "b"},
        {"last text even when it is empty",
         {{"ID", "a"}, {"ID", ""}},
         "ID",
         std::nullopt,
         std::nullopt,
         ""},
        {"last text of the exact key, other kinds passed over",
         {{"ID", "a"}, {"ID", 5}, {"Id", "c"}, {"ID", VarNull()}},
         "ID",
         std::nullopt,
         5,
         "a"},
        {"misspelt key is a key of its own",
         {{"InventotyID", "1"}, {"InventoryID", "2"}},
         "InventotyID",
         std::nullopt,
         std::nullopt,
         "1"},
    };

    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The Boolean is read once starting from false and once from true, so a row that expects
        // no match can tell an untouched value from a written one, and "Boolean false" must turn a
        // starting true into false.
        for (const bool initial : {false, true}) {
            bool boolean = initial;
            EXPECT_EQ(TModelParams::ParseArgsValue(c.Args, c.Key, boolean), c.Boolean.has_value());
            EXPECT_EQ(boolean, c.Boolean.value_or(initial));
        }
        // No row expects -7, so any write by a non-matching read shows up as a mismatch.
        int integer = -7;
        EXPECT_EQ(TModelParams::ParseArgsValue(c.Args, c.Key, integer), c.Integer.has_value());
        EXPECT_EQ(integer, c.Integer.value_or(-7));
        EXPECT_EQ(TModelParams::ParseArgsValue(c.Args, c.Key), c.Text);
    }
}

// Each value lies one step outside int, either as signed 64-bit or as unsigned, on both ends. The
// read must throw EConvertError and leave the target at -7 rather than storing a truncated value.
TEST(ModelParamsTest, IntegerOutsideTheIntRangeRaisesInsteadOfWrapping)
{
    for (const QVariant& value : {ArgValue<qint64>(qint64(std::numeric_limits<int>::max()) + 1),
                                  ArgValue<qint64>(qint64(std::numeric_limits<int>::min()) - 1),
                                  ArgValue<quint32>(quint32(std::numeric_limits<int>::max()) + 1),
                                  ArgValue<quint64>(std::numeric_limits<quint64>::max())}) {
        SCOPED_TRACE(value.toString().toStdString());
        int integer = -7;
        EXPECT_THROW(TModelParams::ParseArgsValue({{"PageIndex", value}}, "PageIndex", integer),
                     EConvertError);
        EXPECT_EQ(integer, -7);
    }
}

// Both the no-argument call and an empty list reach DoRefresh as an empty list. A list with a
// repeated key arrives unchanged, duplicates included.
TEST(ModelParamsTest, RefreshHandsItsArgumentsToDoRefresh)
{
    TRecordingModel model;
    const TModelArgs args = {{"PageIndex", 2}, {"PageIndex", 5}, {"ID", "a"}};
    model.Refresh();
    model.Refresh({});
    model.Refresh(args);
    EXPECT_EQ(model.Refreshes, (QList<TModelArgs> {{}, {}, args}));
}

// Through a base reference, Refresh() reaches DoRefresh without passing through the
// TNotifyingModel override, while both argument calls do. That gives three recorded refreshes but
// only two notifications.
TEST(ModelParamsTest, RefreshWithoutArgumentsBypassesTheNotificationOfDescendants)
{
    TNotifyingModel model;
    TModelAbstract& base = model;
    base.Refresh();
    EXPECT_EQ(model.Notifications, 0);
    base.Refresh({{"ReloadData", true}});
    model.Refresh({});
    EXPECT_EQ(model.Notifications, 2);
    EXPECT_EQ(model.Refreshes.size(), 3);
}
