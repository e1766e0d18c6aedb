// The filter panels in their drawer, over criteria objects of their own:
// the collections and locations panels' controls and criteria, the kinds of
// criteria each panel takes, the drawer's shadow, the expanders, the click
// statistics, and pictures of the three panels.

#include "../Common/ScreensTestSupport.h"
#include "FilterTestSupport.h"
#include "Frame.Filter.Collections.h"
#include "Frame.Filter.Locations.h"
#include "Frame.Filter.Products.h"
#include "Qz.Analytics.Google.h"
#include "Qz.FMX.Analytics.Google.h"
#include "Qz.FMX.CheckBox.h"
#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.Edit.h"
#include "Qz.Services.h"
#include "Qz.SystemInfo.h"
#include "Shopify.Config.h"
#include "Shopify.FilterCriteria.Collections.h"
#include "Shopify.FilterCriteria.Locations.h"
#include "Shopify.FilterCriteria.Product.h"
#include "Shopify.GoogleAnalytics.h"
#include "Shopify.Messaging.h"
#include "TestHttpListener.h"
#include "TestShots.h"

#include <QtCore/QUrlQuery>
#include <QtTest/QTest>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Fixture for the filter panel tests: each test makes its panel in Host's drawer and drives it
// through Host's Open, Close and ClickAndWaitClosed.
class FilterPanelTest : public ScreensTest
{
protected:
    // Finds a panel's child control by name as a T by passing the call on to
    // TestDrawerHost::Control, so tests can write Control<T>(panel, name) without the host prefix.
    template <class T> static T* Control(const TFrameFilter& APanel, const QString& AName)
    {
        return TestDrawerHost::Control<T>(APanel, AName);
    }

    // One drawer host per test; panels made through it report Host.Drawer as their MultiView, as
    // the criteria test below checks.
    TestDrawerHost Host;
};

// One round trip: the criteria preset to Automated are shown on opening, changed on screen to
// Manual with search terms "summer", applied, shown again on reopening, then emptied by Clear.
TEST_F(FilterPanelTest, CollectionsPanelWritesAndShowsTheKindOfCollection)
{
    TFilterCriteriaCollections criteria;
    criteria.SetType(u"Automated"_s);
    auto* panel = Host.MakePanel<TFrameFilterCollections>(&criteria);
    auto* type = Control<TQzComboBox>(*panel, u"cbType"_s);
    auto* filter = Control<TQzEdit>(*panel, u"edtFilter"_s);
    // The kind combo has exactly two entries in this order, so index 1 below selects Manual.
    ASSERT_EQ(type->count(), 2);
    EXPECT_EQ(type->itemText(0), u"Automated"_s);
    EXPECT_EQ(type->itemText(1), u"Manual"_s);
    // Counts collections refresh messages sent from here on; Apply and Clear are each expected to
    // send one.
    const TestMessageCount<TMessageCollectionsRefresh> refreshes;

    // Opening shows the criteria in force.
    ASSERT_TRUE(Host.Open());
    EXPECT_EQ(type->currentText(), u"Automated"_s);

    type->setCurrentIndex(1);
    QTest::keyClicks(filter, u"summer"_s);
    // The drawer must have closed before the criteria are read, so the checks below see what Apply
    // wrote.
    ASSERT_TRUE(Host.ClickAndWaitClosed(*panel, u"btnApply"_s));
    EXPECT_EQ(refreshes.Count(), 1);
    EXPECT_EQ(criteria.GetSearchTerms(), u"summer"_s);
    EXPECT_EQ(criteria.GetType(), u"Manual"_s);

    ASSERT_TRUE(Host.Open());
    EXPECT_EQ(type->currentText(), u"Manual"_s);
    EXPECT_EQ(filter->text(), u"summer"_s);
    // Clear empties both the criteria and the controls: the type becomes an empty string and the
    // combo has no selection, index -1, rather than going back to its first entry.
    ASSERT_TRUE(Host.ClickAndWaitClosed(*panel, u"btnClear"_s));
    EXPECT_EQ(refreshes.Count(), 2);
    EXPECT_EQ(criteria.GetSearchTerms(), QString());
    EXPECT_EQ(criteria.GetType(), QString());
    EXPECT_EQ(type->currentIndex(), -1);
    EXPECT_TRUE(filter->text().isEmpty());
}

