#pragma once

// What the tests of the inventory frames share: the fake store (reset before
// each test), a core with a real mutation controller whose error reports are
// kept (the composition root shows each as an error toast), a real cache
// file, the store connection, the application's settings with one active
// connection, and the mutations and levels of the store. TestVariantsHost
// plays the variants frame around the inventory tab. Main thread only.

#include "../Common/ScreensTestSupport.h"
#include "FakeStore.h"
#include "Frame.Detail.h"
#include "Frame.Inventory.LevelLocation.h"
#include "Frame.Inventory.Main.h"
#include "Frame.Inventory.Quantity.h"
#include "Qz.Data.Model.h"
#include "Qz.FMX.VerticalGrid.h"
#include "Shopify.Config.h"
#include "Shopify.Model.h"
#include "Shopify.Settings.h"
#include "Shopify.ViewModel.InventoryLevels.h"
#include "Shopify.ViewModel.Variants.h"
#include "TestCacheDatabase.h"
#include "TestCore.h"
#include "TestModels.h"
#include "TestTempDir.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtTest/QTest>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

namespace InventoryTestIds {

inline QString Item(int ANumber)
{
    return FakeCatalogue::inventoryItemId(ANumber);
}
inline QString Location(int ANumber)
{
    return FakeCatalogue::locationId(ANumber);
}
inline QString Level(int ALocation, int AItem)
{
    return FakeCatalogue::inventoryLevelId(ALocation, AItem);
}

} // namespace InventoryTestIds

// Frees the shared models when it goes, after the frames that use them.
struct TestModelFactoryScope
{
    TestModelFactoryScope() = default;
    ~TestModelFactoryScope() { FreeModelFactory(); }
    TestModelFactoryScope(const TestModelFactoryScope&) = delete;
    TestModelFactoryScope& operator=(const TestModelFactoryScope&) = delete;
};

class InventoryTest : public FakeStoreTest
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        FCore->SetDataConnection(FDatabase.App());
        FCore->MutationController().SetOnError([this](TShopifyMutation&, const QString& AMessage) {
            const std::lock_guard lock(FErrorsLock);
            FErrors.append(AMessage);
        });
        TAppSettings::ResetInstance(FSettingsFolder.path());
        AppSettings()->SetDisableEvents(true);
        TConfigItem* config = AppSettings()->CreateItem();
        config->SetConfigName(QStringLiteral("Inventory test"));
        AppSettings()->Activate(config->ConfigName());
    }

    void TearDown() override
    {
        // Nothing of a test may still wait for the store.
        store().release();
        EXPECT_TRUE(WaitForPoolIdle());
    }

    ~InventoryTest() override
    {
        TAppSettings::ResetInstance();
        TShopifyConfig::Reset();
    }

    static void SetShowIDs(bool AValue) { AppSettings()->GetActiveConfig()->SetShowIDs(AValue); }

    // The error reports of the mutation controller so far.
    QStringList Errors()
    {
        const std::lock_guard lock(FErrorsLock);
        return FErrors;
    }

    // The mutations the store has received, in order.
    static QList<QJsonObject> Mutations()
    {
        QList<QJsonObject> mutations;
        for (const QJsonObject& entry : store().requestLog()) {
            if (entry["operationType"].toString() == QStringLiteral("mutation"))
                mutations.append(entry);
        }
        return mutations;
    }
    // Runs the event loop until the store has answered ACount mutations (true)
    // or ten seconds have passed.
    static bool WaitForMutations(int ACount)
    {
        return QTest::qWaitFor(
            [ACount] {
                int answered = 0;
                for (const QJsonObject& mutation : Mutations())
                    answered += mutation["status"].isNull() ? 0 : 1;
                return answered >= ACount;
            },
            10000);
    }
    // Sends what is still queued, then the mutations the store received.
    QList<QJsonObject> AllMutationsSent()
    {
        FCore->ShutDownMutationController();
        return Mutations();
    }

    // The store's available quantity of the item per location id.
    static QMap<QString, int> StoreLevels(int AItem)
    {
        const TestHttpReply reply = store().postGraphQL(
            QStringLiteral("{ inventoryItem(id: \"%1\") { inventoryLevels(first: 10) "
                           "{ edges { node { available location { id } } } } } }")
                .arg(InventoryTestIds::Item(AItem)));
        QMap<QString, int> levels;
        const QJsonArray edges
            = reply.json()["data"]["inventoryItem"]["inventoryLevels"]["edges"].toArray();
        for (const QJsonValue& edge : edges)
            levels.insert(edge["node"]["location"]["id"].toString(),
                          edge["node"]["available"].toInt());
        return levels;
    }

    // The text of a location frame's row.
    static QString RowText(const TFrameInventoryLevelLocation& AFrame, const QString& AKey)
    {
        return AFrame.Grid()->GetRowValue(AFrame.RowKey(AKey)).toString();
    }

    std::mutex FErrorsLock;
    QStringList FErrors;
    TestStyleSheet FSheet {RegisteredAppSheet()};
    TestTempDir FSettingsFolder;
    TTestCoreScope FCore;
    TestStoreConnection FConnection;
    TestCacheDatabase FDatabase;
    TestModelFactoryScope FModels;
};

