/*
 * Implements a token edit: a scroll area whose content widget holds tokens laid out in wrapping
 * rows, under an input line whose typed text becomes tokens. The edit and each token are styled
 * controls; their parts come from two builders registered once, and FreeStyle and ApplyStyle drop
 * and find the parts again by name on each apply. TTokenStrings shows the tokens as a string list
 * over the edit. Changes to the tokens lead to RealignContent, which is put off while an update
 * count is open or a layout is running. Tokens size themselves from their text, padding and
 * buttons, the edit places them row by row, and a token's remove button reaches the edit through
 * DoRemoveItem.
 */
#include "Qz.FMX.TokenEdit.h"

#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Edit.h"
#include "Qz.FMX.Style.Shapes.h"
#include "Qz.FMX.UserInput.h"
#include "Qz.SysUtils.h"
#include "Qz.System.h"

#include <QtCore/QEvent>
#include <QtCore/QMarginsF>
#include <QtCore/QScopeGuard>
#include <QtCore/QScopedValueRollback>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString CTokenEditLookup = u"tokeneditstyle"_s;
const QString CTokenLookup = u"tokenedititemstyle"_s;

// The background's padding: the room its text and buttons keep from its
// edges. A dynamic property of the shape, set by the token's style.
constexpr char CPaddingProperty[] = "Padding";

// A scroll bar that appears or goes changes the view's width and so the
// rows: the layout is repeated until nothing asks for another pass.
constexpr int CTokenLayoutPasses = 3;

QMarginsF PaddingOf(const QWidget* APart)
{
    // A null part or a shape without the property gives zero margins.
    return APart ? APart->property(CPaddingProperty).value<QMarginsF>() : QMarginsF();
}

// The parts of "tokeneditstyle": the box and the input above the tokens.
void BuildTokenEdit(TStyledControl& AControl)
{
    QWidget& host = AControl.Widget();
    auto* background = new TStyleShape(u"background"_s, &host);
    // Built by BuildStyle, so it is released and made anew on every apply; ApplyStyle finds it
    // again by the name "Edit".
    auto* edit = new TQzEdit(&host);
    edit->setObjectName(u"Edit"_s);
    edit->show();
    AControl.AddStylePart(background);
    AControl.AddStylePart(edit);
}

// The parts of "tokenedititemstyle": the rounded background with the text
// and, on the right, the remove button's area.
void BuildToken(TStyledControl& AControl)
{
    QWidget& host = AControl.Widget();
    auto* background = new TStyleShape(u"background"_s, &host);
    // The 8 px on each side is added to the token's width in CalcTokenWidth and taken off the
    // text's room in PlaceParts.
    background->setProperty(CPaddingProperty, QVariant::fromValue(QMarginsF(8, 0, 8, 0)));

    auto* text = new QLabel(&host);
    text->setObjectName(u"text"_s);
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(false);
    text->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    // Clicks on the text reach the token under it.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->show();

    auto* buttons = new QWidget(&host);
    buttons->setObjectName(u"lButtons"_s);
    // The 16 px width is what CalcTokenWidth counts for the buttons.
    buttons->resize(16, TTokenEditItem::CDefaultHeight);
    TControlHelper::HSetMargins(buttons, QMarginsF(8, 0, 0, 0));
    auto* remove = new QToolButton(buttons);
    remove->setObjectName(u"btnRemove"_s);
    remove->setText(u"\u2715"_s);
    remove->setFixedSize(16, 16);
    // A click on the button does not take focus from the input.
    remove->setFocusPolicy(Qt::NoFocus);
    auto* layout = new QHBoxLayout(buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(remove, 0, Qt::AlignCenter);
    buttons->show();

    // The remove button sits inside lButtons but is registered too, so that ApplyStyle can find it
    // by name.
    for (QWidget* part : {static_cast<QWidget*>(background), static_cast<QWidget*>(text), buttons,
                          static_cast<QWidget*>(remove)})
        AControl.AddStylePart(part);
}

} // namespace

// ---------------------------------------------------------------------------
// TTokenEditItem

TTokenEditItem::TTokenEditItem(QWidget* AParent)
    : TStyledWidget(AParent)
{
    // Registers the builders even when no token edit has been made yet.
    TCustomTokenEdit::RegisterStyles();
    resize(CDefaultWidth, CDefaultHeight);
}

