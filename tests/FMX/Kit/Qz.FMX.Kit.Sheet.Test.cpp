// Every kit control under the application's sheet, as the store's staff see
// them: a picture of each under build/shots/ (kit_sheet_*.png).

#include "QtPrinters.h"
#include "Qz.Data.Model.h"
#include "Qz.FMX.CheckBox.h"
#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.Dialogs.h"
#include "Qz.FMX.Edit.Autocomplete.h"
#include "Qz.FMX.Edit.h"
#include "Qz.FMX.Grid.Columns.h"
#include "Qz.FMX.Grid.Style.h"
#include "Qz.FMX.Kit.h"
#include "Qz.FMX.LabeledContainer.h"
#include "Qz.FMX.Labels.h"
#include "Qz.FMX.NumberBox.h"
#include "Qz.FMX.Popup.h"
#include "Qz.FMX.TokenEdit.h"
#include "Qz.FMX.VerticalGrid.Properties.h"
#include "Qz.FMX.VerticalGrid.TokenProperties.h"
#include "Qz.FMX.VerticalGrid.h"
#include "TestAppSheet.h"
#include "TestDialogAnswerer.h"
#include "TestShots.h"
#include "TestStyleSheet.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The application's sheet and the grids' least row height as the styles
// module sets it.
class KitSheetTest : public ::testing::Test
{
protected:
    // The shared static MinRowHeight is set to 36 for each test. FMinRowHeight is a member
    // initialised before this body runs, so it holds the earlier value, and the destructor puts
    // that value back.
    KitSheetTest() { TStyledGrid::MinRowHeight = 36; }
    ~KitSheetTest() override { TStyledGrid::MinRowHeight = FMinRowHeight; }

    const int FMinRowHeight = TStyledGrid::MinRowHeight;
    // Held as a member, so the application's sheet stays applied for the whole test.
    const TestStyleSheet FSheet {TestAppSheet()};
};

// A picture of ACombo's open list, closed again afterwards.
void WriteOpenList(QComboBox& ACombo, const QString& AName)
{
    // The list may appear only after events are processed, so the helper waits until its window is
    // visible before taking the picture. A failed ASSERT leaves only this helper, not the caller's
    // test.
    ACombo.showPopup();
    QWidget* list = ACombo.view()->window();
    ASSERT_TRUE(QTest::qWaitFor([list] { return list->isVisible(); }));
    TestShots::Write(*list, AName);
    // Closed again so the next list or test starts with no popup open.
    ACombo.hidePopup();
}

// An in-memory table of five fields and six rows, with a bind source and a model over it for the
// grid to show. Table is declared first, so it is built before Source and Model use it and
// destroyed after them.
struct Products
{
    Products()
    {
        Table.CreateField(u"Title"_s, TFieldType::WideString, 255);
        Table.CreateField(u"Vendor"_s, TFieldType::WideString, 255);
        Table.CreateField(u"Product type"_s, TFieldType::WideString, 255);
        Table.CreateField(u"Active"_s, TFieldType::Boolean);
        Table.CreateField(u"Inventory quantity"_s, TFieldType::Integer);
        Table.Open();
        const struct
        {
            const char* title;
            const char* vendor;
            const char* type;
            bool active;
            int qty;
        } rows[] = {
            {"Linen Shirt", "Acme Textiles", "Shirts", true, 12},
            {"Stoneware Mug", "Brew & Co", "Kitchen", false, 0},
            {"Canvas Cap", "Acme Textiles", "Hats", true, 7},
            {"Wool Scarf", "Nordic Knit", "Accessories", true, 31},
            {"Leather Belt", "Tannery Row", "Accessories", false, 4},
            {"Summer Sandals", "Sole Mates", "Shoes", true, 18},
        };
        // Each row is appended, filled and posted. Field indices follow the order of CreateField,
        // from 0 for Title to 4 for Inventory quantity.
        for (const auto& r : rows) {
            Table.Append();
            Table.Field(0).SetValue(QString::fromUtf8(r.title));
            Table.Field(1).SetValue(QString::fromUtf8(r.vendor));
            Table.Field(2).SetValue(QString::fromUtf8(r.type));
            Table.Field(3).SetValue(r.active);
            Table.Field(4).SetValue(r.qty);
            Table.Post();
        }
        // After the appends, moves back to the first row.
        Table.First();
    }

