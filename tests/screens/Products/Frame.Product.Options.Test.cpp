/*
 * Checks the product options frame: the options of a product fill one list with the first option
 * selected, and the selected option's name and values are shown beside it. The fixture wraps the
 * model's change handler so that a counter rises only after the frame's own handler has run.
 * ShowProduct waits for that counter, so MakeOptions must come first. The option list's height
 * grows by 32 for each row: 100 for two options, 68 for one and 36 for none. Other checks cover
 * hot tracking, the item style and the captioned, read-only name edit.
 */
#include "Frame.Product.Options.h"
#include "ProductFramesTestSupport.h"
#include "QtPrinters.h"
#include "Qz.FMX.Edit.h"
#include "Shopify.FMX.ListBoxHotTrack.h"
#include "Shopify.FMX.ListBoxItem.h"
#include "Shopify.Model.Product.Options.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

using namespace Qt::StringLiterals;

namespace {

class ProductOptionsFrameTest : public ProductFramesTest
{
protected:
    // Updates the frame for the product as the screen does and waits for its
    // options.
    void ShowProduct(int ANumber)
    {
        // Snapshots the counter and waits for it to pass that value, not a fixed number, so the
        // helper can run any number of times. It fails after CWaitMs.
        const int before = FUpdates;
        FOptions->UpdateView(ProductArgs(ANumber));
        ASSERT_TRUE(QTest::qWaitFor([&] { return FUpdates > before; }, CWaitMs));
    }

    QStringList Options() const
    {
        // Option names are read from the widget placed on each row, while values are read from the
        // list item's own text.
        QStringList names;
        for (int i = 0; i < FOptions->OptionsList()->count(); ++i)
            names.append(qobject_cast<TQzListBoxItem*>(
                             FOptions->OptionsList()->itemWidget(FOptions->OptionsList()->item(i)))
                             ->Text());
        return names;
    }
    QStringList Values() const
    {
        QStringList values;
        for (int i = 0; i < FOptions->ValuesList()->count(); ++i)
            values.append(FOptions->ValuesList()->item(i)->text());
        return values;
    }

    void MakeOptions()
    {
        FOptions = MakeFrame<TFrameProductOptions>();
        // Counts the model's announcements after the frame has heard them.
        auto frameHandler = FOptions->Model().OnChangeData();
        FOptions->Model().SetOnChangeData([this, frameHandler](TModelProductOptions& AModel) {
            frameHandler(AModel);
            ++FUpdates;
        });
    }

    TFrameProductOptions* FOptions = nullptr;
    int FUpdates = 0;
};

} // namespace

// The options of a product with the first selected, its values beside them;
// another product replaces both; a product without options leaves both
// empty.
TEST_F(ProductOptionsFrameTest, OptionsOfEachProductWithTheFirstSelected)
{
    MakeOptions();
    ShowProduct(1001);
    EXPECT_EQ(Options(), (QStringList {u"Size"_s, u"Colour"_s}));
    EXPECT_EQ(FOptions->OptionsList()->currentRow(), 0);
    EXPECT_EQ(FOptions->OptionNameEdit()->text(), u"Size"_s);
    EXPECT_EQ(Values(), (QStringList {u"S"_s, u"M"_s, u"L"_s}));
    // The list grows with its rows instead of scrolling.
    EXPECT_EQ(FOptions->OptionsList()->height(), 2 * 32 + 32 + 4);
    EXPECT_EQ(FOptions->ValuesList()->item(0)->sizeHint().height(),
              TFrameProductOptions::CValueItemHeight);
    TestShots::Write(FHost, u"screens_product_options"_s);

    // Changing the current row updates the name edit and the values without waiting for the model.
    FOptions->OptionsList()->setCurrentRow(1);
    EXPECT_EQ(FOptions->OptionNameEdit()->text(), u"Colour"_s);
    EXPECT_EQ(Values(), (QStringList {u"Natural"_s, u"Black"_s, u"White"_s}));

    ShowProduct(1002);
    EXPECT_EQ(Options(), QStringList {u"Title"_s});
    EXPECT_EQ(FOptions->OptionsList()->currentRow(), 0);
    EXPECT_EQ(Values(), QStringList {u"Default Title"_s});
    EXPECT_EQ(FOptions->OptionsList()->height(), 32 + 32 + 4);

    // No options: the store gives every product one, so the model is emptied
    // here and announces it as a load does.
    TFDMemTable& rows = FOptions->Model().GetViewData();
    // Closing and reopening the table empties it. Calling the wrapped handler then updates the
    // frame and also raises FUpdates.
    rows.Close();
    rows.Open();
    FOptions->Model().OnChangeData()(FOptions->Model());
    EXPECT_TRUE(Options().isEmpty());
    EXPECT_TRUE(Values().isEmpty());
    EXPECT_TRUE(FOptions->OptionNameEdit()->text().isEmpty());
    // With no rows there is no current row, so -1.
    EXPECT_EQ(FOptions->OptionsList()->currentRow(), -1);
    EXPECT_EQ(FOptions->OptionsList()->height(), 32 + 4);
}

TEST_F(ProductOptionsFrameTest, TheOptionListTracksTheMouseAndTheNameHasItsCaption)
{
    MakeOptions();
    // The list is registered for hot tracking when the frame is made, before any product is shown.
    EXPECT_TRUE(TListBoxHotTrack::Instance().IsRegistered(FOptions->OptionsList()));
    ShowProduct(1001);
    EXPECT_EQ(qobject_cast<TQzListBoxItem*>(
                  FOptions->OptionsList()->itemWidget(FOptions->OptionsList()->item(1)))
                  ->StyleLookup(),
              TFrameProductOptions::CItemStyle);

    TQzEdit* name = FOptions->OptionNameEdit();
    EXPECT_EQ(name->StyleLookup(), u"edit.with.label"_s);
    EXPECT_TRUE(name->isReadOnly());
    QWidget* buttons = name->FindStyleResource(u"leftbuttons"_s);
    ASSERT_NE(buttons, nullptr);
    // The label sits in the edit's left buttons area, which is sized to the fixed label width.
    EXPECT_EQ(buttons->width(), TFrameProductOptions::COptionNameLabelWidth);
    EXPECT_EQ(name->FindStyleResource<QLabel>(u"label"_s)->text(), u"Option name"_s);
    EXPECT_EQ(FOptions->AddOptionButton()->text(), u"Add another option"_s);
    // The button's grandparent is the options list, so the button sits inside the list rather than
    // below it.
    EXPECT_EQ(FOptions->AddOptionButton()->parentWidget()->parentWidget(), FOptions->OptionsList());
}