TTokenEditItem::~TTokenEditItem()
{
    TComponentHelper::HDestroying(this);
}

void TTokenEditItem::SetText(const QString& AValue)
{
    if (AValue == FText)
        return;
    FText = AValue;
    UpdateTextObject();
    // Only a change of size makes the edit lay its rows out again.
    const QSize before = size();
    UpdateTokenWidth();
    if (size() != before) {
        if (TCustomTokenEdit* edit = TokenEdit())
            edit->RealignContent();
    }
}

TCustomTokenEdit* TTokenEditItem::TokenEdit() const
{
    // A token's parent is the content, which sits in the view of the edit, so the edit is searched
    // at any depth.
    for (QWidget* widget = parentWidget(); widget; widget = widget->parentWidget()) {
        if (auto* edit = qobject_cast<TCustomTokenEdit*>(widget))
            return edit;
    }
    return nullptr;
}

float TTokenEditItem::CalcTokenWidth() const
{
    const float current = float(width());
    // Before the style is applied there is no label, and the width stays as it is.
    if (!FTextObject)
        return current;
    const TCustomTokenEdit* edit = TokenEdit();
    // RealignContent sets the content to the view's width before tokens measure themselves.
    const float available = edit ? float(edit->Content()->width()) : float(CDefaultWidth);
    // A content with no width yet keeps the current width.
    if (available <= 0)
        return current;

    const float textWidth
        = float(std::ceil(QFontMetricsF(FTextObject->font()).horizontalAdvance(FText)));
    // With a 40 px text, no background margins, padding 8 and 8, and buttons 16 px wide with an 8
    // px left margin, the token is 40 + 16 + 24 = 80 px. Only the text is capped to the available
    // width, so the whole token may be wider; DoCalcContentBounds caps that.
    float result = qMin(textWidth, available);
    if (FBackground) {
        const QMarginsF margins = FBackground->Margins();
        const QMarginsF padding = PaddingOf(FBackground);
        result += float(margins.left() + margins.right() + padding.left() + padding.right());
    }
    if (FButtons)
        result += float(FButtons->width()) + TControlHelper::HGetMarginsWidth(FButtons);
    return result;
}

void TTokenEditItem::UpdateTokenWidth()
{
    // Rounded up, so that a fractional width never loses the last pixel.
    const int preferred = int(std::ceil(CalcTokenWidth()));
    if (preferred != width())
        resize(preferred, height());
}

bool TTokenEditItem::event(QEvent* AEvent)
{
    // Read before the call: a deferred delete ends this token inside it.
    const QEvent::Type type = AEvent->type();
    const bool result = TStyledWidget::event(AEvent);
    // Only visible tokens take room.
    if ((type == QEvent::ShowToParent || type == QEvent::HideToParent)
        && !TComponentHelper::HIsDestroyingState(this)) {
        if (TCustomTokenEdit* edit = TokenEdit())
            edit->RealignContent();
    }
    return result;
}

void TTokenEditItem::paintEvent(QPaintEvent* AEvent)
{
    Q_UNUSED(AEvent)
    QPainter painter(this);
    // Unlike the TStyledWidget default, the sheet's own background of the token is not drawn, only
    // its shapes; the label and the buttons paint themselves as children.
    PaintStyleShapes(painter);
}

void TTokenEditItem::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    // The parts follow every resize, including the one UpdateTokenWidth makes.
    PlaceParts();
}

void TTokenEditItem::FreeStyle()
{
    // Saved before the parts go, so that ApplyStyle can tell whether the new style changed the
    // token's size.
    FSizeBeforeStyle = size();
    // The parts are about to be released; the pointers must not outlive them.
    FBackground = nullptr;
    FButtons = nullptr;
    FTextObject = nullptr;
}

