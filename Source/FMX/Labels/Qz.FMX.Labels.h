#pragma once

// Labels whose text carries a few HTML-like tags: TFormatLabel, and
// TInfoHint, the same label with its text at the top.
//
// Setting Text shows the text without its tags, the tagged ranges in their
// styles: "b"/"strong" bold, "i"/"em" italic, "u" underline,
// <font color="#RRGGBB"> (or a decimal number) a colour, and
// <a href="..."> a link in LinkStyle and LinkColor. Tag names ignore case,
// attribute values stand in double quotes; other tags show nothing. A "<"
// that starts no well-formed tag ends the reading of tags: the rest of the
// text is shown as written. Nested ranges add up (a b inside an i is bold
// italic); a style ends with its range.
//
// Malformed markup raises EInvalidOperation from the assignment ("HTML end
// tag without start tag", "HTML end tag doesn't match start tag", "HTML start
// tag without end tag"); the label then shows the text as given, tags
// included, and has no links.
//
// While OnLinkClick is set, the label takes the mouse, shows the hand cursor
// over a link and reports a left click on a link with its target; without
// a handler it lets mouse events through to what lies below.
//
// The text is laid out in a QTextDocument inside the contents rectangle
// (padding is contentsMargins), in the label's font and text colour, wrapped
// at the label's width while WordWrap is on. Main thread only.

#include "Qz.FMX.Styles.h"
#include "Qz.UITypes.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtGui/QTextCharFormat>
#include <QtWidgets/QWidget>

#include <functional>

class QTextDocument;

class TCustomFormatLabel : public TStyledWidget<QWidget>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(TFontStyles LinkStyle READ LinkStyle WRITE SetLinkStyle)
    Q_PROPERTY(quint32 LinkColor READ LinkColor WRITE SetLinkColor)
    Q_PROPERTY(TTextAlign TextAlign READ TextAlign WRITE SetTextAlign)
    Q_PROPERTY(TTextAlign VertTextAlign READ VertTextAlign WRITE SetVertTextAlign)
    Q_PROPERTY(bool WordWrap READ WordWrap WRITE SetWordWrap)
    Q_PROPERTY(bool HitTest READ HitTest)

public:
    enum TFontStyle
    {
        fsBold = 0x1,
        fsItalic = 0x2,
        fsUnderline = 0x4,
        fsStrikeOut = 0x8
    };
    Q_DECLARE_FLAGS(TFontStyles, TFontStyle)
    Q_FLAG(TFontStyles)

    enum class TTextAlign
    {
        Center,
        Leading,
        Trailing
    };
    Q_ENUM(TTextAlign)

    enum class TTagKind
    {
        Unknown,
        Bold,
        Italic,
        Underline,
        Font,
        Link
    };
    Q_ENUM(TTagKind)

    struct TAttribute
    {
        QString Name; // lower case
        QString Value;
    };

    // Positions in the text without tags; the link covers StartPos up to, not
    // including, EndPos.
    struct TLink
    {
        int StartPos = 0;
        int EndPos = 0;
        QString HRef;
    };

    struct TTag
    {
        bool IsStartTag = true;
        TTagKind Kind = TTagKind::Unknown;
        TLink Link;
        // Where the tag's "<" stands once the tags before it are removed,
        // which is its position in the text shown.
        int StartPos = 0;
        QList<TAttribute> Attributes;
        // The look of the range the tag opens; empty: none of its own.
        QTextCharFormat TextAttribute;
        // The styles the start tag added to the current ones.
        TFontStyles AddedStyles;
    };

    using TFormatLabelLinkClickEvent = std::function<void(QObject* ASender, const QString& AHRef)>;

    explicit TCustomFormatLabel(QWidget* AParent = nullptr);
    ~TCustomFormatLabel() override;

    QString Text() const { return FText; }
    // Shows AValue; raises EInvalidOperation for malformed markup (above).
    void SetText(const QString& AValue);

    TFontStyles LinkStyle() const { return FLinkStyle; }
    void SetLinkStyle(TFontStyles AValue);
    TAlphaColor LinkColor() const { return FLinkColor; }
    void SetLinkColor(TAlphaColor AValue);

    TTextAlign TextAlign() const { return FTextAlign; }
    void SetTextAlign(TTextAlign AValue);
    TTextAlign VertTextAlign() const { return FVertTextAlign; }
    void SetVertTextAlign(TTextAlign AValue);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool AValue);

    TFormatLabelLinkClickEvent OnLinkClick() const { return FOnLinkClick; }
    // A handler makes the label hit-testable, none lets mouse events through.
    void SetOnLinkClick(TFormatLabelLinkClickEvent AValue);
    bool HitTest() const;

    // The text as shown, its ranges' looks included, laid out at the
    // label's present width.
    const QTextDocument& Document() const;
    QList<TLink> Links() const { return FLinks; }
    // The link under the point (AX, AY) of the label, only while there is a
    // handler: the first link that holds the character under the point.
    bool LinkAtPoint(qreal AX, qreal AY, TLink& ALink) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return FWordWrap; }
    int heightForWidth(int AWidth) const override;

signals:
    void applyStyleLookup();

protected:
    // Reads the first tag of AText into ATag and removes it from AText; false
    // when AText holds no further well-formed tag.
    bool NextTextPart(QString& AText, TTag& ATag) const;
    // Shows FText with its ranges and links; raises for malformed markup.
    void Rebuild();

    void changeEvent(QEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void ApplyStyle() override;
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }

private:
    struct TRange
    {
        int Start = 0;
        int Length = 0;
        QTextCharFormat Format;
    };

    void ApplyStartTag(TTag& ATag);
    void ApplyEndTag(const TTag& AStartTag, const TTag& AEndTag);
    void RebuildKeepingText();
    void ShowText(const QString& AText, const QList<TRange>& ARanges);
    void UpdateTextLayout();
    // The document at the width of the contents rectangle (a hidden widget
    // gets no resize events, so the width is checked where it is needed).
    QTextDocument& LaidOutDocument() const;
    // Where the document's top left corner stands in the label.
    QPointF TextOrigin() const;
    // The position of the character under APoint of the label, or -1.
    int CharacterAt(const QPointF& APoint) const;
    QSizeF DocumentSize(qreal ATextWidth) const;

    QString FText;
    QTextDocument* FDocument;
    QList<TLink> FLinks;
    TFontStyles FCurFontStyle;
    TFontStyles FLinkStyle = fsUnderline;
    TAlphaColor FLinkColor = 0xFF1083EE;
    TTextAlign FTextAlign = TTextAlign::Leading;
    TTextAlign FVertTextAlign = TTextAlign::Center;
    bool FWordWrap = true;
    TFormatLabelLinkClickEvent FOnLinkClick;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(TCustomFormatLabel::TFontStyles)

using TFontStyle = TCustomFormatLabel::TFontStyle;
using TFontStyles = TCustomFormatLabel::TFontStyles;
using TTextAlign = TCustomFormatLabel::TTextAlign;

struct TTagKindHelper
{
    // The kind of a tag name, ignoring case and surrounding blanks.
    static TCustomFormatLabel::TTagKind Parse(const QString& AName);
    // "unknown", "bold", "italic", "underline", "font", "link".
    static QString ToString(TCustomFormatLabel::TTagKind AKind);
};

class TFormatLabel : public TCustomFormatLabel
{
    Q_OBJECT

public:
    explicit TFormatLabel(QWidget* AParent = nullptr);
};

// A hint text: the label with its text aligned to the top.
class TInfoHint : public TCustomFormatLabel
{
    Q_OBJECT

public:
    explicit TInfoHint(QWidget* AParent = nullptr);
};
