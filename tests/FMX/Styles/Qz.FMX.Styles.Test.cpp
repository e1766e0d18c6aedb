/*
 * Exercises styled controls: the default lookup taken from the class name, builders registered per
 * lookup that create named parts, and a test sheet that gives those parts their properties. It
 * also covers style data written into parts whenever they are built, shapes painted by fill and
 * stroke, and brushes read as named colours of the sheet. The fixture registers two builders in
 * SetUp and removes them in TearDown, so every test starts from the same registry, and its sheet
 * member stays in force for the fixture's lifetime. Pixel colours are read from images written by
 * TestShots.
 */
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Style.Shapes.h"
#include "Qz.FMX.Styles.h"
#include "TestShots.h"
#include "TestStyleSheet.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// A kit control of its own class, for the default lookup of a subclass.
class TTestBadge : public TQzStyledControl
{
    Q_OBJECT

public:
    using TQzStyledControl::TQzStyledControl;
};

// Part rules match the control's styleLookup property and the part's object name; the brush rule
// matches a name property.
constexpr char CardSheet[] = R"(
    TQzStyledControl[styleLookup="test.card"] TStyleShape#background {
        qproperty-fill: #FF2080C0; qproperty-strokeKind: "None"; qproperty-xRadius: 6;
    }
    TQzStyledControl[styleLookup="test.alert"] TStyleShape#background {
        qproperty-fill: #FFE0534A; qproperty-strokeKind: "None";
    }
    TStyleBrush[name="test.brush"] { qproperty-color: #FF10A050; }
)";

// Both test lookups build one "background" rectangle; their rules differ.
class StylesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const QString& lookup : {u"test.card"_s, u"test.alert"_s})
            TStyleBuilders::Register(lookup, [](TStyledControl& AControl) {
                // Each apply calls this again, making a fresh shape named background as a child of
                // the control's widget and handing it to AddStylePart.
                AControl.AddStylePart(new TStyleShape(u"background"_s, &AControl.Widget()));
            });
    }
    void TearDown() override
    {
        // Removing both lookups keeps these builders from leaking into other tests.
        TStyleBuilders::Unregister(u"test.card"_s);
        TStyleBuilders::Unregister(u"test.alert"_s);
    }

    TestStyleSheet FSheet {QString::fromLatin1(CardSheet)};
};

} // namespace

TEST_F(StylesTest, DefaultLookupIsTheClassNameWithoutTAndEmptyIsTheDefault)
{
    TQzStyledControl control;
    // The default is the class name without its leading T, lowercased, with style appended; the
    // same value is exposed as the styleLookup property that the sheet's selectors match.
    EXPECT_EQ(control.StyleLookup(), u"qzstyledcontrolstyle"_s);
    EXPECT_EQ(control.property("styleLookup").toString(), u"qzstyledcontrolstyle"_s);
    control.SetStyleLookup(u"test.card"_s);
    EXPECT_EQ(control.StyleLookup(), u"test.card"_s);
    // An empty lookup is not kept; the control falls back to its default.
    control.SetStyleLookup(QString());
    EXPECT_EQ(control.StyleLookup(), u"qzstyledcontrolstyle"_s);

    TTestBadge badge;
    // TTestBadge has its own Q_OBJECT class name, so its default becomes testbadgestyle.
    EXPECT_EQ(badge.StyleLookup(), u"testbadgestyle"_s);
}

