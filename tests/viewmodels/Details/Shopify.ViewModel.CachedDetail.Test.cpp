#include "QtPrinters.h"
#include "Shopify.ViewModel.InventoryItem.h"
#include "Shopify.ViewModel.InventoryLevels.h"
#include "Shopify.ViewModel.Variants.h"
#include "TestDetailViewModels.h"
#include "TestWaits.h"

#include <QtCore/QDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

constexpr TLogLevel Warning = 3;

// One of the detail view models, with two records the store knows: A, which
// the tests cache, and B.
struct TDetailCase
{
    const char* Name;
    std::function<std::unique_ptr<TViewModelCachedDetail>()> Make;
    QString ArgName;
    QString RecordA;
    QString RecordB;
    // The cache table of the rows and its column that names the record.
    QString Table;
    QString KeyColumn;
    // Caches one row of record A, whose id is CachedId.
    QString CacheA;
    QString CachedId;
    // The view's ids once record B has come from the store.
    QStringList IdsOfB;
    // The line that reports an answer dropped, without the id.
    QString Dropped;
    // The end of every load sends CViewDataChanged.
    bool EndMessage;
    // A mutation that changes what the store answers for record A.
    QString StoreChange;
    // An edit of a row of record A: the field, its new value, and the
    // mutation that carries it to the store (none for the levels, which the
    // frames adjust themselves).
    QString EditField;
    QVariant EditValue;
    QString Mutation;
};

template <class T> std::unique_ptr<TViewModelCachedDetail> Make()
{
    return TViewModel::Create<T>();
}

const QList<TDetailCase>& DetailCases()
{
    static const QList<TDetailCase> cases {
        {"variants",
         Make<TViewModelVariants>,
         "ProductID",
         FakeCatalogue::productId(1001),
         FakeCatalogue::productId(1002),
         "variants",
         "id_parent",
         "INSERT INTO variants (id, id_parent, title) VALUES ('cached-variant', "
         "'gid://shopify/Product/1001', 'Cached')",
         "cached-variant",
         {FakeCatalogue::variantId(200201)},
         "TViewModelChild.PopulateData: ",
         true,
         R"(mutation { productVariantUpdate(input: {id: "gid://shopify/ProductVariant/200101", )"
         R"(sku: "NEWER"}) { userErrors { message } } })",
         "sku",
         "REFUSED",
         "productVariantUpdate"},
        {"inventory item",
         Make<TViewModelInventoryItem>,
         "InventoryID",
         FakeCatalogue::inventoryItemId(400101),
         FakeCatalogue::inventoryItemId(400201),
         "inventory_items",
         "id",
         "INSERT INTO inventory_items (id, variant_id, countryCodeOfOrigin) VALUES "
         "('gid://shopify/InventoryItem/400101', 'cached-variant', 'FR')",
         FakeCatalogue::inventoryItemId(400101),
         {FakeCatalogue::inventoryItemId(400201)},
         "TViewModelChild.PopulateData: ",
         false,
         R"(mutation { inventoryItemUpdate(id: "gid://shopify/InventoryItem/400101", input: )"
         R"({countryCodeOfOrigin: JP}) { userErrors { message } } })",
         "countryCodeOfOrigin",
         "AT",
         "inventoryItemUpdate"},
        {"inventory levels",
         Make<TViewModelInventoryLevels>,
         "InventoryID",
         FakeCatalogue::inventoryItemId(400101),
         FakeCatalogue::inventoryItemId(400201),
         "inventory_levels",
         "inventory_item_id",
         "INSERT INTO inventory_levels (id, inventory_item_id, location_id, location_name) "
         "VALUES ('cached-level', 'gid://shopify/InventoryItem/400101', 'loc', 'Cached')",
         "cached-level",
         {FakeCatalogue::inventoryLevelId(7001, 400201)},
         "TViewModelInventoryLevels.PopulateData: ",
         true,
         R"(mutation { inventoryAdjustQuantity(input: {inventoryLevelId: )"
         R"("gid://shopify/InventoryLevel/7001?inventory_item_id=400101", availableDelta: 100}) )"
         R"({ userErrors { message } } })",
         "available",
         999,
         ""},
    };
    return cases;
}

QStringList ViewIds(TViewModelCachedDetail& AViewModel)
{
    return TViewModelChanges::GetFieldValues(AViewModel.GetViewData(), "id");
}

