// An edit of every kind of cache row (a product's title, a variant's price,
// an inventory item's country of origin, a level's quantity) meets every way
// the store ends a change (taken; refused by a user error; a 500; a dropped
// connection; a 200 with errors and a null node; a refused token) at every
// moment that matters (its screen open; the store switched before the answer;
// the screen gone before the answer). The answer is held until the moment has
// come, so the order is the store's, never the clock's. Afterwards the store,
// the cache, the screen and the user's notices agree: a taken edit shows what
// the store answered (a price the store rounds, rounded), one not taken shows
// the value before it and leaves the row to be read again, an answer whose
// store's cache is closed leaves the row to be read again in that cache, and
// a screen opened later shows what the store holds. A Save with no new typing
// sends nothing.

#include "QtPrinters.h"
#include "Qz.Variants.h"
#include "Shopify.Model.RowChanges.h"
#include "Shopify.ViewModel.InventoryItem.h"
#include "Shopify.ViewModel.InventoryLevels.h"
#include "Shopify.ViewModel.Products.h"
#include "Shopify.ViewModel.Variants.h"
#include "StoreFaults.h"
#include "TestCacheDatabase.h"
#include "TestCore.h"
#include "TestLogRecorder.h"
#include "TestModels.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <ostream>
#include <tuple>

