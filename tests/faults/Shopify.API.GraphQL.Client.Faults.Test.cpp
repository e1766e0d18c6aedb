// The store refuses the access token in the middle of a session, to whichever
// request meets it first: a page of a cache task, a detail load, an edit.
// From then on nothing goes out with that token, from any part of the
// application, until a connection test passes with it; the user is told
// once. The cache tasks wait meanwhile, and go on once the test has passed.

#include "QtPrinters.h"
#include "Qz.FMX.Platform.h"
#include "Shopify.CacheManager.h"
#include "Shopify.CacheTask.Paged.h"
#include "Shopify.CacheTask.Products.h"
#include "Shopify.Model.h"
#include "Shopify.MutationController.h"
#include "Shopify.ViewModel.InventoryItem.h"
#include "StoreFaults.h"
#include "TestCacheStore.h"
#include "TestCore.h"
#include "TestModels.h"
#include "TestNotificationCenter.h"
#include "TestWaits.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class RefusedTokenTest;

struct TRefusedTokenCase
{
    const char* Name;
    // Sends one request of its kind and waits until the application is done with it.
    void (RefusedTokenTest::*Ask)();
};

void PrintTo(const TRefusedTokenCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Name;
}

class RefusedTokenTest : public FakeStoreTest,
                         public ::testing::WithParamInterface<TRefusedTokenCase>
{
public:
    // The products cache task, until the manager has dropped it or the task
    // that runs waits for the token.
    void FillCache()
    {
        FManager->AddTask(std::make_unique<TProductCacheTask>(), true);
        ASSERT_TRUE(TMainThread::WaitFor([this] { return CacheSettled(); }, CTestSettleMs));
    }
    bool CacheSettled() const
    {
        const TCacheTask* running = FManager->GetActiveTask();
        return FManager->GetCount() == 0 || (running && running->IsWaitingForToken());
    }

    // An inventory item's details, asked of the store.
    void LoadItem()
    {
        FItem->Refresh({{"InventoryID", FakeCatalogue::inventoryItemId(400101)},
                        TModelParamsHelper::ReloadData(true)});
        ASSERT_TRUE(WaitForPoolIdle());
    }

    // A product's new title, through the mutation queue, until its finish event.
    void RenameProduct()
    {
        const std::shared_ptr<int> finished = std::make_shared<int>(0);
        std::unique_ptr<TMutationItem> item = FCore->MutationController().CreateMutation();
        const QString id = FakeCatalogue::productId(1001);
        item->SetMutationName(QStringLiteral("productUpdate"));
        item->SetID(TShopifyID(id));
        item->SetInputQuery(QStringLiteral(
            "mutation productUpdate($input: ProductInput!) { productUpdate(input: $input) { "
            "product { id title } userErrors { field message } } }"));
        item->SetInputVariable(
            QStringLiteral(R"({"input":{"id":"%1","title":"Renamed"}})").arg(id));
        item->SetOnFinish([finished](TShopifyMutation&, TShopifyPayload&) { ++*finished; });
        ASSERT_TRUE(FCore->MutationController().AddMutation(std::move(item)));
        ASSERT_TRUE(TMainThread::WaitFor([finished] { return *finished == 1; }, CTestSettleMs));
    }

protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        UseTheRegisteredDatabase(*FCore);
        FCore->SetNotificationCenter(FNotices);
        RegisterCacheManager(FManager);
        FItem = TViewModel::Create<TViewModelInventoryItem>();
    }

    void TearDown() override
    {
        FItem.reset();
        UnregisterCacheManager(*FManager);
        // The store takes the token again from here on, whatever the test left.
        store().reset();
        EXPECT_TRUE(FCore->Connection().TestConnection());
        EXPECT_TRUE(WaitForPoolIdle());
        FreeModelFactory();
    }

    TTestCacheStore FCache;
    TTestCoreScope FCore;
    const std::shared_ptr<TTestNotificationCenter> FNotices
        = std::make_shared<TTestNotificationCenter>();
    const std::shared_ptr<TCacheManager> FManager = std::make_shared<TCacheManager>();
    std::unique_ptr<TViewModelInventoryItem> FItem;
};

} // namespace

TEST_P(RefusedTokenTest, NothingMoreGoesOutWithTheTokenUntilATestPassesAndTheUserIsToldOnce)
{
    store().queueFault(RefusedTokenFault());
    (this->*GetParam().Ask)();
    ASSERT_EQ(store().requestLog().size(), 1);
    EXPECT_EQ(store().requestLog()[0]["status"].toInt(), 401);

    // Whatever the application asks of the store now stays home.
    FillCache();
    LoadItem();
    RenameProduct();
    QStringList sent;
    for (const QJsonObject& entry : store().requestLog())
        sent.append(QueryOf(entry));
    EXPECT_EQ(sent.size(), 1) << sent.join('\n').toStdString();
    TMainThread::ProcessPendingCalls();
    EXPECT_EQ(FNotices->Notices,
              QList<TTestNotice>({{TMsgDlgType::mtError,
                                   "The store refused the access token (StatusCode: 401; "
                                   "StatusText: Unauthorized; [API] Invalid API key or access "
                                   "token (unrecognized login or wrong password)); nothing is "
                                   "sent with it until the connection is changed or tested in "
                                   "the settings",
                                   QString()}}));

    // A connection test is sent, and once it passes the token goes out again:
    // the cache task that waited fills the cache.
    ASSERT_TRUE(FCore->Connection().TestConnection());
    LoadItem();
    ASSERT_TRUE(TMainThread::WaitFor([this] { return FManager->GetCount() == 0; }, CTestSettleMs));
    QStringList roots;
    for (const QJsonObject& entry : store().requestLog().mid(2))
        roots += entry["rootFields"].toVariant().toStringList();
    EXPECT_EQ(roots.count("inventoryItem"), 1) << roots.join(' ').toStdString();
    EXPECT_EQ(FCache.Value("SELECT COUNT(*) FROM products").toInt(), FakeCatalogue::Products);
}

INSTANTIATE_TEST_SUITE_P(
    MidSession, RefusedTokenTest,
    ::testing::Values(TRefusedTokenCase {"ACacheTaskPage", &RefusedTokenTest::FillCache},
                      TRefusedTokenCase {"ADetailLoad", &RefusedTokenTest::LoadItem},
                      TRefusedTokenCase {"AnEdit", &RefusedTokenTest::RenameProduct}),
    [](const ::testing::TestParamInfo<TRefusedTokenCase>& AInfo) {
        return std::string(AInfo.param.Name);
    });
