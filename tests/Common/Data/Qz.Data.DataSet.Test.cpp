/*
 * Tests an in-memory table and the links that bind controls to it: field lookup by name, the
 * browse, edit and insert states, value conversion by field type, deletes, bookmarks, Locate and
 * Lookup, dataset events, disabled controls, bulk appends and values written from outside. Each
 * test gets a fresh five-field table from the fixture, opened in SetUp, and the helpers append
 * rows by id or read ids by zero-based record index, while RecNo is one-based. TCountingLink
 * counts what a bound control is told. The tzset and mktime wrappers count time zone look-ups so
 * that one test can bound them across many date conversions.
 */
#include "Qz.Data.DataSet.h"
#include "Qz.Variants.h"

#include <QtCore/QLocale>

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <ctime>
#include <dlfcn.h>
#include <string>
#include <vector>

// Counts the calls that make the C library look at the time zone file again
// (tzset, and mktime, which calls it), whoever makes them.
namespace {
// Tests read only the change across a stretch of code, never the absolute value, since startup
// code may already have made look-ups.
std::atomic<int> GZoneLookups {0};

// RTLD_NEXT finds the next definition of the name after this executable in the dynamic linker's
// search order, which is the C library's own, so the wrappers can forward to it.
template <typename TFunction> TFunction NextLibcDefinition(const char* AName)
{
    return reinterpret_cast<TFunction>(dlsym(RTLD_NEXT, AName));
}
} // namespace

// Defined with C linkage in the test executable, so calls resolved through the dynamic linker
// reach this wrapper first.
extern "C" void tzset() noexcept
{
    // The static local is resolved once, on the first call, under C++'s thread-safe
    // initialisation; later calls reuse the pointer.
    static const auto next = NextLibcDefinition<void (*)()>("tzset");
    ++GZoneLookups;
    next();
}

extern "C" time_t mktime(tm* ATime) noexcept
{
    // Same counting and forwarding as tzset; the caller's tm is passed through unchanged.
    static const auto next = NextLibcDefinition<time_t (*)(tm*)>("mktime");
    ++GZoneLookups;
    return next(ATime);
}

namespace {

// A table of products: id, title, qty, active, created.
class DataSetTest : public ::testing::Test
{
protected:
    // Field indexes follow creation order (id 0, title 1, qty 2, active 3, created 4), and tests
    // rely on them in Field() and RecordValue(). Fields must exist before Open, because the first
    // test shows that CreateField on an open table throws.
    void SetUp() override
    {
        Table.CreateField(QStringLiteral("id"), TFieldType::WideString, 64);
        Table.CreateField(QStringLiteral("title"), TFieldType::WideString, 255);
        Table.CreateField(QStringLiteral("qty"), TFieldType::Integer);
        Table.CreateField(QStringLiteral("active"), TFieldType::Boolean);
        Table.CreateField(QStringLiteral("created"), TFieldType::DateTime);
        Table.Open();
    }

    // Each id is a separate Append and Post, so all other fields of the new rows stay Null.
    void AddRows(const QStringList& AIds)
    {
        for (const QString& id : AIds) {
            Table.Append();
            Table.FieldByName(QStringLiteral("id")).SetValue(id);
            Table.Post();
        }
    }

    // Goes through the field, so while editing it reads the edit buffer rather than the stored
    // record.
    QString CurrentId() const { return Table.FieldByName(QStringLiteral("id")).AsString(); }

    // Reads stored rows by zero-based index without moving the cursor, so it also works while the
    // table is being edited.
    QStringList Ids()
    {
        QStringList ids;
        for (int i = 0; i < Table.RecordCount(); ++i)
            ids.append(Table.RecordValue(i, 0).toString());
        return ids;
    }

    TFDMemTable Table;
};

// Counts what a bound control hears.
class TCountingLink : public TDataLink
{
public:
    // One counter per notification kind; tests reset some of them after attaching, because
    // attaching itself may notify.
    int Changed = 0;
    int Scrolled = 0;
    int Records = 0;
    int Inserted = 0;
    int Removed = 0;

protected:
    void DataSetChanged() override { ++Changed; }
    void DataSetScrolled() override { ++Scrolled; }
    void RecordChanged(TField*) override { ++Records; }
    void RowsInserted() override { ++Inserted; }
    void RowsRemoved() override { ++Removed; }
    // Record indexes are kept in arrival order, duplicates included, so a test can see exactly
    // which rows were reported.
    void RowChanged(int ARow) override { RowsChanged.push_back(ARow); }

public:
    std::vector<int> RowsChanged;
};

} // namespace