void TTokenEditItem::ApplyStyle()
{
    FBackground = FindStyleResource<TStyleShape>(u"background"_s);
    FButtons = FindStyleResource(u"lButtons"_s);
    FTextObject = FindStyleResource<QLabel>(u"text"_s);
    UpdateTextObject();
    // The edit as it is now: a token styled outside any edit gets a button
    // that does nothing.
    auto* remove = FindStyleResource<QAbstractButton>(u"btnRemove"_s);
    TCustomTokenEdit* edit = TokenEdit();
    // Connected on each apply to the new button; the edit as context ends the connection when the
    // edit is destroyed.
    if (remove && edit)
        connect(remove, &QAbstractButton::clicked, edit,
                [edit, remove] { edit->DoRemoveItem(remove); });
    UpdateTokenWidth();
    PlaceParts();
    // The edit lays out again only when the style changed the size.
    if (edit && size() != FSizeBeforeStyle)
        edit->RealignContent();
}

void TTokenEditItem::PlaceParts()
{
    QRectF inner(rect());
    // The background's margins and then its padding: for an 80 px token with padding 8, the inner
    // area runs from 8 to 72.
    if (FBackground)
        inner = inner.marginsRemoved(FBackground->Margins()).marginsRemoved(PaddingOf(FBackground));
    qreal textRight = inner.right();
    if (FButtons) {
        const QMarginsF margins = TControlHelper::HGetMargins(FButtons);
        const qreal buttonsWidth = FButtons->width();
        // The buttons sit at the inner right edge, inset by their margins; in the 80 px example
        // they take 56 to 72.
        const QRectF area(inner.right() - margins.right() - buttonsWidth,
                          inner.top() + margins.top(), buttonsWidth,
                          inner.height() - margins.top() - margins.bottom());
        FButtons->setGeometry(area.toRect());
        // The buttons' left margin separates text and buttons: textRight is 56 - 8 = 48, leaving
        // the 40 px the text measured.
        textRight = area.left() - margins.left();
    }
    if (FTextObject)
        FTextObject->setGeometry(QRectF(inner.left(), inner.top(),
                                        qMax<qreal>(0, textRight - inner.left()), inner.height())
                                     .toRect());
    // The label's width may have changed, so the text is elided again.
    UpdateTextObject();
}

void TTokenEditItem::UpdateTextObject()
{
    // A token wider than its edit is clipped to it: the text then ends in
    // "…" instead of a letter cut in half.
    if (FTextObject)
        FTextObject->setText(
            FTextObject->fontMetrics().elidedText(FText, Qt::ElideRight, FTextObject->width()));
}

// ---------------------------------------------------------------------------
// TTokenEditContent

TTokenEditContent::TTokenEditContent(TCustomTokenEdit& ATokenEdit)
    : FTokenEdit(ATokenEdit)
{
}

TTokenEditItem* TTokenEditContent::Token(int AIndex) const
{
    // Any index out of range, negative ones included, gives null; TokenAt turns that into
    // EListError.
    return AIndex >= 0 && AIndex < Count() ? FTokens.at(AIndex) : nullptr;
}

int TTokenEditContent::IndexOf(const TTokenEditItem* AToken) const
{
    return int(FTokens.indexOf(const_cast<TTokenEditItem*>(AToken)));
}

void TTokenEditContent::InsertToken(int AIndex, TTokenEditItem* AToken)
{
    if (!AToken)
        return;
    // Changing the parent hides a widget, so each token is shown again unless its caller hid it
    // explicitly.
    const bool hidden = AToken->isHidden() && AToken->testAttribute(Qt::WA_WState_ExplicitShowHide);
    // A token already in the list is moved: the index is then clamped to the shorter list, so
    // moving one of 3 tokens to index 3 puts it at 2, the end.
    if (FTokens.removeOne(AToken) && AIndex > Count())
        AIndex = Count();
    AToken->setParent(this);
    // Negative indexes put the token first, too large ones last.
    FTokens.insert(qBound(0, AIndex, Count()), AToken);
    if (!hidden)
        AToken->show();
}

void TTokenEditContent::TakeToken(TTokenEditItem* AToken)
{
    if (!AToken || !FTokens.removeOne(AToken))
        return;
    // The token becomes parentless and is not deleted; the caller owns it.
    AToken->setParent(nullptr);
}

void TTokenEditContent::Exchange(int AIndex1, int AIndex2)
{
    // The indexes are not checked here; TTokenStrings::Exchange checks both first.
    FTokens.swapItemsAt(AIndex1, AIndex2);
}

