/*
 * Keeps a child widget inside each edit's right edge and sets the edit's right text margin so the
 * typed text stops before it. TEditWithSuffix re-places its label on resize and on style, font or
 * polish events. TPasswordEdit re-places its button only on resize. Its echo mode is the one
 * record of the revealed state, and the button's toggled signal and SetRevealed drive each other.
 */
#include "Shopify.FMX.CredentialEdits.h"

#include "Qz.FMX.Style.Path.h"
#include "Qz.PathIcons.h"

#include <QtCore/QEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOptionFrame>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int CRevealIconSize = 16;

// Where the edit's text is drawn, inside its frame and padding.
QRect TextArea(const QLineEdit& AEdit)
{
    QStyleOptionFrame option;
    option.initFrom(&AEdit);
    option.rect = AEdit.rect();
    option.lineWidth = AEdit.hasFrame()
        ? AEdit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, &AEdit)
        : 0;
    return AEdit.style()->subElementRect(QStyle::SE_LineEditContents, &option, &AEdit);
}

} // namespace

// ---------------------------------------------------------------------------
// TEditWithSuffix

TEditWithSuffix::TEditWithSuffix(QWidget* AParent)
    : TQzEdit(AParent)
    , FSuffix(new QLabel(this))
{
    FSuffix->setObjectName(u"suffix"_s);
    FSuffix->setAttribute(Qt::WA_TransparentForMouseEvents);
    FSuffix->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    FSuffix->hide();
}

TEditWithSuffix::~TEditWithSuffix() = default;

QString TEditWithSuffix::Suffix() const
{
    return FSuffix->text();
}

void TEditWithSuffix::SetSuffix(const QString& AValue)
{
    FSuffix->setText(AValue);
    FSuffix->setVisible(!AValue.isEmpty());
    PlaceSuffix();
}

bool TEditWithSuffix::event(QEvent* AEvent)
{
    // Read before the call: a deferred delete ends this edit inside it.
    const QEvent::Type type = AEvent->type();
    const bool result = TQzEdit::event(AEvent);
    // A new style or font changes the suffix's width and the text's room.
    if (type == QEvent::StyleChange || type == QEvent::FontChange || type == QEvent::Polish)
        PlaceSuffix();
    return result;
}

void TEditWithSuffix::resizeEvent(QResizeEvent* AEvent)
{
    TQzEdit::resizeEvent(AEvent);
    PlaceSuffix();
}

void TEditWithSuffix::PlaceSuffix()
{
    // A hidden suffix gives all the room back to the text. An empty SetSuffix ends here.
    if (FSuffix->isHidden()) {
        setTextMargins(0, 0, 0, 0);
        return;
    }
    // Polishing first lets the sheet's font and padding reach the label before its size hint is
    // read. With an area spanning x 20..199 and a 110-px hint, the label covers 90..199 and the
    // margin is 110. A 250-px hint is cut to the area's 180.
    FSuffix->ensurePolished();
    const QRect area = TextArea(*this);
    const int width = qMin(FSuffix->sizeHint().width(), area.width());
    FSuffix->setGeometry(area.right() + 1 - width, area.top(), width, area.height());
    setTextMargins(0, 0, width, 0);
}

// ---------------------------------------------------------------------------
// TPasswordEdit

TPasswordEdit::TPasswordEdit(QWidget* AParent)
    : TQzEdit(AParent)
    , btnReveal(new QToolButton(this))
{
    setEchoMode(QLineEdit::Password);
    btnReveal->setObjectName(u"btnReveal"_s);
    btnReveal->setCheckable(true);
    btnReveal->setFocusPolicy(Qt::NoFocus);
    btnReveal->setCursor(Qt::PointingHandCursor);
    FIcon = new TStylePath(u"ImgPath"_s, btnReveal);
    FIcon->SetData(PathIcons().GetPathData(u"path_view"_s));
    connect(btnReveal, &QToolButton::toggled, this, &TPasswordEdit::SetRevealed);
}

TPasswordEdit::~TPasswordEdit() = default;

void TPasswordEdit::SetRevealed(bool AValue)
{
    // The early return stops the round trip with the button. setChecked below emits toggled, which
    // calls back here and stops at this test because the echo mode already matches.
    if (AValue == IsRevealed())
        return;
    setEchoMode(AValue ? QLineEdit::Normal : QLineEdit::Password);
    btnReveal->setChecked(AValue);
    // The sheet picks the icon's colour by Revealed: polish it anew.
    style()->unpolish(FIcon);
    style()->polish(FIcon);
    FIcon->update();
    emit revealedChanged(AValue);
}

void TPasswordEdit::resizeEvent(QResizeEvent* AEvent)
{
    TQzEdit::resizeEvent(AEvent);
    PlaceButton();
}

void TPasswordEdit::PlaceButton()
{
    // Square, as high as the edit inside its frame, at the right edge.
    const int side = qMax(0, height() - 2);
    btnReveal->setGeometry(width() - 1 - side, 1, side, side);
    const int inset = (side - CRevealIconSize) / 2;
    FIcon->setGeometry(inset, inset, CRevealIconSize, CRevealIconSize);
    const QRect area = TextArea(*this);
    setTextMargins(0, 0, qMax(0, area.right() + 1 - btnReveal->x()), 0);
}
