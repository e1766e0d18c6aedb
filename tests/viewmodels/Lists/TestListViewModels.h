#pragma once

// Header-only: what the tests of the list view models share. They run over a
// real cache file and the fake store, with a thumbnail manager; a cache
// manager is there only when a test registers one.

#include "FakeStore.h"
#include "Qz.FMX.Platform.h"
#include "Shopify.CacheManager.h"
#include "Shopify.Grid.Thumbs.h"
#include "Shopify.ViewModel.h"
#include "TestCacheDatabase.h"
#include "TestCore.h"
#include "TestLogRecorder.h"
#include "TestModels.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QString>

#include <gtest/gtest.h>

#include <memory>

// The query text of an entry of the store's request log.
inline QString QueryOf(const QJsonObject& ALogEntry)
{
    return QJsonDocument::fromJson(ALogEntry["body"].toString().toUtf8())["query"].toString();
}

// TListViewModel is the view model under test (or a test class over it).
template <class TListViewModel> class ListViewModelTest : public FakeStoreTest
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        FCore->SetDataConnection(FDatabase.App());
        FCore->SetGridThumbsManager(FThumbsManager);
        FLogRecorder->Take();
    }

    void TearDown() override
    {
        // Nothing of a test may still wait for the store.
        store().release();
        EXPECT_TRUE(WaitForPoolIdle());
        FViewModel.reset();
        if (FCacheManager) {
            FCacheManager->Clear();
            TPlatformServicesHelper::HRemovePlatformService(ICacheManager::IID());
        }
    }

    void Make() { FViewModel = TViewModel::Create<TListViewModel>(); }

    // Refreshes and waits until the refresh has ended.
    bool RefreshAndWait(const TModelArgs& AArgs = {})
    {
        TestListenerLog log(*FViewModel);
        FViewModel->Refresh(AArgs);
        return log.WaitFor(TViewModelMessages::CViewDataChanged);
    }

    // A cache manager registered where the view model looks for it.
    TCacheManager& RegisterCacheManager()
    {
        FCacheManager = std::make_shared<TCacheManager>();
        TPlatformServicesHelper::HAddPlatformService<ICacheManager>(ICacheManager::IID(),
                                                                    FCacheManager);
        return *FCacheManager;
    }

    TFDMemTable& View() { return FViewModel->GetViewData(); }

    std::shared_ptr<TTestLogRecorder> FLogRecorder = TTestLogRecorder::Shared();
    TTestCoreScope FCore;
    TestStoreConnection FConnection;
    TestCacheDatabase FDatabase;
    std::shared_ptr<TGridThumbsManager> FThumbsManager = std::make_shared<TGridThumbsManager>();
    std::shared_ptr<TCacheManager> FCacheManager;
    std::unique_ptr<TListViewModel> FViewModel;
};
