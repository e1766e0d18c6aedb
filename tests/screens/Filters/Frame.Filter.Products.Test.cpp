// The products filter panel with the products list view model over the fake
// store and a real cache file: what Apply, Close and Clear do to the
// criteria and the store's query, and the choice lists that the shared
// product data fill.

#include "../Common/ScreensTestSupport.h"
#include "FilterTestSupport.h"
#include "Frame.Filter.Products.h"
#include "ProductsListTestSupport.h"
#include "Qz.FMX.CheckBox.h"
#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.Edit.h"
#include "Shopify.FilterCriteria.Product.h"
#include "Shopify.Messaging.h"
#include "Shopify.Model.Product.Data.h"
#include "TestShots.h"

#include <QtTest/QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The products panel in its drawer, over the products list view model (or
// criteria of the test's own).
class FilterProductsTest : public ScreensTest
{
protected:
    void TearDown() override { delete Panel; }

    // The products list view model and the panel over its criteria, once the
    // shared product data it asks for have come.
    void MakeList()
    {
        List.Make();
        Panel = Host.MakePanel<TFrameFilterProducts>(&Criteria());
        ASSERT_TRUE(TMainThread::WaitFor(
            [] {
                const auto* lookups = ModelFactory().GetModel<TModelProductData>(false);
                return lookups && TModelStateHelper::IsRefreshed(lookups->GetState());
            },
            10000));
    }

    TFilterCriteriaProduct& Criteria() const
    {
        return dynamic_cast<TFilterCriteriaProduct&>(List.ViewModel().GetFilterCriteria());
    }

    template <class T> T* Control(const QString& AName) const
    {
        return TestDrawerHost::Control<T>(*Panel, AName);
    }

    // The statuses the panel's boxes show, in their order.
    QStringList CheckedStatuses() const
    {
        QStringList checked;
        for (const QString& name : {u"cbActive"_s, u"cbDraft"_s, u"cbArchived"_s}) {
            if (Control<TQzCheckBox>(name)->isChecked())
                checked.append(name.mid(2));
        }
        return checked;
    }

    // Clicks the button, waits for the drawer to close and the list's
    // refresh to end.
    void ApplyAndWait(const QString& AButton)
    {
        ASSERT_TRUE(List.RefreshedBy(
            [this, AButton] { ASSERT_TRUE(Host.ClickAndWaitClosed(*Panel, AButton)); }));
    }

    static FakeStore& store() { return TestProductsList::Store(); }

    TestProductsList List;
    TestDrawerHost Host;
    TFrameFilterProducts* Panel = nullptr;
};

