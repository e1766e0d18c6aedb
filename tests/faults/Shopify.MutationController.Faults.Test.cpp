// Edits saved in the products list while the store misbehaves. Two products
// are edited and saved one after the other; the first edit's mutation meets
// the fault. Afterwards the second edit is in the cache and the store, the
// first product shows (and the cache holds) its title of before, marked for
// the next read, and the first one's failure goes to the controller's error
// handler, where the composition root tells the user, exactly once. A held
// answer keeps the queue waiting, not the screen: further saves return at
// once and go out, in order, once the answer comes. Edits of one row with
// mixed fates leave the row with what the store holds, and what the user
// types meanwhile stays.

#include "QtPrinters.h"
#include "Qz.DB.h"
#include "Qz.FMX.Platform.h"
#include "Shopify.Model.h"
#include "Shopify.MutationController.h"
#include "Shopify.ViewModel.Products.h"
#include "StoreFaults.h"
#include "TestCacheStore.h"
#include "TestCore.h"
#include "TestLogRecorder.h"
#include "TestModels.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <utility>

namespace {

class EditFaultTest : public FakeStoreTest
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        UseTheRegisteredDatabase(*FCore);
        FCore->MutationController().SetOnError(
            [this](TShopifyMutation& ASender, const QString& AMessage) {
                const std::lock_guard lock(FLock);
                FErrors.append(ASender.ID() + QStringLiteral(": ") + AMessage);
            });
        // The first page of the catalogue, as an earlier run cached it.
        FCache.Exec("WITH RECURSIVE n(i) AS (SELECT 1001 UNION ALL SELECT i + 1 FROM n WHERE i < "
                    "1050) INSERT INTO products (id, title, status, updatedAt) SELECT "
                    "'gid://shopify/Product/' || i, 'Cached ' || i, 'ACTIVE', "
                    "'2022-01-01 00:00:00.000' FROM n");
        FViewModel = TViewModel::Create<TViewModelProducts>();
        FViewModel->Refresh();
        // The lookups that the list asks the store for have come.
        ASSERT_TRUE(WaitForPoolIdle());
        store().reset();
        TTestLogRecorder::Shared()->Take();
    }

    void TearDown() override
    {
        FViewModel.reset();
        store().release();
        EXPECT_TRUE(WaitForPoolIdle());
        FreeModelFactory();
    }

    // The title of the current row is saved as "Refused title", which the
    // store refuses once the user has begun to edit the row again (its vendor
    // "Typed vendor"); returns when that refusal has come back.
    void RefuseAnEditWhileTheRowIsEditedAgain()
    {
        store().reset();
        store().queueFault(FakeFault::on(QStringLiteral("productUpdate"),
                                         QJsonObject {{"hold", "edit"}, {"status", 500}}));
        TFDMemTable& view = FViewModel->GetViewData();
        view.Edit();
        view.FieldByName(QStringLiteral("title")).SetValue(QStringLiteral("Refused title"));
        FViewModel->Save();
        ASSERT_TRUE(
            TMainThread::WaitFor([] { return store().waitForHold("edit", 0); }, FaultWaitMs));
        view.Edit();
        view.FieldByName(QStringLiteral("vendor")).SetValue(QStringLiteral("Typed vendor"));
        store().release(QStringLiteral("edit"));
        ASSERT_TRUE(TMainThread::WaitFor(
            [this] { return !FViewModel->GetApiMutation().IsSending(); }, FaultWaitMs));
    }

    // Edits the title of the current row and saves it; then the next row is current.
    void EditAndSave(const QString& ATitle)
    {
        TFDMemTable& view = FViewModel->GetViewData();
        view.Edit();
        view.FieldByName(QStringLiteral("title")).SetValue(ATitle);
        FViewModel->Save();
        view.Next();
    }

    QString CachedTitle(int ANumber)
    {
        return FCache
            .Value(QStringLiteral("SELECT title FROM products WHERE id = '%1'")
                       .arg(FakeCatalogue::productId(ANumber)))
            .toString();
    }
    QVariant CachedStamp(int ANumber)
    {
        return FCache.Value(QStringLiteral("SELECT updatedAt FROM products WHERE id = '%1'")
                                .arg(FakeCatalogue::productId(ANumber)));
    }
    QString ShownTitle(int ANumber) const
    {
        return FViewModel->GetViewData()
            .Lookup(QStringLiteral("id"), FakeCatalogue::productId(ANumber),
                    QStringLiteral("title"))
            .toString();
    }
    QString StoredTitle(int ANumber)
    {
        store().setAvailablePoints(1000);
        return store()
            .postGraphQL(QStringLiteral("{ product(id: \"%1\") { title } }")
                             .arg(FakeCatalogue::productId(ANumber)))
            .json()["data"]["product"]["title"]
            .toString();
    }
    // The ids of the productUpdate requests that reached the store, in
    // order; a throttled one, which the store did not run, is left out.
    QStringList MutatedIds()
    {
        QStringList ids;
        for (const QJsonObject& entry : store().requestLog())
            if (entry["operationType"].toString() == "mutation" && !entry["throttled"].toBool())
                ids.append(entry["variables"]["input"]["id"].toString());
        return ids;
    }
    QStringList Errors()
    {
        const std::lock_guard lock(FLock);
        return FErrors;
    }

    TTestCacheStore FCache;
    TTestCoreScope FCore;
    std::unique_ptr<TViewModelProducts> FViewModel;
    std::mutex FLock;
    QStringList FErrors;
};

