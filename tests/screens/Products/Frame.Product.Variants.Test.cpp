// The product variants frame over the fake store: its rows and columns, the
// HS code's check, the inventory tab following the selected variant's item,
// and a variant's edits saved when another variant is chosen.

#include "Frame.Inventory.Main.h"
#include "Frame.Product.Variants.h"
#include "ProductFramesTestSupport.h"
#include "QtPrinters.h"
#include "Qz.FMX.EditLink.h"
#include "Qz.FMX.Platform.h"
#include "Qz.FMX.VerticalGrid.h"
#include "Shopify.ViewModel.InventoryItem.h"
#include "Shopify.ViewModel.Variants.h"
#include "TestGridDrag.h"
#include "TestNotificationCenter.h"

#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

using namespace Qt::StringLiterals;

namespace {

class ProductVariantsFrameTest : public ProductFramesTest
{
protected:
    // The right-hand side of the products screen.
    static constexpr QSize CVariantsSize {400, 900};

    void SetUp() override
    {
        ProductFramesTest::SetUp();
        FHost.resize(CVariantsSize);
        TPlatformServicesHelper::HAddPlatformService<IQzNotificationCenter>(
            IQzNotificationCenter::IID(), FToasts);
    }
    void TearDown() override
    {
        TPlatformServicesHelper::HRemovePlatformService(IQzNotificationCenter::IID());
        ProductFramesTest::TearDown();
    }

    // The frame in the host, showing product ANumber's variants once the
    // store has answered.
    TFrameProductVariants& Open(int ANumber = 1001)
    {
        FVariants = MakeFrame<TFrameProductVariants>();
        EXPECT_TRUE(Load(ANumber));
        return *FVariants;
    }
    // The screen's update for product ANumber; true once the variants and
    // the inventory tab are shown.
    bool Load(int ANumber, bool AReloadData = false)
    {
        FVariants->UpdateView(ProductArgs(ANumber, AReloadData));
        return WaitForPoolIdle() && !Variants().IsEmpty();
    }

    TFDMemTable& Variants() const
    {
        return static_cast<TViewModelVariants*>(FVariants->GetViewModel())->GetViewData();
    }
    QString Current(const QString& AField) const
    {
        return Variants().FieldByName(AField).AsString();
    }
    QWidget* Editor(const QString& AKey) const
    {
        const TQzVerticalGridRow* row = FVariants->DetailsGrid()->GetRow(AKey);
        return row ? row->GetInlineEditor() : nullptr;
    }
    // Types AText over the text of the row's edit, as the user does.
    void Type(const QString& AKey, const QString& AText) const
    {
        auto* edit = qobject_cast<QLineEdit*>(Editor(AKey));
        ASSERT_NE(edit, nullptr) << AKey.toStdString();
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, AText);
    }
    // A click on variant row ARow of the grid.
    void Choose(int ARow) const
    {
        TStyledGrid& grid = *FVariants->Grid();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(grid.model()->index(ARow, 1)).center());
    }

    std::shared_ptr<TTestNotificationCenter> FToasts = std::make_shared<TTestNotificationCenter>();
    TFrameProductVariants* FVariants = nullptr;
};

} // namespace

