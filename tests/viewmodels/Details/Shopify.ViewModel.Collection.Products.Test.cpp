/*
 * Tests the collection-products view model against a fake store. It covers how Refresh reads the
 * current collection's rule set from a parent bind source, how the models' messages are passed on,
 * how the shared sort-order model is found, and how product pictures are downloaded into the image
 * cache. Each test gets a fresh fixture with its own temporary image directory and a new view
 * model. TCollectionsList plays the screen's collections list, and TImageLog records the pictures
 * announced. The fake store's request log shows whether anything reached the network.
 */
#include "Qz.DB.h"
#include "Qz.Data.Model.h"
#include "Qz.Variants.h"
#include "Shopify.Cache.Image.h"
#include "Shopify.Model.Collection.Products.h"
#include "Shopify.Model.Collection.SortOrder.h"
#include "Shopify.ViewModel.Collection.Products.h"
#include "TestModels.h"
#include "TestTempDir.h"
#include "TestWaits.h"

#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

namespace {

// Two TAG rules joined disjunctively; the tests expect Count() to be 2 and the second rule's
// condition to be "limited".
const QString SaleRules
    = QStringLiteral(R"({"appliedDisjunctively":true,"rules":[)"
                     R"({"column":"TAG","relation":"EQUALS","condition":"sale"},)"
                     R"({"column":"TAG","relation":"EQUALS","condition":"limited"}]})");

// The pictures that CImageLoaded announced.
class TImageLog
{
public:
    // Subscribes on construction and unsubscribes in the destructor, so the listener must outlive
    // the log; copying is deleted so that no second object unsubscribes the same handler.
    explicit TImageLog(TQzMessageListener& AListener)
        : FListener(AListener)
    {
        FListener.Subscribe(TQzMessageListenerEvent(this, &TImageLog::OnMessage));
    }
    ~TImageLog() { FListener.UnSubscribe(TQzMessageListenerEvent(this, &TImageLog::OnMessage)); }
    TImageLog(const TImageLog&) = delete;
    TImageLog& operator=(const TImageLog&) = delete;

    QList<TImageLoadInfo> Loaded;

private:
    // Only CImageLoaded is recorded; one carrying another payload type fails the test, and
    // ASSERT_NE returns before anything is appended.
    void OnMessage(TQzMessageID AMsgID, const TMessageBase* AData)
    {
        if (AMsgID != TViewModelMessages::CImageLoaded)
            return;
        const auto* message = dynamic_cast<const TValueMessage<TImageLoadInfo>*>(AData);
        ASSERT_NE(message, nullptr);
        Loaded.append(message->Value());
    }

    TQzMessageListener& FListener;
};

// The collections list as the screen's bind source shows it: id and ruleSet.
class TCollectionsList
{
public:
    TCollectionsList()
    {
        // The table is opened once its fields exist, so rows can be appended right away.
        TQzDataSetHelper::HCreateField(FTable, "id", TFieldType::WideString, 64);
        TQzDataSetHelper::HCreateField(FTable, "ruleSet", TFieldType::WideMemo);
        FTable.Open();
    }

    // Appends a row and makes it the current one.
    void Show(const QString& AID, const QVariant& ARuleSet)
    {
        FTable.Append();
        FTable.FieldByName("id").SetValue(AID);
        FTable.FieldByName("ruleSet").SetValue(ARuleSet);
        FTable.Post();
    }

    TBindSourceDB& BindSource() { return FBindSource; }

private:
    TFDMemTable FTable;
    // Declared after FTable, so it is built after the table whose address it takes.
    TBindSourceDB FBindSource {&FTable};
};

class ViewModelCollectionProductsTest : public FakeStoreTest
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        // Pictures stored in one test land in that test's own temporary directory and are not seen
        // by the next.
        ImageCache().SetCacheDir(FImages.path());
    }

    static TImageLoadInfo Picture(const QString& AFileName)
    {
        // The sender is the address of FSender, which a test compares against the announced info;
        // the URL carries a version query, as a CDN link does.
        return TImageLoadInfo::Create(&FSender, FakeCatalogue::productId(1001), AFileName,
                                      store().cdnUrl("shop/products/" + AFileName)
                                          + "?v=1656670830");
    }
    // Runs main-thread calls until every download has ended and announced
    // itself.
    static void WaitForDownloads() { ASSERT_TRUE(WaitForPoolIdle()); }

    static inline const int FSender = 0;
    TestTempDir FImages;
    TestStoreConnection FConnection;
    // Each test starts with a view model of its own.
    const std::unique_ptr<TViewModelCollectionProducts> FViewModel
        = TViewModel::Create<TViewModelCollectionProducts>();
};

} // namespace