// Checks that Clear resets only the active box and the inactive flag, while the legacy box and
// flag keep what Apply set.
TEST_F(FilterPanelTest, LocationsPanelClearLeavesLegacyAsItWas)
{
    TFilterCriteriaLocations criteria;
    auto* panel = Host.MakePanel<TFrameFilterLocations>(&criteria);
    auto* active = Control<TQzCheckBox>(*panel, u"cbActive"_s);
    auto* legacy = Control<TQzCheckBox>(*panel, u"cbLegacy"_s);
    const TestMessageCount<TMessageLocationsRefresh> refreshes;

    // The criteria start with inactive locations included, legacy ones not.
    ASSERT_TRUE(Host.Open());
    EXPECT_FALSE(active->isChecked());
    EXPECT_FALSE(legacy->isChecked());

    // The active box and the IncludeInactive flag are opposites: checking Active and applying
    // turns IncludeInactive off, so inactive locations are left out.
    TestDrawerHost::Check(active);
    TestDrawerHost::Check(legacy);
    ASSERT_TRUE(Host.ClickAndWaitClosed(*panel, u"btnApply"_s));
    EXPECT_EQ(refreshes.Count(), 1);
    EXPECT_FALSE(criteria.GetIncludeInactive());
    EXPECT_TRUE(criteria.GetIncludeLegacy());

    ASSERT_TRUE(Host.Open());
    EXPECT_TRUE(active->isChecked());
    EXPECT_TRUE(legacy->isChecked());
    // After Clear, Active is unchecked and IncludeInactive is on again, while Legacy stays checked
    // and IncludeLegacy stays true from the earlier Apply.
    ASSERT_TRUE(Host.ClickAndWaitClosed(*panel, u"btnClear"_s));
    EXPECT_EQ(refreshes.Count(), 2);
    EXPECT_FALSE(active->isChecked());
    EXPECT_TRUE(legacy->isChecked());
    EXPECT_TRUE(criteria.GetIncludeInactive());
    EXPECT_TRUE(criteria.GetIncludeLegacy());
}

// A panel keeps criteria only of its own kind; given another kind or nullptr, its FilterCriteria()
// returns nullptr.
TEST_F(FilterPanelTest, PanelsTakeOnlyTheirOwnKindOfCriteria)
{
    TFilterCriteriaProduct products;
    TFilterCriteriaCollections collections;
    TFilterCriteriaLocations locations;
    // One row per panel and criteria pairing: Given is handed to the panel when it is made, Kept
    // is what FilterCriteria() must return afterwards.
    struct TCase
    {
        const char* Name;
        std::function<TFrameFilter*(TShopifyFilterCriteria*)> Make;
        TShopifyFilterCriteria* Given;
        TShopifyFilterCriteria* Kept;
    };
    // Each maker captures this to reach Host and returns the base pointer, so all three fit the
    // one std::function type in TCase.
    const auto productsPanel = [this](TShopifyFilterCriteria* ACriteria) -> TFrameFilter* {
        return Host.MakePanel<TFrameFilterProducts>(ACriteria);
    };
    const auto collectionsPanel = [this](TShopifyFilterCriteria* ACriteria) -> TFrameFilter* {
        return Host.MakePanel<TFrameFilterCollections>(ACriteria);
    };
    const auto locationsPanel = [this](TShopifyFilterCriteria* ACriteria) -> TFrameFilter* {
        return Host.MakePanel<TFrameFilterLocations>(ACriteria);
    };
    // The "none" row passes nullptr, which the panel must accept and keep as nullptr.
    const TCase cases[] = {
        {"products", productsPanel, &products, &products},
        {"products given collections", productsPanel, &collections, nullptr},
        {"collections", collectionsPanel, &collections, &collections},
        {"collections given locations", collectionsPanel, &locations, nullptr},
        {"locations", locationsPanel, &locations, &locations},
        {"locations given products", locationsPanel, &products, nullptr},
        {"none", locationsPanel, nullptr, nullptr},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // The unique_ptr deletes each panel at the end of its round, before the next panel is
        // made.
        std::unique_ptr<TFrameFilter> panel(test.Make(test.Given));
        EXPECT_EQ(panel->FilterCriteria(), test.Kept);
        // Every panel reports the host's drawer as its MultiView, whether or not it kept the
        // criteria.
        EXPECT_EQ(panel->MultiView(), Host.Drawer);
    }

    // A panel kept away from criteria of another kind leaves them alone.
    collections.SetType(u"Manual"_s);
    // The locations panel is given collections criteria, which it does not keep, so its Clear must
    // not reach the Manual type set just above.
    auto* panel = Host.MakePanel<TFrameFilterLocations>(&collections);
    ASSERT_TRUE(Host.Open());
    ASSERT_TRUE(Host.ClickAndWaitClosed(*panel, u"btnClear"_s));
    EXPECT_EQ(collections.GetType(), u"Manual"_s);
}