TEST_F(StylesTest, TheLookupBuildsItsPartsAndTheSheetGivesThemTheirLook)
{
    TQzStyledControl control;
    control.resize(80, 40);
    int applied = 0;
    // Counts how often the style is applied, one signal per apply.
    QObject::connect(&control, &TQzStyledControl::applyStyleLookup, [&] { ++applied; });
    control.SetStyleLookup(u"test.card"_s);
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(control.StyleState(), TStyleState::Applied);

    // Found by the upper-case name although built as background; the QPointer lets the test see
    // later whether this part is destroyed.
    const QPointer<TStyleShape> card = control.FindStyleResource<TStyleShape>(u"BACKGROUND"_s);
    ASSERT_FALSE(card.isNull());
    EXPECT_EQ(card->Fill().rgba(), 0xFF2080C0u);
    EXPECT_EQ(card->StrokeKind(), TBrushKind::None);
    EXPECT_EQ(card->XRadius(), 6);
    EXPECT_EQ(TestShots::CenterColor(TestShots::Write(control, u"fmx_styles_card"_s)), 0xFF2080C0u);

    // A new lookup releases the parts built for the old one and builds its own.
    control.SetStyleLookup(u"test.alert"_s);
    EXPECT_EQ(applied, 2);
    auto* alert = control.FindStyleResource<TStyleShape>(u"background"_s);
    ASSERT_NE(alert, nullptr);
    EXPECT_NE(alert, card.data());
    // The old part is no longer among the control's parts; only the newly built one is.
    EXPECT_EQ(control.StyleParts(), QList<QWidget*>({alert}));
    EXPECT_EQ(TestShots::CenterColor(TestShots::Write(control, u"fmx_styles_alert"_s)),
              0xFFE0534Au);
    // The old part is released with deferred deletion, so running those events is what makes the
    // QPointer null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(card.isNull());

    // A lookup without builder has no parts.
    control.SetStyleLookup(u"test.plain"_s);
    EXPECT_TRUE(control.StyleParts().isEmpty());
}

TEST_F(StylesTest, FirstPolishAndANewSheetApplyTheStyle)
{
    TQzStyledControl control;
    control.SetStyleLookup(u"test.card"_s);
    TQzStyledControl child(&control);
    int applied = 0;
    QObject::connect(&child, &TQzStyledControl::applyStyleLookup, [&] { ++applied; });
    // Nothing is applied before the child is polished.
    EXPECT_EQ(child.StyleState(), TStyleState::Unapplied);

    // Showing the parent polishes the child, which applies its style exactly once.
    control.show();
    EXPECT_EQ(applied, 1);
    EXPECT_EQ(child.StyleState(), TStyleState::Applied);

    // A new sheet marks the style, which is applied once before the next paint.
    const TestStyleSheet brighter(
        uR"(TQzStyledControl[styleLookup="test.card"] TStyleShape#background { qproperty-fill: #FFFFFFFF; })"_s);
    // Creating the second sheet only marks both controls as needing a lookup; the count stays at 1
    // until the paint inside Write applies it.
    EXPECT_TRUE(child.IsNeedStyleLookup());
    EXPECT_TRUE(control.IsNeedStyleLookup());
    EXPECT_EQ(applied, 1);
    const QImage image = TestShots::Write(control, u"fmx_styles_new_sheet"_s);
    EXPECT_EQ(applied, 2);
    EXPECT_FALSE(control.IsNeedStyleLookup());
    // The corner pixel shows the white fill of the newer sheet, which stays in force until its
    // scope ends.
    EXPECT_EQ(TestShots::ColorAt(image, {1, 1}), 0xFFFFFFFFu);
}

