/*
 * Tests the change tracking of a view model, using TTestNotesViewModel filled with three notes and
 * a TestMessageLog that records the ids of the messages the view model sends. The checks cover
 * which fields a save hands on through Applied, which messages edits, saves and cancels send, and
 * that nested and failed saves leave saving and cancelling usable. They also cover the key and
 * column helpers of the view table.
 */
#include "QtPrinters.h"
#include "Qz.DB.h"
#include "Shopify.ViewModel.Changes.h"
#include "TestViewModels.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

class ViewModelChangesTest : public ::testing::Test
{
protected:
    // Rows n1, n2 and n3, titled "Note n1" and so on.
    void SetUp() override { FViewModel->Fill({"n1", "n2", "n3"}); }

    TFDMemTable& View() { return FViewModel->GetViewData(); }

    std::unique_ptr<TTestNotesViewModel> FViewModel = TViewModel::Create<TTestNotesViewModel>();
    TestMessageLog FLog {*FViewModel};
};

} // namespace

TEST_F(ViewModelChangesTest, SaveHandsOnExactlyTheFieldsTheEditChanged)
{
    View().Next();
    // This edits row 2. qty is assigned too, yet only title shows up in Applied below.
    FViewModel->EditField("title", "Renamed");
    FViewModel->EditField("qty", 1);
    // Two field edits send one "7" between them.
    EXPECT_EQ(FLog.Take(), QStringList {"7"});
    EXPECT_TRUE(FViewModel->HasChanges());

    FViewModel->Save();

    EXPECT_EQ(FViewModel->Applied, QList<QStringList> {{"title"}});
    EXPECT_EQ(FLog.Take(), QStringList {"8"});
    EXPECT_EQ(View().State(), TDataSetState::Browse);
    EXPECT_EQ(View().FieldByName("title").AsString(), "Renamed");
    EXPECT_FALSE(FViewModel->HasChanges());

    // Even a save with nothing changed applies an empty field list and sends "8".
    FViewModel->Save();
    EXPECT_EQ(FViewModel->Applied.last(), QStringList()) << "nothing is left marked";
    EXPECT_EQ(FLog.Take(), QStringList {"8"});
}

TEST_F(ViewModelChangesTest, LeavingARowForgetsItsCopy)
{
    FViewModel->EditField("qty", 5);
    // Cancelling on the view table itself and moving to another row leaves the view model nothing
    // to save.
    View().Cancel();
    View().Next();
    FViewModel->Save();
    EXPECT_EQ(FViewModel->Applied, QList<QStringList> {{}});
}

TEST_F(ViewModelChangesTest, CancelDropsTheEdit)
{
    FViewModel->EditField("title", "Renamed");
    FLog.Take();

    FViewModel->Cancel();

    EXPECT_EQ(FLog.Take(), QStringList {"8"});
    EXPECT_EQ(View().FieldByName("title").AsString(), "Note n1");
    EXPECT_FALSE(FViewModel->HasChanges());
    EXPECT_TRUE(FViewModel->Applied.isEmpty());
}

TEST_F(ViewModelChangesTest, PendingChangesCountAsChanges)
{
    FViewModel->AutoProcessChanges();
    EXPECT_TRUE(FViewModel->Applied.isEmpty()) << "nothing to save";

    FViewModel->PendingChanges = true;
    EXPECT_TRUE(FViewModel->IsModified());
    FViewModel->AutoProcessChanges();
    EXPECT_EQ(FViewModel->Applied.size(), 1);
    EXPECT_EQ(FLog.Take(), QStringList {"8"});

    View().Append();
    EXPECT_TRUE(FViewModel->HasChanges()) << "a new row counts as an edit";
}

TEST_F(ViewModelChangesTest, SaveAndCancelDoNothingWhileOneOfThemRuns)
{
    // Saves and cancels started inside Save, whether from OnApply or on the arrival of its "8",
    // change nothing: there is one apply, and one "8" each for the outer Save and Cancel.
    FLog.OnArrival = [this](TQzMessageID AMsgID) {
        if (AMsgID == 8) {
            FViewModel->Save();
            FViewModel->Cancel();
        }
    };
    FViewModel->OnApply = [this] {
        FViewModel->Save();
    };
    FViewModel->EditField("title", "Renamed");

    FViewModel->Save();
    FViewModel->Cancel();

    EXPECT_EQ(FViewModel->Applied.size(), 1);
    EXPECT_EQ(FLog.Messages(), (QStringList {"7", "8", "8"}));
}

TEST_F(ViewModelChangesTest, AFailedSaveLeavesSaveAndCancelWorking)
{
    int failures = 1;
    // Only the first apply throws; later ones return normally.
    FViewModel->OnApply = [&failures] {
        if (failures-- > 0)
            throw std::runtime_error("the store refused");
    };
    FViewModel->EditField("title", "Renamed");
    FLog.Take();

    EXPECT_THROW(FViewModel->Save(), std::runtime_error);
    EXPECT_TRUE(FLog.Messages().isEmpty()) << "no CChangesDone for a save that failed";

    FViewModel->Cancel();
    EXPECT_EQ(FLog.Take(), QStringList {"8"});
    FViewModel->Save();
    EXPECT_EQ(FLog.Take(), QStringList {"8"});
    // The failed attempt is recorded in Applied too, and the Save after the Cancel hands title on
    // again.
    EXPECT_EQ(FViewModel->Applied, (QList<QStringList> {{"title"}, {"title"}}))
        << "the edit that failed goes out again";
}

TEST_F(ViewModelChangesTest, KeysOfTheViewTable)
{
    // The last row's id is cleared, so the key list below must leave it out.
    View().Last();
    View().Edit();
    View().FieldByName("id").Clear();
    View().Post();
    View().First();
    View().Next();

    EXPECT_EQ(FViewModel->GetActiveID(), "n2");
    EXPECT_EQ(FViewModel->GetKeyValues(), (QList<TShopifyID> {"n1", "n2"})) << "nulls left out";
    EXPECT_EQ(View().RecNo(), 2) << "the cursor goes back";
    EXPECT_EQ(TViewModelChanges::GetFieldValues(View(), "title"),
              (QStringList {"Note n1", "Note n2", "Note n3"}));
    EXPECT_THROW(TViewModelChanges::GetFieldValues(View(), "price"), EDatabaseError);

    // A closed table and an open one without rows both give an empty active id.
    View().Close();
    EXPECT_EQ(FViewModel->GetActiveID(), "");
    EXPECT_TRUE(FViewModel->GetKeyValues().isEmpty());
    View().Open();
    EXPECT_EQ(FViewModel->GetActiveID(), "") << "no rows";
}