// The panel fills its drawer with its controls in their places; the
// drawer's shadow is on only while the drawer is all the way in.
TEST_F(FilterPanelTest, PanelFillsItsDrawerWithTheShadowOnWhileIn)
{
    TFilterCriteriaProduct criteria;
    criteria.SetStatus(u"Active"_s);
    auto* panel = Host.MakePanel<TFrameFilterProducts>(&criteria);
    // The drawer carries its drop shadow effect from the start, switched off until the drawer is
    // in.
    auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(Host.Drawer->graphicsEffect());
    ASSERT_NE(shadow, nullptr);
    EXPECT_FALSE(shadow->isEnabled());
    EXPECT_FALSE(panel->isHidden());

    ASSERT_TRUE(Host.Open());
    EXPECT_TRUE(shadow->isEnabled());
    // In, the drawer is 350 wide and 700 high with its right edge at x 1200, so its left edge is
    // at 850; the panel fills it exactly.
    EXPECT_EQ(Host.Drawer->geometry(), QRect(1200 - 350, 0, 350, 700));
    EXPECT_EQ(panel->geometry(), QRect(0, 0, 350, 700));
    // Gives a control's rectangle in panel coordinates, or an empty QRect when no child has that
    // name, so a missing control fails the comparison instead of being dereferenced.
    const auto place = [panel](const char* AName) {
        auto* control = panel->findChild<QWidget*>(QString::fromLatin1(AName));
        return control ? QRect(control->mapTo(panel, QPoint(0, 0)), control->size()) : QRect();
    };
    EXPECT_EQ(place("lblTitle").left(), 24);
    EXPECT_EQ(Control<QLabel>(*panel, u"lblTitle"_s)->font().pixelSize(), 20);
    EXPECT_EQ(place("btnClose"), QRect(350 - 24 - 32, 24, 32, 32));
    // Controls stack with 24-pixel margins and 16-pixel gaps: the filter box starts at 24 + 32 +
    // 16 = 72, under the close button's row, and spans 350 - 48 = 302.
    EXPECT_EQ(place("edtFilter"), QRect(24, 24 + 32 + 16, 350 - 48, 40));
    // The status expander starts at 72 + 40 + 16 = 128, under the 40-high filter box, and the
    // vendor expander at 128 + 64 + 16 = 208.
    EXPECT_EQ(place("ExpanderStatus"), QRect(24, 72 + 40 + 16, 350 - 48, 64));
    EXPECT_EQ(place("ExpanderVendor").top(), 128 + 64 + 16);
    EXPECT_EQ(place("cbVendors").height(), 28);
    // cbVendors sits inside ExpanderVendor, 25 + 10 = 35 pixels below the expander's top.
    EXPECT_EQ(place("cbVendors").top() - place("ExpanderVendor").top(), 25 + 10);
    // Clear and Apply share the bottom row at 700 - 24 - 32 = 644; Clear starts at the left margin
    // and Apply at 350 - 24 - 80 = 246, so that it ends at the right margin.
    EXPECT_EQ(place("btnClear"), QRect(24, 700 - 24 - 32, 80, 32));
    EXPECT_EQ(place("btnApply"), QRect(350 - 24 - 80, 700 - 24 - 32, 80, 32));
    EXPECT_EQ(Control<TExpander>(*panel, u"ExpanderStatus"_s)->Header()->font().pixelSize(), 15);

    const QImage shot = TestShots::Write(Host.Screen, u"filter_drawer_products"_s);
    // Screen x 880 is 30 pixels into the drawer, near its top.
    EXPECT_EQ(TestShots::ColorAt(shot, QPoint(1200 - 350 + 30, 10)), 0xFFFFFFFFu)
        << "the drawer is white";
    // place() gives panel coordinates; adding 850, the drawer's left edge, turns them into screen
    // ones, and the extra 6 pixels each way keep the sample inside the button.
    EXPECT_EQ(TestShots::ColorAt(shot, place("btnApply").topLeft() + QPoint(850 + 6, 6)),
              0xFF27AB63u)
        << "Apply is green";

    // Closing switches the shadow off again.
    ASSERT_TRUE(Host.Close());
    EXPECT_FALSE(shadow->isEnabled());
}

// The panel is made with no criteria, and its expanders still fold and unfold.
TEST_F(FilterPanelTest, ExpanderFoldsAndUnfoldsUnderItsHeader)
{
    auto* panel = Host.MakePanel<TFrameFilterLocations>(nullptr);
    ASSERT_TRUE(Host.Open());
    auto* expander = Control<TExpander>(*panel, u"ExpanderStatus"_s);
    ASSERT_TRUE(expander->IsExpanded());
    EXPECT_EQ(expander->height(), 64);

    // A click on the header folds the expander: its content is hidden and its height shrinks to
    // the header alone; a second click brings back the full 64.
    QTest::mouseClick(expander->Header(), Qt::LeftButton);
    EXPECT_FALSE(expander->IsExpanded());
    EXPECT_TRUE(expander->Content()->isHidden());
    EXPECT_EQ(expander->height(), TExpander::CHeaderHeight);

    QTest::mouseClick(expander->Header(), Qt::LeftButton);
    EXPECT_TRUE(expander->IsExpanded());
    EXPECT_FALSE(expander->Content()->isHidden());
    EXPECT_EQ(expander->height(), 64);
}

