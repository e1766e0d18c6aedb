// The edit-locations popup over the fake store: the shop's active locations,
// checked where the item is stocked, and what Apply sends.

#include "Frame.Inventory.EditLocations.h"
#include "InventoryTestSupport.h"
#include "QtPrinters.h"
#include "Qz.FMX.ListItems.h"
#include "TestShots.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace InventoryTestIds;

namespace {

// Product 1002: its one variant's item 400201 is stocked at Main Warehouse
// (7001) only.
class EditLocationsTest : public InventoryTest
{
protected:
    // Loads product 1002 and makes sure its one item is current; an ASSERT failing here stops the
    // test before its body runs.
    void SetUp() override
    {
        InventoryTest::SetUp();
        ASSERT_TRUE(FHost.Load(1002));
        ASSERT_EQ(FHost.CurrentItem(), Item(400201));
    }

    // Opens the popup with "Edit locations"; true once its list is filled.
    bool Open()
    {
        // Returns false at once if the popup did not open; otherwise waits up to 10 seconds for
        // the list, which fills only after the popup has opened.
        QTest::mouseClick(FHost.Quantity().EditLocationsButton(), Qt::LeftButton);
        return Popup().IsOpen() && QTest::qWaitFor([this] { return List().count() > 0; }, 10000);
    }
    TFrameInventoryEditLocationsPopup& Popup() const
    {
        // The popup belongs to the host's quantity frame, which hands it out each time it is
        // needed.
        return *FHost.Quantity().EditLocationsPopup();
    }
    QListWidget& List() const { return *Popup().Frame()->ListBox(); }

