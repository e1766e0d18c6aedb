// The conditions tab over the fake store: the rules of rule-based
// collections, the product search of hand-picked ones, the products and their
// thumbnails, the sort order, and that nothing but the sort order reaches the
// collection row.

#include "CollectionsTestSupport.h"
#include "Frame.Collection.Conditions.h"
#include "Frame.Collection.Details.h"
#include "Frame.Detail.h"
#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.VerticalGrid.h"
#include "Shopify.Classes.h"
#include "Shopify.ListBoxItem.Image.h"
#include "Shopify.Model.Collection.SortOrder.h"
#include "Shopify.ViewModel.Collection.Products.h"
#include "TestShots.h"

#include <QtWidgets/QListWidget>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The texts one rule row shows. The defaulted == and the stream operator let gtest compare lists
// of them and print any mismatch.
struct TRuleShown
{
    QString Column;
    QString Relation;
    QString Condition;

    bool operator==(const TRuleShown&) const = default;
    friend std::ostream& operator<<(std::ostream& AStream, const TRuleShown& ARule)
    {
        return AStream << ARule.Column.toStdString() << " / " << ARule.Relation.toStdString()
                       << " / " << ARule.Condition.toStdString();
    }
};

class CollectionConditionsTest : public CollectionsScreenTest
{
protected:
    // Found through the screen by class, so it is valid only after Open.
    TFrameCollectionConditions& Conditions() const { return *Frame<TFrameCollectionConditions>(); }

    // The screen open on the conditions tab.
    void OpenConditions()
    {
        Open();
        // Opening the tab loads the current collection's products, so this waits for that before a
        // test goes on.
        ProductsLoadedBy([this] { ShowTab(u"TFrameCollectionConditions"_s); });
    }

    // Runs AStep and waits until the tab has listed a collection's products.
    void ProductsLoadedBy(const std::function<void()>& AStep)
    {
        // The log exists before the step runs, so a message sent while the step runs is caught.
        TestListenerLog log(Conditions().ViewModel());
        AStep();
        ASSERT_TRUE(log.WaitFor(TViewModelMessages::CCollectionProductsLoaded));
    }

    // The list shows the collections whose title holds ATitle; the tab
    // shows the collection ATitle, which is then the current row.
    void ShowCollection(const QString& ATitle)
    {
        // Filtering changes the current row and reloads the products. If the first match is
        // another collection whose title holds ATitle, a click selects the right one and waits for
        // a second load.
        ProductsLoadedBy([this, &ATitle] { ASSERT_TRUE(Filtered(ATitle)); });
        if (View().FieldByName(u"title"_s).AsString() != ATitle)
            ProductsLoadedBy([this, &ATitle] { Select(ATitle); });
        ASSERT_EQ(View().FieldByName(u"title"_s).AsString(), ATitle);
    }

    // The mutations the store was sent.
    static qsizetype Mutations()
    {
        // Counts the entries in the fake store's request log whose operationType is "mutation".
        const QList<QJsonObject> log = Store().requestLog();
        return std::count_if(log.cbegin(), log.cend(), [](const QJsonObject& AEntry) {
            return AEntry.value(u"operationType"_s).toString() == u"mutation"_s;
        });
    }

    QList<TRuleShown> RulesShown() const
    {
        QList<TRuleShown> rules;
        // In the order Rules returns the rows: each row's two combo texts and its condition text.
        for (const TConditionRules* rule : Conditions().Rules())
            rules.append({rule->ColumnCombo()->currentText(), rule->RelationCombo()->currentText(),
                          rule->ConditionEdit()->text()});
        return rules;
    }

    static QStringList ListTexts(const QListWidget* AList)
    {
        QStringList texts;
        for (int row = 0; row < AList->count(); ++row)
            texts.append(TFrameCollectionConditions::Item(AList, row)->Text());
        return texts;
    }
};

// A filter that matches nothing leaves no collection current: the tab lists
// no products and no rule.
TEST_F(CollectionConditionsTest, WithNoCurrentCollectionTheTabIsEmpty)
{
    OpenConditions();
    ShowCollection(u"All Crates"_s);
    ASSERT_GT(Conditions().ProductList()->count(), 0);

    // Filtering the list to nothing also sends a products load, which leaves the list empty.
    ProductsLoadedBy([this] { ASSERT_TRUE(Filtered(u"no such collection"_s)); });
    EXPECT_EQ(View().RecordCount(), 0);
    EXPECT_EQ(Conditions().ProductList()->count(), 0);
    EXPECT_TRUE(RulesShown().isEmpty());
}