// The rows in order with their captions, details and values before any
// variant is shown; the id row only while the connection shows ids. The
// grid's titles and the two tabs.
TEST_F(ProductVariantsFrameTest, RowsColumnsAndTabs)
{
    struct TRow
    {
        QString Key;
        QString Caption;
        QString Detail;
        QVariant Value;
    };
    const QList<TRow> rows {
        {u"title"_s, u"Options name"_s, {}, {}},
        {u"sku"_s, u"SKU"_s, {}, {}},
        {u"barcode"_s, u"Barcode"_s, u"ISBN, UPC, GTIN, etc."_s, {}},
        {u"price"_s, u"Price"_s, {}, 0},
        {u"compareAtPrice"_s, u"Compare at price"_s, {}, 0},
        {u"unitCost"_s, u"Cost per item"_s, {}, 0},
        {u"taxable"_s, u"Charge tax on this variant"_s, u"Not displayed for customers"_s, true},
        {u"requiresShipping"_s, u"Physical product"_s, {}, true},
        {u"weight"_s, u"Weight"_s, {}, 0},
        {u"countryCodeOfOrigin"_s, u"Country/Region of origin"_s, {}, {}},
        {u"harmonizedSystemCode"_s, u"HS code"_s, u"HS (Harmonized System) code"_s, {}},
    };
    ShowIDs(false);
    for (const bool showIDs : {false, true}) {
        SCOPED_TRACE(showIDs);
        AppSettings()->GetActiveConfig()->SetShowIDs(showIDs);
        // Made, not shown yet: the rows hold their first values, bound to
        // nothing.
        auto* made = TViewFactory::Create<TFrameProductVariants>(&FHost);
        FFrame = made;
        QStringList keys;
        for (const TQzVerticalGridRow* row : made->DetailsGrid()->Rows())
            keys.append(row->TagString());
        QStringList expected;
        if (showIDs)
            expected.append(u"id"_s);
        for (const TRow& row : rows)
            expected.append(row.Key);
        EXPECT_EQ(keys, expected);
        for (const TRow& expect : rows) {
            SCOPED_TRACE(expect.Key.toStdString());
            const TQzVerticalGridRow* row = made->DetailsGrid()->GetRow(expect.Key);
            ASSERT_NE(row, nullptr);
            EXPECT_EQ(row->Text(), expect.Caption);
            EXPECT_EQ(row->Detail(), expect.Detail);
            if (expect.Value.isValid()) {
                EXPECT_EQ(row->GetValue().toString(), expect.Value.toString());
            }
        }
        // Shown: each row's editor is bound to the field of its key.
        made->Show();
        for (const TQzVerticalGridRow* row : made->DetailsGrid()->Rows()) {
            SCOPED_TRACE(row->TagString().toStdString());
            const TFieldEditLink* link = TFieldEditLink::Of(row->GetInlineEditor());
            ASSERT_NE(link, nullptr);
            ASSERT_NE(link->Field(), nullptr);
            EXPECT_EQ(link->Field()->FieldName(), row->TagString());
        }
        delete FFrame;
    }

    TFrameProductVariants& frame = Open();
    EXPECT_EQ(frame.GetTitle(), u"Variants"_s);
    EXPECT_EQ(frame.DetailsGrid()->NamesColumnWidth(), TFrameProductVariants::CNamesColumnWidth);
    const QAbstractItemModel& model = *frame.Grid()->model();
    QStringList headers;
    for (int column = 0; column < model.columnCount(); ++column)
        headers.append(model.headerData(column, Qt::Horizontal).toString());
    EXPECT_EQ(headers, QStringList({QString(), u"VARIANT"_s, u"PRICE"_s, u"QUANTITY"_s, u"SKU"_s}));
    EXPECT_EQ(model.rowCount(), 9);
    // Every title shows whole, on the right-hand side's width too.
    for (int column = 0; column < frame.Grid()->ColumnCount(); ++column)
        EXPECT_EQ(frame.Grid()->Header()->SectionText(column),
                  frame.Grid()->Columns(column)->Header());
    EXPECT_EQ(Current(u"id"_s), FakeCatalogue::variantId(200101));

    QTabWidget& tabs = *frame.DetailsTabs();
    ASSERT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.tabText(0), u"Variant Details"_s);
    EXPECT_EQ(tabs.tabText(1), u"Quantity"_s);
    EXPECT_FALSE(tabs.tabIcon(0).isNull());
    EXPECT_FALSE(tabs.tabIcon(1).isNull());
    EXPECT_EQ(tabs.tabBar()->height(), 33);
    EXPECT_EQ(tabs.parentWidget()->height(), TFrameProductVariants::CDetailsHeight);
    ASSERT_NE(frame.InventoryFrame(), nullptr);
    EXPECT_EQ(frame.InventoryFrame()->ParentViewModel(), frame.GetViewModel());
}

// Longer than 13 characters: cut to the first 13, one warning; 13 or fewer
// pass silently. What is left is what the variant holds.
TEST_F(ProductVariantsFrameTest, AnHSCodeKeepsItsFirst13Characters)
{
    Open();
    const TTestNotice warning {TMsgDlgType::mtWarning,
                               u"HS code can't be more than 13 numbers long."_s, u"Validate"_s};
    struct TCase
    {
        QString Typed;
        QString Kept;
        QList<TTestNotice> Toasts;
    };
    for (const TCase& entry : {TCase {u"4421900000123"_s, u"4421900000123"_s, {}},
                               TCase {u"44219000001234"_s, u"4421900000123"_s, {warning}},
                               TCase {u"442190"_s, u"442190"_s, {}}}) {
        SCOPED_TRACE(entry.Typed.toStdString());
        FToasts->Notices.clear();
        Type(u"harmonizedSystemCode"_s, entry.Typed);
        QTest::keyClick(Editor(u"harmonizedSystemCode"_s), Qt::Key_Return);
        // Leaving the edit commits nothing new.
        Editor(u"sku"_s)->setFocus();
        EXPECT_EQ(qobject_cast<QLineEdit*>(Editor(u"harmonizedSystemCode"_s))->text(), entry.Kept);
        EXPECT_EQ(Current(u"harmonizedSystemCode"_s), entry.Kept);
        EXPECT_EQ(FToasts->Notices, entry.Toasts);
    }
}

