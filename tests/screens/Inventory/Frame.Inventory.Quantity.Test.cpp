// The levels of the inventory tab: one location frame per level, the adjust
// popup's mutation against the fake store, and the location frames shown
// anew while a popup is open or an adjustment waits for the queue.

#include "Frame.Inventory.AdjustQuantity.h"
#include "Frame.Inventory.EditLocations.h"
#include "InventoryTestSupport.h"
#include "Qz.Threading.h"
#include "Shopify.Model.API.Inventory.h"
#include "Shopify.Model.API.h"
#include "TestShots.h"
#include "TestWaits.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace InventoryTestIds;

namespace {

class InventoryQuantityTest : public InventoryTest
{
protected:
    // Opens the adjust popup of AFrame with its arrow button and types AText
    // into "Adjust by".
    static TFrameInventoryAdjustQuantityPopup& OpenAdjust(TFrameInventoryLevelLocation& AFrame,
                                                          const QString& AText)
    {
        QTest::mouseClick(AFrame.AdjustButton(), Qt::LeftButton);
        TFrameInventoryAdjustQuantityPopup* popup = AFrame.AdjustPopup();
        EXPECT_TRUE(popup && popup->IsOpen());
        TNumberBoxModelFix* adjustBy = popup->Frame()->AdjustBy();
        adjustBy->selectAll();
        QTest::keyClicks(adjustBy, AText);
        return *popup;
    }

    // Apply in AFrame's open adjust popup, and the close that it queues.
    static void Apply(TFrameInventoryLevelLocation& AFrame)
    {
        QTest::mouseClick(AFrame.AdjustPopup()->Frame()->ApplyButton(), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(&AFrame, QEvent::MetaCall);
    }

    // The frame of the first location, the Main Warehouse; null while the
    // frames are shown anew.
    TFrameInventoryLevelLocation* Warehouse() const
    {
        const QList<TFrameInventoryLevelLocation*> frames = FHost.LocationFrames();
        return frames.isEmpty() ? nullptr : frames.first();
    }
    // Waits until the warehouse shows AText and can be adjusted again.
    bool WarehouseSettlesAt(const QString& AText) const
    {
        return QTest::qWaitFor(
            [this, &AText] {
                const TFrameInventoryLevelLocation* frame = Warehouse();
                return frame && RowText(*frame, u"available"_s) == AText && frame->AdjustButton()
                    && frame->AdjustButton()->isEnabled();
            },
            CTestSettleMs);
    }
    // The warehouse's available quantity of item 400101 in the cache.
    int CachedWarehouse()
    {
        return FDatabase
            .Value(u"SELECT available FROM inventory_levels WHERE id = '"_s + Level(7001, 400101)
                   + u"'"_s)
            .toInt();
    }

    TestVariantsHost FHost;
};

} // namespace

TEST_F(InventoryQuantityTest, AnAdjustmentIsSentOnceAndTheRowTheLevelsAndTheCacheFollowIt)
{
    ASSERT_TRUE(FHost.Load(1001));
    EXPECT_EQ(FHost.CurrentItem(), Item(400101));
    QList<TFrameInventoryLevelLocation*> frames = FHost.LocationFrames();
    ASSERT_EQ(frames.size(), 4);
    TFrameInventoryLevelLocation& warehouse = *frames.first();
    EXPECT_EQ(warehouse.objectName(), u"gid___shopify_Location_7001"_s);
    EXPECT_EQ(warehouse.TagString(), Location(7001));
    EXPECT_EQ(warehouse.NameLabel()->text(), u"Main Warehouse"_s);
    EXPECT_EQ(RowText(warehouse, u"available"_s), u"0"_s);
    TestListenerLog parent(*FHost.Variants);

    TFrameInventoryAdjustQuantityPopup& popup = OpenAdjust(warehouse, u"-2"_s);
    EXPECT_EQ(popup.Frame()->OldValue(), 0);
    EXPECT_EQ(popup.Frame()->NewQuantity()->value(), -2);
    QTest::mouseClick(popup.Frame()->ApplyButton(), Qt::LeftButton);

    ASSERT_TRUE(WaitForMutations(1));
    const QList<QJsonObject> sent = Mutations();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0]["rootFields"].toArray(), QJsonArray {u"inventoryAdjustQuantity"_s});
    const QString body = sent[0]["body"].toString();
    EXPECT_TRUE(body.contains(
        uR"("variables":{"input":{"availableDelta":-2,"inventoryLevelId":"gid://shopify/InventoryLevel/7001?inventory_item_id=400101"}})"_s))
        << body.toStdString();
    EXPECT_TRUE(body.contains(
        uR"(mutation inventoryAdjustQuantity($input: InventoryAdjustQuantityInput!) { inventoryAdjustQuantity(input: $input) { inventoryLevel { id available } userErrors { field message } } })"_s))
        << body.toStdString();

    // The row shows the new quantity, also once the store's answer has shown
    // the frames anew from the levels, whose cached row keeps it.
    ASSERT_TRUE(WarehouseSettlesAt(u"-2"_s));
    EXPECT_EQ(StoreLevels(400101).value(Location(7001)), -2);
    EXPECT_EQ(FDatabase
                  .Value(u"SELECT available FROM inventory_levels WHERE id = '"_s
                         + Level(7001, 400101) + u"'"_s)
                  .toInt(),
              -2);
    // Shown again from the cache, as when the variant is chosen again.
    FHost.Quantity().UpdateView({{TModelArgNames::InventoryID, Item(400101)}});
    ASSERT_FALSE(FHost.LocationFrames().isEmpty());
    EXPECT_EQ(RowText(*FHost.LocationFrames().first(), u"available"_s), u"-2"_s);
    // The store's answer is no edit of the user's: the product's apply bar
    // does not show for it.
    EXPECT_FALSE(parent.Messages().contains(TViewModelMessages::CEditBegan));

    // A later save of the variant, the item or the levels sends nothing more.
    FHost.Variants->Save();
    FHost.Frame().CastViewModelAs<TViewModelChanges>()->Save();
    FHost.Levels().Save();
    EXPECT_EQ(AllMutationsSent().size(), 1);
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u"; "_s).toStdString();
}