// Every row of the view, its values joined by " | ".
QStringList ViewRows(TViewModelCachedDetail& AViewModel)
{
    QStringList rows;
    TQzDataSetHelper::HIterate(AViewModel.GetViewData(), [&rows](TDataSet& ARow) {
        QStringList values;
        for (const TField* field : ARow.Fields())
            values.append(field->AsString());
        rows.append(values.join(" | "));
    });
    return rows;
}

class CachedDetailTest : public DetailViewModelTest
{
protected:
    // The cache table's rows of record A.
    QStringList CachedRowsOfA(const TDetailCase& ACase)
    {
        return Rows(QStringLiteral("SELECT * FROM %1 WHERE %2 = '%3' ORDER BY id")
                        .arg(ACase.Table, ACase.KeyColumn, ACase.RecordA));
    }

    // Runs main-thread calls until the store has answered the mutation.
    bool WaitForAnswer(const QString& AMutation)
    {
        return TMainThread::WaitFor(
            [&] {
                for (const QJsonObject& entry : store().requestLog()) {
                    if (entry["rootFields"].toArray().contains(AMutation)
                        && !entry["status"].isNull())
                        return true;
                }
                return false;
            },
            10000);
    }

    // Reloads record A, which has rows, and waits until the load has ended.
    // A reload beside a mutation asks the store once the mutation's end has
    // reached the view model, which an idle pool does not show: the rows
    // are waited for.
    void ReloadA(TViewModelCachedDetail& AViewModel, const TDetailCase& ACase)
    {
        AViewModel.Refresh({{ACase.ArgName, ACase.RecordA}, TModelParamsHelper::ReloadData(true)});
        ASSERT_TRUE(TMainThread::WaitFor([&AViewModel] { return !ViewRows(AViewModel).isEmpty(); },
                                         CTestSettleMs));
        ASSERT_TRUE(WaitForPoolIdle());
    }
};

} // namespace

TEST_F(CachedDetailTest, CachedRowsAreShownAtOnceAndARefreshWithoutARecordKeepsThem)
{
    for (const TDetailCase& c : DetailCases()) {
        SCOPED_TRACE(c.Name);
        store().reset();
        FDatabase.Exec(c.CacheA);
        const auto viewModel = c.Make();
        TestListenerLog log(*viewModel);

        viewModel->Refresh({{c.ArgName, c.RecordA}});
        EXPECT_EQ(ViewIds(*viewModel), QStringList {c.CachedId});
        EXPECT_EQ(log.Messages(),
                  c.EndMessage ? (QList<TQzMessageID> {6, 2}) : (QList<TQzMessageID> {2}));

        viewModel->Refresh({});
        viewModel->Refresh({{c.ArgName, QStringLiteral(" \t")}});
        EXPECT_EQ(ViewIds(*viewModel), QStringList {c.CachedId});
        EXPECT_TRUE(store().requestLog().isEmpty());
    }
}

TEST_F(CachedDetailTest, AnAnswerForARecordNoLongerShownIsDroppedAndLogged)
{
    for (const TDetailCase& c : DetailCases()) {
        SCOPED_TRACE(c.Name);
        store().reset();
        const auto viewModel = c.Make();
        store().queueFault(FakeFault::hold("A"));
        viewModel->Refresh({{c.ArgName, c.RecordA}});
        ASSERT_TRUE(store().waitForHold("A"));

        viewModel->Refresh({{c.ArgName, c.RecordB}});
        ASSERT_TRUE(
            TMainThread::WaitFor([&] { return ViewIds(*viewModel) == c.IdsOfB; }, CTestSettleMs));
        FLogRecorder->Take();
        store().release("A");
        ASSERT_TRUE(WaitForPoolIdle());

        EXPECT_EQ(ViewIds(*viewModel), c.IdsOfB);
        EXPECT_EQ(FLogRecorder->TakeLevel(TTestLogRecorder::Debug),
                  QStringList {c.Dropped + c.RecordA});
        EXPECT_EQ(FDatabase
                      .Value(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = '%3'")
                                 .arg(c.Table, c.KeyColumn, c.RecordA))
                      .toInt(),
                  0)
            << "the dropped answer is not stored";
    }
}