// The tab is sent an item when the selected variant's item is another one
// than it was sent last, and on every change of product; never for an edit
// within the variant, nor between variants that share their item.
TEST_F(ProductVariantsFrameTest, TheInventoryTabFollowsTheSelectedVariantsItem)
{
    TFrameProductVariants& frame = Open();
    TFrameBase& inventory = *frame.InventoryFrame();
    auto& item = *static_cast<TViewModelInventoryItem*>(inventory.GetViewModel());
    EXPECT_EQ(QString(item.GetID()), FakeCatalogue::inventoryItemId(400101));
    TestListenerLog updates(*inventory.GetViewModel());
    const auto sent = [&updates] {
        return updates.Messages().count(TViewModelMessages::CRefreshRequested);
    };

    Type(u"sku"_s, u"OAK-S-NAT"_s);
    EXPECT_EQ(sent(), 0);
    Choose(1);
    ASSERT_TRUE(WaitForPoolIdle());
    EXPECT_EQ(sent(), 1);
    EXPECT_EQ(QString(item.GetID()), FakeCatalogue::inventoryItemId(400102));

    // The same product again: the tab is sent its item once.
    ASSERT_TRUE(Load(1001));
    EXPECT_EQ(QString(item.GetID()), FakeCatalogue::inventoryItemId(400101));
    const qsizetype afterSwitch = sent();
    EXPECT_GE(afterSwitch, 2);

    // Two variants sharing an item: moving between them sends nothing.
    FDatabase.Exec(u"UPDATE variants SET inventory_item_id = '%1' WHERE id = '%2'"_s.arg(
        FakeCatalogue::inventoryItemId(400101), FakeCatalogue::variantId(200102)));
    ASSERT_TRUE(Load(1001));
    const qsizetype loaded = sent();
    Choose(1);
    EXPECT_EQ(Current(u"id"_s), FakeCatalogue::variantId(200102));
    Choose(0);
    EXPECT_EQ(sent(), loaded);
}

// A price typed into the details is saved, once, when another variant is
// chosen: the screen is told of the edit, the cache holds the price, the
// store gets one productVariantUpdate with that variant's id and price.
TEST_F(ProductVariantsFrameTest, AVariantsEditIsSavedWhenAnotherIsChosen)
{
    MakeProducts();
    TestListenerLog screen(*FViewModel);
    TFrameProductVariants& frame = Open();
    frame.SetParentViewModel(FViewModel.get());

    Type(u"price"_s, u"24"_s);
    EXPECT_TRUE(screen.Messages().contains(TViewModelMessages::CEditBegan));
    Choose(2);
    EXPECT_EQ(Current(u"id"_s), FakeCatalogue::variantId(200103));
    EXPECT_TRUE(screen.Messages().contains(TViewModelMessages::CChangesDone));
    EXPECT_EQ(FDatabase
                  .Value(u"SELECT price FROM variants WHERE id = '%1'"_s.arg(
                      FakeCatalogue::variantId(200101)))
                  .toDouble(),
              24.0);

    FCore->ShutDownMutationController();
    const QList<QJsonObject> updates = Requests(u"productVariantUpdate"_s);
    ASSERT_EQ(updates.size(), 1);
    const QByteArray variables = Variables(updates.first());
    EXPECT_TRUE(variables.contains(FakeCatalogue::variantId(200101).toUtf8()))
        << variables.toStdString();
    EXPECT_TRUE(variables.contains(R"("price":"24")")) << variables.toStdString();
}

TEST_F(ProductVariantsFrameTest, ADraggedColumnStaysWithinItsLimits)
{
    TFrameProductVariants& frame = Open();
    TStyledGrid& grid = *frame.Grid();
    EXPECT_EQ(grid.Columns(1)->Padding().left(), TFrameProductVariants::CColumnPadding);
    EXPECT_EQ(grid.Columns(4)->Padding().right(), TFrameProductVariants::CColumnPadding);
    struct TCase
    {
        int Column;
        int Dragged;
        int Width;
    };
    for (const TCase& drag : {TCase {1, 5, 20}, TCase {1, 150, 150}, TCase {0, 120, 50}}) {
        SCOPED_TRACE(testing::Message() << drag.Column << " dragged to " << drag.Dragged);
        TestGridDrag::ColumnBorder(grid, *grid.Columns(drag.Column), drag.Dragged);
        EXPECT_EQ(grid.Columns(drag.Column)->Width(), drag.Width);
    }
}