    TFDMemTable Table;
    TBindSourceDB Source {&Table};
    TDataSetModel Model {Source.DataSource()};
};

} // namespace

TEST_F(KitSheetTest, Grid)
{
    Products products;
    TStyledGrid grid;
    grid.SetStyleLookup(u"grid.style"_s);
    grid.setModel(&products.Model);
    grid.setSelectionBehavior(QAbstractItemView::SelectRows);
    grid.setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Column 3 is the Boolean "Active" field, drawn as a check column.
    grid.Columns(3)->SetColumnStyle(u"CheckColumn"_s);
    grid.Columns(0)->SetWidth(150);
    grid.Columns(1)->SetWidth(130);
    grid.Columns(2)->SetWidth(100);
    grid.Columns(3)->SetWidth(70);
    grid.Columns(4)->SetWidth(100);
    grid.Columns(4)->SetTagString(u"qty"_s);
    // As the screens set their columns.
    for (int i = 0; i < grid.ColumnCount(); ++i)
        grid.Columns(i)->SetPadding(QMarginsF(8, 0, 8, 0));
    // The sort_column style data names the tag given to column 4 above.
    grid.SetStyleData(u"sort_column"_s, u"qty"_s);
    grid.resize(600, 300);
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    // Row 3 (Wool Scarf) becomes current and row 1 is selected as well, so the picture shows both
    // states.
    grid.setCurrentIndex(products.Model.index(3, 0));
    grid.selectionModel()->select(products.Model.index(1, 0),
                                  QItemSelectionModel::Select | QItemSelectionModel::Rows);
    TestShots::Write(grid, u"kit_sheet_grid"_s);
    // Opens an editor on the vendor of row 2 for the second picture.
    grid.edit(products.Model.index(2, 1));
    TestShots::Write(grid, u"kit_sheet_grid_editor"_s);

    // Product type is hidden first, so the chooser lists one hidden column among the shown ones.
    grid.Columns(2)->SetVisible(false);
    grid.ConfigureColumns(nullptr);
    auto* chooser = grid.findChild<TQzPopup*>(u"ConfigColumns"_s);
    ASSERT_NE(chooser, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([chooser] { return chooser->IsOpen(); }));
    const QImage shot = TestShots::Write(*chooser, u"kit_sheet_grid_column_chooser"_s);
    // The hidden column's box shows, empty, as the shown ones' boxes do.
    auto* list = chooser->findChild<QListWidget*>(u"ListColumns"_s);
    ASSERT_NE(list, nullptr);
    // Rows 1 and 2 are checked for a box. The test scans the first 30 pixels of each row along its
    // vertical centre, mapping viewport points into the chooser's coordinates because the shot is
    // of the chooser. A grey level below 200 means a box outline was drawn there.
    for (const int row : {1, 2}) {
        const QRect item = list->visualItemRect(list->item(row));
        int darkest = 255;
        for (int x = item.left(); x < item.left() + 30; ++x)
            darkest
                = qMin(darkest,
                       qGray(TestShots::ColorAt(
                           shot, list->viewport()->mapTo(chooser, QPoint(x, item.center().y())))));
        EXPECT_LT(darkest, 200) << "a box in row " << row;
    }
    // Closed so no popup outlives the test.
    chooser->ClosePopup();
}

TEST_F(KitSheetTest, TokenEditAndLabels)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* tokens = new TTokenEdit;
    tokens->setFixedHeight(120);
    // The last tag is longer than the edit is wide, to show how an overlong token is drawn.
    for (const QString& tag : {u"summer"_s, u"linen"_s, u"sale"_s,
                               u"a-tag-much-longer-than-the-whole-token-edit-is-wide"_s})
        tokens->AddToken(tag);
    layout->addWidget(tokens);
    auto* label = new TFormatLabel;
    // The text carries <B> markup for the label to format.
    label->SetText(u"Throttle points: <B>980</B>"_s);
    layout->addWidget(label);
    auto* check = new TQzCheckBox;
    check->setText(u"Show IDs"_s);
    check->setChecked(true);
    layout->addWidget(check);
    layout->addStretch();
    form.resize(360, 220);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TestShots::Write(form, u"kit_sheet_tokens_and_labels"_s);
}