TEST_F(CollectionConditionsTest, RuleSetsShowTheirMatchModeAndOneRowPerRule)
{
    OpenConditions();
    TFrameCollectionConditions& frame = Conditions();
    const struct
    {
        QString Title;
        bool Any;
        QList<TRuleShown> Rules;
    } cases[] = {
        {u"Premium Crates"_s,
         false,
         {{u"Product type"_s, u"is equal to"_s, u"Crate"_s},
          {u"Product price"_s, u"is greater than"_s, u"50"_s}}},
        {u"Sale & Limited"_s,
         true,
         {{u"Product tag"_s, u"is equal to"_s, u"sale"_s},
          {u"Product tag"_s, u"is equal to"_s, u"limited"_s}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Title.toStdString());
        // The old collection's rows are gone as soon as another one is shown.
        ShowCollection(c.Title);
        EXPECT_FALSE(frame.ConditionsPanel()->isHidden());
        EXPECT_TRUE(frame.SearchPanel()->isHidden());
        // Exactly one of the two match modes is checked: all when the rules need not all hold is
        // false, any when it is true.
        EXPECT_EQ(frame.AllConditions()->isChecked(), !c.Any);
        EXPECT_EQ(frame.AnyCondition()->isChecked(), c.Any);
        EXPECT_EQ(RulesShown(), c.Rules);

        const QList<TConditionRules*> rows = frame.Rules();
        ASSERT_EQ(rows.size(), 2);
        EXPECT_EQ(rows[0]->height(), TConditionRules::CHeight);
        // The distance between the tops of two rules, which includes whatever spacing the panel
        // puts between rows.
        EXPECT_EQ(rows[1]->y() - rows[0]->y(), 44);
        // The combos share what the delete button leaves, a third each.
        const int third = (rows[0]->width() - 2 - TConditionRules::CDeleteWidth
                           - TConditionRules::CDeleteMarginLeft)
            / 3;
        // The division drops the remainder, so up to two pixels of the shared width are left over.
        EXPECT_EQ(rows[0]->ColumnCombo()->width(), third);
        EXPECT_EQ(rows[0]->RelationCombo()->width(), third);
        EXPECT_TRUE(rows[0]->ConditionEdit()->isReadOnly());

        // The products the rules choose, with their status.
        QListWidget& products = *frame.ProductList();
        ASSERT_GT(products.count(), 0);
        EXPECT_FALSE(TFrameCollectionConditions::Item(&products, 0)->Text().isEmpty());
        EXPECT_FALSE(TFrameCollectionConditions::Item(&products, 0)->Detail().isEmpty());
        // Each product row is exactly CListItemHeight tall, and its widget's minimum height must
        // fit within that.
        EXPECT_EQ(products.visualItemRect(products.item(0)).height(),
                  TFrameCollectionConditions::CListItemHeight);
        // The picture and both texts fit the row, nothing cut off.
        EXPECT_LE(TFrameCollectionConditions::Item(&products, 0)->minimumSizeHint().height(),
                  TFrameCollectionConditions::CListItemHeight);
    }
    // The panels shown for this collection are laid out before the picture.
    QCoreApplication::processEvents();
    const QImage picture = TestShots::Write(Window(), u"screens_collections_conditions"_s);
    // Below the last rule the scroll box shows the tab's background, as the
    // gap between the two halves does.
    const QWidget& rules = *frame.ConditionsPanel();
    // Four pixels above the bottom of the rules panel, compared with a point five pixels left of
    // the product list, which lies in the gap between the two halves.
    const QPoint belowRules = rules.mapTo(&Window(), QPoint(20, rules.height() - 4));
    const QPoint gap = frame.ProductList()->mapTo(&Window(), QPoint(-5, 20));
    EXPECT_EQ(TestShots::ColorAt(picture, belowRules), TestShots::ColorAt(picture, gap));

    // A hand-picked collection shows no rules.
    ShowCollection(u"Home page"_s);
    // Showing a collection without rules removes the previous collection's rule rows.
    EXPECT_TRUE(frame.Rules().isEmpty());
    EXPECT_TRUE(frame.ConditionsPanel()->isHidden());
    EXPECT_FALSE(frame.SearchPanel()->isHidden());
}

TEST_F(CollectionConditionsTest, RuleRowsSelectOnlyTheValuesOfTheirTables)
{
    // A rule row built on its own, with no tab, to test how it selects values by key.
    TConditionRules rule;
    ASSERT_EQ(TConditionRules::ColumnItems().size(), 10);
    ASSERT_EQ(TConditionRules::RelationItems().size(), 10);
    EXPECT_EQ(TConditionRules::ColumnItems()[5].first, u"Compare at price"_s);
    // Entries 5 and 6 share a title, so a selection by title could not tell them apart, while the
    // key VARIANT_COMPARE_AT_PRICE picks index 6.
    EXPECT_EQ(TConditionRules::ColumnItems()[6].first, u"Compare at price"_s);
    EXPECT_EQ(TConditionRules::ColumnItems()[9].first, u"Variant\u2019s title"_s);

    const struct
    {
        QString Column;
        int ColumnIndex;
        QString Relation;
        int RelationIndex;
    } cases[] = {
        {u"TITLE"_s, 0, u"EQUALS"_s, 0},
        {u"VARIANT_COMPARE_AT_PRICE"_s, 6, u"IS_NOT_SET"_s, 9},
        {u"VARIANT_TITLE"_s, 9, u"NOT_CONTAINS"_s, 7},
        // Letter case counts; an unknown value selects nothing.
        {u"type"_s, -1, u"equals"_s, -1},
        {u"PRODUCT_METAFIELD"_s, -1, u""_s, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Column.toStdString());
        // Selecting TAG and CONTAINS first means a result of -1 comes from clearing the selection
        // and not from an index left over from the previous case.
        rule.SelectColumn(u"TAG"_s);
        rule.SelectRelation(u"CONTAINS"_s);
        rule.SelectColumn(c.Column);
        rule.SelectRelation(c.Relation);
        EXPECT_EQ(rule.ColumnCombo()->currentIndex(), c.ColumnIndex);
        EXPECT_EQ(rule.RelationCombo()->currentIndex(), c.RelationIndex);
        if (c.ColumnIndex < 0) {
            // With no column selected the combo shows no text.
            EXPECT_TRUE(rule.ColumnCombo()->currentText().isEmpty());
        }
    }
    rule.SetCondition(u"Crate"_s);
    EXPECT_EQ(rule.ConditionEdit()->text(), u"Crate"_s);
}

TEST_F(CollectionConditionsTest, AHandPickedCollectionSearchesTheStoresProducts)
{
    OpenConditions();
    TFrameCollectionConditions& frame = Conditions();
    ShowCollection(u"Home page"_s);
    ASSERT_FALSE(frame.SearchPanel()->isHidden());
    EXPECT_EQ(frame.SearchEdit()->placeholderText(), u"Search products"_s);
    EXPECT_EQ(frame.SearchEdit()->height(), TFrameCollectionConditions::CSearchHeight);
    // With nothing found and nothing picked, all four buttons start disabled.
    for (const QString& name :
         {u"btnAdd"_s, u"btnRemove"_s, u"btnAddSelected"_s, u"btnRemoveSelected"_s}) {
        const auto* button = frame.findChild<QToolButton*>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(button->size(), QSize(32, 32));
        EXPECT_FALSE(button->icon().isNull());
    }

    TQzEdit& search = *frame.SearchEdit();
    QListWidget& found = *frame.SearchList();
    // Focuses the edit, runs the step, and reports whether the view model sent the end of a
    // search.
    const auto searched = [&frame, &search](const std::function<void()>& AStep) {
        TestListenerLog log(frame.ViewModel());
        search.setFocus();
        AStep();
        return log.WaitFor(TViewModelMessages::CProductSearchFinished);
    };
    // Return starts the search for the typed text.
    ASSERT_TRUE(searched([&search] {
        QTest::keyClicks(&search, u"oak"_s);
        QTest::keyClick(&search, Qt::Key_Return);
    }));
    const QStringList titles = ListTexts(&found);
    ASSERT_FALSE(titles.isEmpty());
    for (const QString& title : titles)
        EXPECT_TRUE(title.contains(u"Oak"_s, Qt::CaseInsensitive)) << title.toStdString();
    EXPECT_EQ(search.text(), u"oak"_s);
    TestShots::Write(Window(), u"screens_collections_search"_s);

    // Backspace empties the list and still edits the text.
    QTest::keyClick(&search, Qt::Key_Backspace);
    // Editing the text drops the old results without starting a new search.
    EXPECT_EQ(found.count(), 0);
    EXPECT_EQ(search.text(), u"oa"_s);

    // Escape empties the edit and the list.
    ASSERT_TRUE(searched([&search] { QTest::keyClick(&search, Qt::Key_Enter); }));
    EXPECT_GT(found.count(), 0);
    QTest::keyClick(&search, Qt::Key_Escape);
    EXPECT_TRUE(search.text().isEmpty());
    EXPECT_EQ(found.count(), 0);
}

TEST_F(CollectionConditionsTest, TheRuleControlsChangeNothingThatIsSaved)
{
    OpenConditions();
    ShowCollection(u"Premium Crates"_s);
    TFrameCollectionConditions& frame = Conditions();

    TConditionRules& rule = *frame.Rules().first();
    // Changes the column, the relation and the match mode, then clicks delete. None of these may
    // put the row into edit or mark a change.
    rule.ColumnCombo()->setCurrentIndex(0);
    emit rule.ColumnCombo()->activated(0);
    rule.RelationCombo()->setCurrentIndex(3);
    emit rule.RelationCombo()->activated(3);
    QTest::mouseClick(frame.AnyCondition(), Qt::LeftButton);
    QTest::mouseClick(rule.DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(View().State(), TDataSetState::Browse);
    EXPECT_FALSE(Screen->ViewModelIntf()->HasChanges());

    Screen->ViewModelIntf()->Save();
    // Gives any request the save might send time to reach the fake store's log.
    QTest::qWait(200);
    EXPECT_EQ(Mutations(), 0) << "nothing goes to the store";
    // The delete click leaves both rule rows in place.
    EXPECT_EQ(frame.Rules().size(), 2);
}

TEST_F(CollectionConditionsTest, ThumbnailsGoToTheItemOfTheirIdWhereverItIs)
{
    OpenConditions();
    TFrameCollectionConditions& frame = Conditions();
    QListWidget& products = *frame.ProductList();
    ASSERT_GE(products.count(), 2);

    // The pictures the image cache lacked arrive and are shown.
    TestListenerLog log(frame.ViewModel());
    // Waits until the pictures the image cache lacked have been shown, before the messages this
    // test sends by hand.
    ASSERT_TRUE(log.WaitFor(TViewModelMessages::CImageLoaded));

    TShopifyListBoxItemWithImage& second = *TFrameCollectionConditions::Item(&products, 1);
    // Sends an image message through the view model, as the image loader's own messages arrive.
    const auto send = [&frame](const TImageLoadInfo& AInfo) {
        TValueMessage<TImageLoadInfo> message(AInfo);
        frame.ViewModel().DoSendMessage(TViewModelMessages::CImageLoaded, &message);
    };
    const QString before = second.ImageFileName();
    // Another list's picture, or one of no item here, changes nothing.
    send(TImageLoadInfo::Create(frame.SearchList(), second.ID(), u"other.png"_s,
                                u"http://x/o.png"_s));
    // No item in this list has this id, so nothing may change.
    send(TImageLoadInfo::Create(&products, u"gid://shopify/Product/1"_s, u"none.png"_s,
                                u"http://x/n.png"_s));
    EXPECT_EQ(second.ImageFileName(), before);
    // The right list and the item's id, so the new file name is shown.
    send(TImageLoadInfo::Create(&products, second.ID(), u"late.png"_s, u"http://x/late.png"_s));
    EXPECT_EQ(second.ImageFileName(), u"late.png"_s);
}

TEST_F(CollectionConditionsTest, SortOrderStaysUnboundWithoutTheSharedModelAtFirstStyle)
{
    Open();
    for (const bool conditions : {false, true}) {
        SCOPED_TRACE(conditions);
        // Called with false it returns the model only if it already exists, as the null check
        // shows; removing it builds the frame without the shared model.
        if (auto* model = ModelFactory().GetModel<TModelCollectionSortOrder>(false))
            ModelFactory().Remove(model);
        // The tab is built on its own on the screen's bind source, so its combo is styled for the
        // first time while the model is absent.
        TFrameBase* frame = conditions
            ? static_cast<TFrameBase*>(
                TFrameDetail::Create<TFrameCollectionConditions>(Screen->BindSource(), &Window()))
            : TFrameDetail::Create<TFrameCollectionDetails>(Screen->BindSource(), &Window());
        QComboBox* combo = conditions
            ? static_cast<QComboBox*>(static_cast<TFrameCollectionConditions*>(frame)->SortCombo())
            : static_cast<TFrameCollectionDetails*>(frame)->SortOrderCombo();
        frame->setGeometry(0, 0, 900, 330);
        frame->Show();
        // Lets the first style and the layout be applied before the model is made.
        QCoreApplication::processEvents();

        // The model that comes later is not bound, also when the style is applied again.
        ModelFactory().GetModel<TModelCollectionSortOrder>(true)->Refresh();
        // Each frame has the style applied again on its own combo or grid.
        if (conditions)
            static_cast<TFrameCollectionConditions*>(frame)->SortCombo()->ApplyStyleLookup();
        else
            static_cast<TFrameCollectionDetails*>(frame)->Grid()->ApplyStyleLookup();
        // The model made later is never bound: the combo stays empty.
        EXPECT_EQ(combo->count(), 0);
        // Built here without the screen, so each pass deletes its own frame.
        delete frame;
    }
}

} // namespace