// FindField returns null for an unknown name, while FieldByName throws EDatabaseError with the
// message checked below.
TEST_F(DataSetTest, FieldsAreFoundIgnoringAsciiCaseSoftlyOrStrictly)
{
    EXPECT_EQ(Table.FindField(QStringLiteral("TITLE")), &Table.Field(1));
    EXPECT_EQ(&Table.FieldByName(QStringLiteral("Qty")), &Table.Field(2));
    EXPECT_EQ(Table.FindField(QStringLiteral("missing")), nullptr);
    try {
        Table.FieldByName(QStringLiteral("missing"));
        FAIL() << "no error for a missing field";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Field 'missing' not found"));
    }

    TFDMemTable other;
    other.CreateField(QStringLiteral("Ärger"), TFieldType::WideString);
    // "ärger" differs from "Ärger" only in a non-ASCII letter, which is not folded, so no field
    // matches.
    EXPECT_EQ(other.FindField(QStringLiteral("ärger")), nullptr) << "only ASCII letters fold";
    // "ÄRGER" differs from the existing "Ärger" only in ASCII letters, so the two names collide.
    EXPECT_THROW(other.CreateField(QStringLiteral("ÄRGER"), TFieldType::Integer), EDatabaseError)
        << "Ä and Ä are the same name";
    // "äRGER" differs from "Ärger" in its non-ASCII first letter, so it is a new name.
    EXPECT_NO_THROW(other.CreateField(QStringLiteral("äRGER"), TFieldType::Integer));
    // Collides with the "äRGER" created on the line before.
    EXPECT_THROW(other.CreateField(QStringLiteral("ärger"), TFieldType::Integer), EDatabaseError);

    // The fixture's table is already open after SetUp.
    EXPECT_THROW(Table.CreateField(QStringLiteral("late"), TFieldType::Integer), EDatabaseError)
        << "fields are created while closed";
}

TEST_F(DataSetTest, StateMachineOfEditInsertPostAndCancel)
{
    TField& title = Table.FieldByName(QStringLiteral("title"));
    EXPECT_EQ(Table.State(), TDataSetState::Browse);
    EXPECT_TRUE(Table.IsEmpty());

    // Editing an empty table appends.
    Table.Edit();
    // The appended record is counted at once, before it is posted.
    EXPECT_EQ(Table.State(), TDataSetState::Insert);
    EXPECT_EQ(Table.RecordCount(), 1);
    title.SetValue(QStringLiteral("first"));
    Table.Post();
    EXPECT_EQ(Table.State(), TDataSetState::Browse);
    EXPECT_EQ(title.AsString(), QStringLiteral("first"));

    // Field writes are refused in Browse state; a write needs an Edit or an Insert first.
    EXPECT_THROW(title.SetValue(QStringLiteral("x")), EDatabaseError) << "not in edit mode";

    Table.Edit();
    EXPECT_EQ(Table.State(), TDataSetState::Edit);
    title.SetValue(QStringLiteral("changed"));
    EXPECT_TRUE(Table.Modified());
    EXPECT_EQ(title.AsString(), QStringLiteral("changed")) << "reads the buffer while editing";
    Table.Cancel();
    EXPECT_EQ(Table.State(), TDataSetState::Browse);
    EXPECT_EQ(title.AsString(), QStringLiteral("first"));

    AddRows({QStringLiteral("b")});
    Table.First();
    Table.Append();
    EXPECT_EQ(Table.RecordCount(), 3) << "the new record is counted";
    Table.Cancel();
    EXPECT_EQ(Table.RecordCount(), 2);
    // Cancel returns to RecNo 1, because First put the cursor there before the Append.
    EXPECT_EQ(Table.RecNo(), 1) << "back on the record current before the append";

    // Moving posts a modified buffer and drops an unmodified one.
    Table.Edit();
    title.SetValue(QStringLiteral("moved"));
    // The buffer was modified, so Next posts it before moving; stored row 0 then holds "moved".
    Table.Next();
    EXPECT_EQ(Table.State(), TDataSetState::Browse);
    EXPECT_EQ(Table.RecordValue(0, 1).toString(), QStringLiteral("moved"));
    Table.Append();
    Table.First();
    // The appended record was never modified, so First drops it and the count stays at 2.
    EXPECT_EQ(Table.RecordCount(), 2);

    Table.Close();
    EXPECT_EQ(Table.State(), TDataSetState::Inactive);
    EXPECT_THROW(Table.Edit(), EDatabaseError);
    Table.Open();
    EXPECT_TRUE(Table.IsEmpty()) << "close then open leaves an in-memory table empty";
}

