/*
 * Makes the pricing frame by its registered class name, which no screen shows, and checks its
 * title and four captions. It also checks the sample values, which are bound to nothing.
 */
#include "../Common/ScreensTestSupport.h"
#include "Frame.Factory.h"
#include "Frame.Product.Price.h"
#include "QtPrinters.h"
#include "Qz.FMX.VerticalGrid.h"
#include "TestShots.h"

#include <QtTest/QTest>

using namespace Qt::StringLiterals;

// Registered, shown by no screen: four rows of sample values, bound to
// nothing.
TEST_F(ScreensTest, ThePricingTabHoldsSampleValues)
{
    // The lookup by class name also tests that the frame is registered under that name.
    std::unique_ptr<TFrameBase> frame(
        TFrameBase::GetFrameViewClass(u"TFrameProductPrice"_s).Create());
    ASSERT_NE(frame, nullptr);
    auto* price = qobject_cast<TFrameProductPrice*>(frame.get());
    ASSERT_NE(price, nullptr);
    EXPECT_EQ(price->GetTitle(), u"Pricing"_s);
    const TQzKeyVerticalGrid* grid = price->Grid();
    QStringList captions;
    for (const TQzVerticalGridRow* row : grid->Rows())
        captions.append(row->Text());
    EXPECT_EQ(captions,
              (QStringList {u"Price"_s, u"Compare at price"_s, u"Cost per item"_s,
                            u"Charge tax on this variant"_s}));
    for (const QString& key : {u"price"_s, u"compareAtPrice"_s, u"unitCost"_s})
        EXPECT_EQ(grid->GetRowValue(key).toDouble(), 0.0) << key.toStdString();
    EXPECT_EQ(grid->GetRowValue(u"taxable"_s), QVariant(true));
    // The size is fixed before Show so that the screenshot has set dimensions.
    frame->resize(920, 260);
    frame->Show();
    TestShots::Write(*frame, u"screens_product_pricing"_s);
}
