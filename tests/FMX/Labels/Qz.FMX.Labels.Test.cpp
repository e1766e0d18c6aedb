/*
 * Tests the format label's small markup language: which tags are read, and how bold, italic,
 * underline, font colour and links become character formats of its text document. It also covers
 * what a malformed text does and how links answer the mouse. Helpers read the format at a position
 * of the shown document and scan screenshots column by column. That way both the formats and the
 * drawn pixels are checked, including the split between link blue, red and dark text.
 */
#include "QtPrinters.h"
#include "Qz.FMX.Labels.h"
#include "TestShots.h"

#include <QtGui/QTextBlock>
#include <QtGui/QTextDocument>
#include <QtTest/QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The look of the character at APosition of the text shown.
QTextCharFormat FormatAt(const TCustomFormatLabel& ALabel, int APosition)
{
    // The block holding APosition is searched fragment by fragment. A position that no fragment
    // contains fails the test and yields an empty format, which reads as not bold and uncoloured.
    const QTextBlock block = ALabel.Document().findBlock(APosition);
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (it.fragment().contains(APosition))
            return it.fragment().charFormat();
    }
    ADD_FAILURE() << "no character at " << APosition;
    return {};
}

bool IsBold(const TCustomFormatLabel& ALabel, int APosition)
{
    // Bold means exactly the weight QFont::Bold, so a heavier or lighter weight counts as not
    // bold.
    return FormatAt(ALabel, APosition).fontWeight() == QFont::Bold;
}

QString Shown(const TCustomFormatLabel& ALabel)
{
    // This is the document's plain text: what the reader sees, with every recognised tag removed.
    return ALabel.Document().toPlainText();
}

// A label in large type on a light window, so that glyphs have solid pixels.
std::unique_ptr<TFormatLabel> LargeLabel(const QString& AText)
{
    // Large bold type at 36 pixels gives glyphs wide enough to have solid pixels. The 60 by 20
    // margin beyond the size hint leaves background on the right for points beside the text.
    auto label = std::make_unique<TFormatLabel>();
    QFont font(u"DejaVu Sans"_s);
    font.setPixelSize(36);
    font.setBold(true);
    label->setFont(font);
    label->setStyleSheet(u"TFormatLabel { background: #FFF4F4F4; color: #FF202020; }"_s);
    label->SetText(AText);
    label->resize(label->sizeHint() + QSize(60, 20));
    return label;
}

// The columns of APicture that hold a pixel the test accepts.
QList<int> Columns(const QImage& APicture, const std::function<bool(QRgb)>& AAccept)
{
    QList<int> columns;
    // The outer loop walks columns and the inner loop stops at the first accepted pixel. So each
    // column appears at most once, the list comes out ascending, and an empty list means nothing
    // matched.
    for (int x = 0; x < APicture.width(); ++x) {
        for (int y = 0; y < APicture.height(); ++y) {
            if (AAccept(APicture.pixel(x, y))) {
                columns.append(x);
                break;
            }
        }
    }
    return columns;
}

// A pixel that the link colour covers whole, so that it lies inside the link.
bool IsLinkBlue(QRgb APixel)
{
    // Each channel must be within 24 of 0x10, 0x83 and 0xEE, the channels of the default link
    // colour 0xFF1083EE. Edge pixels blended with the light background fail this.
    return qAbs(qRed(APixel) - 0x10) < 24 && qAbs(qGreen(APixel) - 0x83) < 24
        && qAbs(qBlue(APixel) - 0xEE) < 24;
}

bool IsDarkText(QRgb APixel)
{
    // All three channels under 90 catch the #202020 text of LargeLabel's sheet. They miss the
    // light background and the link blue, whose blue channel is far above 90.
    return qRed(APixel) < 90 && qGreen(APixel) < 90 && qBlue(APixel) < 90;
}

// The first row of APicture with a pixel of dark text, or -1.
int FirstInkRow(const QImage& APicture)
{
    // Rows are scanned top down, so the result is where the text starts vertically; this tells a
    // top-aligned text from a centred one.
    for (int y = 0; y < APicture.height(); ++y) {
        for (int x = 0; x < APicture.width(); ++x) {
            if (IsDarkText(APicture.pixel(x, y)))
                return y;
        }
    }
    return -1;
}

} // namespace

