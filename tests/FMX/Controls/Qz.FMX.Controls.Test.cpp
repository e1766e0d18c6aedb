/*
 * Tests the TControlHelper and TStyledControlHelper functions against TQzStyledControl and against
 * plain widgets. A test style sheet gives every shape part a known fill and stroke. Each case
 * builds a control whose named parts are TStyleShape objects or labels, calls one helper and reads
 * the parts back. The tests pin down which named part each helper picks first and what it returns
 * when no part fits. They also cover margin sums, mouse capture, style lookups, deferred style
 * application and text visibility.
 */
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Style.Shapes.h"
#include "TestShots.h"
#include "TestStyleSheet.h"

#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// Shape parts get fill 0xFFE0E0E0 and stroke 0xFF404040, so a recoloured or stroke-less part
// stands out from an untouched one. The label rule matches only a QLabel whose styleLookup
// property reads "warning".
constexpr char PartsSheet[] = R"(
    TQzStyledControl TStyleShape { qproperty-fill: #FFE0E0E0; qproperty-stroke: #FF404040; }
    QLabel[styleLookup="warning"] { background: #FFFFC000; }
)";

// A control 100 × 60 whose parts are shapes of the given names.
// A part that is no shape: a label named AName.
QLabel* LabelPart(const QString& AName, TQzStyledControl& AControl)
{
    // The label is parented to the control and registered as a style part, so lookups by name find
    // it even though it is no TStyleShape.
    auto* label = new QLabel(AName, &AControl);
    label->setObjectName(AName);
    AControl.AddStylePart(label);
    return label;
}

std::unique_ptr<TQzStyledControl> ControlWithShapes(const QStringList& ANames)
{
    auto control = std::make_unique<TQzStyledControl>();
    control->resize(100, 60);
    for (const QString& name : ANames)
        control->AddStylePart(new TStyleShape(name, control.get()));
    // Polishing applies the sheet's fill and stroke before any helper reads or changes the parts.
    control->ensurePolished();
    return control;
}

TBrushKind StrokeKindOf(const TQzStyledControl& AControl, const QString& APart)
{
    // The result is dereferenced unchecked, so APart must name a TStyleShape part of the control.
    return AControl.FindStyleResource<TStyleShape>(APart)->StrokeKind();
}

} // namespace