bool TTokenEditContent::event(QEvent* AEvent)
{
    if (AEvent->type() == QEvent::ChildRemoved) {
        // The child may be half destroyed: compared by address only.
        const QObject* child = static_cast<QChildEvent*>(AEvent)->child();
        // A deleted token leaves the list here; TakeToken removes its token from the list before
        // changing the parent, so this finds nothing and does not lay out a second time.
        const qsizetype removed = FTokens.removeIf(
            [child](TTokenEditItem* AToken) { return static_cast<QObject*>(AToken) == child; });
        if (removed > 0 && !TComponentHelper::HIsDestroyingState(this))
            FTokenEdit.RealignContent();
    }
    return QWidget::event(AEvent);
}

// ---------------------------------------------------------------------------
// TTokenStrings

TTokenStrings::TTokenStrings(TCustomTokenEdit& AEdit)
    : FEdit(AEdit)
{
}

TTokenEditItem& TTokenStrings::TokenAt(int AIndex) const
{
    TTokenEditItem* token = FEdit.ItemByIndex(AIndex);
    if (!token)
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    return *token;
}

int TTokenStrings::Count() const
{
    return FEdit.GetItemsCount();
}

QString TTokenStrings::Get(int AIndex) const
{
    return TokenAt(AIndex).Text();
}

void TTokenStrings::Put(int AIndex, const QString& AValue)
{
    TokenAt(AIndex).SetText(AValue);
}

QObject* TTokenStrings::GetObject(int AIndex) const
{
    return TokenAt(AIndex).Data();
}

void TTokenStrings::PutObject(int AIndex, QObject* AObject)
{
    TokenAt(AIndex).SetData(AObject);
}

int TTokenStrings::Add(const QString& AValue)
{
    // AddToken gives null for a text already present, and Add then gives -1.
    const TTokenEditItem* token = FEdit.AddToken(AValue);
    return token ? FEdit.Content()->IndexOf(token) : -1;
}

void TTokenStrings::Insert(int AIndex, const QString& AValue)
{
    // An index equal to Count appends. Unlike Add, Insert takes a text that is already present.
    if (AIndex < 0 || AIndex > Count())
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(AIndex));
    // Parentless until InsertObject moves it into the content.
    auto* token = new TTokenEditItem;
    token->SetText(AValue);
    FEdit.InsertObject(AIndex, token);
}

void TTokenStrings::Delete(int AIndex)
{
    TTokenEditItem* token = FEdit.ItemByIndex(AIndex);
    if (!token)
        return;
    // The token is taken off first, so the delete sends no ChildRemoved to the content.
    FEdit.RemoveObject(token);
    delete token;
}

void TTokenStrings::Clear()
{
    if (!TComponentHelper::HIsDestroyingState(&FEdit))
        FEdit.Clear();
}

void TTokenStrings::Exchange(int AIndex1, int AIndex2)
{
    // Both indexes must hold a token.
    TokenAt(AIndex1);
    // Called only for the EListError they throw on a bad index.
    TokenAt(AIndex2);
    FEdit.Content()->Exchange(AIndex1, AIndex2);
    FEdit.RealignContent();
}

int TTokenStrings::IndexOf(const QString& AValue) const
{
    const QList<TTokenEditItem*>& tokens = FEdit.Content()->Tokens();
    for (int i = 0; i < tokens.size(); ++i) {
        // The first match wins.
        if (TQzStringHelper::CompareText(tokens.at(i)->Text(), AValue) == 0)
            return i;
    }
    return -1;
}

QString TTokenStrings::Text() const
{
    QString text;
    for (const TTokenEditItem* token : FEdit.Content()->Tokens())
        text += token->Text() + u'\n';
    return text;
}