TEST_F(DataSetTest, EmptyAndNullAreKeptApart)
{
    Table.Append();
    TField& title = Table.FieldByName(QStringLiteral("title"));
    TField& qty = Table.FieldByName(QStringLiteral("qty"));
    EXPECT_TRUE(VarIsNull(title.Value())) << "a new record starts Null";
    // QVariant() is Empty and VarNull() is Null; posting keeps the two apart, as the checks after
    // Post show.
    title.SetValue(QVariant());
    qty.SetValue(VarNull());
    Table.Post();
    EXPECT_TRUE(VarIsEmpty(title.Value()));
    EXPECT_TRUE(VarIsNull(qty.Value()));
    EXPECT_TRUE(title.IsNull());
    EXPECT_TRUE(qty.IsNull());
    // Both kinds read as null for IsNull, and typed readers give the type's default: an empty
    // string and 0.
    EXPECT_EQ(title.AsString(), QString());
    EXPECT_EQ(qty.AsInteger(), 0);
}

TEST_F(DataSetTest, ValuesTakeTheFieldsType)
{
    // Holds the current default locale so it can be restored at the end for later tests; German is
    // set in between because it uses a decimal comma.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TFDMemTable table;
    table.CreateField(QStringLiteral("n"), TFieldType::Integer);
    table.CreateField(QStringLiteral("f"), TFieldType::Float);
    table.CreateField(QStringLiteral("b"), TFieldType::Boolean);
    table.CreateField(QStringLiteral("d"), TFieldType::DateTime);
    table.CreateField(QStringLiteral("s"), TFieldType::WideString);
    table.CreateField(QStringLiteral("l"), TFieldType::LargeInt);
    table.Open();
    table.Append();
    TField& n = table.Field(0);
    TField& f = table.Field(1);
    TField& b = table.Field(2);
    TField& d = table.Field(3);
    TField& s = table.Field(4);
    TField& l = table.Field(5);

    // Surrounding blanks are trimmed and the value is stored as Int, not as text.
    n.SetValue(QStringLiteral(" 42 "));
    EXPECT_EQ(n.Value().typeId(), QMetaType::Int);
    EXPECT_EQ(n.AsInteger(), 42);
    EXPECT_THROW(n.SetValue(QStringLiteral("abc")), EConvertError);
    EXPECT_EQ(n.AsInteger(), 42) << "a refused value leaves the buffer alone";
    // A fractional double is refused for an Integer field rather than rounded.
    EXPECT_THROW(n.SetValue(2.5), EConvertError);
    n.SetValue(QStringLiteral(" "));
    EXPECT_TRUE(VarIsNull(n.Value())) << "a blank text clears a number";
    n.SetValue(INT_MIN);
    EXPECT_EQ(n.AsString(), QStringLiteral("-2147483648")) << "no group separators";
    // LargeInt holds the full 64-bit range and prints it without separators.
    l.SetValue(LLONG_MIN);
    EXPECT_EQ(l.AsString(), QStringLiteral("-9223372036854775808"));
    l.SetValue(1234567);
    EXPECT_EQ(l.AsString(), QStringLiteral("1234567"));

    f.SetValue(QStringLiteral("2.5"));
    EXPECT_DOUBLE_EQ(f.AsFloat(), 2.5);
    // Under German, a locale-aware formatter would write "2,5", but the field writes a point.
    EXPECT_EQ(f.AsString(), QStringLiteral("2.5")) << "decimal point whatever the locale";
    f.SetValue(1000000.0);
    // Large whole floats print plainly, with no exponent and no trailing fraction.
    EXPECT_EQ(f.AsString(), QStringLiteral("1000000"));

    // Upper-case text is accepted as true, the number 0 converts to false, and false prints as
    // "False".
    b.SetValue(QStringLiteral("TRUE"));
    EXPECT_TRUE(b.AsBoolean());
    b.SetValue(0);
    EXPECT_FALSE(b.AsBoolean());
    EXPECT_EQ(b.AsString(), QStringLiteral("False"));

    const QDateTime when(QDate(2023, 4, 5), QTime(6, 7, 8, 9));
    // Round-trips through the stored text form, yyyy-MM-dd HH:mm:ss.zzz as the next check shows.
    d.SetValue(when.toString(TField::DateTimeFormat));
    EXPECT_EQ(d.AsDateTime(), when);
    EXPECT_EQ(d.AsString(), QStringLiteral("2023-04-05 06:07:08.009"));
    EXPECT_THROW(d.SetValue(QStringLiteral("yesterday")), EConvertError);
    // The stored form and its shorter forms, read by position; anything else
    // read as ISO 8601 or refused.
    const struct
    {
        // A row whose Value is the default, invalid QDateTime expects the text to be refused.
        const char* Text;
        // Rows with a "Z" suffix expect a UTC time; the rest expect local times.
        QDateTime Value;
    } texts[] = {
        {"2023-04-05 06:07:08.009", when},
        {"2023-04-05 06:07:08", QDateTime({2023, 4, 5}, {6, 7, 8})},
        {"2023-04-05 06:07", QDateTime({2023, 4, 5}, {6, 7})},
        {" 2023-04-05 ", QDateTime({2023, 4, 5}, {0, 0})},
        {"2023-04-05T06:07:08.009", when},
        {"2023-04-05T04:07:08.009Z", QDateTime({2023, 4, 5}, {4, 7, 8, 9}, Qt::UTC)},
        {"2024-02-29 06:07:08.009", QDateTime({2024, 2, 29}, {6, 7, 8, 9})},
        {"2000-02-29", QDateTime({2000, 2, 29}, {0, 0})},
        {"0001-01-01 00:00", QDateTime({1, 1, 1}, {0, 0})},
        {"9999-12-31 23:59:59.999", QDateTime({9999, 12, 31}, {23, 59, 59, 999})},
        {"2023-02-29 06:07:08.009", QDateTime()},
        {"1900-02-29", QDateTime()},
        {"2023-04-31", QDateTime()},
        {"0000-01-01", QDateTime()},
        {"2023-13-05 06:07:08.009", QDateTime()},
        {"2023-00-05", QDateTime()},
        {"2023-04-00", QDateTime()},
        {"2023-04-05 06:61:08.009", QDateTime()},
        {"2023-04-05 06:07:60", QDateTime()},
        {"2023-04-05 06:07:08.0x9", QDateTime()},
    };
    // Invalid rows include 2023-02-29 (not a leap year), 1900-02-29 (a century that is not a leap
    // year), year 0, minute 61 and second 60, while 2000-02-29 is accepted because 2000 is a leap
    // year.
    for (const auto& t : texts) {
        // Names the failing text in any failure message, since one loop checks all rows.
        SCOPED_TRACE(t.Text);
        if (!t.Value.isValid()) {
            EXPECT_THROW(d.SetValue(QString::fromLatin1(t.Text)), EConvertError);
            continue;
        }
        d.SetValue(QString::fromLatin1(t.Text));
        EXPECT_EQ(d.AsDateTime(), t.Value);
    }
    // An unsigned byte zero is taken as a day count, and day 0 clears the field to Null.
    d.SetValue(QVariant::fromValue(quint8(0)));
    EXPECT_TRUE(d.IsNull()) << "the day count 0 is the empty date";
    // The whole part is the day count, which lands on 2023-03-15, and the fraction .5 is half a
    // day, giving 12:00.
    d.SetValue(45000.5);
    EXPECT_EQ(d.AsString(), QStringLiteral("2023-03-15 12:00:00.000"));

    // A WideString field stores a number as its text, so 7 becomes "7".
    s.SetValue(7);
    EXPECT_EQ(s.Value(), QVariant(QStringLiteral("7")));
    QLocale::setDefault(previous);
}