TEST_F(ViewModelCollectionProductsTest, TheRuleSetIsTheCurrentCollectionsAtTheLastRefresh)
{
    // Each case other than "rules" should leave no rules and FAppliedDisjunctively false.
    const struct
    {
        const char* Name;
        QVariant RuleSet;
        qsizetype Rules;
    } cases[] = {
        {"rules", SaleRules, 2},
        {"Null", VarNull(), 0},
        {"empty text", QString(), 0},
        {"the text null", "null", 0},
        {"the text NULL", "NULL", 0},
        {"the text Null", "Null", 0},
        {"no rules", R"({"appliedDisjunctively":false,"rules":[]})", 0},
    };
    TCollectionsList list;
    // Refresh reads the parent's current row, which is the one Show has just posted.
    FViewModel->SetParentDataSet(&list.BindSource());
    list.Show(FakeCatalogue::collectionId(5059), SaleRules);
    FViewModel->Refresh();
    ASSERT_EQ(FViewModel->GetRuleSet().Count(), 2);
    const TShopifyRules& second = *FViewModel->GetRuleSet().Rules().at(1);
    EXPECT_EQ(second.FColumn, "TAG");
    EXPECT_EQ(second.FRelation, "EQUALS");
    EXPECT_EQ(second.FCondition, "limited");

    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // A rule-based collection first, so that a stale rule set would show.
        list.Show(FakeCatalogue::collectionId(5059), SaleRules);
        FViewModel->Refresh();
        ASSERT_EQ(FViewModel->GetRuleSet().Count(), 2);

        // Collection 5001 with the case's rule set replaces the rule-based row as the current one.
        list.Show(FakeCatalogue::collectionId(5001), c.RuleSet);
        FViewModel->Refresh();
        const TShopifyRuleSet& ruleSet = FViewModel->GetRuleSet();
        EXPECT_EQ(ruleSet.Count(), c.Rules);
        // FAppliedDisjunctively is expected true only when rules were read; in "no rules" the JSON
        // itself says false.
        EXPECT_EQ(ruleSet.FAppliedDisjunctively, c.Rules > 0);
    }
    // A text that is no JSON is an error, and leaves no rules behind.
    list.Show(FakeCatalogue::collectionId(5059), "{\"rules\":[");
    // After a malformed rule set the view model holds no rules, not those of the earlier refresh.
    EXPECT_ANY_THROW(FViewModel->Refresh());
    EXPECT_EQ(FViewModel->GetRuleSet().Count(), 0);

    // Without a parent, or once it is gone, the rule set stays empty.
    list.Show(FakeCatalogue::collectionId(5059), SaleRules);
    FViewModel->SetParentDataSet(nullptr);
    FViewModel->Refresh();
    EXPECT_EQ(FViewModel->GetRuleSet().Count(), 0);
    {
        // Destroyed at the closing brace, while the view model still holds its bind source.
        TCollectionsList gone;
        gone.Show(FakeCatalogue::collectionId(5059), SaleRules);
        FViewModel->SetParentDataSet(&gone.BindSource());
    }
    FViewModel->Refresh();
    EXPECT_EQ(FViewModel->GetRuleSet().Count(), 0);
    // None of these refreshes passed a collection id, so the store must not have been asked.
    EXPECT_TRUE(store().requestLog().isEmpty()) << "no collection id, no request";
}

TEST_F(ViewModelCollectionProductsTest, TheModelsMessagesArePassedOn)
{
    TestListenerLog log(*FViewModel);
    // CRefreshRequested is sent during the call; the loaded message arrives later from the pool.
    FViewModel->Refresh({{TModelArgNames::CollectionID, FakeCatalogue::collectionId(5001)}});
    EXPECT_EQ(log.Messages(), QList<TQzMessageID> {TViewModelMessages::CRefreshRequested});
    ASSERT_TRUE(log.WaitFor(TViewModelMessages::CCollectionProductsLoaded));
    TFDMemTable& products = FViewModel->GetProductsDS();
    // A full page of CMaxProducts rows is expected.
    EXPECT_EQ(products.RecordCount(), TModelCollectionProducts::CMaxProducts);
    products.First();
    EXPECT_EQ(products.FieldByName("id").AsString(), FakeCatalogue::productId(1001));

    // The search text and the collection go where the search model reads them.
    FViewModel->SearchProducts(FakeCatalogue::collectionId(5001), "oak crate");
    ASSERT_TRUE(log.WaitFor(TViewModelMessages::CProductSearchFinished));
    // Waiting for the pool makes the request log complete before it is read.
    ASSERT_TRUE(WaitForPoolIdle());
    EXPECT_EQ(log.Messages(),
              (QList<TQzMessageID> {TViewModelMessages::CRefreshRequested,
                                    TViewModelMessages::CCollectionProductsLoaded,
                                    TViewModelMessages::CProductSearchFinished}));
    ASSERT_FALSE(FViewModel->GetQueryProducts().empty());
    for (const auto& product : FViewModel->GetQueryProducts()) {
        EXPECT_TRUE(product->FTitle.startsWith("Oak "));
        EXPECT_TRUE(product->FTitle.endsWith(" Crate"));
    }
    const QList<QJsonObject> requests = store().requestLog();
    // One request for the collection's products and one for the search.
    ASSERT_EQ(requests.size(), 2);
    const QString search = requests[1]["body"].toString();
    // The body holds the GraphQL query as JSON text, so its quotes appear escaped.
    EXPECT_TRUE(search.contains(R"(query: \"oak crate\")")) << search.toStdString();
    EXPECT_TRUE(search.contains(
        QString(R"(inCollection(id: \"%1\"))").arg(FakeCatalogue::collectionId(5001))))
        << search.toStdString();

    // A blank search asks nothing; the model keeps its results.
    FViewModel->SearchProducts(FakeCatalogue::collectionId(5001), QString());
    ASSERT_TRUE(WaitForPoolIdle());
    EXPECT_EQ(store().requestLog().size(), 2);
    EXPECT_FALSE(FViewModel->GetQueryProducts().empty());
}

