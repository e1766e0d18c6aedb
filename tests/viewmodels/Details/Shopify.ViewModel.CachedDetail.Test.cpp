#include "QtPrinters.h"
#include "Shopify.ViewModel.InventoryItem.h"
#include "Shopify.ViewModel.InventoryLevels.h"
#include "Shopify.ViewModel.Variants.h"
#include "TestDetailViewModels.h"
#include "TestWaits.h"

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
    // The end of every load sends message 6.
    bool EndMessage;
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
         true},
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
         false},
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
         true},
    };
    return cases;
}

QStringList ViewIds(TViewModelCachedDetail& AViewModel)
{
    return TViewModelChanges::GetFieldValues(AViewModel.GetViewData(), "id");
}

using CachedDetailTest = DetailViewModelTest;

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

TEST_F(CachedDetailTest, AFailedQueryLeavesTheViewEmptyAndTheCacheAsItWas)
{
    const struct
    {
        const char* Name;
        QJsonObject Fault;
        bool EndMessage;
        TLogLevel Level;
        QString Line;
    } cases[] = {
        {"a status other than 2xx", FakeFault::status(500), true, Warning,
         "TViewModelVariants.GetData: the store gave no \"product\""},
        {"no product in the answer", FakeFault::nullNode("product"), true, Warning,
         "TViewModelVariants.GetData: the store gave no \"product\""},
        {"a dropped connection", FakeFault::drop(), false, TTestLogRecorder::Exception,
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

        EXPECT_EQ(log.Messages(),
                  c.EndMessage ? (QList<TQzMessageID> {2, 6}) : (QList<TQzMessageID> {2}));
        EXPECT_TRUE(Logged(c.Level, c.Line)) << c.Line.toStdString();
        EXPECT_EQ(viewModel->GetViewData().RecordCount(), 0);
        EXPECT_EQ(Rows("SELECT id, title FROM variants"),
                  QStringList {"gid://shopify/ProductVariant/200101 | Cached"});

        // The next refresh works as ever.
        viewModel->Refresh({{"ProductID", FakeCatalogue::productId(1001)}});
        EXPECT_EQ(ViewIds(*viewModel), QStringList {FakeCatalogue::variantId(200101)});
    }
}