TEST_F(DataSetTest, StoredDateTimesAreConvertedWithoutAskingTheZoneForEachValue)
{
    Table.Append();
    TField& created = Table.FieldByName(QStringLiteral("created"));
    // Snapshot of the counter; only the look-ups made by this loop are compared.
    const int before = GZoneLookups;
    constexpr int Values = 1000;
    // With i = 25 the text is "2023-04-06 01:25:55.025": day 5 + 25 % 2, hour 25 % 24, minute 25,
    // second 175 % 60 and millisecond 25.
    for (int i = 0; i < Values; ++i) {
        // Two days of values, as a page of products holds.
        const QString text = QStringLiteral("2023-04-0%1 %2:%3:%4.%5")
                                 .arg(5 + i % 2)
                                 .arg(i % 24, 2, 10, QLatin1Char('0'))
                                 .arg(i % 60, 2, 10, QLatin1Char('0'))
                                 .arg((i * 7) % 60, 2, 10, QLatin1Char('0'))
                                 .arg(i % 1000, 3, 10, QLatin1Char('0'));
        created.SetValue(text);
        // ASSERT stops at the first value that does not round-trip, so a failure does not print a
        // thousand messages.
        ASSERT_EQ(created.AsString(), text);
    }
    // Fewer than 50 look-ups for 1000 values means conversions share what is learnt about each day
    // instead of asking again per value.
    EXPECT_LT(GZoneLookups - before, 50) << "a few look-ups a day, never one a value";
}