    // The items as "name: checked" lines.
    QStringList Items() const
    {
        QStringList items;
        for (int row = 0; row < List().count(); ++row) {
            const QListWidgetItem* item = List().item(row);
            // Anything not checked, partly checked included, shows as "-".
            items.append(item->text()
                         + (item->checkState() == Qt::Checked ? u": checked"_s : u": -"_s));
        }
        return items;
    }
    QListWidgetItem* ItemNamed(const QString& AName) const
    {
        // Matches the whole text exactly and takes the first match, or nullptr when no item has
        // that name.
        const QList<QListWidgetItem*> found = List().findItems(AName, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    void Toggle(const QString& AName) const
    {
        QListWidgetItem* item = ItemNamed(AName);
        // An ASSERT in a helper ends only the helper, so a missing name is reported but the test
        // goes on.
        ASSERT_NE(item, nullptr) << AName.toStdString();
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
    void Apply() const
    {
        QTest::mouseClick(Popup().Frame()->ApplyButton(), Qt::LeftButton);
        // Apply must close the popup at once, whatever the store answers later.
        EXPECT_FALSE(Popup().IsOpen());
    }

    TestVariantsHost FHost;
};

} // namespace

TEST_F(EditLocationsTest, ListsTheActiveLocationsAndCheckingOneStocksTheItemThere)
{
    // Before the change the item has one location frame, Main Warehouse's.
    ASSERT_EQ(FHost.LocationFrames().size(), 1);
    ASSERT_TRUE(Open());
    // The shared list holds the active locations that are not legacy ones.
    EXPECT_EQ(Items(),
              (QStringList {u"Hamburg Depot: -"_s, u"Main Warehouse: checked"_s,
                            u"Pop-up Wien: -"_s, u"Shop Kreuzberg: -"_s}))
        << "no \"Old Depot Leipzig\", which is not active";
    // Each item's TagString holds its location's id.
    EXPECT_EQ(ItemNamed(u"Shop Kreuzberg"_s)->data(TItemRoles::TagString).toString(),
              Location(7002));

    Toggle(u"Shop Kreuzberg"_s);
    EXPECT_EQ(Popup().size(), TFrameInventoryEditLocationsPopup::CSize);
    EXPECT_EQ(List().visualItemRect(List().item(0)).height(),
              TFrameInventoryEditLocations::CItemHeight);
    TestShots::Write(Popup(), u"inventory-edit-locations-popup"_s);
    Apply();

    // Checking one box sends a single activate mutation for item 400201 at location 7002.
    ASSERT_TRUE(WaitForMutations(1));
    const QList<QJsonObject> sent = Mutations();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0]["rootFields"].toArray(), QJsonArray {u"inventoryActivate"_s});
    const QString body = sent[0]["body"].toString();
    EXPECT_TRUE(body.contains(
        uR"("variables":{"inventoryItemId":"gid://shopify/InventoryItem/400201","locationId":"gid://shopify/Location/7002"})"_s))
        << body.toStdString();
    EXPECT_TRUE(body.contains(
        uR"(mutation inventoryActivate($inventoryItemId: ID!, $locationId: ID!) { inventoryActivate(inventoryItemId: $inventoryItemId, locationId: $locationId) { inventoryLevel { id available } userErrors { field message } } })"_s))
        << body.toStdString();
    // Once the store has answered, the levels are read again from it.
    ASSERT_TRUE(QTest::qWaitFor([this] { return FHost.LocationFrames().size() == 2; }, 10000));
    EXPECT_EQ(FHost.LocationFrames()[1]->NameLabel()->text(), u"Shop Kreuzberg"_s);
    EXPECT_EQ(StoreLevels(400201).keys(), (QList<QString> {Location(7001), Location(7002)}));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join(u"; "_s).toStdString();
}

// A box toggled twice is back where it started, so Apply has nothing to send, and Cancel sends
// nothing for a real change.
TEST_F(EditLocationsTest, ABoxToggledTwiceOrCancelSendsNothing)
{
    ASSERT_TRUE(Open());
    for (const QString& name : {u"Shop Kreuzberg"_s, u"Main Warehouse"_s}) {
        Toggle(name);
        Toggle(name);
    }
    Apply();
    ASSERT_TRUE(Open());
    Toggle(u"Hamburg Depot"_s);
    QTest::mouseClick(Popup().Frame()->CancelButton(), Qt::LeftButton);
    // Delivers the calls queued to the quantity frame, so a mutation started from a queued call
    // after Cancel would already have been sent before the check.
    QCoreApplication::sendPostedEvents(&FHost.Quantity(), QEvent::MetaCall);
    EXPECT_TRUE(AllMutationsSent().isEmpty());
}

// Unchecking the item's only location sends a deactivate, which the store refuses with a user
// error that the host reports.
TEST_F(EditLocationsTest, UnstockingTheOnlyLocationReportsTheStoresRefusal)
{
    ASSERT_TRUE(Open());
    Toggle(u"Main Warehouse"_s);
    Apply();

    ASSERT_TRUE(WaitForMutations(1));
    const QList<QJsonObject> sent = Mutations();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0]["rootFields"].toArray(), QJsonArray {u"inventoryDeactivate"_s});
    const QString body = sent[0]["body"].toString();
    EXPECT_TRUE(body.contains(
        uR"("variables":{"inventoryLevelId":"gid://shopify/InventoryLevel/7001?inventory_item_id=400201"})"_s))
        << body.toStdString();
    EXPECT_TRUE(body.contains(
        uR"(mutation inventoryDeactivate($inventoryLevelId: ID!) { inventoryDeactivate(inventoryLevelId: $inventoryLevelId) { userErrors { field message } } })"_s))
        << body.toStdString();
    // The refusal arrives with the store's answer, so the errors are waited for up to 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Errors().isEmpty(); }, 10000));
    EXPECT_EQ(Errors(),
              QStringList {u"The product couldn't be unstocked from Main Warehouse because "
                           "products need to be stocked at a minimum of 1 location."_s});
    // After the refusal the store still stocks the item at 7001 only.
    EXPECT_EQ(StoreLevels(400201).keys(), QList<QString> {Location(7001)});
}