TEST_F(ViewModelCollectionProductsTest, TheSortOrdersAreTheSharedOnesWhenSomebodyMadeThem)
{
    // With the factory emptied, the view model returns null and does not create a sort-order
    // model.
    FreeModelFactory();
    EXPECT_EQ(FViewModel->GetSortOrderModel(), nullptr);
    EXPECT_EQ(FViewModel->GetSortOrderBindSource(), nullptr);
    // Passing true makes the factory create the model the view model then returns.
    TModelCollectionSortOrder* shared = ModelFactory().GetModel<TModelCollectionSortOrder>(true);
    EXPECT_EQ(FViewModel->GetSortOrderModel(), shared);
    EXPECT_EQ(FViewModel->GetSortOrderBindSource(), &shared->GetBindSource());
    // Freed again so the shared model does not reach other tests.
    FreeModelFactory();
}

TEST_F(ViewModelCollectionProductsTest, AMissingPictureIsStoredAndAnnouncedOnlyFromA200Answer)
{
    store().setFile("shop/products/gone.png", 404);
    const QByteArray cachedBytes = "kept as it is";
    // A picture already cached; its bytes must stay as they are.
    ASSERT_TRUE(ImageCache().Add("cached.png", cachedBytes, true));
    TImageLoadInfo blank = Picture("p1001-1.png");
    blank.FUrl = " ";
    TImageLoadInfo outside = Picture("p1001-1.png");
    outside.FFileName = "../p1001-1.png";

    const struct
    {
        const char* Name;
        TImageLoadInfo Info;
        // Only the 404 case reaches the store, and it must still announce nothing.
        int Requests;
    } quiet[] = {
        {"nothing to load", blank, 0},
        {"no plain file name", outside, 0},
        {"cached", Picture("cached.png"), 0},
        {"404", Picture("gone.png"), 1},
    };
    TImageLog images(*FViewModel);
    for (const auto& c : quiet) {
        SCOPED_TRACE(c.Name);
        store().reset();
        // reset() clears the fake store's file answers as well as its log, so the 404 is set up
        // again.
        store().setFile("shop/products/gone.png", 404);
        FViewModel->RefreshImage(c.Info);
        WaitForDownloads();
        EXPECT_EQ(store().requestLog().size(), c.Requests);
        EXPECT_TRUE(images.Loaded.isEmpty());
    }
    // The 404 answer leaves no file in the cache.
    EXPECT_FALSE(ImageCache().GetExists("gone.png"));
    EXPECT_EQ(FImages.read("cached.png"), cachedBytes);

    const TImageLoadInfo info = Picture("p1001-1.png");
    FViewModel->RefreshImage(info);
    // The announcement comes before the pool is idle, so it is awaited first.
    ASSERT_TRUE(TMainThread::WaitFor([&] { return !images.Loaded.isEmpty(); }, CTestSettleMs));
    WaitForDownloads();
    ASSERT_EQ(images.Loaded.size(), 1);
    const TImageLoadInfo& loaded = images.Loaded.first();
    // The sender pointer passes through the download unchanged.
    EXPECT_EQ(loaded.FSender, &FSender);
    EXPECT_EQ(loaded.FId, info.FId);
    EXPECT_EQ(loaded.FFileName, info.FFileName);
    EXPECT_EQ(loaded.FUrl, info.FUrl);
    EXPECT_TRUE(ImageCache().GetExists("p1001-1.png"));
    // The stored bytes begin with the PNG signature.
    EXPECT_TRUE(FImages.read("p1001-1.png").startsWith("\x89PNG"));
    EXPECT_EQ(store().fileHits("shop/products/p1001-1.png"), 1);

    // Now cached: no second download.
    FViewModel->RefreshImage(info);
    WaitForDownloads();
    // A cached picture is neither fetched nor announced again.
    EXPECT_EQ(store().fileHits("shop/products/p1001-1.png"), 1);
    EXPECT_EQ(images.Loaded.size(), 1);
}

TEST_F(ViewModelCollectionProductsTest, ADownloadThatEndsAfterTheViewModelIsGoneIsOnlyStored)
{
    store().setFile("shop/products/late.png", 200, 300);
    auto viewModel = TViewModel::Create<TViewModelCollectionProducts>();
    viewModel->RefreshImage(Picture("late.png"));
    // The request has reached the store before the view model is destroyed, so the download is
    // still running when it goes.
    ASSERT_TRUE(store().waitForRequests(1));
    viewModel.reset();

    WaitForDownloads();
    EXPECT_TRUE(ImageCache().GetExists("late.png"));
}