TEST_F(KitSheetTest, Edits)
{
    QWidget form;
    auto* layout = new QFormLayout(&form);
    auto* edit = new TQzEdit;
    edit->setText(u"Linen Shirt"_s);
    layout->addRow(u"Edit"_s, edit);
    auto* disabled = new TQzEdit;
    // A disabled edit beside the enabled one shows both looks.
    disabled->setText(u"gid://shopify/Product/1001"_s);
    disabled->setEnabled(false);
    layout->addRow(u"Disabled"_s, disabled);
    auto* box = new TQzNumberBox;
    box->setValue(12);
    layout->addRow(u"Number box"_s, box);
    auto* combo = new TQzComboBox;
    combo->addItems({u"Active"_s, u"Draft"_s, u"Archived"_s});
    layout->addRow(u"Combo box"_s, combo);
    auto* comboEdit = new TQzStyledComboEdit;
    comboEdit->addItems({u"Acme Textiles"_s, u"Brew & Co"_s});
    comboEdit->setEditText(u"Acme"_s);
    layout->addRow(u"Combo edit"_s, comboEdit);
    auto* off = new TQzComboBox;
    off->addItems({u"Active"_s});
    off->setEnabled(false);
    layout->addRow(u"Disabled combo"_s, off);
    auto* memo = new TQzMemo;
    memo->setPlainText(u"A soft shirt of washed linen."_s);
    memo->setFixedHeight(60);
    layout->addRow(u"Memo"_s, memo);
    auto* container = new TLabeledContainer;
    container->SetStyleLookup(u"LabeledContainerStyle"_s);
    container->SetText(u"Sort"_s);
    container->setFixedHeight(38);
    auto* sort = new TQzComboBox(container);
    sort->addItems({u"Best selling"_s, u"Alphabetically"_s});
    // The sort combo is a plain child of the container, placed by hand at x=150. Its height of 36
    // leaves 1 pixel above and below inside the 38-pixel container.
    sort->setGeometry(150, 1, 240, 36);
    layout->addRow(container);
    form.resize(420, 330);
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    TestShots::Write(form, u"kit_sheet_edits"_s);

    // A current item is chosen before each list is opened, so the open list has a current entry.
    combo->setCurrentIndex(1);
    WriteOpenList(*combo, u"kit_sheet_combo_list"_s);
    comboEdit->setCurrentIndex(0);
    WriteOpenList(*comboEdit, u"kit_sheet_combo_edit_list"_s);
}

