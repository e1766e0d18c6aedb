/*
 * Tests TStylePath and TStylePathHelper. ToImage is checked against every "path_" icon in the
 * resources: size, coverage, empty corners and colour at several pixel ratios. A picture sheet of
 * all icons is written for a person to judge. HSetPathIcon is checked on a styled control whose
 * style contains the "ImgPath" part: it sets the part's data, visibility and paint colour. The
 * fixture registers the style builder under the lookup name in SetUp and removes it in TearDown,
 * so only the StylePathTest tests can build that style.
 */
#include "QtPrinters.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Style.Path.h"
#include "Qz.PathIcons.h"
#include "TestShots.h"
#include "TestStyleSheet.h"

#include <QtCore/QDir>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

constexpr TAlphaColor IconColor = 0xFF1083EE;

// Every icon the library carries, by resource name.
QStringList IconNames()
{
    // Only files named "path_*" are listed, sorted by name, so the count and the sheet's order
    // stay fixed.
    return QDir(u":/RCDATA"_s).entryList({u"path_*"_s}, QDir::Files, QDir::Name);
}

// Counts pixels with any alpha above zero, however faint. A 32x32 image gives at most 1024.
int PaintedPixels(const QImage& AImage)
{
    int count = 0;
    for (int y = 0; y < AImage.height(); ++y) {
        for (int x = 0; x < AImage.width(); ++x)
            count += qAlpha(AImage.pixel(x, y)) > 0 ? 1 : 0;
    }
    return count;
}

// A control whose style holds the icon layout "lImgPath" with the path
// "ImgPath" in it, and a text part beside them.
class StylePathTest : public ::testing::Test
{
protected:
    static constexpr auto Lookup = "test.icon.button";

    void SetUp() override
    {
        // The builder makes the 32x32 "lImgPath" container at (8,8) inside the control and puts
        // the path widget in it. It registers both as style parts, which the tests then find by
        // name.
        TStyleBuilders::Register(QString::fromLatin1(Lookup), [](TStyledControl& AControl) {
            auto* layout = new QWidget(&AControl.Widget());
            layout->setObjectName(u"lImgPath"_s);
            layout->setGeometry(8, 8, 32, 32);
            auto* box = new QHBoxLayout(layout);
            // With no margins the path fills the whole 32x32 container.
            box->setContentsMargins(0, 0, 0, 0);
            box->addWidget(new TStylePath(u"ImgPath"_s, layout));
            AControl.AddStylePart(layout);
            AControl.AddStylePart(layout->findChild<TStylePath*>());
        });
    }
    void TearDown() override { TStyleBuilders::Unregister(QString::fromLatin1(Lookup)); }
};

} // namespace

TEST(StylePathImageTest, EveryIconPaintsInsideItsBox)
{
    const QStringList names = IconNames();
    // Tied to the number of "path_" resources, so adding or removing an icon means changing this
    // count.
    EXPECT_EQ(names.size(), 19);
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QImage image = TStylePath::ToImage(PathIcons().GetPathData(name), 32, IconColor);
        ASSERT_EQ(image.size(), QSize(32, 32));
        // Something a person can see, and nothing in the corners of the box.
        EXPECT_GT(PaintedPixels(image), 32 * 32 / 8);
        // A corner value of 0 is a fully transparent pixel, so each icon must leave all four
        // corners unpainted.
        for (const QPoint corner : {QPoint(0, 0), QPoint(31, 0), QPoint(0, 31), QPoint(31, 31)})
            EXPECT_EQ(TestShots::ColorAt(image, corner), 0u);
    }
    // Empty data paints nothing.
    EXPECT_EQ(PaintedPixels(TStylePath::ToImage(QString(), 32, IconColor)), 0);
}

TEST(StylePathImageTest, AFilledIconTakesTheColourAtAnyPixelRatio)
{
    const struct
    {
        QString Name;
        qreal Ratio;
    } cases[] = {
        {u"path_add"_s, 1}, {u"path_close"_s, 1},   {u"path_pricing"_s, 1},
        {u"path_add"_s, 2}, {u"path_close"_s, 1.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name.toStdString() + " at " + std::to_string(c.Ratio));
        const QImage image
            = TStylePath::ToImage(PathIcons().GetPathData(c.Name), 32, IconColor, c.Ratio);
        // The image is the logical size times the ratio, rounded up. For example 32*1.5 gives 48
        // and 32*2 gives 64.
        EXPECT_EQ(image.width(), qCeil(32 * c.Ratio));
        // These icons are filled at their centre, so the centre pixel must be exactly the colour
        // passed in.
        EXPECT_EQ(TestShots::CenterColor(image), IconColor);
        EXPECT_EQ(TestShots::ColorAt(image, QPoint(0, 0)), 0u);
    }
}