// The cases fix the order in which the helper picks a part: border before background, and content
// when it is the only part. Every other part keeps its Solid stroke.
TEST(ControlHelperTest, TurningTheBorderOff)
{
    const TestStyleSheet sheet(QString::fromLatin1(PartsSheet));
    const struct
    {
        const char* name;
        QStringList parts;
        bool result;
        QString turnedOff; // the part that loses its stroke
    } cases[] = {
        {"background without border", {u"background"_s}, true, u"background"_s},
        {"border before background", {u"background"_s, u"border"_s}, true, u"border"_s},
        {"content last", {u"content"_s}, true, u"content"_s},
        {"no parts", {}, false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto control = ControlWithShapes(c.parts);
        EXPECT_EQ(TControlHelper::HTryTurnOffBorder(control.get()), c.result);
        for (const QString& part : c.parts)
            EXPECT_EQ(StrokeKindOf(*control, part),
                      part == c.turnedOff ? TBrushKind::None : TBrushKind::Solid);
        // With no parts the helper returns false but still stores "background.Stroke.Kind" as None
        // in the style data. A background added later and looked up again therefore comes up
        // without a stroke.
        if (c.parts.isEmpty()) {
            EXPECT_EQ(control->GetStyleData(u"background.Stroke.Kind"_s).value<TBrushKind>(),
                      TBrushKind::None);
            // A background that comes later has no stroke.
            control->AddStylePart(new TStyleShape(u"background"_s, control.get()));
            control->ApplyStyleLookup();
            EXPECT_EQ(StrokeKindOf(*control, u"background"_s), TBrushKind::None);
        }
    }

    // A part that is no shape is taken all the same.
    TQzStyledControl labelled;
    LabelPart(u"border"_s, labelled);
    // A label named border still counts as the border, so the helper reports success.
    EXPECT_TRUE(TControlHelper::HTryTurnOffBorder(&labelled));

    // A plain widget has no parts: nothing changes.
    QLabel plain;
    EXPECT_FALSE(TControlHelper::HTryTurnOffBorder(&plain));
    // A widget without style parts gets no dynamic property set, and a null widget gives false.
    EXPECT_TRUE(plain.dynamicPropertyNames().isEmpty());
    EXPECT_FALSE(TControlHelper::HTryTurnOffBorder(nullptr));
}

// The helper returns the colour the chosen part had before: its fill when the flag is true, its
// stroke when it is false. Background wins over border and border over content. With no fitting
// part it returns the requested colour unchanged, here red.
TEST(ControlHelperTest, RecolouringTheBackground)
{
    const TestStyleSheet sheet(QString::fromLatin1(PartsSheet));
    constexpr TAlphaColor red = 0xFFFF0000;
    const struct
    {
        const char* name;
        QStringList parts;
        bool fill;
        TAlphaColor result;
        QString recoloured;
    } cases[] = {
        {"background fill", {u"border"_s, u"background"_s}, true, 0xFFE0E0E0, u"background"_s},
        {"background stroke", {u"background"_s}, false, 0xFF404040, u"background"_s},
        {"border before content", {u"content"_s, u"border"_s}, true, 0xFFE0E0E0, u"border"_s},
        {"no parts", {}, true, red, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto control = ControlWithShapes(c.parts);
        EXPECT_EQ(TControlHelper::HTrySetBGColor(control.get(), red, c.fill), c.result);
        for (const QString& part : c.parts) {
            const auto* shape = control->FindStyleResource<TStyleShape>(part);
            const bool recoloured = part == c.recoloured;
            EXPECT_EQ(shape->Fill().rgba(), recoloured && c.fill ? red : 0xFFE0E0E0);
            EXPECT_EQ(shape->Stroke().rgba(), recoloured && !c.fill ? red : 0xFF404040);
        }
    }

    const auto control = ControlWithShapes({u"background"_s});
    // Besides returning the old fill, the recoloured background must paint red at the control's
    // centre.
    EXPECT_EQ(TControlHelper::HTrySetBGColor(control.get(), red, true), 0xFFE0E0E0u);
    EXPECT_EQ(TestShots::CenterColor(TestShots::Write(*control, u"fmx_controls_recoloured"_s)),
              red);

    // Without a shape among the three names nothing changes.
    TQzStyledControl labelled;
    LabelPart(u"background"_s, labelled);
    // A label named background is no shape, so nothing is recoloured and the requested red comes
    // back.
    EXPECT_EQ(TControlHelper::HTrySetBGColor(&labelled, red, true), red);
    QLabel plain;
    EXPECT_EQ(TControlHelper::HTrySetBGColor(&plain, red, true), red);
}

// Margins are left 5, top 2, right 6, bottom 3 on a 40 × 28 widget. Height: 2 + 3 = 5, and 28 + 5
// = 33. Width: 5 + 6 = 11, and 40 + 11 = 51.
TEST(ControlHelperTest, SizesWithMargins)
{
    TQzStyledControl control;
    QWidget plain;
    for (QWidget* widget : {static_cast<QWidget*>(&control), &plain}) {
        SCOPED_TRACE(widget->metaObject()->className());
        widget->resize(40, 28);
        TControlHelper::HSetMargins(widget, QMarginsF(5, 2, 6, 3));
        EXPECT_EQ(TControlHelper::HGetMarginsHeight(widget), 5.0F);
        EXPECT_EQ(TControlHelper::HGetHeightWithMargins(widget), 33.0F);
        EXPECT_EQ(TControlHelper::HGetMarginsWidth(widget), 11.0F);
        EXPECT_EQ(TControlHelper::HGetWidthWithMargins(widget), 51.0F);

        // Once the widget is marked as destroying, the helpers read zero margins and the bare
        // size. The control itself still stores its margins, as the last check shows.
        TComponentHelper::HDestroying(widget);
        EXPECT_EQ(TControlHelper::HGetMarginsHeight(widget), 0.0F);
        EXPECT_EQ(TControlHelper::HGetHeightWithMargins(widget), 28.0F);
        EXPECT_EQ(TControlHelper::HGetWidthWithMargins(widget), 40.0F);
    }
    EXPECT_EQ(control.Margins(), QMarginsF(5, 2, 6, 3));
}

TEST(ControlHelperTest, MouseCaptureNeedsAWindow)
{
    QWidget window;
    auto* inside = new QWidget(&window);
    window.show();
    // Capture grabs the mouse for the shown child only: the enclosing window does not count as
    // captured.
    TControlHelper::HSetCaptured(inside, true);
    EXPECT_TRUE(TControlHelper::HIsCaptured(inside));
    EXPECT_FALSE(TControlHelper::HIsCaptured(&window));
    TControlHelper::HSetCaptured(inside, false);
    EXPECT_FALSE(TControlHelper::HIsCaptured(inside));

    QWidget unshown;
    // A widget that was never shown cannot be captured, and releasing it leaves no mouse grabber.
    TControlHelper::HCapture(&unshown);
    EXPECT_FALSE(TControlHelper::HIsCaptured(&unshown));
    TControlHelper::HSetCaptured(&unshown, false);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
}

TEST(ControlHelperTest, StyleLookupOfAPlainWidgetSelectsSheetRules)
{
    const TestStyleSheet sheet(QString::fromLatin1(PartsSheet));
    QLabel label(u"plain"_s);
    label.resize(60, 20);
    label.ensurePolished();
    // On a plain label the lookup is kept where the sheet's attribute selector sees it, so the
    // amber background shows at pixel (2, 2).
    TControlHelper::HSetStyleLookup(&label, u"warning"_s);
    EXPECT_EQ(TControlHelper::HGetStyleLookup(&label), u"warning"_s);
    EXPECT_EQ(TestShots::ColorAt(TestShots::Write(label, u"fmx_controls_plain_lookup"_s), {2, 2}),
              0xFFFFC000u);

    TQzStyledControl control;
    TControlHelper::HSetStyleLookup(&control, u"panel"_s);
    EXPECT_EQ(TControlHelper::HGetStyleLookup(&control), u"panel"_s);
}

TEST(StyledControlHelperTest, ApplyingMarksOrAppliesAtOnce)
{
    TQzStyledControl control;
    control.resize(20, 20);
    int applied = 0;
    QObject::connect(&control, &TQzStyledControl::applyStyleLookup, [&] { ++applied; });
    EXPECT_FALSE(TStyledControlHelper::HIsStyleApplied(&control));

    // Passing true emits applyStyleLookup at once and marks the style as applied.
    TStyledControlHelper::HApplyStyleLookup(&control, true);
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(TStyledControlHelper::HIsStyleApplied(&control));

    // Passing false only marks the control as needing a lookup. The next paint emits the signal
    // once and clears the mark.
    TStyledControlHelper::HApplyStyleLookup(&control, false);
    EXPECT_EQ(applied, 1);
    EXPECT_TRUE(control.IsNeedStyleLookup());
    TestShots::Write(control, u"fmx_controls_marked"_s); // painting applies it
    EXPECT_EQ(applied, 2);
    EXPECT_FALSE(control.IsNeedStyleLookup());
}

// An empty lookup and qzstyledcontrolstyle, in both letter cases tried, are not custom. Any other
// name, such as notification.form, is.
TEST(StyledControlHelperTest, CustomLookups)
{
    const struct
    {
        QString lookup;
        bool custom;
    } cases[] = {
        {QString(), false},
        {u"qzstyledcontrolstyle"_s, false},
        {u"QzStyledControlStyle"_s, false},
        {u"notification.form"_s, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lookup.toStdString());
        TQzStyledControl control;
        control.SetStyleLookup(c.lookup);
        EXPECT_EQ(TStyledControlHelper::HIsCustomStyleLookup(&control), c.custom);
    }
}

TEST(StyledControlHelperTest, TextVisibility)
{
    TQzStyledControl control;
    const QLabel* text = LabelPart(u"text"_s, control);
    // Visibility acts on the part named text. A control without such a part reports the text as
    // not visible.
    TStyledControlHelper::HSetTextVisible(&control, false);
    EXPECT_TRUE(text->isHidden());
    EXPECT_FALSE(TStyledControlHelper::HGetTextVisible(&control));
    TStyledControlHelper::HSetTextVisible(&control, true);
    EXPECT_TRUE(TStyledControlHelper::HGetTextVisible(&control));

    TQzStyledControl bare;
    EXPECT_FALSE(TStyledControlHelper::HGetTextVisible(&bare));
}
