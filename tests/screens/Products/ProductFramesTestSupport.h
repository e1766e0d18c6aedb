#pragma once

// What the tests of the product detail frames share: a stand-in for the
// products screen that hosts one frame as a tab does. The products list view
// model runs over a real cache file and the fake store, its view table behind
// a bind source that the frames get as their owner; the core holds the store
// connection, a real mutation controller, the cache database, a thumbnail
// manager, a task manager and the styles module; the application's settings
// and image cache live in a temporary folder. Main thread only.

#include "../Common/ScreensTestSupport.h"
#include "FakeStore.h"
#include "Frame.Detail.h"
#include "Qz.Data.Model.h"
#include "Qz.FMX.Forms.h"
#include "Qz.FMX.Platform.h"
#include "Shopify.Cache.Image.h"
#include "Shopify.Classes.h"
#include "Shopify.Data.Styles.h"
#include "Shopify.Grid.Thumbs.h"
#include "Shopify.Settings.h"
#include "Shopify.Tasks.h"
#include "Shopify.ViewModel.Products.h"
#include "TestCacheDatabase.h"
#include "TestCore.h"
#include "TestModels.h"
#include "TestShots.h"
#include "TestTempDir.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtTest/QTest>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <memory>

class ProductFramesTest : public FakeStoreTest
{
protected:
    // A detail tab of the products screen on its 1600 x 1000 window.
    static constexpr QSize CTabSize {920, 260};
    static constexpr QSize CScreenSize {1600, 1000};
    static constexpr int CWaitMs = 10000;

    void SetUp() override
    {
        FakeStoreTest::SetUp();
        TAppSettings::ResetInstance(FSettings.path());
        ImageCache().SetCacheDir(TShopifyPath::GetCacheImageDir(store().storeName()));
        FCore->SetDataConnection(FDatabase.App());
        FCore->SetGridThumbsManager(FThumbs);
        FCore->SetTaskManager(FTasks);
        FCore->SetDataStyles(FStyles);
        FHost.setObjectName(QStringLiteral("host"));
        FHost.setStyleSheet(QStringLiteral("#host { background: #FFFFFF; }"));
        FHost.resize(CTabSize);
        auto* layout = new QVBoxLayout(&FHost);
        layout->setContentsMargins(0, 0, 0, 0);
        TApplicationHelper::HSetMainForm(&FHost);
    }

    void TearDown() override
    {
        delete FFrame;
        TApplicationHelper::HSetMainForm(nullptr);
        store().release();
        FTasks->Clear();
        EXPECT_TRUE(WaitForPoolIdle());
        FBindSource.reset();
        FViewModel.reset();
        // The shared lookups asked the store; the next test starts without them.
        FreeModelFactory();
        TAppSettings::ResetInstance(FSettings.path());
    }

    // The host as the window of a whole screen, 1600 x 1000 on the
    // application's grey, whose grids' thumbnail columns find their pictures;
    // the active store connection shows no ids. TearDownScreenHost undoes it.
    void SetUpScreenHost()
    {
        TPlatformServicesHelper::HAddPlatformService<IGridThumbsManager>(IGridThumbsManager::IID(),
                                                                         FThumbs);
        FHost.setStyleSheet(QStringLiteral("#host { background: #F4F6F8; }"));
        FHost.resize(CScreenSize);
        ShowIDs(false);
    }
    void TearDownScreenHost()
    {
        TPlatformServicesHelper::HRemovePlatformService(IGridThumbsManager::IID());
    }

    // The active store connection shows ids, or not.
    void ShowIDs(bool AValue)
    {
        TConfigItem* config = AppSettings()->CreateItem();
        config->SetConfigName(QStringLiteral("Test store"));
        config->SetShowIDs(AValue);
        AppSettings()->SetDisableEvents(true);
        AppSettings()->Activate(config->ConfigName());
    }

    // The products view model, which asks for the shop's lookups at once,
    // and the bind source over its view table; no rows yet.
    void MakeProducts()
    {
        FViewModel = TViewModel::Create<TViewModelProducts>();
        FBindSource = std::make_unique<TBindSourceDB>(&FViewModel->GetViewData());
    }

    // The first page of products, from the store.
    void LoadProducts()
    {
        TestListenerLog log(*FViewModel);
        FViewModel->Refresh();
        ASSERT_TRUE(log.WaitFor(TViewModelMessages::CViewDataChanged));
    }

    // The products view model with its first page.
    void OpenProducts()
    {
        MakeProducts();
        LoadProducts();
    }

    // Moves the view table to the product; false when the page lacks it.
    bool SelectProduct(int ANumber)
    {
        TFDMemTable& view = FViewModel->GetViewData();
        const QString id = FakeCatalogue::productId(ANumber);
        for (view.First(); !view.Eof(); view.Next()) {
            if (view.FieldByName(QStringLiteral("id")).AsString() == id)
                return true;
        }
        return false;
    }

    TField& Field(const QString& AName) { return FViewModel->GetViewData().FieldByName(AName); }

    // A frame of class T made as the screen makes its tabs, shown in the
    // host.
    template <class T> T* MakeFrame()
    {
        auto* frame = TFrameDetail::Create<T>(FBindSource.get(), &FHost);
        FFrame = frame;
        FHost.layout()->addWidget(frame);
        frame->Show();
        FHost.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&FHost));
        return frame;
    }

    // The screen's update of a tab for a product.
    static TModelArgs ProductArgs(int ANumber, bool AReloadData = false)
    {
        return {{TModelArgNames::ProductID, FakeCatalogue::productId(ANumber)},
                TModelParamsHelper::ReloadData(AReloadData)};
    }

    // The entries of the store's request log for one operation, in order.
    static QList<QJsonObject> Requests(const QString& AOperation)
    {
        QList<QJsonObject> found;
        for (const QJsonObject& entry : store().requestLog()) {
            if (entry["operationName"].toString() == AOperation
                || entry["rootFields"].toArray().contains(AOperation))
                found.append(entry);
        }
        return found;
    }
    // Waits until the store has been sent ACount requests of AOperation.
    static bool WaitForRequests(const QString& AOperation, int ACount = 1)
    {
        return QTest::qWaitFor([&] { return Requests(AOperation).size() >= ACount; }, CWaitMs);
    }
    // The variables of a request, as compact JSON.
    static QByteArray Variables(const QJsonObject& AEntry)
    {
        return QJsonDocument(AEntry["variables"].toObject()).toJson(QJsonDocument::Compact);
    }

    TestStyleSheet FSheet {RegisteredAppSheet()};
    TestTempDir FSettings;
    TTestCoreScope FCore;
    TestStoreConnection FConnection;
    TestCacheDatabase FDatabase {FakeStore::shared().storeName()};
    std::shared_ptr<TGridThumbsManager> FThumbs = std::make_shared<TGridThumbsManager>();
    std::shared_ptr<TTaskManager> FTasks = std::make_shared<TTaskManager>();
    std::shared_ptr<TdmStyles> FStyles = std::make_shared<TdmStyles>();
    std::unique_ptr<TViewModelProducts> FViewModel;
    std::unique_ptr<TBindSourceDB> FBindSource;
    QWidget FHost;
    QPointer<TFrameBase> FFrame;
};
