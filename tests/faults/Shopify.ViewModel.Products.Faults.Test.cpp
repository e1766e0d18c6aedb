// The products list asking the store for its first page, the cache being
// empty, while the store misbehaves: the refresh still ends (the screen does
// not wait for ever), the failure is logged, the view and the cache hold the
// same rows and nothing half-read, and the next refresh fills both with the
// page once.

#include "Qz.FMX.Platform.h"
#include "Shopify.Model.h"
#include "Shopify.ViewModel.Products.h"
#include "StoreFaults.h"
#include "TestCacheStore.h"
#include "TestCore.h"
#include "TestLogRecorder.h"
#include "TestModels.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class ProductsListStoreFaultTest : public FakeStoreTest,
                                   public ::testing::WithParamInterface<TStoreFault>
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        std::shared_ptr<IDataConnection> database;
        TPlatformServicesHelper::HSupportsPlatformService(IDataConnection::IID(), database);
        FCore->SetDataConnection(database);
        FViewModel = TViewModel::Create<TViewModelProducts>();
        // The lookups that the list asks the store for have come.
        ASSERT_TRUE(WaitForPoolIdle());
        store().reset();
        FLog->Take();
    }

    void TearDown() override
    {
        FViewModel.reset();
        store().release();
        EXPECT_TRUE(WaitForPoolIdle());
        FreeModelFactory();
    }

    void RefreshAndWait()
    {
        TestListenerLog messages(*FViewModel);
        FViewModel->Refresh();
        ASSERT_TRUE(messages.WaitFor(TViewModelMessages::CViewDataChanged));
    }

    QStringList ViewIds() const
    {
        return TViewModelChanges::GetFieldValues(FViewModel->GetViewData(), QStringLiteral("id"));
    }
    QStringList CachedIds()
    {
        QStringList ids;
        for (const QVariantList& row : FCache.Rows("SELECT id FROM products ORDER BY rowid"))
            ids.append(row.first().toString());
        return ids;
    }

    std::shared_ptr<TTestLogRecorder> FLog = TTestLogRecorder::Shared();
    TTestCacheStore FCache;
    TTestCoreScope FCore;
    std::unique_ptr<TViewModelProducts> FViewModel;
};

TEST_P(ProductsListStoreFaultTest, TheRefreshEndsLoggedAndTheNextOneFillsThePageOnce)
{
    const TStoreFault& fault = GetParam();
    fault.Arrange(store());
    RefreshAndWait();

    QStringList lines;
    for (const auto& [level, line] : FLog->Take())
        lines.append(line);
    EXPECT_TRUE(lines.contains(fault.ListReport)) << lines.join('\n').toStdString();
    // Errors beside the data leave the data usable.
    const QStringList shown
        = fault.Kind == TStoreFault::ErrorsWithData ? ProductIds(1001, 1050) : QStringList();
    EXPECT_EQ(ViewIds(), shown);
    EXPECT_EQ(CachedIds(), shown);

    RefreshAndWait();
    EXPECT_EQ(ViewIds(), ProductIds(1001, 1050));
    EXPECT_EQ(CachedIds(), ProductIds(1001, 1050));
}

INSTANTIATE_TEST_SUITE_P(StoreFaults, ProductsListStoreFaultTest, ::testing::ValuesIn(StoreFaults),
                         StoreFaultName);

} // namespace