TEST(FormatLabelTest, TheThrottleTextShowsItsNumberInBold)
{
    TFormatLabel label;
    // The prefix "Throttle points: " has 17 characters, so only positions 17 to 19, the digits of
    // 120, are bold.
    label.SetText(u"Throttle points: <B>120</B>"_s);
    // Text returns the markup as given, while the document shows it without tags.
    EXPECT_EQ(label.Text(), u"Throttle points: <B>120</B>"_s);
    EXPECT_EQ(Shown(label), u"Throttle points: 120"_s);
    for (int i = 0; i < Shown(label).size(); ++i)
        EXPECT_EQ(IsBold(label, i), i >= 17) << i;
    EXPECT_TRUE(label.Links().isEmpty());
    label.resize(label.sizeHint() + QSize(8, 8));
    TestShots::Write(label, u"format_label_throttle"_s);
}

TEST(FormatLabelTest, MalformedMarkupRaisesAndShowsTheTextAsGiven)
{
    const struct
    {
        QString Text;
        QString Message;
    } cases[] = {
        {u"Points: </b>120"_s, u"HTML end tag without start tag"_s},
        {u"Points: <b>120</i>"_s, u"HTML end tag doesn't match start tag"_s},
        {u"Points: <b>120"_s, u"HTML start tag without end tag"_s},
        {u"<a href=\"https://a.test\">a</a> <i><a href=\"https://b.test\">b</i>"_s,
         u"HTML end tag doesn't match start tag"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        TFormatLabel label;
        // With a click handler set, the valid text yields one link, so the later check shows that
        // the failure clears it.
        label.SetOnLinkClick([](QObject*, const QString&) {});
        label.SetText(u"<b><a href=\"https://shop.test\">before</a></b>"_s);
        ASSERT_EQ(label.Links().size(), 1);
        try {
            // Each malformed text throws EInvalidOperation with its own message. Afterwards the
            // label shows the raw text, with no bold, colour or links left from the text before.
            label.SetText(c.Text);
            ADD_FAILURE() << "no exception";
        } catch (const EInvalidOperation& e) {
            EXPECT_EQ(e.Message(), c.Message);
        }
        EXPECT_EQ(label.Text(), c.Text);
        EXPECT_EQ(Shown(label), c.Text);
        EXPECT_TRUE(label.Links().isEmpty());
        for (int i = 0; i < c.Text.size(); ++i) {
            EXPECT_FALSE(IsBold(label, i)) << i;
            EXPECT_FALSE(FormatAt(label, i).hasProperty(QTextFormat::ForegroundBrush)) << i;
        }
    }
}

TEST(FormatLabelTest, TagsAreReadUpToTheFirstLoneAngleBracket)
{
    // Each case gives the input, what is shown and the bold positions. Tag names ignore case and
    // trailing spaces, and an unknown tag such as span is dropped while its text is kept. Reading
    // stops at the first lone '<', an empty "<>", an attribute on b, or a font colour that is
    // unquoted or has an open quote. From that point on, everything is shown literally.
    const struct
    {
        QString Text;
        QString Shown;
        QList<int> Bold;
    } cases[] = {
        {u"<b >bold</B > plain"_s, u"bold plain"_s, {0, 1, 2, 3}},
        {u"<STRONG>s</strong><span class=\"x\">t</span>"_s, u"st"_s, {0}},
        {u"a < b <b>c</b>"_s, u"a < b <b>c</b>"_s, {}},
        {u"<b>x</b> <> <b>y</b>"_s, u"x <> <b>y</b>"_s, {0}},
        {u"<b x>y</b>"_s, u"<b x>y</b>"_s, {}},
        {u"<b>1</b><font color=#F00>2</font>"_s, u"1<font color=#F00>2</font>"_s, {0}},
        {u"<b>1</b><font color=\"#F00>2</font>"_s, u"1<font color=\"#F00>2</font>"_s, {0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        TFormatLabel label;
        label.SetText(c.Text);
        EXPECT_EQ(Shown(label), c.Shown);
        for (int i = 0; i < c.Shown.size(); ++i)
            EXPECT_EQ(IsBold(label, i), c.Bold.contains(i)) << i;
    }
}

TEST(FormatLabelTest, AFontColourIsReadAsANumberAndMadeOpaque)
{
    // Expected 0 means no foreground brush at all. "#80ff0000" loses its 80 alpha and becomes
    // opaque red 0xFFFF0000. "$00FF00" is read as hexadecimal green. "255" is decimal and lands in
    // the blue byte, giving 0xFF0000FF. A name, an empty value or bad hex digits leave the text
    // uncoloured.
    const struct
    {
        QString Color;
        TAlphaColor Expected; // 0: no colour of its own
    } cases[] = {
        {u"#FF0000"_s, 0xFFFF0000},
        {u"#80ff0000"_s, 0xFFFF0000},
        {u"$00FF00"_s, 0xFF00FF00},
        {u"255"_s, 0xFF0000FF},
        {u"red"_s, 0},
        {u""_s, 0},
        {u"#GG0000"_s, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Color.toStdString());
        TFormatLabel label;
        label.SetText(u"a<FONT COLOR=\"%1\">bc</FONT>d"_s.arg(c.Color));
        EXPECT_EQ(Shown(label), u"abcd"_s);
        for (int i = 0; i < 4; ++i) {
            const QTextCharFormat format = FormatAt(label, i);
            // Only positions 1 and 2, the "bc" inside the font tag, may carry a brush; "a" and "d"
            // never do.
            const bool coloured = (i == 1 || i == 2) && c.Expected != 0;
            ASSERT_EQ(format.hasProperty(QTextFormat::ForegroundBrush), coloured) << i;
            if (coloured) {
                EXPECT_EQ(format.foreground().color().rgba(), c.Expected) << i;
            }
        }
    }
}

TEST(FormatLabelTest, AFontColourReachesTheGlyphs)
{
    // This accepts only exact opaque red, which only glyph interiors painted in the tag's colour
    // can match.
    const auto opaqueRed = [](QRgb APixel) {
        return APixel == 0xFFFF0000u;
    };
    // This accepts any reddish pixel, blended edges included, so the named-colour case proves
    // there is no red at all.
    const auto reddish = [](QRgb APixel) {
        return qRed(APixel) > 150 && qGreen(APixel) < 100 && qBlue(APixel) < 100;
    };

    const auto red = LargeLabel(u"<font color=\"#FF0000\">HH</font>HH"_s);
    const QImage redShot = TestShots::Write(*red, u"format_label_font_red"_s);
    const QList<int> redColumns = Columns(redShot, opaqueRed);
    ASSERT_FALSE(redColumns.isEmpty());
    // Only the first half of the text is red.
    EXPECT_LT(redColumns.last(), Columns(redShot, IsDarkText).first());

    const auto named = LargeLabel(u"<font color=\"red\">HH</font>HH"_s);
    const QImage namedShot = TestShots::Write(*named, u"format_label_font_named"_s);
    // A colour name is not read, so no reddish pixel appears and the whole text keeps the dark
    // text colour.
    EXPECT_TRUE(Columns(namedShot, reddish).isEmpty());
    EXPECT_FALSE(Columns(namedShot, IsDarkText).isEmpty());
}

TEST(FormatLabelTest, NestedRangesAddTheirStylesUp)
{
    TFormatLabel label;
    label.SetText(
        u"<b>x<i>y</i>z</b>w <i>i<b>j</b></i> <b>r<font color=\"#FF0000\">s</font></b>"_s);
    ASSERT_EQ(Shown(label), u"xyzw ij rs"_s);
    // The positions refer to "xyzw ij rs". Position 1 (y) is bold from b and italic from the inner
    // i. Position 6 (j) is italic from i and bold from the inner b. Position 9 (s) is bold from
    // the outer b and red from the inner font. Position 3 (w) is outside every tag.
    const struct
    {
        int Position;
        bool Bold;
        bool Italic;
        TAlphaColor Color;
    } cases[] = {
        {0, true, false, 0}, {1, true, true, 0}, {2, true, false, 0}, {3, false, false, 0},
        {5, false, true, 0}, {6, true, true, 0}, {8, true, false, 0}, {9, true, false, 0xFFFF0000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Position);
        const QTextCharFormat format = FormatAt(label, c.Position);
        EXPECT_EQ(format.fontWeight() == QFont::Bold, c.Bold);
        EXPECT_EQ(format.fontItalic(), c.Italic);
        // A character without a foreground brush is compared as 0, the table's mark for no colour.
        EXPECT_EQ(format.hasProperty(QTextFormat::ForegroundBrush)
                      ? format.foreground().color().rgba()
                      : 0u,
                  c.Color);
    }
    label.resize(label.sizeHint() + QSize(8, 8));
    TestShots::Write(label, u"format_label_nested"_s);
}

TEST(FormatLabelTest, ALinksLookEndsWithTheLink)
{
    TFormatLabel label;
    label.SetText(u"<a href=\"https://shop.test\">l<b>b</b></a> <b>after</b> <u>u</u>"_s);
    ASSERT_EQ(Shown(label), u"lb after u"_s);
    ASSERT_EQ(label.Links().size(), 1);
    // StartPos and EndPos bound the link's shown text: "lb" is positions 0 and 1, so EndPos 2 is
    // one past the last character.
    EXPECT_EQ(label.Links().first().StartPos, 0);
    EXPECT_EQ(label.Links().first().EndPos, 2);
    EXPECT_EQ(label.Links().first().HRef, u"https://shop.test"_s);

    for (const int i : {0, 1}) {
        EXPECT_TRUE(FormatAt(label, i).fontUnderline()) << i;
        EXPECT_EQ(FormatAt(label, i).foreground().color().rgba(), 0xFF1083EEu) << i;
    }
    // Bold inside the link adds to the link's underline and colour rather than replacing them.
    EXPECT_TRUE(IsBold(label, 1));
    // "after" at positions 3 to 7 is bold but has neither underline nor colour, so the link's look
    // stops at the closing a tag. Position 9 shows u giving underline alone.
    for (int i = 3; i < 8; ++i) {
        EXPECT_TRUE(IsBold(label, i)) << i;
        EXPECT_FALSE(FormatAt(label, i).fontUnderline()) << i;
        EXPECT_FALSE(FormatAt(label, i).hasProperty(QTextFormat::ForegroundBrush)) << i;
    }
    EXPECT_TRUE(FormatAt(label, 9).fontUnderline());
    EXPECT_FALSE(IsBold(label, 9));

    // A new link look is shown at once; a link without target still counts.
    label.SetLinkStyle(TFontStyle::fsItalic);
    label.SetLinkColor(0xFF00AA00);
    EXPECT_FALSE(FormatAt(label, 0).fontUnderline());
    EXPECT_TRUE(FormatAt(label, 0).fontItalic());
    EXPECT_EQ(FormatAt(label, 0).foreground().color().rgba(), 0xFF00AA00u);
    label.SetText(u"<a>x</a>y"_s);
    ASSERT_EQ(label.Links().size(), 1);
    // EndPos 1 covers the single character x.
    EXPECT_EQ(label.Links().first().EndPos, 1);
    EXPECT_EQ(label.Links().first().HRef, QString());
    EXPECT_FALSE(FormatAt(label, 0).fontItalic());
}

TEST(FormatLabelTest, ALinkCoversExactlyItsTextAndReportsAClickOnce)
{
    // "&amp" without a semicolon is kept as written, as the later HRef checks show.
    const auto label = LargeLabel(u"AAA<a href=\"https://shop.test/p?id=1&amp\">BBB</a>CCC"_s);
    // The glyphs alone mark the link's text; an underline is drawn on whole pixels.
    label->SetLinkStyle({});
    QStringList clicks;
    QList<QObject*> senders;
    label->SetOnLinkClick([&](QObject* ASender, const QString& AHRef) {
        senders.append(ASender);
        clicks.append(AHRef);
    });
    // Setting a click handler turns HitTest on; the end of the test shows it off again once the
    // handler is removed.
    EXPECT_TRUE(label->HitTest());
    label->show();
    // The window must be exposed before the screenshot and the mouse events, or nothing is drawn
    // or delivered.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(label.get()));

    const QImage shot = TestShots::Write(*label, u"format_label_link"_s);
    const QList<int> blue = Columns(shot, IsLinkBlue);
    const QList<int> dark = Columns(shot, IsDarkText);
    ASSERT_FALSE(blue.isEmpty());
    int lastBefore = -1;
    int firstAfter = -1;
    // lastBefore becomes the rightmost dark column left of the link, and firstAfter the leftmost
    // one right of it: the nearest plain text on each side.
    for (const int x : dark) {
        if (x < blue.first())
            lastBefore = x;
        else if (x > blue.last() && firstAfter < 0)
            firstAfter = x;
    }
    ASSERT_GE(lastBefore, 0);
    ASSERT_GE(firstAfter, 0);

    // Points at the centres of pixel columns.
    const qreal y = label->height() / 2.0;
    TCustomFormatLabel::TLink link;
    // Blue columns lie inside the link under IsLinkBlue's tolerance, so the first and last of them
    // hit the link, while the nearest dark text beyond them misses.
    EXPECT_TRUE(label->LinkAtPoint(blue.first() + 0.5, y, link));
    EXPECT_EQ(link.HRef, u"https://shop.test/p?id=1&amp"_s);
    EXPECT_TRUE(label->LinkAtPoint(blue.last() + 0.5, y, link));
    EXPECT_FALSE(label->LinkAtPoint(lastBefore + 0.5, y, link));
    EXPECT_FALSE(label->LinkAtPoint(firstAfter + 0.5, y, link));
    // Five pixels from the right edge lies in the margin LargeLabel added, past all text.
    EXPECT_FALSE(label->LinkAtPoint(label->width() - 5, y, link));
    // Two pixels from the top is above the line of text, so even the link's middle column misses
    // there.
    EXPECT_FALSE(label->LinkAtPoint((blue.first() + blue.last()) / 2.0, 2, link));

    const QPoint onLink((blue.first() + blue.last()) / 2, int(y));
    const QPoint beside(label->width() - 5, int(y));
    QTest::mouseMove(label.get(), onLink);
    // Moving over the link sets a pointing hand, and moving onto plain text puts the arrow back.
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseMove(label.get(), QPoint(lastBefore, int(y)));
    EXPECT_EQ(label->cursor().shape(), Qt::ArrowCursor);

    // One left click on the link calls the handler once, with the label as sender and the href as
    // written.
    QTest::mouseClick(label.get(), Qt::LeftButton, {}, onLink);
    EXPECT_EQ(clicks, QStringList {u"https://shop.test/p?id=1&amp"_s});
    EXPECT_EQ(senders, QList<QObject*> {label.get()});
    // A click beside the text, a click on plain text and a right click on the link each add
    // nothing.
    QTest::mouseClick(label.get(), Qt::LeftButton, {}, beside);
    QTest::mouseClick(label.get(), Qt::LeftButton, {}, QPoint(lastBefore, int(y)));
    QTest::mouseClick(label.get(), Qt::RightButton, {}, onLink);
    EXPECT_EQ(clicks.size(), 1);

    // Without a handler the label lets the mouse through and shows no hand.
    label->SetOnLinkClick(nullptr);
    EXPECT_FALSE(label->HitTest());
    EXPECT_FALSE(label->LinkAtPoint(onLink.x(), onLink.y(), link));
    EXPECT_EQ(label->cursor().shape(), Qt::ArrowCursor);
}

TEST(FormatLabelTest, TheLabelsStartAsTheyShould)
{
    TFormatLabel label;
    // With no click handler, the label starts with hit testing off.
    EXPECT_FALSE(label.HitTest());
    EXPECT_EQ(label.LinkStyle(), TFontStyles(TFontStyle::fsUnderline));
    EXPECT_EQ(label.LinkColor(), 0xFF1083EEu);
    EXPECT_EQ(label.TextAlign(), TTextAlign::Leading);
    EXPECT_EQ(label.VertTextAlign(), TTextAlign::Center);
    EXPECT_EQ(label.StyleLookup(), u"formatlabelstyle"_s);

    // The hint wraps its text and starts it at the top; the label centres it.
    const QString text = u"Changes are sent to the store <b>one at a time</b>, in the order they "
                         "were made; a change that fails is shown and the next one goes on."_s;
    TInfoHint hint;
    EXPECT_EQ(hint.TextAlign(), TTextAlign::Leading);
    EXPECT_EQ(hint.VertTextAlign(), TTextAlign::Leading);
    EXPECT_EQ(hint.StyleLookup(), u"infohintstyle"_s);
    hint.SetText(text);
    hint.resize(220, 120);
    // The text is taller than two lines at width 220, which shows it has wrapped.
    EXPECT_GT(hint.Document().size().height(), 2 * QFontMetrics(hint.font()).height());
    // Ink within the top 6 rows shows the hint's leading vertical alignment.
    EXPECT_LT(FirstInkRow(TestShots::Write(hint, u"info_hint"_s)), 6);

    label.SetText(text);
    label.resize(220, 120);
    // The label centres the same text vertically in 120 pixels, so its ink starts below row 20.
    EXPECT_GT(FirstInkRow(TestShots::Write(label, u"format_label_wrapped"_s)), 20);
}

TEST(FormatLabelTest, TagNamesHaveKinds)
{
    using TTagKind = TCustomFormatLabel::TTagKind;
    const struct
    {
        QString Name;
        TTagKind Kind;
        QString Text;
    } cases[] = {
        {u"b"_s, TTagKind::Bold, u"bold"_s},           {u" STRONG "_s, TTagKind::Bold, u"bold"_s},
        {u"I"_s, TTagKind::Italic, u"italic"_s},       {u"em"_s, TTagKind::Italic, u"italic"_s},
        {u"u"_s, TTagKind::Underline, u"underline"_s}, {u"Font"_s, TTagKind::Font, u"font"_s},
        {u"a"_s, TTagKind::Link, u"link"_s},           {u"span"_s, TTagKind::Unknown, u"unknown"_s},
    };
    for (const auto& c : cases) {
        // Parse ignores case and surrounding spaces, as " STRONG " and "Font" show. It maps b and
        // strong to Bold and i and em to Italic. ToString gives one lowercase word per kind.
        EXPECT_EQ(TTagKindHelper::Parse(c.Name), c.Kind) << c.Name.toStdString();
        EXPECT_EQ(TTagKindHelper::ToString(c.Kind), c.Text);
    }
}
