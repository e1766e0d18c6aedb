// The inventory tab as the variants frame hosts it: its rows over the variant
// row, the quantity frame below, the data-change event it may take, and its
// picture.

#include "Frame.Factory.h"
#include "InventoryTestSupport.h"
#include "Qz.FMX.CheckBox.h"
#include "Shopify.Data.Styles.h"
#include "Shopify.VerticalGrid.Properties.h"
#include "TestShots.h"

#include <QtCore/QScopeGuard>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace InventoryTestIds;

namespace {

class InventoryMainTest : public InventoryTest
{
protected:
    // The captions of the main grid's rows, in order.
    static QStringList Captions(const TFrameInventoryMain& AFrame)
    {
        QStringList captions;
        for (const TQzVerticalGridRow* row : AFrame.Grid()->Rows())
            captions.append(row->Text());
        return captions;
    }
    static QWidget* Editor(const TFrameInventoryMain& AFrame, const QString& AKey)
    {
        const TQzVerticalGridRow* row = AFrame.Grid()->GetRow(AKey);
        return row ? row->GetInlineEditor() : nullptr;
    }
};

} // namespace

TEST_F(InventoryMainTest, RowsFollowTheVariantAndOnlyItsSettingsAreEdited)
{
    for (const bool showIDs : {false, true}) {
        SCOPED_TRACE(showIDs ? "ShowIDs" : "no ShowIDs");
        SetShowIDs(showIDs);
        TestVariantsHost host;
        const TFrameInventoryMain& frame = host.Frame();
        QStringList captions {u"Track quantity"_s, u"Out of stock"_s, u"Quantity"_s};
        if (showIDs)
            captions.prepend(u"Inventory ID"_s);
        EXPECT_EQ(Captions(frame), captions);
        EXPECT_EQ(frame.GetTitle(), u"Quantity"_s);
        EXPECT_EQ(frame.GetImageName(), u"quantity"_s);
        EXPECT_EQ(frame.Grid()->GetRow(u"inventoryPolicy"_s)->Detail(),
                  u"Continue selling when out of stock"_s);

        ASSERT_TRUE(host.Load(1001));
        TFDMemTable& variants = host.Variants->GetViewData();
        if (showIDs) {
            EXPECT_EQ(qobject_cast<QLineEdit*>(Editor(frame, u"inventory_item_id"_s))->text(),
                      Item(400101));
        }
        EXPECT_EQ(qobject_cast<QCheckBox*>(Editor(frame, u"tracked"_s))->isChecked(),
                  variants.FieldByName(u"tracked"_s).AsBoolean());
        EXPECT_EQ(qobject_cast<TCheckBoxInventoryPolicy*>(Editor(frame, u"inventoryPolicy"_s))
                      ->InventoryPolicy(),
                  variants.FieldByName(u"inventoryPolicy"_s).AsString());
        auto* quantity = qobject_cast<QLineEdit*>(Editor(frame, u"inventoryQuantity"_s));
        EXPECT_EQ(quantity->text(), variants.FieldByName(u"inventoryQuantity"_s).AsString());

        // What is typed into "Quantity" goes nowhere; the row keeps the variant's.
        const QString total = quantity->text();
        quantity->selectAll();
        QTest::keyClicks(quantity, u"99"_s);
        QTest::keyClick(quantity, Qt::Key_Return);
        EXPECT_EQ(quantity->text(), total);
        EXPECT_FALSE(host.Variants->HasChanges());

        // "Track quantity" is the variant's, saved with it.
        auto* tracked = qobject_cast<QCheckBox*>(Editor(frame, u"tracked"_s));
        tracked->click();
        EXPECT_TRUE(host.Variants->HasChanges());
        EXPECT_EQ(variants.FieldByName(u"tracked"_s).AsBoolean(), tracked->isChecked());
        host.Variants->Cancel();
    }
}

TEST_F(InventoryMainTest, AFreeDataChangeEventIsTakenAtTheFirstUpdateAndGivenBack)
{
    auto host = std::make_unique<TestVariantsHost>(false);
    TDataSource& source = *host->Source.DataSource();
    EXPECT_FALSE(source.OnDataChange);
    ASSERT_TRUE(host->Load(1001));
    ASSERT_TRUE(source.OnDataChange) << "the frame follows the variants itself";
    EXPECT_EQ(host->LocationFrames().size(), 4);

    // Once the frame has gone, the variants move without it.
    delete &host->Frame();
    EXPECT_FALSE(source.OnDataChange);
    host->Variants->GetViewData().Next();
}

// A host that keeps the event: the frame leaves it alone.
TEST_F(InventoryMainTest, AHostsDataChangeEventIsLeftAlone)
{
    TestVariantsHost host;
    ASSERT_TRUE(host.Load(1002));
    TDataSource& source = *host.Source.DataSource();
    ASSERT_TRUE(source.OnDataChange);
    delete &host.Frame();
    EXPECT_TRUE(source.OnDataChange);
}

TEST_F(InventoryMainTest, PictureOfTheQuantityTab)
{
    // The styles module sets the application's font; the next tests keep theirs.
    const QFont font = QApplication::font();
    const auto restoreFont = qScopeGuard([&font] { QApplication::setFont(font); });
    FCore->SetDataStyles(std::make_shared<TdmStyles>());
    const auto dropStyles = qScopeGuard([this] { FCore->SetDataStyles(nullptr); });
    TestVariantsHost host;
    ASSERT_TRUE(host.Load(1001));
    const TFrameInventoryQuantity& quantity = host.Quantity();
    const QToolButton* editLocations = quantity.EditLocationsButton();
    EXPECT_EQ(editLocations->text(), u"Edit locations"_s);
    EXPECT_EQ(editLocations->height(), TFrameInventoryQuantity::CButtonSize.height());
    EXPECT_GE(editLocations->width(), TFrameInventoryQuantity::CButtonSize.width());
    EXPECT_GE(editLocations->width(), editLocations->sizeHint().width()) << "the text is whole";
    EXPECT_FALSE(editLocations->icon().isNull()) << "the styles module's \"edit\" picture";
    QCoreApplication::processEvents();

    const QImage shot = TestShots::Write(host.Window, u"inventory-quantity-tab"_s);
    const QList<TFrameInventoryLevelLocation*> frames = host.LocationFrames();
    ASSERT_EQ(frames.size(), 4);
    // The location names in the grey of the Part's look, the grid below each,
    // the frames one under the other and all within the window.
    for (const TFrameInventoryLevelLocation* frame : frames) {
        const QLabel* name = frame->NameLabel();
        const QRect area(name->mapTo(&host.Window, QPoint(0, 0)), name->size());
        EXPECT_GT(CountColor(shot, area, TFrameInventoryLevelLocation::CNameColor), 0)
            << name->text().toStdString();
        EXPECT_GE(name->width(), name->sizeHint().width());
        EXPECT_EQ(frame->height(), frame->sizeHint().height()) << "nothing clipped";
    }
    const QRect last(frames.last()->mapTo(&host.Window, QPoint(0, 0)), frames.last()->size());
    EXPECT_LE(last.bottom(), host.Window.height());
}
