// The lookups and the product search against a throttled store: the request
// goes again once the store's bucket allows it, and the model gets its data.

#include "QtPrinters.h"
#include "Shopify.Model.API.QueryProducts.h"
#include "Shopify.Model.Collection.Manual.h"
#include "Shopify.Model.Collection.Products.h"
#include "Shopify.Model.Product.Data.h"
#include "Shopify.Model.Product.Options.h"
#include "TestModels.h"
#include "TestWaits.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

class StoreQueryTest : public FakeStoreTest
{
protected:
    // Held for the fixture's lifetime, so each model talks to the fake store.
    const TestStoreConnection FConnection;
};

// Starts a load and returns whether it has loaded.
using TStartLoad = std::function<std::function<bool()>()>;

// The returned function builds the model only when it is called, and keeps the model alive in a
// shared pointer captured by the check. The load can therefore finish after the starter returns,
// and the check always reads that same model.
template <class TModel>
TStartLoad Load(const TModelArgs& AArgs, std::function<bool(const TModel&)> ALoaded)
{
    return [AArgs, ALoaded] {
        auto model = std::make_shared<TModel>();
        model->Refresh(AArgs);
        return std::function<bool()>([model, ALoaded] { return ALoaded(*model); });
    };
}

} // namespace

TEST_F(StoreQueryTest, AThrottledLookupOrSearchIsAskedAgainAndLoads)
{
    const struct
    {
        const char* Name;
        TStartLoad Start;
    } cases[] = {
        {"product data",
         Load<TModelProductData>({},
                                 [](const TModelProductData& AModel) {
                                     // Product data counts as loaded only once it is Done and its
                                     // vendor list is filled.
                                     return AModel.GetState() == TModelState::Done
                                         && !AModel.Vendors().isEmpty();
                                 })},
        {"manual collections",
         Load<TModelCollectionManual>({},
                                      [](const TModelCollectionManual& AModel) {
                                          return AModel.GetState() == TModelState::Done
                                              && !AModel.GetTitles().isEmpty();
                                      })},
        {"product options",
         Load<TModelProductOptions>({{"ProductID", FakeCatalogue::productId(1002)}},
                                    [](const TModelProductOptions& AModel) {
                                        return AModel.GetViewData().RecordCount() > 0;
                                    })},
        {"collection products",
         Load<TModelCollectionProducts>({{"CollectionID", FakeCatalogue::collectionId(5001)}},
                                        [](const TModelCollectionProducts& AModel) {
                                            return AModel.GetViewData().RecordCount() > 0;
                                        })},
        {"product search",
         Load<TModelQueryProducts>(
             {{"QueryArgs", "title:Oak*"}},
             [](const TModelQueryProducts& AModel) { return !AModel.Items().empty(); })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Each case starts from a reset store whose next request will be throttled.
        store().reset();
        store().throttleNext(1);
        const std::function<bool()> loaded = c.Start();
        EXPECT_TRUE(TMainThread::WaitFor(loaded, CTestSettleMs));
        ASSERT_TRUE(WaitForPoolIdle());
        const QList<QJsonObject> requests = store().requestLog();
        // Exactly two requests are expected: the throttled first one, and a repeat with the same
        // body that goes through.
        ASSERT_EQ(requests.size(), 2);
        EXPECT_TRUE(requests[0]["throttled"].toBool());
        EXPECT_FALSE(requests[1]["throttled"].toBool());
        EXPECT_EQ(requests[1]["body"], requests[0]["body"]);
    }
}