TEST_F(FilterPanelTest, CollectionsAndLocationsPanelsPictured)
{
    TFilterCriteriaCollections collections;
    collections.SetSearchTerms(u"summer"_s);
    collections.SetType(u"Manual"_s);
    auto* collectionsPanel = Host.MakePanel<TFrameFilterCollections>(&collections);
    ASSERT_TRUE(Host.Open());
    TestShots::Write(Host.Screen, u"filter_drawer_collections"_s);
    ASSERT_TRUE(Host.Close());
    // The collections panel is deleted before the locations panel is made in the same host.
    delete collectionsPanel;

    TFilterCriteriaLocations locations;
    // With inactive locations left out, the Active box shows checked in the picture, since box and
    // flag are opposites.
    locations.SetIncludeInactive(false);
    Host.MakePanel<TFrameFilterLocations>(&locations);
    ASSERT_TRUE(Host.Open());
    const QImage shot = TestShots::Write(Host.Screen, u"filter_drawer_locations"_s);
    // x 1190 lies 10 pixels inside the drawer's right edge.
    EXPECT_EQ(TestShots::ColorAt(shot, QPoint(1190, 10)), 0xFFFFFFFFu) << "the drawer is white";
}

// Records the click events the statistics tracker sends.
class FilterClicksTest : public FilterPanelTest
{
protected:
    void SetUp() override
    {
        // A tracker made by an earlier test's clicks has no property id.
        FinalizeGoogleAnalyticTracker();
        // Hits go to this test's listener, whose requests Clicks reads back.
        TGoogleAnalyticsConfig::SetCollectURL(FListener.url());
        TShopifyConfig::SetTrackingId(u"UA-12345678-01"_s);
        TQzServices::Add(IQzSystemInfo::IID(), TQzSystemInfo::CreatePlatformSystemInfo());
        // The tracker is registered only after the collect URL, the tracking id and the system
        // info service are in place.
        RegisterGoogleAnalyticTracker<TShopifyGoogleAnalyticTracker>();
    }

    // Undoes SetUp in reverse order, so the next test starts with no tracker, no system info
    // service and both configs reset.
    void TearDown() override
    {
        FinalizeGoogleAnalyticTracker();
        RegisterGoogleAnalyticTracker(nullptr);
        TQzServices::Remove(IQzSystemInfo::IID());
        TShopifyConfig::Reset();
        TGoogleAnalyticsConfig::Reset();
    }

    // The category and label of each click event, once ACount have come.
    QStringList Clicks(int ACount)
    {
        // Each poll rebuilds the list from every request received so far and keeps only hits whose
        // ea is Click, each as category, a space, then label.
        QStringList clicks;
        const auto arrived = [&] {
            clicks.clear();
            for (const TestHttpListener::Request& request : FListener.requests()) {
                const QUrlQuery hit(QString::fromUtf8(request.body));
                if (hit.queryItemValue(u"ea"_s) == u"Click"_s)
                    clicks.append(hit.queryItemValue(u"ec"_s) + u' ' + hit.queryItemValue(u"el"_s));
            }
            return clicks.size() >= ACount;
        };
        // Waits up to 10 seconds; on timeout the check fails but the partial list is still
        // returned, so the caller's comparison shows what came.
        EXPECT_TRUE(QTest::qWaitFor(arrived, 10000));
        return clicks;
    }

    // HTTP listener that receives the tracker's hits; each test gets its own.
    TestHttpListener FListener;
};

// Each button closes the drawer, so the drawer is reopened before every click; the hits are
// expected in click order, with the panel's class name as category and the button's name without
// "btn" as label.
TEST_F(FilterClicksTest, ButtonsAreCountedUnderTheirNamesLessBtn)
{
    TFilterCriteriaProduct criteria;
    auto* panel = Host.MakePanel<TFrameFilterProducts>(&criteria);
    for (const QString& button : {u"btnApply"_s, u"btnClear"_s, u"btnClose"_s}) {
        ASSERT_TRUE(Host.Open());
        ASSERT_TRUE(Host.ClickAndWaitClosed(*panel, button));
    }
    EXPECT_EQ(Clicks(3),
              QStringList({u"TFrameFilterProducts Apply"_s, u"TFrameFilterProducts Clear"_s,
                           u"TFrameFilterProducts Close"_s}));
}

} // namespace