TEST(StylePathImageTest, SheetOfAllIcons)
{
    // For a person to judge: every icon at 32 and at 16 pixels, with its name.
    QWidget sheet;
    sheet.setStyleSheet(u"QWidget { background: white; } QLabel { font-size: 9px; }"_s);
    auto* grid = new QGridLayout(&sheet);
    const QStringList names = IconNames();
    for (int i = 0; i < names.size(); ++i) {
        auto* cell = new QWidget(&sheet);
        auto* column = new QVBoxLayout(cell);
        column->setAlignment(Qt::AlignHCenter);
        auto* large = new TStylePath(u"ImgPath"_s, cell);
        large->setFixedSize(32, 32);
        large->SetFill(QColor::fromRgba(IconColor));
        large->SetData(PathIcons().GetPathData(names.at(i)));
        auto* small = new TStylePath(u"ImgPath"_s, cell);
        small->setFixedSize(16, 16);
        small->SetFill(QColor::fromRgba(0xFF303030));
        // The small path copies the large one's data, so both show the same icon.
        small->SetData(large->Data());
        column->addWidget(large, 0, Qt::AlignHCenter);
        column->addWidget(small, 0, Qt::AlignHCenter);
        // mid(5) drops the five-character "path_" prefix, so "path_add" is labelled "add".
        column->addWidget(new QLabel(names.at(i).mid(5), cell), 0, Qt::AlignHCenter);
        // Five cells to a row. The 19 icons fill rows 0 to 3, and the last row holds 4.
        grid->addWidget(cell, i / 5, i % 5);
    }
    sheet.resize(sheet.sizeHint());
    const QImage image = TestShots::Write(sheet, u"path_icons"_s);
    EXPECT_FALSE(image.isNull());
}

TEST_F(StylePathTest, AControlShowsTheIconOfANameInItsTextColour)
{
    // The sheet gives the control a white background and a text colour equal to IconColor. The
    // path has no fill of its own, so it should paint in that text colour.
    TestStyleSheet sheet(uR"(
        TQzStyledControl[styleLookup="test.icon.button"] { background: white; color: #1083EE; }
    )"_s);
    QWidget form;
    auto* button = new TQzStyledControl(&form);
    button->resize(48, 48);
    button->SetStyleLookup(QString::fromLatin1(Lookup));
    form.resize(48, 48);

    // Returns true because the control's style contains an "ImgPath" part.
    EXPECT_TRUE(TStylePathHelper::HSetPathIcon(button, u"path_add"_s));
    auto* path = button->FindStyleResource<TStylePath>(u"ImgPath"_s);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->Data(), PathIcons().GetPathData(u"path_add"_s));
    EXPECT_FALSE(path->isHidden());
    EXPECT_FALSE(button->FindStyleResource(u"lImgPath"_s)->isHidden());
    EXPECT_EQ(path->PaintColor().rgba(), IconColor);
    const QImage shown = TestShots::Write(form, u"style_path_button"_s);
    EXPECT_EQ(TestShots::CenterColor(shown), IconColor);
    // (10,10) lies inside the icon box, which spans 8 to 40, but near its corner, so only the
    // white background shows there. The centre (24,24) is covered by the icon.
    EXPECT_EQ(TestShots::ColorAt(shown, QPoint(10, 10)), 0xFFFFFFFFu);

    // A style applied again keeps the icon.
    button->ApplyStyleLookup();
    // The part is looked up again after the style is reapplied instead of reusing the earlier
    // pointer.
    path = button->FindStyleResource<TStylePath>(u"ImgPath"_s);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(path->Data(), PathIcons().GetPathData(u"path_add"_s));
    EXPECT_FALSE(path->isHidden());

    // A name the table does not know hides the icon and its layout.
    EXPECT_TRUE(TStylePathHelper::HSetPathIcon(button, u"path_unknown"_s));
    EXPECT_TRUE(path->isHidden());
    EXPECT_TRUE(button->FindStyleResource(u"lImgPath"_s)->isHidden());
    // With the icon hidden, the centre of the form shows the white background.
    EXPECT_EQ(TestShots::CenterColor(TestShots::Write(form, u"style_path_button_none"_s)),
              0xFFFFFFFFu);
}

TEST_F(StylePathTest, TheSheetsFillWinsOverTheTextColour)
{
    // The fill set on the path itself must win over the colour the control passes down.
    TestStyleSheet sheet(uR"(
        TQzStyledControl[styleLookup="test.icon.button"] { color: #1083EE; }
        TQzStyledControl[styleLookup="test.icon.button"] TStylePath#ImgPath { qproperty-fill: #FFE0534A; }
    )"_s);
    TQzStyledControl button;
    button.resize(48, 48);
    button.SetStyleLookup(QString::fromLatin1(Lookup));
    TStylePathHelper::HSetPathIcon(&button, u"path_close"_s);
    EXPECT_EQ(button.FindStyleResource<TStylePath>(u"ImgPath"_s)->PaintColor().rgba(), 0xFFE0534Au);
}

TEST_F(StylePathTest, AControlWithoutPathShowsNoIconAndRaisesNothing)
{
    TQzStyledControl plain;
    // Returns false both for a control without the style and for null, and raises nothing.
    EXPECT_FALSE(TStylePathHelper::HSetPathIcon(&plain, u"path_add"_s));
    EXPECT_FALSE(TStylePathHelper::HSetPathIcon(nullptr, u"path_add"_s));

    TQzStyledControl button;
    button.SetStyleLookup(QString::fromLatin1(Lookup));
    // The style data "ImgPath.Data.Data" names the data too.
    button.SetStyleData(u"ImgPath.Data.Data"_s, PathIcons().GetPathData(u"path_add"_s));
    EXPECT_EQ(button.FindStyleResource<TStylePath>(u"ImgPath"_s)->Data(),
              PathIcons().GetPathData(u"path_add"_s));
}