// The store answers after the user has switched to another store: the
// answer belongs to the cache of the store it was asked of, which is closed
// now. It is dropped, logged, and the cache open, the other store's, stays as
// it was.
TEST_F(CachedDetailTest, AnAnswerAfterAStoreSwitchIsDroppedAndLogged)
{
    for (const TDetailCase& c : DetailCases()) {
        SCOPED_TRACE(c.Name);
        store().reset();
        FDatabase.SwitchStore("cache-test");
        const QString askedOf = FDatabase.App()->FileName();
        const auto viewModel = c.Make();
        store().queueFault(FakeFault::hold("A"));
        viewModel->Refresh({{c.ArgName, c.RecordA}, TModelParamsHelper::ReloadData(true)});
        ASSERT_TRUE(store().waitForHold("A"));

        FDatabase.SwitchStore("other-store");
        FLogRecorder->Take();
        store().release("A");
        ASSERT_TRUE(WaitForPoolIdle());

        const QString rowsOfA = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = '%3'")
                                    .arg(c.Table, c.KeyColumn, c.RecordA);
        EXPECT_EQ(FDatabase.OpenFileRows(rowsOfA).value(0).value(0).toInt(), 0)
            << "the other store's cache";
        EXPECT_EQ(FDatabase.Value(rowsOfA).toInt(), 0) << "the closed cache";
        EXPECT_TRUE(Logged(Warning,
                           ".PopulateData: the answer belongs to the cache "
                               + QDir::toNativeSeparators(askedOf)));
    }
}

// A reload the store does not answer: the record shows what the cache holds,
// and the cache keeps it.
TEST_F(CachedDetailTest, AFailedQueryShowsWhatTheCacheHoldsAndLeavesIt)
{
    const struct
    {
        const char* Name;
        QJsonObject Fault;
        TLogLevel Level;
        QString Line;
    } cases[] = {
        {"a status other than 2xx", FakeFault::status(500), Warning,
         "TViewModelVariants.GetData: the store gave no \"product\""},
        {"no product in the answer", FakeFault::nullNode("product"), Warning,
         "TViewModelVariants.GetData: the store gave no \"product\""},
        {"a dropped connection", FakeFault::drop(), TTestLogRecorder::Exception,
         "(in TViewModelVariants.GetData)"},
    };
    FDatabase.Exec(
        "INSERT INTO variants (id, id_parent, title) VALUES "
        "('gid://shopify/ProductVariant/200101', 'gid://shopify/Product/1001', 'Cached')");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        store().reset();
        const auto viewModel = TViewModel::Create<TViewModelVariants>();
        TestListenerLog log(*viewModel);
        store().queueFault(c.Fault);
        FLogRecorder->Take();

        viewModel->Refresh(
            {{"ProductID", FakeCatalogue::productId(1001)}, TModelParamsHelper::ReloadData(true)});
        ASSERT_TRUE(WaitForPoolIdle());

        EXPECT_EQ(log.Messages(), (QList<TQzMessageID> {2, 6}));
        EXPECT_TRUE(Logged(c.Level, c.Line)) << c.Line.toStdString();
        EXPECT_EQ(ViewIds(*viewModel), QStringList {FakeCatalogue::variantId(200101)});
        EXPECT_EQ(Rows("SELECT id, title FROM variants"),
                  QStringList {"gid://shopify/ProductVariant/200101 | Cached"});

        // The next refresh works as ever.
        viewModel->Refresh({{"ProductID", FakeCatalogue::productId(1001)}});
        EXPECT_EQ(ViewIds(*viewModel), QStringList {FakeCatalogue::variantId(200101)});
    }
}

TEST_F(CachedDetailTest, OfTwoOverlappingReloadsTheLaterAnswerIsShown)
{
    for (const TDetailCase& c : DetailCases()) {
        SCOPED_TRACE(c.Name);
        store().reset();
        const auto viewModel = c.Make();
        viewModel->Refresh({{c.ArgName, c.RecordA}, TModelParamsHelper::ReloadData(true)});
        ASSERT_TRUE(store().waitForRequests(1));
        store().queueFault(FakeFault::hold("second"));
        viewModel->Refresh({{c.ArgName, c.RecordA}, TModelParamsHelper::ReloadData(true)});
        ASSERT_TRUE(store().waitForHold("second"));

        // The first answer reaches the view model; then the store changes and
        // gives the second.
        QStringList debug;
        ASSERT_TRUE(TMainThread::WaitFor(
            [&] {
                debug += FLogRecorder->TakeLevel(TTestLogRecorder::Debug);
                return !ViewIds(*viewModel).isEmpty() || !debug.isEmpty();
            },
            10000));
        ASSERT_TRUE(store().postGraphQL(c.StoreChange).json()["errors"].isUndefined());
        store().release("second");
        ASSERT_TRUE(WaitForPoolIdle());
        EXPECT_EQ(debug, QStringList {c.Dropped + c.RecordA}) << "the first answer is dropped";
        const QStringList shown = ViewRows(*viewModel);
        const QStringList cached = CachedRowsOfA(c);

        ReloadA(*viewModel, c);
        EXPECT_EQ(shown, ViewRows(*viewModel)) << "what the store holds now";
        EXPECT_EQ(cached, CachedRowsOfA(c));
    }
}