TEST_F(StylesTest, StyleDataIsKeptAndWrittenIntoEveryNewPart)
{
    TQzStyledControl control;
    control.resize(80, 40);
    // test.plain has no builder, so the data below is only stored.
    control.SetStyleLookup(u"test.plain"_s);
    // Keys are a part's object name followed by a property path.
    control.SetStyleData(u"background.Fill.Color"_s, QColor(0xFF, 0xC0, 0x00));
    control.SetStyleData(u"icon.area.visible"_s, false);
    control.SetStyleData(u"background.Stroke.Thickness"_s, 3);
    EXPECT_EQ(control.GetStyleData(u"background.Fill.Color"_s), QVariant(QColor(0xFF, 0xC0, 0x00)));

    // A part made later takes the data over the sheet's look, at every apply.
    TStyleBuilders::Register(u"test.icon"_s, [](TStyledControl& AControl) {
        AControl.AddStylePart(new TStyleShape(u"background"_s, &AControl.Widget()));
        auto* icon = new QLabel(u"icon"_s, &AControl.Widget());
        icon->setObjectName(u"icon.area"_s);
        AControl.AddStylePart(icon);
    });
    // Building the card parts writes the stored data over the sheet: the fill becomes FFC000
    // instead of the sheet's blue, and the stroke thickness becomes 3.
    control.SetStyleLookup(u"test.card"_s);
    EXPECT_EQ(control.FindStyleResource<TStyleShape>(u"background"_s)->Fill(),
              QColor(0xFF, 0xC0, 0x00));
    EXPECT_EQ(control.FindStyleResource<TStyleShape>(u"background"_s)->StrokeThickness(), 3);
    EXPECT_EQ(TestShots::CenterColor(TestShots::Write(control, u"fmx_styles_data"_s)), 0xFFFFC000u);

    // The icon builder makes a QLabel named icon.area, and the stored visible false hides it as
    // soon as it is added.
    control.SetStyleLookup(u"test.icon"_s);
    auto* icon = control.FindStyleResource<QLabel>(u"icon.area"_s);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isHidden());
    EXPECT_EQ(control.GetStyleData(u"icon.area.visible"_s), QVariant(false));
    // With the part present, setting data writes straight into the label.
    control.SetStyleData(u"icon.area.text"_s, u"!"_s);
    EXPECT_EQ(icon->text(), u"!"_s);

    // Read from the part once there is one.
    control.FindStyleResource<TStyleShape>(u"background"_s)->SetFill(Qt::blue);
    // Once the part exists, reading returns its current value, so blue set directly on the shape
    // is what comes back, even with fill in lower case.
    EXPECT_EQ(control.GetStyleData(u"background.fill"_s), QVariant(QColor(Qt::blue)));
    // Removed here because TearDown removes only the fixture's two lookups.
    TStyleBuilders::Unregister(u"test.icon"_s);
}

TEST_F(StylesTest, ShapesPaintFillStrokeAndOnlyWhenShown)
{
    TQzStyledControl control;
    control.resize(60, 60);
    // Parts added directly, with no lookup; with its default alignment the frame covers the 60 x
    // 60 control, so with a stroke 4 thick, pixel 1 from the left is stroke and pixel 10 is fill.
    auto* frame = new TStyleShape(u"frame"_s, &control);
    frame->SetFill(QColor(0xFF203040));
    frame->SetStroke(QColor(0xFFF0E000));
    frame->SetStrokeThickness(4);
    auto* mark = new TStyleShape(u"mark"_s, &control, TStyleShape::TShapeKind::Ellipse);
    // Alignment None keeps the explicit geometry, a 20 x 20 ellipse around the centre.
    mark->SetAlign(TStyleShape::TShapeAlign::None);
    mark->setGeometry(20, 20, 20, 20);
    mark->SetFill(QColor(0xFFFFFFFF));
    mark->SetStrokeKind(TBrushKind::None);
    control.AddStylePart(frame);
    control.AddStylePart(mark);

    QImage image = TestShots::Write(control, u"fmx_styles_shapes"_s);
    EXPECT_EQ(TestShots::ColorAt(image, {1, 30}), 0xFFF0E000u);
    EXPECT_EQ(TestShots::ColorAt(image, {10, 30}), 0xFF203040u);
    EXPECT_EQ(TestShots::CenterColor(image), 0xFFFFFFFFu);

    // Hiding the ellipse through style data lets the frame's fill show at the centre.
    control.SetStyleData(u"mark.visible"_s, false);
    image = TestShots::Write(control, u"fmx_styles_shapes_hidden"_s);
    EXPECT_EQ(TestShots::CenterColor(image), 0xFF203040u);
}

TEST_F(StylesTest, BrushesAreNamedColoursOfTheSheet)
{
    TAlphaColor color = 0;
    // Returns true and writes the named brush's colour from the sheet into the out value.
    EXPECT_TRUE(TStyleBrush::Find(u"test.brush"_s, color));
    EXPECT_EQ(color, 0xFF10A050u);
    color = 0x12345678;
    // An unknown name returns false and leaves the out value as it was.
    EXPECT_FALSE(TStyleBrush::Find(u"test.nobrush"_s, color));
    EXPECT_EQ(color, 0x12345678u);
}

#include "Qz.FMX.Styles.Test.moc"