TEST_F(KitSheetTest, PropertyGrid)
{
    TQzKeyVerticalGrid grid;
    grid.resize(460, 520);
    grid.SetShowDetails(true);
    grid.SetRowAutoHeight(true);
    grid.SetRowMinHeight(36);
    grid.SetNamesColumnWidth(150);
    // Each row gives its key, caption, row properties class, starting value, read-only flag and,
    // for combos, the items.
    const struct
    {
        const char* key;
        QString caption;
        TVerticalGridRowPropertiesClass kind;
        QVariant value;
        bool readOnly;
        QStringList items;
    } rows[] = {
        {"group",
         u"Inventory"_s,
         RowPropertiesClass<TVerticalGridRowGroupProperties>(),
         {},
         false,
         {}},
        {"title",
         u"Title"_s,
         RowPropertiesClass<TVerticalGridRowEditProperties>(),
         u"Linen Shirt"_s,
         false,
         {}},
        {"id",
         u"ID"_s,
         RowPropertiesClass<TVerticalGridRowEditProperties>(),
         u"gid://shopify/Product/1001"_s,
         true,
         {}},
        {"qty",
         u"Quantity"_s,
         RowPropertiesClass<TVerticalGridRowNumberBoxProperties>(),
         12,
         false,
         {}},
        {"price",
         u"Price"_s,
         RowPropertiesClass<TVerticalGridRowFloatEditProperties>(),
         u"24.5"_s,
         false,
         {}},
        {"status",
         u"Status"_s,
         RowPropertiesClass<TVerticalGridRowComboBoxProperties>(),
         u"Active"_s,
         false,
         {u"Active"_s, u"Draft"_s, u"Archived"_s}},
        {"vendor",
         u"Vendor"_s,
         RowPropertiesClass<TVerticalGridRowComboEditProperties>(),
         u"Brew & Co"_s,
         false,
         {u"Acme Textiles"_s, u"Brew & Co"_s, u"Nordic Knit"_s}},
        {"type",
         u"Product type"_s,
         RowPropertiesClass<TVerticalGridRowComboBoxProperties>(),
         u"Shirts"_s,
         true,
         {u"Shirts"_s}},
        {"taxable",
         u"Taxable"_s,
         RowPropertiesClass<TVerticalGridRowCheckBoxProperties>(),
         true,
         false,
         {}},
        {"gift",
         u"Gift card"_s,
         RowPropertiesClass<TVerticalGridRowCheckBoxProperties>(),
         false,
         true,
         {}},
        {"tags",
         u"Tags"_s,
         RowPropertiesClass<TVerticalGridRowTokenProperties>(),
         u"summer,linen,bestseller-of-the-season-and-more,sale"_s,
         false,
         {}},
    };
    // Items are added to a combo before SetRowValue, so the value set next is already among them.
    for (const auto& r : rows) {
        const QString key = QString::fromLatin1(r.key);
        TVerticalGridRowParams params
            = TVerticalGridRowParams::Create(r.kind).SetCaption(r.caption);
        if (r.readOnly)
            params.SetReadOnly();
        grid.AddRow(key, params);
        // qobject_cast yields null for any editor that is not a combo, so only combo rows get
        // items.
        if (auto* combo = qobject_cast<QComboBox*>(grid.GetRow(key)->GetInlineEditor()))
            combo->addItems(r.items);
        grid.SetRowValue(key, r.value);
    }
    grid.GetRow(u"price"_s)->SetDetail(u"In the store's currency"_s);
    // Kept so their lists can be opened once the grid is on screen.
    auto* status = qobject_cast<QComboBox*>(grid.GetRow(u"status"_s)->GetInlineEditor());
    auto* vendor = qobject_cast<QComboBox*>(grid.GetRow(u"vendor"_s)->GetInlineEditor());
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    TestShots::Write(grid, u"kit_sheet_property_grid"_s);

    WriteOpenList(*status, u"kit_sheet_property_grid_combo_list"_s);
    WriteOpenList(*vendor, u"kit_sheet_property_grid_combo_edit_list"_s);
}

TEST_F(KitSheetTest, Autocomplete)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new TStyledAutocompleteEdit;
    layout->addWidget(edit);
    layout->addStretch();
    edit->SetData(
        u"lookup_list"_s,
        QVariant::fromValue(QStringList {u"Summer Sale"_s, u"Summer Hats"_s, u"Winter"_s}));
    form.resize(320, 200);
    form.show();
    // The window must be active and the edit focused before the typed keys reach it.
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    edit->setFocus();
    // Typing "sum" must open the suggestion popup. Two of the three entries begin with "Summer".
    QTest::keyClicks(edit, u"sum"_s);
    ASSERT_TRUE(edit->Popup()->IsOpen());
    TestShots::Write(*edit->Popup(), u"kit_sheet_autocomplete"_s);
    edit->Popup()->ClosePopup();
}

TEST_F(KitSheetTest, MessageBox)
{
    // Runs when the modal dialog appears. It takes the picture and clicks No, so ShowConfirm
    // returns instead of waiting. The cast assumes the modal is a QMessageBox.
    TestDialogAnswerer answerer([](QWidget& AModal) {
        auto& box = static_cast<QMessageBox&>(AModal);
        TestShots::Write(box, u"kit_sheet_message_box"_s);
        TestDialogAnswerer::Click(box, QMessageBox::No);
    });
    // The answer is not checked; only the picture matters here.
    TDialogServiceHelper::ShowConfirm(u"Discard the changes to 3 products?"_s);
}