namespace {

enum class TKind
{
    Product,
    Variant,
    InventoryItem,
    InventoryLevel,
};

enum class TMoment
{
    ScreenOpen,
    StoreSwitched,
    ScreenGone,
};

enum class TOutcome
{
    Taken,
    UserError,
    ServerError,
    Dropped,
    ErrorsWithNullNode,
    TokenRefused,
};

// What each kind of row is edited with.
struct TRow
{
    QString Table;
    QString ID;
    // The cache column the edit changes, and the node type and field the
    // store holds it in.
    QString Field;
    QString NodeType;
    QString NodeField;
    QString Mutation;
    // The load of the record its screen shows.
    TModelArgs Args;
};

TRow RowOf(TKind AKind)
{
    switch (AKind) {
    case TKind::Product:
        return {"products", FakeCatalogue::productId(1001),
                "title",    "Product",
                "title",    "productUpdate",
                {}};
    case TKind::Variant:
        return {"variants",
                FakeCatalogue::variantId(200101),
                "price",
                "ProductVariant",
                "price",
                "productVariantUpdate",
                {{"ProductID", FakeCatalogue::productId(1001)}}};
    case TKind::InventoryItem:
        return {"inventory_items",
                FakeCatalogue::inventoryItemId(400101),
                "countryCodeOfOrigin",
                "InventoryItem",
                "countryCodeOfOrigin",
                "inventoryItemUpdate",
                {{"InventoryID", FakeCatalogue::inventoryItemId(400101)}}};
    case TKind::InventoryLevel:
        break;
    }
    return {"inventory_levels",
            FakeCatalogue::inventoryLevelId(7002, 400101),
            "available",
            "InventoryLevel",
            "available",
            "inventoryAdjustQuantity",
            {{"InventoryID", FakeCatalogue::inventoryItemId(400101)}}};
}

// The fault that ends the change, after the hold "answer".
QJsonObject FaultOf(TOutcome AOutcome, const QString& AMutation)
{
    QJsonObject fault {{"hold", "answer"}};
    switch (AOutcome) {
    case TOutcome::Taken:
    case TOutcome::UserError:
        break;
    case TOutcome::ServerError:
        fault.insert("status", 500);
        break;
    case TOutcome::Dropped:
        fault.insert("drop", true);
        break;
    case TOutcome::ErrorsWithNullNode:
        // The store's answer when the token lacks the scope: the change is
        // not made.
        fault.insert("status", 200);
        fault.insert("contentType", "application/json");
        fault.insert(
            "body",
            QString::fromUtf8(
                QJsonDocument(
                    QJsonObject {{"errors",
                                  QJsonArray {QJsonObject {
                                      {"message", "Access denied for " + AMutation + " field."},
                                      {"extensions", QJsonObject {{"code", "ACCESS_DENIED"}}}}}},
                                 {"data", QJsonObject {{AMutation, QJsonValue()}}}})
                    .toJson(QJsonDocument::Compact)));
        break;
    case TOutcome::TokenRefused:
        fault = RefusedTokenFault();
        fault.insert("hold", "answer");
        break;
    }
    return FakeFault::on(AMutation, fault);
}

const char* NameOf(TKind AKind)
{
    constexpr const char* names[] = {"Product", "Variant", "InventoryItem", "InventoryLevel"};
    return names[int(AKind)];
}

const char* NameOf(TMoment AMoment)
{
    constexpr const char* names[] = {"ScreenOpen", "StoreSwitched", "ScreenGone"};
    return names[int(AMoment)];
}

const char* NameOf(TOutcome AOutcome)
{
    constexpr const char* names[]
        = {"Taken", "UserError", "ServerError", "Dropped", "ErrorsWithNullNode", "TokenRefused"};
    return names[int(AOutcome)];
}

// Two values the same, a number the same as its text ("10.00" and 10).
bool Same(const QVariant& AA, const QVariant& AB)
{
    bool numberA = false;
    bool numberB = false;
    const double a = AA.toDouble(&numberA);
    const double b = AB.toDouble(&numberB);
    if (numberA && numberB)
        return a == b;
    return (VarIsNull(AA) || !AA.isValid()) == (VarIsNull(AB) || !AB.isValid())
        && AA.toString() == AB.toString();
}

using TCase = std::tuple<TKind, TOutcome, TMoment>;

class RowChangeSettleTest : public FakeStoreTest, public ::testing::WithParamInterface<TCase>
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        FCore->SetDataConnection(FDatabase.App());
        FCore->MutationController().SetOnError(
            [this](TShopifyMutation& ASender, const QString& AMessage) {
                const std::lock_guard lock(FLock);
                FNotices.append(ASender.Subject() + ": " + AMessage);
            });
        store().reset();
        TTestLogRecorder::Shared()->Take();
    }

    void TearDown() override
    {
        FScreen.reset();
        store().release();
        EXPECT_TRUE(WaitForPoolIdle());
        FreeModelFactory();
    }

    // The screen of the row's record, loaded: from the store (AFromStore) or
    // as its view model loads it by itself; true once it shows the row.
    bool Open(TKind AKind, bool AFromStore)
    {
        const TRow row = RowOf(AKind);
        switch (AKind) {
        case TKind::Product:
            FScreen = TViewModel::Create<TViewModelProducts>();
            break;
        case TKind::Variant:
            FScreen = TViewModel::Create<TViewModelVariants>();
            break;
        case TKind::InventoryItem:
            FScreen = TViewModel::Create<TViewModelInventoryItem>();
            break;
        case TKind::InventoryLevel:
            FScreen = TViewModel::Create<TViewModelInventoryLevels>();
            break;
        }
        TModelArgs args = row.Args;
        if (AFromStore)
            args.append(TModelParamsHelper::ReloadData(true));
        FScreen->Refresh(args);
        return WaitForPoolIdle() && !VarIsNull(Shown(AKind));
    }

    QVariant Shown(TKind AKind) const
    {
        const TRow row = RowOf(AKind);
        const TFDMemTable& view = FScreen->GetViewData();
        return view.Active() ? view.Lookup("id", row.ID, row.Field) : VarNull();
    }

    // The user's edit, saved: ATyped typed into the row's field (a delta for
    // a level).
    void EditAndSave(TKind AKind, const QVariant& ATyped)
    {
        const TRow row = RowOf(AKind);
        if (AKind == TKind::InventoryLevel) {
            ASSERT_TRUE(static_cast<TViewModelInventoryLevels&>(*FScreen).AdjustAvailable(
                FakeCatalogue::locationId(7002), ATyped.toInt()));
            return;
        }
        TFDMemTable& view = FScreen->GetViewData();
        ASSERT_TRUE(view.Locate("id", row.ID));
        view.Edit();
        view.FieldByName(row.Field).SetValue(ATyped);
        FScreen->Save();
    }

    QVariant Cached(TKind AKind)
    {
        const TRow row = RowOf(AKind);
        return FDatabase.Value("SELECT " + row.Field + " FROM " + row.Table + " WHERE id = '"
                               + row.ID + "'");
    }

    bool Marked(TKind AKind)
    {
        const TRow row = RowOf(AKind);
        if (AKind == TKind::Product)
            return VarIsNull(
                FDatabase.Value("SELECT updatedAt FROM products WHERE id = '" + row.ID + "'"));
        return !FDatabase
                    .Rows("SELECT id FROM stale_rows WHERE table_name = '" + row.Table
                          + "' AND id = '" + row.ID + "'")
                    .isEmpty();
    }

    // The value the store holds, and the name it gives the record's variant.
    QVariant Stored(TKind AKind)
    {
        const TRow row = RowOf(AKind);
        store().setAvailablePoints(1000);
        return store()
            .postGraphQL(QStringLiteral("{ nodes(ids: [\"%1\"]) { ... on %2 { %3 } } }")
                             .arg(row.ID, row.NodeType, row.NodeField))
            .json()["data"]["nodes"][0][row.NodeField]
            .toVariant();
    }
    QString VariantName()
    {
        store().setAvailablePoints(1000);
        return store()
            .postGraphQL(QStringLiteral("{ nodes(ids: [\"%1\"]) { ... on ProductVariant { "
                                        "displayName } } }")
                             .arg(FakeCatalogue::variantId(200101)))
            .json()["data"]["nodes"][0]["displayName"]
            .toString();
    }

    int Mutations()
    {
        int mutations = 0;
        for (const QJsonObject& entry : store().requestLog())
            mutations += entry["operationType"].toString() == "mutation" ? 1 : 0;
        return mutations;
    }

    QStringList Notices()
    {
        const std::lock_guard lock(FLock);
        return FNotices;
    }

    TestCacheDatabase FDatabase;
    TTestCoreScope FCore;
    TestStoreConnection FConnection;
    std::unique_ptr<TViewModelChanges> FScreen;
    std::mutex FLock;
    QStringList FNotices;
};