void TTokenStrings::SetText(const QString& AValue)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < AValue.size(); ++i) {
        const QChar c = AValue.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        // CR, LF and CR LF each end a line: "red\r\nblue\n" gives "red" and "blue", while "a\n\nb"
        // keeps the empty line between.
        lines.append(AValue.mid(start, i - start));
        if (c == u'\r' && i + 1 < AValue.size() && AValue.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Text after the last break is a line; a trailing break adds no empty line.
    if (start < AValue.size())
        lines.append(AValue.mid(start));
    Assign(lines);
}

void TTokenStrings::Assign(const QStringList& AValues)
{
    BeginUpdate();
    // The guard closes the update even when Add throws, and the closing EndUpdate lays out once.
    // DoChange is silent while the count is open and EndUpdate only lays out, so assigning sends
    // no change notification.
    const auto endUpdate = qScopeGuard([this] { EndUpdate(); });
    Clear();
    for (const QString& value : AValues)
        Add(value);
}

QStringList TTokenStrings::ToStringList() const
{
    QStringList values;
    for (const TTokenEditItem* token : FEdit.Content()->Tokens())
        values.append(token->Text());
    return values;
}

void TTokenStrings::BeginUpdate()
{
    FEdit.BeginUpdate();
}

void TTokenStrings::EndUpdate()
{
    FEdit.EndUpdate();
}

// ---------------------------------------------------------------------------
// TCustomTokenEdit

TCustomTokenEdit::TCustomTokenEdit(QWidget* AParent)
    : QScrollArea(AParent)
    , TStyledControl(static_cast<QWidget&>(*this))
    , FItems(std::make_unique<TTokenStrings>(*this))
    , FContent(new TTokenEditContent(*this))
{
    // Registered before the first polish looks the builders up.
    RegisterStyles();
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The content is sized by RealignContent, not by the scroll area.
    setWidgetResizable(false);
    setWidget(FContent);
    // The style's background shows through the view and the content.
    viewport()->setAutoFillBackground(false);
    FContent->setAutoFillBackground(false);
    // The sheet's rules met the scroll bar while the scroll area was being
    // built, before it was a token edit; styled again, the rules for token
    // edits reach it.
    QScrollBar* bar = verticalScrollBar();
    // Unpolish before polish, so that the sheet matches the bar anew.
    bar->style()->unpolish(bar);
    bar->style()->polish(bar);
    resize(CDefaultWidth, CDefaultHeight);
    new TUserEditWatch(*this, [this] {
        TakeInput();
        return true;
    });
}

TCustomTokenEdit::~TCustomTokenEdit()
{
    TComponentHelper::HDestroying(this);
}

void TCustomTokenEdit::RegisterStyles()
{
    // The builders are registered once per process, by whichever comes first, the edit or a token.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    TStyleBuilders::Register(CTokenEditLookup, BuildTokenEdit);
    TStyleBuilders::Register(CTokenLookup, BuildToken);
}

void TCustomTokenEdit::SetItemHeight(int AValue)
{
    FItemHeight = qMax(AValue, CMinItemHeight);
}

void TCustomTokenEdit::SetMinTokenLength(int AValue)
{
    // Any value of 2 or less, zero and negatives included, falls back to the default.
    FMinTokenLength = AValue <= 2 ? CDefaultMinTokenLength : AValue;
}

QString TCustomTokenEdit::TextPrompt() const
{
    // While the input exists its placeholder is the current prompt.
    return FEdit ? FEdit->placeholderText() : FTextPrompt;
}

void TCustomTokenEdit::SetTextPrompt(const QString& AValue)
{
    // Kept so that an input built by a later apply gets it in ApplyStyle.
    FTextPrompt = AValue;
    if (FEdit)
        FEdit->setPlaceholderText(AValue);
}

TTokenEditItem* TCustomTokenEdit::AddToken(const QString& ATitle)
{
    if (FItems->IndexOf(ATitle) >= 0)
        return nullptr;
    auto* token = new TTokenEditItem;
    token->SetText(ATitle);
    AddObject(token);
    return token;
}

void TCustomTokenEdit::Clear()
{
    BeginUpdate();
    const auto endUpdate = qScopeGuard([this] { EndUpdate(); });
    const QList<TTokenEditItem*> tokens = FContent->Tokens();
    // A copy: each delete sends ChildRemoved, which removes the token from the content's list
    // during the loop.
    qDeleteAll(tokens);
}

TTokenEditItem* TCustomTokenEdit::ItemByIndex(int AIndex) const
{
    return FContent->Token(AIndex);
}

int TCustomTokenEdit::GetItemsCount() const
{
    return FContent->Count();
}

void TCustomTokenEdit::AddObject(QWidget* AObject)
{
    if (!AObject)
        return;
    if (auto* token = qobject_cast<TTokenEditItem*>(AObject)) {
        FContent->InsertToken(FContent->Count(), token);
        // Styled now, so that it is laid out at its own width.
        token->ensurePolished();
        RealignContent();
    } else {
        // Other widgets become children of the edit itself, not of the content, and take no part
        // in the layout.
        AObject->setParent(this);
    }
    DoChange();
}

void TCustomTokenEdit::InsertObject(int AIndex, QWidget* AObject)
{
    if (!AObject)
        return;
    if (auto* token = qobject_cast<TTokenEditItem*>(AObject)) {
        FContent->InsertToken(AIndex, token);
        token->ensurePolished();
        RealignContent();
    } else {
        AObject->setParent(this);
    }
}

void TCustomTokenEdit::RemoveObject(QWidget* AObject)
{
    if (!AObject)
        return;
    auto* token = qobject_cast<TTokenEditItem*>(AObject);
    if (token && token->TokenEdit() == this) {
        FContent->TakeToken(token);
        RealignContent();
    } else if (!token && AObject->parent() == this) {
        AObject->setParent(nullptr);
    }
    DoChange();
}

void TCustomTokenEdit::BeginUpdate()
{
    ++FUpdateCount;
}

void TCustomTokenEdit::EndUpdate()
{
    // An EndUpdate without a matching BeginUpdate is ignored.
    if (FUpdateCount == 0)
        return;
    // Only the outermost EndUpdate lays out, whether or not a layout was asked for meanwhile.
    if (--FUpdateCount == 0)
        RealignContent();
}

void TCustomTokenEdit::RealignContent()
{
    if (TComponentHelper::HIsDestroyingState(this))
        return;
    // A request during an update or a running layout is only remembered; during a layout it causes
    // another pass.
    if (IsUpdating() || FLayingOut) {
        FLayoutPending = true;
        return;
    }
    // The rollback clears the flag even when the layout throws.
    const QScopedValueRollback layingOut(FLayingOut, true);
    for (int pass = 0; pass < CTokenLayoutPasses; ++pass) {
        FLayoutPending = false;
        // The tokens measure themselves against the content's width.
        FContent->resize(viewport()->width(), FContent->height());
        const QList<TTokenEditItem*> tokens = FContent->Tokens();
        for (TTokenEditItem* token : tokens) {
            if (!token->isHidden())
                token->UpdateTokenWidth();
        }
        // A scroll bar appearing or going resizes the view; its resize calls RealignContent, which
        // sets the pending flag, and the next pass uses the new width.
        FContent->resize(DoCalcContentBounds().size());
        if (!FLayoutPending)
            break;
    }
}

QRect TCustomTokenEdit::DoCalcContentBounds()
{
    const QRect result = rect();
    // While updating, the edit's own rectangle is returned and no token is moved.
    if (IsUpdating() || !viewport())
        return result;

    QRect bounds(QPoint(), viewport()->size());
    const int available = bounds.width();
    QList<TTokenEditItem*> visible;
    for (TTokenEditItem* token : FContent->Tokens()) {
        if (!token->isHidden())
            visible.append(token);
    }
    int rowHeight = FItemHeight;
    if (!visible.isEmpty())
        rowHeight += qRound(TControlHelper::HGetMarginsHeight(visible.constFirst()));
    rowHeight = qMax(rowHeight, CMinItemHeight);

    int x = 0;
    int y = 0;
    for (TTokenEditItem* token : std::as_const(visible)) {
        const QMarginsF margins = TControlHelper::HGetMargins(token);
        const int width
            = qMin(qRound(token->width() + margins.left() + margins.right()), available);
        // With 200 px available, gap 4 and three 80 px tokens, the second starts at 84 and ends at
        // 164; the third would start at 168 and end at 248, so it wraps to x 0 on the next row.
        if (x + width > available) {
            x = 0;
            y += rowHeight + FHorizontalGap;
        }
        token->setGeometry(x + qRound(margins.left()), y + qRound(margins.top()), width, rowHeight);
        x += width + FVerticalGap;
    }
    // An empty edit still gets one row's height.
    const int total = y + rowHeight;
    if (total > 0)
        bounds.setHeight(total);
    return bounds;
}

void TCustomTokenEdit::DoRemoveItem(QObject* ASender)
{
    QObject* object = ASender;
    // The sender is the remove button, inside lButtons, inside the token; the first TTokenEditItem
    // upwards is the token.
    while (object && !qobject_cast<TTokenEditItem*>(object))
        object = object->parent();
    auto* token = qobject_cast<TTokenEditItem*>(object);
    if (!token)
        return;
    RemoveObject(token);
    // The click that asked for it is still being delivered to its button.
    token->deleteLater();
}

QString TCustomTokenEdit::GetDefaultStyleLookupName() const
{
    return CTokenEditLookup;
}

void TCustomTokenEdit::DoChange()
{
    // Silent while updating; AddTypedText reports once after its update closes.
    if (IsUpdating())
        return;
    if (OnChange)
        OnChange(this);
    emit changed();
}

void TCustomTokenEdit::AddTypedText(const QString& AText)
{
    // A comma parts tokens, as the store parts tags: "red, blue" is two.
    const int count = FItems->Count();
    BeginUpdate();
    for (const QString& part : AText.split(u',')) {
        const QString text = TQzStringHelper::Trim(part);
        // With a minimum length of 3, "red, ab, blue, red" adds "red" and "blue": short parts,
        // empty ones and duplicates are dropped.
        if (text.size() >= FMinTokenLength && FItems->IndexOf(text) < 0)
            FItems->Add(text);
    }
    EndUpdate();
    if (FItems->Count() != count)
        DoChange();
    // The input is cleared even when nothing was added.
    if (FEdit)
        FEdit->clear();
}

void TCustomTokenEdit::TakeInput()
{
    if (FEdit)
        AddTypedText(FEdit->text());
}

bool TCustomTokenEdit::event(QEvent* AEvent)
{
    if (AEvent->type() == QEvent::DeferredDelete)
        return QScrollArea::event(AEvent); // deletes this: nothing may follow
    PreStyleEvent(AEvent);
    // Painted before the base class handles the event, so the shapes lie under what the scroll
    // area draws.
    if (AEvent->type() == QEvent::Paint) {
        // The scroll area's own paint (its view paints apart): the shapes
        // go under the input, the view and the scroll bar.
        QPainter painter(this);
        PaintStyleShapes(painter);
    }
    const bool result = QScrollArea::event(AEvent);
    PostStyleEvent(AEvent);
    // The input follows every resize of the edit.
    if (AEvent->type() == QEvent::Resize)
        PlaceEdit();
    return result;
}

bool TCustomTokenEdit::viewportEvent(QEvent* AEvent)
{
    const bool result = QScrollArea::viewportEvent(AEvent);
    // The rows wrap to the view's width, so a new view size lays them out again.
    if (AEvent->type() == QEvent::Resize)
        RealignContent();
    return result;
}

void TCustomTokenEdit::FreeStyle()
{
    // The typed text outlives the input, which the apply releases and builds anew.
    if (FEdit)
        FTypedText = FEdit->text();
    FEdit = nullptr;
}

void TCustomTokenEdit::ApplyStyle()
{
    FEdit = FindStyleResource<TQzEdit>(u"Edit"_s);
    if (FEdit) {
        FEdit->setPlaceholderText(FTextPrompt);
        FEdit->setText(FTypedText);
        // Connected on each apply to the new input.
        connect(FEdit, &QLineEdit::returnPressed, this, &TCustomTokenEdit::TakeInput);
    }
    FTypedText.clear();
    PlaceEdit();
    RealignContent();
}

void TCustomTokenEdit::PlaceEdit()
{
    if (!FEdit)
        return;
    // The sheet's padding insets the content and leaves room for the input
    // above it.
    const QMargins margins = contentsMargins();
    // The input's bottom ends CEditSpacing above the top margin: with a top margin of 40, height
    // 24 and spacing 4 it is placed at y 12; a smaller margin puts it at 0.
    FEdit->setGeometry(margins.left(), qMax(0, margins.top() - CEditSpacing - CEditHeight),
                       width() - margins.left() - margins.right(), CEditHeight);
}

// ---------------------------------------------------------------------------
// TTokenEdit

TTokenEdit::TTokenEdit(QWidget* AParent)
    : TCustomTokenEdit(AParent)
{
}
