/*
 * Shows a label whose text carries a small markup: b/strong, i/em, u, font with a color attribute,
 * and a with an href. Rebuild strips the tags from FText one at a time with NextTextPart and keeps
 * a stack of open tags. It turns each matched pair into a range of character format over the
 * stripped text, while ApplyStartTag and ApplyEndTag track the font styles in effect and collect
 * the link spans. ShowText then puts the plain text into a QTextDocument and merges the ranges.
 * Painting, size hints and link hit-testing go through LaidOutDocument, which sets the document to
 * the contents width, and TextOrigin, which places it vertically.
 */
#include "Qz.FMX.Labels.h"

#include "Qz.Classes.h"
#include "Qz.SysUtils.Values.h"
#include "Qz.SysUtils.h"

#include <QtCore/QtMath>
#include <QtGui/QAbstractTextDocumentLayout>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QTextBlock>
#include <QtGui/QTextCursor>
#include <QtGui/QTextDocument>
#include <QtGui/QTextLayout>

#include <algorithm>
#include <limits>

namespace {

// The colour of a font tag: the value with "#" read as "$", a decimal or
// hexadecimal number of up to 32 bits; always opaque.
bool ReadTagColor(const QString& AValue, TAlphaColor& AColor)
{
    // E.g. "#FF0000" becomes "$FF0000", read as 0xFF0000; forcing the alpha byte on then gives
    // 0xFFFF0000.
    QString text = AValue;
    text.replace(u'#', u'$');
    qint64 value = 0;
    // Negative 32-bit values are accepted as well as unsigned ones; the cast keeps their low 32
    // bits, so -1 gives 0xFFFFFFFF.
    if (!TInvariantConvertion::Instance().TryStrToInt64(text, value)
        || value < std::numeric_limits<qint32>::min()
        || value > std::numeric_limits<quint32>::max())
        return false;
    AColor = TAlphaColor(quint32(value)) | 0xFF000000u;
    return true;
}

// Only the properties whose flag is present are set, so merging this format leaves the text's
// other properties as they are.
QTextCharFormat StyleFormat(TFontStyles AStyles)
{
    QTextCharFormat format;
    if (AStyles.testFlag(TFontStyle::fsBold))
        format.setFontWeight(QFont::Bold);
    if (AStyles.testFlag(TFontStyle::fsItalic))
        format.setFontItalic(true);
    if (AStyles.testFlag(TFontStyle::fsUnderline))
        format.setFontUnderline(true);
    if (AStyles.testFlag(TFontStyle::fsStrikeOut))
        format.setFontStrikeOut(true);
    return format;
}

// The callers pass only Bold, Italic or Underline; the default branch is the Bold case.
TFontStyle StyleOfKind(TCustomFormatLabel::TTagKind AKind)
{
    switch (AKind) {
    case TCustomFormatLabel::TTagKind::Italic:
        return TFontStyle::fsItalic;
    case TCustomFormatLabel::TTagKind::Underline:
        return TFontStyle::fsUnderline;
    default:
        return TFontStyle::fsBold;
    }
}

// The first attribute of that name wins. Names arrive lowercased from NextTextPart, so AName has
// to be lowercase to match.
QString AttributeValue(const QList<TCustomFormatLabel::TAttribute>& AAttributes,
                       const QString& AName, bool& AFound)
{
    for (const TCustomFormatLabel::TAttribute& attribute : AAttributes) {
        if (attribute.Name == AName) {
            AFound = true;
            return attribute.Value;
        }
    }
    AFound = false;
    return {};
}

Qt::Alignment HorizontalAlignment(TTextAlign AAlign)
{
    switch (AAlign) {
    case TTextAlign::Center:
        return Qt::AlignHCenter;
    case TTextAlign::Trailing:
        return Qt::AlignTrailing;
    case TTextAlign::Leading:
        break;
    }
    return Qt::AlignLeading;
}

} // namespace

// --- TTagKindHelper ------------------------------------------------------------

TCustomFormatLabel::TTagKind TTagKindHelper::Parse(const QString& AName)
{
    using TTagKind = TCustomFormatLabel::TTagKind;
    // Surrounding white space and case are ignored, so " B " and "STRONG" both give Bold. An
    // unknown tag still has to be closed and adds no format.
    const QString name = TQzStringHelper::Trim(AName).toLower();
    if (name == u"b" || name == u"strong")
        return TTagKind::Bold;
    if (name == u"i" || name == u"em")
        return TTagKind::Italic;
    if (name == u"u")
        return TTagKind::Underline;
    if (name == u"font")
        return TTagKind::Font;
    if (name == u"a")
        return TTagKind::Link;
    return TTagKind::Unknown;
}