// The store holds an adjustment while the levels are read again (what
// Refresh does): its answer, not the quantity read before it was applied, is
// what the row, the cache and the next popup go by.
TEST_F(InventoryQuantityTest, AnAdjustmentAnsweredAfterAReloadLeavesTheStoresQuantity)
{
    ASSERT_TRUE(FHost.Load(1001));
    store().queueFault(FakeFault::hold(u"adjust"_s));
    OpenAdjust(*Warehouse(), u"5"_s);
    Apply(*Warehouse());
    ASSERT_TRUE(store().waitForHold(u"adjust"_s));

    TestListenerLog levels(FHost.Levels());
    FHost.Quantity().UpdateView(
        {{TModelArgNames::InventoryID, Item(400101)}, TModelParamsHelper::ReloadData(true)});
    ASSERT_TRUE(levels.WaitFor(TViewModelMessages::CViewDataChanged));
    ASSERT_TRUE(QTest::qWaitFor([this] { return Warehouse() && Warehouse()->AdjustButton(); }));
    EXPECT_FALSE(Warehouse()->AdjustButton()->isEnabled())
        << "no adjustment starts from a quantity the store has not confirmed";
    TestShots::Write(FHost.Window, u"inventory-adjustment-waiting"_s);

    store().release(u"adjust"_s);
    ASSERT_TRUE(WarehouseSettlesAt(u"5"_s));
    EXPECT_EQ(CachedWarehouse(), 5);

    // "New" 10 is 5 more than the store's 5.
    TFrameInventoryAdjustQuantityPopup& next = OpenAdjust(*Warehouse(), QString());
    EXPECT_EQ(next.Frame()->OldValue(), 5);
    next.Frame()->NewQuantity()->selectAll();
    QTest::keyClicks(next.Frame()->NewQuantity(), u"10"_s);
    EXPECT_EQ(next.Frame()->AdjustBy()->value(), 5);
    Apply(*Warehouse());
    ASSERT_TRUE(WarehouseSettlesAt(u"10"_s));
    EXPECT_EQ(StoreLevels(400101).value(Location(7001)), 10);
    EXPECT_EQ(CachedWarehouse(), 10);
}