TEST_P(RowChangeSettleTest, TheStoreTheCacheTheScreenAndTheNoticesAgree)
{
    const auto [kind, outcome, moment] = GetParam();
    const TRow row = RowOf(kind);
    const bool taken = outcome == TOutcome::Taken;
    const QString firstStore = FDatabase.App()->FileName();

    // The cache holds what the store holds; the variant of an inventory item
    // is known by its name.
    if (kind == TKind::InventoryItem || kind == TKind::InventoryLevel) {
        ASSERT_TRUE(Open(TKind::Variant, true));
    }
    ASSERT_TRUE(Open(kind, true));
    const QVariant original = Stored(kind);
    ASSERT_TRUE(Same(Cached(kind), original)) << Cached(kind).toString().toStdString();
    ASSERT_FALSE(Marked(kind));

    // What is typed, and what the store holds once it takes it: a price is
    // kept to the cent.
    QVariant typed;
    QVariant answered;
    switch (kind) {
    case TKind::Product:
        typed = answered = "Typed title";
        break;
    case TKind::Variant:
        typed = 12.345;
        answered = 12.35;
        break;
    case TKind::InventoryItem:
        ASSERT_NE(original.toString(), "PT");
        typed = answered = "PT";
        break;
    case TKind::InventoryLevel:
        typed = 5;
        answered = original.toInt() + 5;
        break;
    }
    // The value the cache holds while the store is asked: what was typed, a
    // level's quantity unknown.
    const QVariant written = kind == TKind::InventoryLevel ? VarNull() : typed;

    store().queueFault(FaultOf(outcome, row.Mutation));
    if (outcome == TOutcome::UserError)
        store().scriptUserErrors(
            row.Mutation,
            QJsonArray {QJsonObject {{"field", QJsonArray {"input"}},
                                     {"message", "The store does not take it"}}});
    ASSERT_NO_FATAL_FAILURE(EditAndSave(kind, typed));
    ASSERT_TRUE(store().waitForHold("answer", FaultWaitMs));
    EXPECT_TRUE(Same(Cached(kind), written)) << Cached(kind).toString().toStdString();
    EXPECT_TRUE(Marked(kind)) << "lost with the program, the edit is read again";

    const TStoreCache cache = TStoreCache::Current();
    if (moment != TMoment::ScreenOpen)
        FScreen.reset();
    if (moment == TMoment::StoreSwitched)
        FDatabase.SwitchStore("other-store");
    store().release("answer");
    ASSERT_TRUE(TMainThread::WaitFor(
        [&] { return !RowChanges().IsPending(cache, row.Table, row.ID); }, FaultWaitMs));
    ASSERT_TRUE(WaitForPoolIdle());
    // A level shown is read again at once when its adjustment was not taken;
    // nothing is read with a token the store refused, until the user tests
    // the connection again.
    const bool readAgain = kind == TKind::InventoryLevel && moment == TMoment::ScreenOpen && !taken
        && outcome != TOutcome::TokenRefused;
    if (outcome == TOutcome::TokenRefused) {
        ASSERT_TRUE(FConnection.Connection().TestConnection());
    }

    const QVariant stored = Stored(kind);
    EXPECT_TRUE(Same(stored, taken ? answered : original)) << stored.toString().toStdString();
    const QStringList notices = Notices();
    if (taken) {
        EXPECT_TRUE(notices.isEmpty()) << notices.join('\n').toStdString();
    } else {
        ASSERT_EQ(notices.size(), 1) << notices.join('\n').toStdString();
        const QString named = kind == TKind::Product
            ? QStringLiteral("product \"Typed title\"")
            : QStringLiteral("variant \"%1\"").arg(VariantName());
        EXPECT_TRUE(notices[0].contains(named)) << notices[0].toStdString();
        if (kind == TKind::InventoryLevel) {
            EXPECT_TRUE(notices[0].startsWith("the quantity of ")) << notices[0].toStdString();
        }
    }

    if (moment == TMoment::StoreSwitched) {
        // The answer's cache was closed: the row is still to be read again there.
        FDatabase.SwitchStore("cache-test");
        ASSERT_EQ(FDatabase.App()->FileName(), firstStore);
        EXPECT_TRUE(Same(Cached(kind), written)) << Cached(kind).toString().toStdString();
        EXPECT_TRUE(Marked(kind));
    } else {
        EXPECT_TRUE(Same(Cached(kind), taken ? answered : original))
            << Cached(kind).toString().toStdString();
        EXPECT_EQ(Marked(kind), !taken && !readAgain);
    }

    if (moment == TMoment::ScreenOpen) {
        EXPECT_TRUE(Same(Shown(kind), taken ? answered : original))
            << Shown(kind).toString().toStdString();
        // What the screen took from the store is no edit of the user's.
        FScreen->Save();
        FCore->ShutDownMutationController();
        EXPECT_EQ(Mutations(), 1);
        return;
    }
    // A screen opened later shows what the store holds, read again where the
    // cache could not know it.
    ASSERT_TRUE(Open(kind, false));
    EXPECT_TRUE(Same(Shown(kind), stored)) << Shown(kind).toString().toStdString();
    EXPECT_TRUE(Same(Cached(kind), stored)) << Cached(kind).toString().toStdString();
    EXPECT_FALSE(Marked(kind));
}

std::string CaseName(const ::testing::TestParamInfo<TCase>& AInfo)
{
    const auto [kind, outcome, moment] = AInfo.param;
    return std::string(NameOf(kind)) + NameOf(outcome) + NameOf(moment);
}

INSTANTIATE_TEST_SUITE_P(
    Settle, RowChangeSettleTest,
    ::testing::Combine(
        ::testing::Values(TKind::Product, TKind::Variant, TKind::InventoryItem,
                          TKind::InventoryLevel),
        ::testing::Values(TOutcome::Taken, TOutcome::UserError, TOutcome::ServerError,
                          TOutcome::Dropped, TOutcome::ErrorsWithNullNode, TOutcome::TokenRefused),
        ::testing::Values(TMoment::ScreenOpen, TMoment::StoreSwitched, TMoment::ScreenGone)),
    CaseName);

} // namespace