TEST_F(FilterProductsTest, ApplyWritesTheStatusesAndAsksTheStoreOnce)
{
    MakeList();
    const TestMessageCount<TMessageProductsRefresh> refreshes;
    ASSERT_TRUE(Host.Open());
    EXPECT_TRUE(CheckedStatuses().isEmpty());
    TestDrawerHost::Check(Control<TQzCheckBox>(u"cbActive"_s));
    TestDrawerHost::Check(Control<TQzCheckBox>(u"cbArchived"_s));
    const qsizetype queriesBefore = TestProductsList::PageQueries().size();

    ApplyAndWait(u"btnApply"_s);
    EXPECT_EQ(refreshes.Count(), 1);
    EXPECT_EQ(Criteria().GetStatus(), u"Active,Archived"_s);
    const QStringList queries = TestProductsList::PageQueries().mid(queriesBefore);
    ASSERT_EQ(queries.size(), 1);
    EXPECT_TRUE(queries.first().contains(uR"(query: "status:\"Active,Archived\" ")"_s))
        << queries.first().toStdString();
    // The store's answer: active and archived products only.
    TFDMemTable& view = List.ViewModel().GetViewData();
    EXPECT_EQ(view.RecordCount(), 50);
    for (view.First(); !view.Eof(); view.Next())
        EXPECT_NE(view.FieldByName(u"status"_s).AsString(), u"DRAFT"_s);

    // Reopening shows exactly those two.
    ASSERT_TRUE(Host.Open());
    EXPECT_EQ(CheckedStatuses(), QStringList({u"Active"_s, u"Archived"_s}));
}

TEST_F(FilterProductsTest, CloseKeepsTheCriteriaAndDiscardsTheTyping)
{
    MakeList();
    Criteria().SetSearchTerms(u"Oak"_s);
    Criteria().SetStatus(u"draft"_s);
    Criteria().SetVendor(u"Nordholz"_s);
    const TestMessageCount<TMessageProductsRefresh> refreshes;
    ASSERT_TRUE(Host.Open());
    auto* filter = Control<TQzEdit>(u"edtFilter"_s);
    auto* vendors = Control<TQzComboBox>(u"cbVendors"_s);
    EXPECT_EQ(filter->text(), u"Oak"_s);
    EXPECT_EQ(CheckedStatuses(), QStringList({u"Draft"_s}));
    EXPECT_EQ(vendors->currentText(), u"Nordholz"_s);
    const qsizetype requestsBefore = store().requestLog().size();

    QTest::keyClicks(filter, u" crate"_s);
    TestDrawerHost::Check(Control<TQzCheckBox>(u"cbActive"_s));
    vendors->setCurrentIndex(vendors->findText(u"Boxwell"_s));
    Control<TQzStyledComboEdit>(u"cbProductTypes"_s)->setEditText(u"Crate"_s);
    ASSERT_TRUE(Host.ClickAndWaitClosed(*Panel, u"btnClose"_s));

    EXPECT_EQ(refreshes.Count(), 0);
    EXPECT_EQ(Criteria().GetSearchTerms(), u"Oak"_s);
    EXPECT_EQ(Criteria().GetStatus(), u"draft"_s);
    EXPECT_EQ(Criteria().GetVendor(), u"Nordholz"_s);
    EXPECT_EQ(Criteria().GetProductType(), QString());
    EXPECT_EQ(store().requestLog().size(), requestsBefore);

    ASSERT_TRUE(Host.Open());
    EXPECT_EQ(filter->text(), u"Oak"_s);
    EXPECT_EQ(CheckedStatuses(), QStringList({u"Draft"_s}));
    EXPECT_EQ(vendors->currentText(), u"Nordholz"_s);
    EXPECT_EQ(Control<TQzStyledComboEdit>(u"cbProductTypes"_s)->currentText(), QString());
}

TEST_F(FilterProductsTest, ClearEmptiesEverythingAndRefreshesWithoutAFilter)
{
    MakeList();
    Criteria().SetSearchTerms(u"Oak"_s);
    Criteria().SetStatus(u"Active,Draft"_s);
    Criteria().SetVendor(u"Nordholz"_s);
    Criteria().SetProductTag(u"sale"_s);
    Criteria().SetProductType(u"Crate"_s);
    ASSERT_TRUE(Host.Open());
    auto* vendors = Control<TQzComboBox>(u"cbVendors"_s);
    auto* tags = Control<TQzStyledComboEdit>(u"cbProductTags"_s);
    auto* types = Control<TQzStyledComboEdit>(u"cbProductTypes"_s);
    EXPECT_EQ(CheckedStatuses(), QStringList({u"Active"_s, u"Draft"_s}));
    EXPECT_EQ(vendors->currentText(), u"Nordholz"_s);
    EXPECT_EQ(tags->currentText(), u"sale"_s);
    EXPECT_EQ(types->currentText(), u"Crate"_s);
    TestShots::Write(Host.Screen, u"filter_drawer_products_criteria"_s);

    const TestMessageCount<TMessageProductsRefresh> refreshes;
    const qsizetype queriesBefore = TestProductsList::PageQueries().size();
    ApplyAndWait(u"btnClear"_s);
    EXPECT_EQ(refreshes.Count(), 1);
    EXPECT_TRUE(Control<TQzEdit>(u"edtFilter"_s)->text().isEmpty());
    EXPECT_TRUE(CheckedStatuses().isEmpty());
    EXPECT_EQ(vendors->currentIndex(), -1);
    EXPECT_TRUE(tags->currentText().isEmpty());
    EXPECT_TRUE(types->currentText().isEmpty());
    for (const QString& field :
         {Criteria().GetSearchTerms(), Criteria().GetStatus(), Criteria().GetVendor(),
          Criteria().GetProductTag(), Criteria().GetProductType()})
        EXPECT_TRUE(field.isEmpty()) << field.toStdString();

    // The cache is empty: the first page comes from the store, unfiltered.
    const QStringList queries = TestProductsList::PageQueries().mid(queriesBefore);
    ASSERT_EQ(queries.size(), 1);
    EXPECT_FALSE(queries.first().contains(u"query:"_s)) << queries.first().toStdString();
    EXPECT_EQ(List.ViewModel().GetViewData().RecordCount(), 50);
}

// The lists are filled the first time the drawer opens after the shared
// product data have come, and only then.
TEST_F(FilterProductsTest, ListsWaitForTheSharedProductData)
{
    TFilterCriteriaProduct criteria;
    Panel = Host.MakePanel<TFrameFilterProducts>(&criteria);
    auto* vendors = Control<TQzComboBox>(u"cbVendors"_s);
    auto* tags = Control<TQzStyledComboEdit>(u"cbProductTags"_s);
    auto* types = Control<TQzStyledComboEdit>(u"cbProductTypes"_s);

    // Not asked for yet.
    ASSERT_TRUE(Host.Open());
    EXPECT_FALSE(Panel->IsLoaded());
    ASSERT_TRUE(Host.Close());

    // Asked for, the answer held back.
    store().queueFault(FakeFault::hold(u"lookups"_s));
    auto* lookups = ModelFactory().GetModel<TModelProductData>(true);
    lookups->Refresh();
    ASSERT_TRUE(store().waitForHold(u"lookups"_s));
    ASSERT_TRUE(Host.Open());
    EXPECT_FALSE(Panel->IsLoaded());
    EXPECT_EQ(vendors->count(), 0);
    EXPECT_EQ(tags->count(), 0);
    EXPECT_EQ(types->count(), 0);
    ASSERT_TRUE(Host.Close());

    store().release(u"lookups"_s);
    ASSERT_TRUE(TMainThread::WaitFor(
        [lookups] { return TModelStateHelper::IsRefreshed(lookups->GetState()); }, 10000));
    EXPECT_EQ(vendors->count(), 0) << "the lists wait for the next opening";

    criteria.SetVendor(u"Kistenwerk"_s);
    ASSERT_TRUE(Host.Open());
    EXPECT_TRUE(Panel->IsLoaded());
    EXPECT_EQ(ComboItems(*vendors), QStringList({QString()}) + lookups->Vendors());
    EXPECT_EQ(ComboItems(*tags), QStringList({QString()}) + lookups->ProductTags());
    EXPECT_EQ(ComboItems(*types), QStringList({QString()}) + lookups->ProductTypes());
    EXPECT_EQ(lookups->Vendors().size(), 8);
    EXPECT_EQ(vendors->currentText(), u"Kistenwerk"_s);
}

} // namespace