// An adjustment that did not change the store leaves the row and the cache at
// the store's quantity, and the user is told.
TEST_F(InventoryQuantityTest, AnAdjustmentTheStoreDidNotTakeLeavesTheStoresQuantity)
{
    ASSERT_TRUE(FHost.Load(1001));
    struct TCase
    {
        const char* Failure;
        std::function<void()> Script;
    };
    const QList<TCase> cases {
        {"refused",
         [] {
             store().scriptUserErrors(
                 u"inventoryAdjustQuantity"_s,
                 QJsonArray {QJsonObject {{u"field"_s, QJsonArray {u"input"_s}},
                                          {u"message"_s, u"Quantity cannot be adjusted"_s}}});
         }},
        // On the adjustment itself: the levels shown are read again after
        // each failure, and that read may still be on its way.
        {"answered 500",
         [] {
             store().queueFault(
                 FakeFault::on(u"inventoryAdjustQuantity"_s, FakeFault::status(500)));
         }},
        {"dropped",
         [] {
             store().queueFault(FakeFault::on(u"inventoryAdjustQuantity"_s, FakeFault::drop()));
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Failure);
        const qsizetype errors = Errors().size();
        c.Script();
        OpenAdjust(*Warehouse(), u"-2"_s);
        Apply(*Warehouse());
        ASSERT_TRUE(
            QTest::qWaitFor([this, errors] { return Errors().size() > errors; }, CTestSettleMs));
        ASSERT_TRUE(WarehouseSettlesAt(u"0"_s));
        EXPECT_EQ(CachedWarehouse(), 0);
    }
    EXPECT_EQ(StoreLevels(400101).value(Location(7001)), 0);
}

TEST_F(InventoryQuantityTest, ShowingTheLevelsAnewClosesAnOpenPopupAsCancel)
{
    ASSERT_TRUE(FHost.Load(1001));
    struct TCase
    {
        const char* Popup;
        std::function<TFrameInventoryPopup*()> Open;
    };
    const QList<TCase> cases {
        {"adjust",
         [this]() -> TFrameInventoryPopup* {
             return &OpenAdjust(*FHost.LocationFrames().first(), u"-2"_s);
         }},
        {"edit locations",
         [this]() -> TFrameInventoryPopup* {
             QTest::mouseClick(FHost.Quantity().EditLocationsButton(), Qt::LeftButton);
             return FHost.Quantity().EditLocationsPopup();
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Popup);
        const QPointer<TFrameInventoryLevelLocation> first = FHost.LocationFrames().first();
        const QPointer<TFrameInventoryPopup> popup = c.Open();
        ASSERT_TRUE(popup && popup->IsOpen());

        TestListenerLog levels(FHost.Levels());
        FHost.Quantity().UpdateView(
            {{TModelArgNames::InventoryID, Item(400101)}, TModelParamsHelper::ReloadData(true)});
        ASSERT_TRUE(levels.WaitFor(TViewModelMessages::CViewDataChanged));
        ASSERT_TRUE(QTest::qWaitFor([&first] { return first.isNull(); }))
            << "the old location frames go";
        if (popup) {
            EXPECT_FALSE(popup->IsOpen());
            EXPECT_EQ(popup->ModalResult(), mrCancel);
        }
        EXPECT_EQ(FHost.LocationFrames().size(), 4);
    }
    EXPECT_TRUE(AllMutationsSent().isEmpty());
}

// The queue of the mutation controller is full: Apply waits for room, and
// while it waits the levels are shown anew. The frame whose popup was applied
// is released meanwhile; it is freed only once it has returned.
TEST_F(InventoryQuantityTest, AnAdjustmentWaitingForTheQueueOutlivesItsFrameBeingReleased)
{
    ASSERT_TRUE(FHost.Load(1001));
    const QString filler = Level(7004, 400101);
    const auto queueFiller = [&filler](TMutationFinishEvent AOnFinish = {}) {
        return TModelApiMutation::Queue(TInventoryMutations::CAdjustQuantity, filler,
                                        TInventoryMutations::AdjustQuantityDocument(),
                                        TInventoryMutations::AdjustQuantityVariables(0, filler),
                                        std::move(AOnFinish));
    };
    // The first filler is held by the store; when it comes back, its finish
    // event shows the levels anew from the cache.
    store().queueFault(FakeFault::hold(u"busy"_s));
    ASSERT_TRUE(queueFiller([this](TShopifyMutation&, TShopifyPayload&) {
        FHost.Quantity().UpdateView({{TModelArgNames::InventoryID, Item(400101)}});
    }));
    ASSERT_TRUE(store().waitForHold(u"busy"_s));
    for (int i = 0; i < TMutationController::CQueueDepth; ++i)
        ASSERT_TRUE(queueFiller());

    const QPointer<TFrameInventoryLevelLocation> warehouse = FHost.LocationFrames().first();
    TFrameInventoryAdjustQuantityPopup& popup = OpenAdjust(*warehouse, u"-2"_s);
    QTest::mouseClick(popup.Frame()->ApplyButton(), Qt::LeftButton);
    store().release(u"busy"_s);
    // Only the popup's close runs now: the finish event of the held filler
    // comes while Apply waits for room in the queue.
    QCoreApplication::sendPostedEvents(warehouse, QEvent::MetaCall);

    ASSERT_FALSE(FHost.LocationFrames().contains(warehouse.data()))
        << "the levels were shown anew while Apply waited";
    ASSERT_TRUE(QTest::qWaitFor([&warehouse] { return warehouse.isNull(); }));
    const QList<QJsonObject> sent = AllMutationsSent();
    ASSERT_EQ(sent.size(), TMutationController::CQueueDepth + 2);
    EXPECT_TRUE(sent.last()["body"].toString().contains(
        uR"({"input":{"availableDelta":-2,"inventoryLevelId":")"_s + Level(7001, 400101)));
    EXPECT_EQ(StoreLevels(400101).value(Location(7001)), -2);
}

TEST_F(InventoryQuantityTest, CancelAndEscapeSendNothing)
{
    ASSERT_TRUE(FHost.Load(1001));
    TFrameInventoryLevelLocation& warehouse = *FHost.LocationFrames().first();
    TFrameInventoryAdjustQuantityPopup& popup = OpenAdjust(warehouse, u"5"_s);
    QTest::mouseClick(popup.Frame()->CancelButton(), Qt::LeftButton);
    OpenAdjust(warehouse, u"5"_s);
    QTest::keyClick(&popup, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(&warehouse, QEvent::MetaCall);
    EXPECT_FALSE(popup.IsOpen());
    EXPECT_EQ(RowText(warehouse, u"available"_s), u"0"_s);
    EXPECT_TRUE(AllMutationsSent().isEmpty());
}

// A box whose value the other box set shows no text of the user's: Apply
// sends at once, also when the user had typed into that box before, or
// before a Cancel of the same popup.
TEST_F(InventoryQuantityTest, ApplySendsAtOnceWhatTheBoxesShowAfterTheOtherBoxWasTyped)
{
    ASSERT_TRUE(FHost.Load(1001));
    struct TCase
    {
        const char* Typed;
        bool CancelFirst;
        QString NewQuantity;
        int Delta;
    };
    int sent = 0;
    for (const TCase& c : {TCase {"Adjust by, then New", false, u"10"_s, 10},
                           TCase {"Adjust by, Cancel, then New", true, u"17"_s, 7}}) {
        SCOPED_TRACE(c.Typed);
        TFrameInventoryAdjustQuantityPopup* popup = &OpenAdjust(*Warehouse(), u"3"_s);
        if (c.CancelFirst) {
            QTest::mouseClick(popup->Frame()->CancelButton(), Qt::LeftButton);
            QCoreApplication::sendPostedEvents(Warehouse(), QEvent::MetaCall);
            popup = &OpenAdjust(*Warehouse(), QString());
        }
        TNumberBoxModelFix* newQuantity = popup->Frame()->NewQuantity();
        newQuantity->setFocus(Qt::MouseFocusReason);
        newQuantity->selectAll();
        QTest::keyClicks(newQuantity, c.NewQuantity);
        EXPECT_EQ(popup->Frame()->AdjustBy()->text(), QString::number(c.Delta));

        Apply(*Warehouse());
        EXPECT_FALSE(popup->IsOpen()) << "the first Apply applies";
        ASSERT_TRUE(WaitForMutations(++sent));
        const QList<QJsonObject> mutations = Mutations();
        ASSERT_EQ(mutations.size(), sent);
        EXPECT_TRUE(mutations.last()["body"].toString().contains(
            uR"({"input":{"availableDelta":%1,)"_s.arg(c.Delta)))
            << mutations.last()["body"].toString().toStdString();
        ASSERT_TRUE(WarehouseSettlesAt(c.NewQuantity));
    }
    EXPECT_EQ(StoreLevels(400101).value(Location(7001)), 17);
}

// Levels of the cache, shown without the store: the list ends at the first
// level without a location, and the id rows come with ShowIDs only.
TEST_F(InventoryQuantityTest, LocationFramesEndAtAnEmptyLocationAndShowIDRowsOnlyWithShowIDs)
{
    const QString item = Item(400201);
    FDatabase.Exec(u"INSERT INTO inventory_levels (id, inventory_item_id, location_id, "
                   "location_name, available, incoming) VALUES ('"_s
                   + Level(7001, 400201) + u"', '"_s + item + u"', '"_s + Location(7001)
                   + u"', 'Main Warehouse', 4, 2), ('gid://shopify/InventoryLevel/9', '"_s + item
                   + u"', NULL, NULL, 1, 0), ('"_s + Level(7002, 400201) + u"', '"_s + item
                   + u"', '"_s + Location(7002) + u"', 'Shop Kreuzberg', 5, 0)"_s);
    for (const bool showIDs : {false, true}) {
        SCOPED_TRACE(showIDs ? "ShowIDs" : "no ShowIDs");
        SetShowIDs(showIDs);
        QWidget window;
        auto* quantity = TViewFactory::Create<TFrameInventoryQuantity>(&window);
        quantity->UpdateView({{TModelArgNames::InventoryID, item}});
        const QList<TFrameInventoryLevelLocation*> frames = quantity->LocationFrames();
        ASSERT_EQ(frames.size(), 1);
        const TFrameInventoryLevelLocation& frame = *frames.first();
        EXPECT_EQ(frame.LevelsViewModel(), &quantity->LevelsViewModel());
        EXPECT_EQ(RowText(frame, u"available"_s), u"4"_s);
        EXPECT_EQ(RowText(frame, u"incoming"_s), u"2"_s);
        QStringList keys {frame.RowKey(u"available"_s), frame.RowKey(u"incoming"_s)};
        if (showIDs) {
            keys.prepend(frame.RowKey(u"LocationID"_s));
            keys.prepend(frame.RowKey(u"InventoryLevelID"_s));
            EXPECT_EQ(RowText(frame, u"InventoryLevelID"_s), Level(7001, 400201));
            EXPECT_EQ(RowText(frame, u"LocationID"_s), Location(7001));
        }
        QStringList rows;
        for (const TQzVerticalGridRow* row : frame.Grid()->Rows())
            rows.append(row->TagString());
        EXPECT_EQ(rows, keys);
    }
    EXPECT_TRUE(store().requestLog().isEmpty());
}