// Plays the variants frame around the inventory tab: the variants of a
// product (the real view model, over the cache and the fake store), a bind
// source over them, and the inventory tab made with that bind source in a
// window, the variants' view model its parent's. Unless told to leave it
// free, the host takes the bind source's data-change event and, as the
// variants frame does, updates the tab whenever the current variant's
// inventory item changes.
class TestVariantsHost
{
public:
    static constexpr QSize CWindowSize {560, 640};

    explicit TestVariantsHost(bool ATakeDataChange = true)
    {
        Window.resize(CWindowSize);
        auto* layout = new QVBoxLayout(&Window);
        layout->setContentsMargins(0, 0, 0, 0);
        if (ATakeDataChange)
            Source.DataSource()->OnDataChange = [this](TDataSource&, TField*) {
                VariantDataChange();
            };
        FFrame = TFrameDetail::Create<TFrameInventoryMain>(&Source, &Window);
        FFrame->SetParentViewModel(Variants.get());
        layout->addWidget(FFrame);
        FFrame->Show();
        Window.show();
    }
    ~TestVariantsHost()
    {
        Source.DataSource()->OnDataChange = nullptr;
        delete FFrame.data();
    }
    TestVariantsHost(const TestVariantsHost&) = delete;
    TestVariantsHost& operator=(const TestVariantsHost&) = delete;

    TFrameInventoryMain& Frame() const { return *FFrame; }
    TFrameInventoryQuantity& Quantity() const { return *FFrame->QuantityFrame(); }
    TViewModelInventoryLevels& Levels() const { return Quantity().LevelsViewModel(); }
    QList<TFrameInventoryLevelLocation*> LocationFrames() const
    {
        return Quantity().LocationFrames();
    }
    // The current variant's inventory item.
    QString CurrentItem() const
    {
        return Variants->GetViewData().FieldByName(QStringLiteral("inventory_item_id")).AsString();
    }

    // Loads the product's variants and shows the inventory of the first;
    // true once its levels are shown and no answer of the store is on its
    // way (the tab follows the variant rows as they fill in).
    bool Load(int AProduct)
    {
        Variants->Refresh({{TModelArgNames::ProductID, FakeCatalogue::productId(AProduct)}});
        if (!WaitForPoolIdle())
            return false;
        if (CurrentItem() != FShownItem)
            ShowInventory();
        return WaitForPoolIdle() && Levels().GetInventoryID() == CurrentItem()
            && !LocationFrames().isEmpty();
    }

    // The tab shows the current variant's inventory item, as the variants
    // frame's update asks it to.
    void ShowInventory()
    {
        FShownItem = CurrentItem();
        FFrame->UpdateView(
            {{TModelArgNames::InventoryID, FShownItem}, TModelParamsHelper::ReloadData(false)});
    }

    QWidget Window;
    std::unique_ptr<TViewModelVariants> Variants = TViewModel::Create<TViewModelVariants>();
    TBindSourceDB Source {&Variants->GetViewData()};

private:
    void VariantDataChange()
    {
        if (CurrentItem() != FShownItem)
            ShowInventory();
    }

    QPointer<TFrameInventoryMain> FFrame;
    QString FShownItem;
};