class EditStoreFaultTest : public EditFaultTest, public ::testing::WithParamInterface<TStoreFault>
{
};

TEST_P(EditStoreFaultTest, TheFailedEditIsReportedAndTheNextOneStillGoesOut)
{
    const TStoreFault& fault = GetParam();
    const QString catalogueTitle = StoredTitle(1001);
    store().reset();
    fault.Arrange(store());
    EditAndSave(QStringLiteral("Edited 1001"));
    EditAndSave(QStringLiteral("Edited 1002"));
    // Shutdown sends what is queued and returns once it has gone.
    FCore->ShutDownMutationController();

    // An edit the store did not take gives the row back the title it had,
    // marked stale for the next read to repair.
    const bool applied = fault.EditReport.isEmpty();
    const QString firstTitle
        = applied ? QStringLiteral("Edited 1001") : QStringLiteral("Cached 1001");
    EXPECT_EQ(CachedTitle(1001), firstTitle);
    EXPECT_EQ(ShownTitle(1001), firstTitle);
    EXPECT_EQ(CachedStamp(1001).isNull(), !applied);
    EXPECT_EQ(CachedTitle(1002), "Edited 1002");
    EXPECT_EQ(ShownTitle(1002), "Edited 1002");
    EXPECT_FALSE(CachedStamp(1002).isNull());
    EXPECT_EQ(MutatedIds(), ProductIds(1001, 1002));
    EXPECT_EQ(StoredTitle(1002), "Edited 1002");
    EXPECT_EQ(StoredTitle(1001), applied ? QStringLiteral("Edited 1001") : catalogueTitle);
    const QStringList errors = Errors();
    if (applied) {
        // The store applied the change: errors beside the data go unreported,
        // and a throttled edit was sent again.
        EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    } else {
        ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
        EXPECT_EQ(errors[0], FakeCatalogue::productId(1001) + ": " + fault.EditReport);
    }
    EXPECT_TRUE(TTestLogRecorder::Shared()->TakeLevel(TTestLogRecorder::Error).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(StoreFaults, EditStoreFaultTest, ::testing::ValuesIn(StoreFaults),
                         StoreFaultName);

TEST_F(EditFaultTest, AHeldAnswerHoldsTheQueueNotTheScreen)
{
    store().queueFault(FakeFault::hold(QStringLiteral("first edit")));
    EditAndSave(QStringLiteral("Edited 1001"));
    ASSERT_TRUE(store().waitForHold(QStringLiteral("first edit"), FaultWaitMs));
    for (int number = 1002; number <= 1004; ++number)
        EditAndSave(QStringLiteral("Edited %1").arg(number));
    for (int number = 1001; number <= 1004; ++number)
        EXPECT_EQ(CachedTitle(number), QStringLiteral("Edited %1").arg(number));
    EXPECT_EQ(MutatedIds(), ProductIds(1001, 1001));

    store().release(QStringLiteral("first edit"));
    FCore->ShutDownMutationController();
    EXPECT_EQ(MutatedIds(), ProductIds(1001, 1004));
    for (int number = 1001; number <= 1004; ++number)
        EXPECT_EQ(StoredTitle(number), QStringLiteral("Edited %1").arg(number));
    EXPECT_TRUE(Errors().isEmpty());
}

} // namespace

// Two edits of one row, the first refused and the second taken: the row
// shows what the store's answer to the second holds (its title is the
// store's, not the refused one nor the cache's of before). That answer is the
// whole product as the store holds it after both edits: nothing is left to
// read again, and the row's mark goes.
TEST_F(EditFaultTest, ARowShowsTheTakenEditAndNotTheRefusedOne)
{
    const QString storedTitle = StoredTitle(1001);
    store().reset();
    store().queueFault(FakeFault::on(QStringLiteral("productUpdate"), FakeFault::status(500)));
    TFDMemTable& view = FViewModel->GetViewData();
    for (const auto& [field, value] :
         {std::pair {"title", "Refused title"}, std::pair {"vendor", "Taken vendor"}}) {
        view.Edit();
        view.FieldByName(QString::fromLatin1(field)).SetValue(QString::fromLatin1(value));
        FViewModel->Save();
    }
    FCore->ShutDownMutationController();

    EXPECT_EQ(MutatedIds(), ProductIds(1001, 1001) + ProductIds(1001, 1001));
    EXPECT_EQ(CachedTitle(1001), storedTitle);
    EXPECT_EQ(ShownTitle(1001), storedTitle);
    EXPECT_EQ(FCache.Value("SELECT vendor FROM products WHERE id = 'gid://shopify/Product/1001'")
                  .toString(),
              "Taken vendor");
    EXPECT_EQ(view.Lookup("id", FakeCatalogue::productId(1001), "vendor").toString(),
              "Taken vendor");
    EXPECT_FALSE(CachedStamp(1001).isNull());
}

// The store refuses an edit while the user edits the row again: what the
// user types now stays, the title of before the refused edit comes back, and
// saving sends what was typed now, not that title.
TEST_F(EditFaultTest, ARefusalDuringTheNextEditOfTheRowKeepsWhatIsTyped)
{
    const QString storedTitle = StoredTitle(1001);
    ASSERT_NO_FATAL_FAILURE(RefuseAnEditWhileTheRowIsEditedAgain());
    const TFDMemTable& view = FViewModel->GetViewData();
    EXPECT_EQ(view.State(), TDataSetState::Edit);
    EXPECT_EQ(view.FieldByName(QStringLiteral("title")).AsString(), "Cached 1001");
    EXPECT_EQ(view.FieldByName(QStringLiteral("vendor")).AsString(), "Typed vendor");

    FViewModel->Save();
    FCore->ShutDownMutationController();
    const QList<QJsonObject> log = store().requestLog();
    ASSERT_EQ(log.size(), 2);
    EXPECT_EQ(log[1]["variables"]["input"].toObject(),
              (QJsonObject {{"id", FakeCatalogue::productId(1001)}, {"vendor", "Typed vendor"}}));
    // The store's answer to that edit: the row holds what the store holds.
    EXPECT_EQ(CachedTitle(1001), storedTitle);
    EXPECT_EQ(ShownTitle(1001), storedTitle);
}

// The store refuses an edit while the user edits the row again, and the user
// then drops the new edit: the row shows the title of before the refused
// edit, as the cache does, not the refused one.
TEST_F(EditFaultTest, ADroppedEditKeepsWhatARefusalMeanwhileGaveBack)
{
    const QString storedTitle = StoredTitle(1001);
    ASSERT_NO_FATAL_FAILURE(RefuseAnEditWhileTheRowIsEditedAgain());

    FViewModel->Cancel();

    const TFDMemTable& view = FViewModel->GetViewData();
    EXPECT_EQ(view.State(), TDataSetState::Browse);
    EXPECT_EQ(view.FieldByName(QStringLiteral("title")).AsString(), "Cached 1001");
    EXPECT_EQ(CachedTitle(1001), "Cached 1001");
    EXPECT_NE(view.FieldByName(QStringLiteral("vendor")).AsString(), "Typed vendor");
    EXPECT_EQ(StoredTitle(1001), storedTitle);
}

// The store refuses a title while the user types a new one into the same
// field: the typing stays, and Cancel shows the title of before the refused
// one, as the cache and the store hold it. Two titles refused in a row give
// back the title of before both, not the first refused one.
TEST_F(EditFaultTest, ARefusedTitleGivesBackTheTitleOfBeforeWhateverFollowedIt)
{
    TFDMemTable& view = FViewModel->GetViewData();
    const QString before = CachedTitle(1001);
    const auto settled = [this] {
        return TMainThread::WaitFor([this] { return !FViewModel->GetApiMutation().IsSending(); },
                                    FaultWaitMs);
    };
    const auto saveTitle = [this, &view](const QString& ATitle) {
        view.Edit();
        view.FieldByName(QStringLiteral("title")).SetValue(ATitle);
        FViewModel->Save();
    };
    {
        SCOPED_TRACE("typing the same field");
        store().reset();
        store().queueFault(FakeFault::on(QStringLiteral("productUpdate"),
                                         QJsonObject {{"hold", "edit"}, {"status", 500}}));
        saveTitle(QStringLiteral("Refused title"));
        ASSERT_TRUE(store().waitForHold(QStringLiteral("edit"), FaultWaitMs));
        view.Edit();
        view.FieldByName(QStringLiteral("title")).SetValue(QStringLiteral("Typing title"));
        store().release(QStringLiteral("edit"));
        ASSERT_TRUE(settled());
        EXPECT_EQ(view.FieldByName(QStringLiteral("title")).AsString(), "Typing title");
        FViewModel->Cancel();
        EXPECT_EQ(view.FieldByName(QStringLiteral("title")).AsString(), before);
        EXPECT_EQ(CachedTitle(1001), before);
    }
    {
        SCOPED_TRACE("two refused in a row");
        store().reset();
        store().queueFault(FakeFault::on(QStringLiteral("productUpdate"),
                                         QJsonObject {{"hold", "edit"}, {"status", 500}}));
        store().queueFault(FakeFault::on(QStringLiteral("productUpdate"), FakeFault::status(500)));
        saveTitle(QStringLiteral("First refused"));
        saveTitle(QStringLiteral("Second refused"));
        ASSERT_TRUE(store().waitForHold(QStringLiteral("edit"), FaultWaitMs));
        store().release(QStringLiteral("edit"));
        ASSERT_TRUE(settled());
        EXPECT_EQ(ShownTitle(1001), before);
        EXPECT_EQ(CachedTitle(1001), before);
    }
    // Nothing given back is sent as an edit.
    FViewModel->Save();
    FCore->ShutDownMutationController();
    EXPECT_EQ(MutatedIds(), ProductIds(1001, 1001) + ProductIds(1001, 1001));
}