TEST_F(CachedDetailTest, AReloadShowsTheStoresValuesOverAnEditTheStoreRefused)
{
    for (const TDetailCase& c : DetailCases()) {
        SCOPED_TRACE(c.Name);
        store().reset();
        const auto viewModel = c.Make();
        ReloadA(*viewModel, c);
        const QStringList stored = ViewRows(*viewModel);
        ASSERT_FALSE(stored.isEmpty());
        if (!c.Mutation.isEmpty())
            store().scriptUserErrors(
                c.Mutation,
                QJsonArray {QJsonObject {{"field", QJsonArray {"id"}}, {"message", "Refused"}}});

        viewModel->GetViewData().Edit();
        viewModel->GetViewData().FieldByName(c.EditField).SetValue(c.EditValue);
        viewModel->Save();
        if (c.Mutation.isEmpty()) {
            ASSERT_NE(ViewRows(*viewModel), stored);
        } else {
            // The refused edit gives the row back the values it replaced.
            ASSERT_TRUE(TMainThread::WaitFor(
                [&] { return !viewModel->GetApiMutation().IsSending(); }, CTestSettleMs));
            EXPECT_EQ(ViewRows(*viewModel), stored);
            EXPECT_EQ(CachedRowsOfA(c).filter(c.EditValue.toString()), QStringList());
        }

        ReloadA(*viewModel, c);
        EXPECT_EQ(ViewRows(*viewModel), stored);
        EXPECT_EQ(CachedRowsOfA(c).filter(c.EditValue.toString()), QStringList());
    }
}

// An edit is saved while the record is read again from the store, and the
// store answers in the worst order it can: the read sent beside the edit
// first (with the values of before), then the edit. The view and the cache
// end with the value the store took.
TEST_F(CachedDetailTest, AReloadBesideAnEditEndsWithTheValueTheStoreTook)
{
    const struct
    {
        const char* Name;
        std::function<void(TViewModelCachedDetail&, const TDetailCase&)> Gesture;
    } gestures[] = {
        {"Refresh",
         [](TViewModelCachedDetail& AViewModel, const TDetailCase& ACase) {
             AViewModel.Refresh(
                 {{ACase.ArgName, ACase.RecordA}, TModelParamsHelper::ReloadData(true)});
         }},
        {"another record, then this one again",
         [](TViewModelCachedDetail& AViewModel, const TDetailCase& ACase) {
             AViewModel.Refresh({{ACase.ArgName, ACase.RecordB}});
             AViewModel.Refresh(
                 {{ACase.ArgName, ACase.RecordA}, TModelParamsHelper::ReloadData(true)});
         }},
    };
    for (const TDetailCase& c : DetailCases()) {
        // The levels follow the answers to their adjustments themselves.
        if (c.Mutation.isEmpty())
            continue;
        for (const auto& gesture : gestures) {
            SCOPED_TRACE(std::string(c.Name) + ", " + gesture.Name);
            store().reset();
            const auto viewModel = c.Make();
            ReloadA(*viewModel, c);
            TFDMemTable& view = viewModel->GetViewData();
            const QString edited = view.FieldByName("id").AsString();
            view.Edit();
            view.FieldByName(c.EditField).SetValue(c.EditValue);
            store().queueFault(FakeFault::hold("edit"));
            viewModel->Save();
            ASSERT_TRUE(store().waitForHold("edit"));

            gesture.Gesture(*viewModel, c);
            // A read sent beside the edit is answered now.
            ASSERT_TRUE(WaitForPoolIdle());
            store().release("edit");
            ASSERT_TRUE(WaitForAnswer(c.Mutation));
            ASSERT_TRUE(TMainThread::WaitFor([&] { return !ViewIds(*viewModel).isEmpty(); },
                                             CTestSettleMs));
            ASSERT_TRUE(WaitForPoolIdle());

            EXPECT_EQ(view.Lookup("id", edited, c.EditField).toString(), c.EditValue.toString());
            EXPECT_EQ(CachedRowsOfA(c).filter(c.EditValue.toString()).size(), 1);
        }
    }
}