QString TTagKindHelper::ToString(TCustomFormatLabel::TTagKind AKind)
{
    using TTagKind = TCustomFormatLabel::TTagKind;
    switch (AKind) {
    case TTagKind::Bold:
        return QStringLiteral("bold");
    case TTagKind::Italic:
        return QStringLiteral("italic");
    case TTagKind::Underline:
        return QStringLiteral("underline");
    case TTagKind::Font:
        return QStringLiteral("font");
    case TTagKind::Link:
        return QStringLiteral("link");
    case TTagKind::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

// --- TCustomFormatLabel --------------------------------------------------------

TCustomFormatLabel::TCustomFormatLabel(QWidget* AParent)
    : TStyledWidget(AParent)
    , FDocument(new QTextDocument(this))
{
    // With no document margin, the document's origin is the corner of the contents rectangle,
    // which TextOrigin and CharacterAt build on.
    FDocument->setDocumentMargin(0);
    FDocument->setUndoRedoEnabled(false);
    FDocument->setDefaultFont(font());
    // Without a handler the label lets mouse events through.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setMouseTracking(true);
    // Applies the initial alignment and wrap mode to the document's default text option.
    UpdateTextLayout();
}

TCustomFormatLabel::~TCustomFormatLabel()
{
    TComponentHelper::HDestroying(this);
}

void TCustomFormatLabel::SetText(const QString& AValue)
{
    // There is no check for an unchanged value, so every call parses again. FText is stored before
    // Rebuild, which can throw EInvalidOperation after showing the text as given.
    FText = AValue;
    Rebuild();
}

void TCustomFormatLabel::SetLinkStyle(TFontStyles AValue)
{
    if (FLinkStyle == AValue)
        return;
    FLinkStyle = AValue;
    RebuildKeepingText();
}

void TCustomFormatLabel::SetLinkColor(TAlphaColor AValue)
{
    if (FLinkColor == AValue)
        return;
    FLinkColor = AValue;
    RebuildKeepingText();
}

void TCustomFormatLabel::SetTextAlign(TTextAlign AValue)
{
    FTextAlign = AValue;
    UpdateTextLayout();
}

void TCustomFormatLabel::SetVertTextAlign(TTextAlign AValue)
{
    FVertTextAlign = AValue;
    // Vertical alignment only moves the origin in TextOrigin, so a repaint is enough; the
    // horizontal setters redo the document's layout instead.
    update();
}

void TCustomFormatLabel::SetWordWrap(bool AValue)
{
    FWordWrap = AValue;
    UpdateTextLayout();
}

void TCustomFormatLabel::SetOnLinkClick(TFormatLabelLinkClickEvent AValue)
{
    FOnLinkClick = std::move(AValue);
    // An empty handler makes the label transparent to the mouse again and drops the pointing
    // cursor set while hovering a link.
    setAttribute(Qt::WA_TransparentForMouseEvents, !FOnLinkClick);
    if (!FOnLinkClick)
        unsetCursor();
}

bool TCustomFormatLabel::HitTest() const
{
    return !testAttribute(Qt::WA_TransparentForMouseEvents);
}

// Finds the first "<" in AText, parses the tag there and removes it, so StartPos is the tag's
// place in the text once every earlier tag is gone. Returns false, with AText unchanged, when
// there is no "<" or what follows it is not a complete tag. Rebuild then stops, so that "<" and
// everything after it stay as text.
bool TCustomFormatLabel::NextTextPart(QString& AText, TTag& ATag) const
{
    ATag = TTag();
    const qsizetype start = AText.indexOf(u'<');
    if (start < 0)
        return false;
    ATag.StartPos = int(start);

    const qsizetype size = AText.size();
    qsizetype i = start + 1;
    // at() returns a null QChar past the end, so the checks below fail instead of reading out of
    // range.
    const auto at = [&](qsizetype AIndex) {
        return AIndex < size ? AText.at(AIndex) : QChar();
    };
    const auto skipSpace = [&] {
        while (i < size && AText.at(i).isSpace())
            ++i;
    };
    const auto readLetters = [&] {
        const qsizetype from = i;
        while (i < size && AText.at(i).isLetter())
            ++i;
        return AText.mid(from, i - from);
    };

    // A "/" right after "<" makes an end tag; end tags take no attributes.
    if (at(i) == u'/') {
        ATag.IsStartTag = false;
        ++i;
    }
    const QString name = readLetters();
    // A "<" not followed by letters, as in "a < b", is not a tag.
    if (name.isEmpty())
        return false;
    ATag.Kind = TTagKindHelper::Parse(name);
    skipSpace();

    if (ATag.IsStartTag) {
        // Each attribute must be name="value" in double quotes, with white space allowed around
        // "="; e.g. <font color="#FF0000"> yields the one attribute ("color", "#FF0000").
        while (i < size && AText.at(i) != u'>') {
            const QString attributeName = readLetters().toLower();
            skipSpace();
            if (at(i) != u'=')
                return false;
            ++i;
            skipSpace();
            if (at(i) != u'"')
                return false;
            const qsizetype closingQuote = AText.indexOf(u'"', i + 1);
            if (closingQuote < 0)
                return false;
            // The value is the raw text between the quotes, so it may contain ">".
            ATag.Attributes.append({attributeName, AText.mid(i + 1, closingQuote - i - 1)});
            i = closingQuote + 1;
            skipSpace();
        }
    }
    // This also rejects an end tag with anything but white space after its name.
    if (at(i) != u'>')
        return false;
    // Removes everything from "<" through ">"; e.g. "a<b>c" becomes "ac", with the tag's StartPos
    // at 1.
    AText.remove(start, i - start + 1);
    return true;
}

void TCustomFormatLabel::ApplyStartTag(TTag& ATag)
{
    bool found = false;
    switch (ATag.Kind) {
    case TTagKind::Bold:
    case TTagKind::Italic:
    case TTagKind::Underline:
        // The format holds every style in effect, the outer tags' included, so the range carries
        // them all.
        FCurFontStyle |= StyleOfKind(ATag.Kind);
        ATag.TextAttribute = StyleFormat(FCurFontStyle);
        break;
    case TTagKind::Font: {
        const QString color = AttributeValue(ATag.Attributes, QStringLiteral("color"), found);
        TAlphaColor value = 0;
        // A missing or unreadable color leaves the range without format, and ShowText then skips
        // it.
        if (found && ReadTagColor(color, value))
            ATag.TextAttribute.setForeground(QColor::fromRgba(value));
        break;
    }
    case TTagKind::Link: {
        const QString href = AttributeValue(ATag.Attributes, QStringLiteral("href"), found);
        // Without href the range gets no format and the link's HRef stays empty.
        if (!found)
            break;
        ATag.Link.HRef = href;
        ATag.Link.StartPos = ATag.StartPos;
        // Only the link styles not already in effect are remembered, so the end tag removes just
        // those. E.g. with underline as the link style, a link inside <b> adds underline and, at
        // its end, bold stays.
        ATag.AddedStyles = FLinkStyle & ~FCurFontStyle;
        FCurFontStyle |= FLinkStyle;
        ATag.TextAttribute = StyleFormat(FCurFontStyle);
        ATag.TextAttribute.setForeground(QColor::fromRgba(FLinkColor));
        break;
    }
    case TTagKind::Unknown:
        break;
    }
}

void TCustomFormatLabel::ApplyEndTag(const TTag& AStartTag, const TTag& AEndTag)
{
    switch (AStartTag.Kind) {
    case TTagKind::Bold:
    case TTagKind::Italic:
    case TTagKind::Underline:
        // Clears the flag even if an outer tag of the same kind set it. Formats already stored on
        // ranges are not affected.
        FCurFontStyle &= ~TFontStyles(StyleOfKind(AStartTag.Kind));
        break;
    case TTagKind::Link:
        // The link's own styles end with it, so that they reach no later range.
        FCurFontStyle &= ~AStartTag.AddedStyles;
        // The span is half-open, [start, end), in stripped-text positions, which is how
        // LinkAtPoint tests it.
        FLinks.append({AStartTag.StartPos, AEndTag.StartPos, AStartTag.Link.HRef});
        break;
    case TTagKind::Font:
    case TTagKind::Unknown:
        break;
    }
}

void TCustomFormatLabel::Rebuild()
{
    FLinks.clear();
    FCurFontStyle = {};
    QString text = FText;
    QList<TTag> openTags;
    QList<TRange> ranges;

    // Malformed markup: the text is shown as given, without ranges or links.
    const auto fail = [this](const QString& AMessage) {
        FLinks.clear();
        ShowText(FText, {});
        return EInvalidOperation(AMessage);
    };

    TTag tag;
    while (NextTextPart(text, tag)) {
        if (tag.IsStartTag) {
            ApplyStartTag(tag);
            openTags.append(tag);
            continue;
        }
        // The stack pairs each end tag with the last open tag, so tags must nest;
        // "<b><i>x</b></i>" fails the kind check.
        if (openTags.isEmpty())
            throw fail(QStringLiteral("HTML end tag without start tag"));
        const TTag startTag = openTags.takeLast();
        if (startTag.Kind != tag.Kind)
            throw fail(QStringLiteral("HTML end tag doesn't match start tag"));
        ranges.append(
            {startTag.StartPos, tag.StartPos - startTag.StartPos, startTag.TextAttribute});
        ApplyEndTag(startTag, tag);
    }
    if (!openTags.isEmpty())
        throw fail(QStringLiteral("HTML start tag without end tag"));

    // Ranges closed earlier (the inner ones) go on last, so that they win.
    std::reverse(ranges.begin(), ranges.end());
    ShowText(text, ranges);
}

void TCustomFormatLabel::RebuildKeepingText()
{
    // Malformed text has raised when it was set and shows as given; a new
    // link look changes nothing about that.
    try {
        Rebuild();
    } catch (const EInvalidOperation&) {
    }
}

void TCustomFormatLabel::ShowText(const QString& AText, const QList<TRange>& ARanges)
{
    // setPlainText drops all earlier formats, so only the ranges given now apply.
    FDocument->setPlainText(AText);
    QTextCursor cursor(FDocument);
    for (const TRange& range : ARanges) {
        // Empty ranges and ranges without format, such as unknown tags, links without href, or
        // font tags without a readable color, change nothing.
        if (range.Length <= 0 || range.Format.isEmpty())
            continue;
        cursor.setPosition(range.Start);
        cursor.setPosition(range.Start + range.Length, QTextCursor::KeepAnchor);
        cursor.mergeCharFormat(range.Format);
    }
    // The size hints depend on the text, so the layout is told to ask for them again.
    updateGeometry();
    update();
}

void TCustomFormatLabel::UpdateTextLayout()
{
    QTextOption option = FDocument->defaultTextOption();
    option.setAlignment(HorizontalAlignment(FTextAlign));
    // With wrapping on, lines break at word boundaries and overlong words break anywhere; with it
    // off, each paragraph stays one line.
    option.setWrapMode(FWordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    FDocument->setDefaultTextOption(option);
    updateGeometry();
    update();
}

QTextDocument& TCustomFormatLabel::LaidOutDocument() const
{
    // The width follows the contents rectangle and is set only when it differs, since setting it
    // lays the document out again.
    const qreal width = qMax(0, contentsRect().width());
    if (FDocument->textWidth() != width)
        FDocument->setTextWidth(width);
    return *FDocument;
}

const QTextDocument& TCustomFormatLabel::Document() const
{
    return LaidOutDocument();
}

QPointF TCustomFormatLabel::TextOrigin() const
{
    const QRect area = contentsRect();
    // free is negative when the text is taller than the area. Center and Trailing then move the
    // text up, and painting clips it to the contents rectangle.
    const qreal free = area.height() - LaidOutDocument().size().height();
    qreal y = area.top();
    if (FVertTextAlign == TTextAlign::Center)
        y += free / 2;
    else if (FVertTextAlign == TTextAlign::Trailing)
        y += free;
    return {qreal(area.left()), y};
}

int TCustomFormatLabel::CharacterAt(const QPointF& APoint) const
{
    const QPointF origin = TextOrigin();
    // An x left of the text is clamped to 0, while y is left as it is, so points above or below
    // the text fall outside every line.
    const QPointF point(qMax<qreal>(0, APoint.x() - origin.x()), APoint.y() - origin.y());
    for (QTextBlock block = LaidOutDocument().begin(); block.isValid(); block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QPointF position = layout->position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QRectF text = line.naturalTextRect().translated(position);
            if (point.y() < text.top() || point.y() >= text.bottom())
                continue;
            // A point beside a line's text, such as right of a short line, hits no character.
            if (point.x() < text.left() || point.x() >= text.right())
                return -1;
            // Adding the block's start turns the position within the block into a position in the
            // whole document, the positions the link spans use.
            return block.position()
                + line.xToCursor(point.x() - position.x(), QTextLine::CursorOnCharacter);
        }
    }
    return -1;
}

bool TCustomFormatLabel::LinkAtPoint(qreal AX, qreal AY, TLink& ALink) const
{
    // Links are reported only while a handler is set, so without one the cursor stays plain.
    if (FLinks.isEmpty() || !FOnLinkClick)
        return false;
    const int position = CharacterAt(QPointF(AX, AY));
    if (position < 0)
        return false;
    for (const TLink& link : FLinks) {
        if (link.StartPos <= position && position < link.EndPos) {
            ALink = link;
            return true;
        }
    }
    return false;
}

QSizeF TCustomFormatLabel::DocumentSize(qreal ATextWidth) const
{
    // Measures at another width and restores the old one, so the laid-out document used for
    // painting keeps its width; -1 measures without wrapping.
    const qreal current = FDocument->textWidth();
    FDocument->setTextWidth(ATextWidth);
    const QSizeF size = FDocument->size();
    FDocument->setTextWidth(current);
    return size;
}

QSize TCustomFormatLabel::sizeHint() const
{
    // The natural size of the unwrapped text, rounded up, plus the contents margins.
    const QSizeF text = DocumentSize(-1);
    const QMargins margins = contentsMargins();
    return {qCeil(text.width()) + margins.left() + margins.right(),
            qCeil(text.height()) + margins.top() + margins.bottom()};
}

QSize TCustomFormatLabel::minimumSizeHint() const
{
    // A wrapping label may shrink to nothing, since heightForWidth gives its height at any width.
    return FWordWrap ? QSize(0, 0) : sizeHint();
}

int TCustomFormatLabel::heightForWidth(int AWidth) const
{
    const QMargins margins = contentsMargins();
    const qreal textWidth = qMax(0, AWidth - margins.left() - margins.right());
    return qCeil(DocumentSize(textWidth).height()) + margins.top() + margins.bottom();
}

void TCustomFormatLabel::changeEvent(QEvent* AEvent)
{
    QWidget::changeEvent(AEvent);
    if (AEvent->type() == QEvent::FontChange) {
        // The document keeps its own default font, so a font change has to be copied into it.
        FDocument->setDefaultFont(font());
        UpdateTextLayout();
    }
}

void TCustomFormatLabel::ApplyStyle()
{
    FDocument->setDefaultFont(font());
    UpdateTextLayout();
}

void TCustomFormatLabel::paintEvent(QPaintEvent* AEvent)
{
    Q_UNUSED(AEvent)
    QPainter painter(this);
    PaintStyleBackground(painter);

    painter.setClipRect(contentsRect());
    painter.translate(TextOrigin());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    // Text without a colour of its own takes the label's foreground colour; the ranges of font
    // tags and links keep theirs.
    context.palette.setColor(QPalette::Text, palette().color(foregroundRole()));
    LaidOutDocument().documentLayout()->draw(&painter, context);
}

void TCustomFormatLabel::mouseMoveEvent(QMouseEvent* AEvent)
{
    QWidget::mouseMoveEvent(AEvent);
    TLink link;
    // Mouse tracking delivers moves without a button pressed, so the cursor changes as the pointer
    // passes over a link.
    if (LinkAtPoint(AEvent->position().x(), AEvent->position().y(), link))
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}

void TCustomFormatLabel::mousePressEvent(QMouseEvent* AEvent)
{
    // A label with a handler takes the mouse, so that the release comes here.
    if (FOnLinkClick)
        AEvent->accept();
    else
        QWidget::mousePressEvent(AEvent);
}

void TCustomFormatLabel::mouseReleaseEvent(QMouseEvent* AEvent)
{
    QWidget::mouseReleaseEvent(AEvent);
    TLink link;
    // Only a left-button release over a link calls the handler, with that link's href.
    if (AEvent->button() != Qt::LeftButton
        || !LinkAtPoint(AEvent->position().x(), AEvent->position().y(), link))
        return;
    // The handler may change the text or the handler itself.
    const TFormatLabelLinkClickEvent handler = FOnLinkClick;
    handler(this, link.HRef);
}

// --- TFormatLabel, TInfoHint ---------------------------------------------------

TFormatLabel::TFormatLabel(QWidget* AParent)
    : TCustomFormatLabel(AParent)
{
}

TInfoHint::TInfoHint(QWidget* AParent)
    : TCustomFormatLabel(AParent)
{
    // Vertical Leading places the text at the top of the contents rectangle.
    SetVertTextAlign(TTextAlign::Leading);
}