TEST_F(DataSetTest, DeleteLeavesTheCursorOnTheRecordThatMovedUp)
{
    AddRows({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // RecNo is one-based, so record 2 is "b".
    Table.SetRecNo(2);
    // After "b" goes, "c" moves up into position 2 and becomes current.
    Table.Delete();
    EXPECT_EQ(CurrentId(), QStringLiteral("c"));
    EXPECT_FALSE(Table.Eof());

    // "c" was the last record, so the cursor falls back to "a" and Eof is set.
    Table.Delete();
    EXPECT_EQ(CurrentId(), QStringLiteral("a")) << "the last record went: the new last is current";
    EXPECT_TRUE(Table.Eof());

    // On an empty table both Bof and Eof hold, RecNo is 0, and a further Delete throws.
    Table.Delete();
    EXPECT_TRUE(Table.IsEmpty());
    EXPECT_TRUE(Table.Bof());
    EXPECT_TRUE(Table.Eof());
    EXPECT_EQ(Table.RecNo(), 0);
    EXPECT_THROW(Table.Delete(), EDatabaseError);

    // Delete during an edit drops the edit with the record.
    AddRows({QStringLiteral("x"), QStringLiteral("y")});
    Table.First();
    Table.Edit();
    Table.FieldByName(QStringLiteral("title")).SetValue(QStringLiteral("lost"));
    // Deleting while editing discards the buffer and deletes "x"; no post happens.
    Table.Delete();
    EXPECT_EQ(Table.State(), TDataSetState::Browse);
    EXPECT_EQ(Ids(), QStringList {QStringLiteral("y")});
}

TEST_F(DataSetTest, BookmarksSurviveDeletesAroundThem)
{
    AddRows({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    Table.SetRecNo(3);
    // Bookmarks are taken at "c" (RecNo 3) and then at "b" (RecNo 2).
    const TBookmark atC = Table.GetBookmark();
    Table.SetRecNo(2);
    const TBookmark atB = Table.GetBookmark();
    Table.First();
    // The two deletes from the top remove "a" and then "b", which had moved up into first place.
    Table.Delete();
    Table.Delete();

    EXPECT_FALSE(Table.BookmarkValid(atB));
    EXPECT_THROW(Table.GotoBookmark(atB), EDatabaseError);
    ASSERT_TRUE(Table.BookmarkValid(atC));
    Table.Last();
    Table.GotoBookmark(atC);
    EXPECT_EQ(CurrentId(), QStringLiteral("c"));
    // The bookmark follows its record, so "c" is now at RecNo 1.
    EXPECT_EQ(Table.RecNo(), 1);

    Table.Close();
    Table.Open();
    // Close and Open empty the table, so the record the bookmark named is gone.
    EXPECT_FALSE(Table.BookmarkValid(atC)) << "a bookmark belongs to its record";
}

TEST_F(DataSetTest, LocateMovesAndLookupReads)
{
    AddRows({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Only "b" gets a qty of 5; "a" and "c" keep Null.
    Table.SetRecNo(2);
    Table.Edit();
    Table.FieldByName(QStringLiteral("qty")).SetValue(5);
    Table.Post();
    Table.First();

    // Searches qty for 5 and returns the id of the match, "b".
    EXPECT_EQ(Table.Lookup(QStringLiteral("qty"), 5, QStringLiteral("id")),
              QVariant(QStringLiteral("b")));
    EXPECT_EQ(Table.RecNo(), 1) << "lookup does not move";
    // Several fields are named with semicolons, and several values are given and returned as a
    // QVariantList.
    EXPECT_EQ(Table.Lookup(QStringLiteral("id;qty"), QVariantList {QStringLiteral("b"), 5},
                           QStringLiteral("id;qty")),
              QVariant(QVariantList {QStringLiteral("b"), 5}));
    // With no match, Lookup returns Null.
    EXPECT_TRUE(
        VarIsNull(Table.Lookup(QStringLiteral("id"), QStringLiteral("z"), QStringLiteral("id"))));

    // The field name matches ignoring ASCII case, as in FieldByName.
    EXPECT_TRUE(Table.Locate(QStringLiteral("ID"), QStringLiteral("c")));
    EXPECT_EQ(Table.RecNo(), 3);
    EXPECT_FALSE(Table.Locate(QStringLiteral("id"), QStringLiteral("C"))) << "texts match exactly";
    EXPECT_EQ(Table.RecNo(), 3);
    // "a" is the first record whose qty is Null, so the cursor moves to RecNo 1.
    EXPECT_TRUE(Table.Locate(QStringLiteral("qty"), VarNull())) << "Null finds Null";
    EXPECT_EQ(Table.RecNo(), 1);
    EXPECT_FALSE(Table.Locate(QStringLiteral("qty"), QVariant())) << "Empty does not find Null";
    // An unknown field name throws instead of returning false.
    EXPECT_THROW(Table.Locate(QStringLiteral("nope"), 1), EDatabaseError);
}

TEST_F(DataSetTest, EventsFireAroundEditsAndMoves)
{
    std::vector<std::string> events;
    // Each handler keeps the literal's pointer, which stays valid for the whole test.
    const auto record = [&events](const char* AName) {
        return [&events, AName](TDataSet&) {
            events.emplace_back(AName);
        };
    };
    Table.BeforeEdit = record("before-edit");
    Table.AfterEdit = record("after-edit");
    Table.BeforeScroll = record("before-scroll");
    Table.AfterScroll = record("after-scroll");
    Table.AfterPost = record("after-post");

    AddRows({QStringLiteral("a"), QStringLiteral("b")});
    events.clear();
    Table.First();
    Table.Edit();
    // A second Edit while already editing fires no events, so the expected list holds one
    // before-edit and after-edit pair.
    Table.Edit();
    Table.FieldByName(QStringLiteral("title")).SetValue(QStringLiteral("t"));
    // Next posts the modified buffer before scrolling, so after-post comes ahead of before-scroll.
    Table.Next();
    EXPECT_EQ(
        events,
        (std::vector<std::string> {"before-scroll", "after-scroll", "before-edit", "after-edit",
                                   "after-post", "before-scroll", "after-scroll"}));

    events.clear();
    // From the last record Next still fires the scroll pair and sets Eof; the following Next fires
    // nothing.
    Table.Next();
    EXPECT_TRUE(Table.Eof());
    Table.Next();
    EXPECT_EQ(events, (std::vector<std::string> {"before-scroll", "after-scroll"}))
        << "no scroll past the end";
}

TEST_F(DataSetTest, DisabledControlsHearNothingUntilOneChangeAtTheEnd)
{
    TDataSource source(&Table);
    int dataChanges = 0;
    source.OnDataChange = [&dataChanges](TDataSource&, TField*) {
        ++dataChanges;
    };
    TCountingLink link;
    link.SetDataSource(&source);
    // Clears what attaching the link may already have counted.
    link.Changed = 0;

    int scrolls = 0;
    Table.AfterScroll = [&scrolls](TDataSet&) {
        ++scrolls;
    };

    Table.DisableControls();
    // Disabling nests: two disables need two enables before controls hear anything.
    Table.DisableControls();
    AddRows({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    Table.First();
    Table.Delete();
    // The count drops from 2 to 1, so controls stay silent.
    Table.EnableControls();
    EXPECT_EQ(link.Changed + link.Scrolled + link.Records + link.Inserted + link.Removed, 0);
    EXPECT_EQ(dataChanges, 0);
    EXPECT_GT(scrolls, 0) << "the dataset's own events still fire";

    // Reaching zero sends one DataSetChanged and one OnDataChange in place of the notifications
    // missed; none of them is replayed.
    Table.EnableControls();
    EXPECT_EQ(link.Changed, 1);
    EXPECT_EQ(dataChanges, 1);
    EXPECT_EQ(link.Scrolled + link.Records + link.Inserted + link.Removed, 0);

    // An extra enable does not push the count below zero or send a second change.
    Table.EnableControls();
    EXPECT_EQ(link.Changed, 1) << "an extra enable is ignored";
    EXPECT_FALSE(Table.ControlsDisabled());

    Table.Next();
    EXPECT_EQ(link.Scrolled, 1);
    Table.Edit();
    Table.FieldByName(QStringLiteral("qty")).SetValue(3);
    // The write to qty is told to the link as one record change.
    EXPECT_EQ(link.Records, 1);
}

TEST_F(DataSetTest, FieldLinkShowsWithoutEditingAndEditsOnModify)
{
    TDataSource source(&Table);
    TFieldDataLink link;
    QStringList shown;
    // Shows "-" when the link has no field, such as after a name that does not resolve.
    link.OnDataChange = [&shown](TFieldDataLink& ASender) {
        shown.append(ASender.Field() ? ASender.Field()->AsString() : QStringLiteral("-"));
    };
    // The field name is set before the source, so the field resolves when the link is attached.
    link.SetFieldName(QStringLiteral("id"));
    link.SetDataSource(&source);
    EXPECT_TRUE(link.Modify(QStringLiteral("new"))) << "editing an empty table appends";
    EXPECT_EQ(Table.State(), TDataSetState::Insert);
    Table.Post();
    AddRows({QStringLiteral("b")});

    shown.clear();
    // Moving shows the current value once and leaves the table in Browse.
    Table.First();
    EXPECT_EQ(shown, QStringList {QStringLiteral("new")});
    EXPECT_EQ(Table.State(), TDataSetState::Browse) << "showing a value starts no edit";

    // Modify from Browse starts an Edit, writes the value and shows it.
    EXPECT_TRUE(link.Modify(QStringLiteral("renamed")));
    EXPECT_EQ(Table.State(), TDataSetState::Edit);
    EXPECT_EQ(shown.last(), QStringLiteral("renamed"));

    link.SetFieldName(QStringLiteral("missing"));
    // An unknown field name makes Modify return false instead of throwing.
    EXPECT_FALSE(link.Modify(1));
}

TEST_F(DataSetTest, AppendRecordsAddsConvertedRowsInOneStepAfterThePendingEdit)
{
    TDataSource source(&Table);
    TCountingLink link;
    link.SetDataSource(&source);
    std::vector<std::string> events;
    Table.AfterScroll = [&events](TDataSet&) {
        events.emplace_back("after-scroll");
    };
    Table.AfterPost = [&events](TDataSet&) {
        events.emplace_back("after-post");
    };

    Table.Append();
    Table.FieldByName(QStringLiteral("id")).SetValue(QStringLiteral("pending"));
    events.clear();
    // Clears the counts from the pending Append so only AppendRecords is measured.
    link.Inserted = link.Scrolled = 0;
    const QDateTime created(QDate(2024, 3, 1), QTime(9, 30));
    // Values go by field position; qint64 7 is stored as Int in the Integer field, 1 as true, and
    // the text as a DateTime.
    Table.AppendRecords({
        {QStringLiteral("a"), QStringLiteral("A"), qint64(7), 1,
         QStringLiteral("2024-03-01 09:30:00.000")},
        // Missing values are Null.
        {QStringLiteral("b")},
    });
    // The pending insert is posted first (after-post); the batch then causes one scroll and no
    // post per row.
    EXPECT_EQ(events, (std::vector<std::string> {"after-post", "after-scroll"}));
    EXPECT_EQ(link.Inserted, 1) << "bound controls hear of the rows once";
    EXPECT_EQ(Table.State(), TDataSetState::Browse);
    EXPECT_EQ(Ids(), (QStringList {"pending", "a", "b"}));
    // The cursor ends on the last appended row.
    EXPECT_EQ(Table.RecNo(), 3);
    EXPECT_EQ(Table.RecordValue(1, 2).typeId(), QMetaType::Int);
    EXPECT_EQ(Table.RecordValue(1, 3), QVariant(true));
    EXPECT_EQ(Table.RecordValue(1, 4).toDateTime(), created);
    // Starts at 1 because the second row set only its id.
    for (int field = 1; field < Table.FieldCount(); ++field)
        EXPECT_TRUE(VarIsNull(Table.RecordValue(2, field))) << field;

    // A value that does not convert appends nothing.
    EXPECT_THROW(Table.AppendRecords({{QStringLiteral("c")},
                                      {QStringLiteral("d"), QString(), QStringLiteral("many")}}),
                 EConvertError);
    EXPECT_EQ(Table.RecordCount(), 3);
    Table.AppendRecords(QList<QVariantList>());
    EXPECT_EQ(Table.RecordCount(), 3);
}

// Values that reach records from elsewhere (a store's answer) are written
// where the records lie, and records its source no longer has are dropped,
// without an edit, edit events or a move to another record; bound controls
// hear of each changed or dropped record.
TEST_F(DataSetTest, RecordsAreWrittenAndDroppedWhereTheyLieWithoutEditsOrMoves)
{
    AddRows({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")});
    TDataSource source(&Table);
    TCountingLink link;
    link.SetDataSource(&source);
    std::vector<std::string> events;
    Table.BeforeEdit = [&events](TDataSet&) {
        events.push_back("before-edit");
    };
    Table.AfterScroll = [&events](TDataSet&) {
        events.push_back("after-scroll");
    };
    // Current record is "c": RecNo 3, stored index 2.
    Table.SetRecNo(3);
    events.clear();
    link.Scrolled = 0;

    // Another record, then the current one; values take their fields' types.
    Table.SetRecordValues(1, {{1, QStringLiteral("B")}, {2, QStringLiteral("12")}});
    // A change to the current record reaches RecordChanged, not RowChanged, so RowsChanged holds
    // only 1.
    Table.SetRecordValues(2, {{1, QStringLiteral("C")}});
    EXPECT_EQ(Table.RecordValue(1, 1).toString(), QStringLiteral("B"));
    EXPECT_EQ(Table.RecordValue(1, 2), QVariant(12));
    EXPECT_EQ(link.RowsChanged, std::vector<int> {1});
    EXPECT_EQ(link.Records, 1) << "the current record's controls show its new values";
    EXPECT_EQ(Table.FieldByName(QStringLiteral("title")).AsString(), QStringLiteral("C"));
    EXPECT_EQ(Table.State(), TDataSetState::Browse);

    // A record before the current one, one after it, then the current one.
    Table.DropRecord(0);
    EXPECT_EQ(CurrentId(), QStringLiteral("c")) << "the cursor stays on its record";
    EXPECT_EQ(Table.RecNo(), 2);
    // Index 2 is now "d", after the current record.
    Table.DropRecord(2);
    EXPECT_EQ(CurrentId(), QStringLiteral("c"));
    EXPECT_EQ(link.Removed, 2);
    EXPECT_TRUE(events.empty());
    // Index 1 is "c" itself, so the cursor moves to the new last, "b", and after-scroll fires.
    Table.DropRecord(1);
    EXPECT_EQ(CurrentId(), QStringLiteral("b")) << "the current record went: the new last";
    EXPECT_EQ(events, std::vector<std::string> {"after-scroll"});
    EXPECT_EQ(Ids(), QStringList {QStringLiteral("b")});

    // Neither touches the record being edited, nor one that is not there.
    Table.Edit();
    Table.FieldByName(QStringLiteral("title")).SetValue(QStringLiteral("typed"));
    // Index 0 is the record being edited, so the write is refused and the typed buffer stays, as
    // the last check shows.
    EXPECT_THROW(Table.SetRecordValues(0, {{1, QStringLiteral("other")}}), EDatabaseError);
    EXPECT_THROW(Table.DropRecord(0), EDatabaseError);
    // Index 5 is past the end and is refused.
    EXPECT_THROW(Table.DropRecord(5), EDatabaseError);
    EXPECT_EQ(Table.FieldByName(QStringLiteral("title")).AsString(), QStringLiteral("typed"));
}
