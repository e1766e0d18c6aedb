/*
 * Implements the adjust popup in three layers: a number box that decides on typed text only at the
 * end of an edit, a frame whose two boxes follow each other, and a popup that holds the frame.
 * While the user types, validate refuses only keys outside TUserInput::NumberKeys, so any partial
 * text may stand. Settle then either keeps the rounded number or restores the value recorded at
 * the first keystroke. The frame links each box's valueChanged to the other box through ShowValue
 * under a QSignalBlocker. The popup's CanApply settles both boxes before anything applies.
 */
#include "Frame.Inventory.AdjustQuantity.h"

#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.UserInput.h"
#include "Qz.FMX.VerticalGrid.Arithmetic.h"

#include <QtCore/QSignalBlocker>
#include <QtGui/QFocusEvent>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <cmath>
#include <limits>

using namespace Qt::StringLiterals;

namespace {

// Text is marked for translation and translated when the combo is filled; Value becomes the item's
// data.
struct TReason
{
    const char* Text;
    const char16_t* Value;
};

// This order is the combo's item order, and index 0 is chosen at construction.
constexpr TReason CReasons[] = {
    {QT_TRANSLATE_NOOP("TFrameInventoryAdjustQuantity", "Correction (default)"), u"correction"},
    {QT_TRANSLATE_NOOP("TFrameInventoryAdjustQuantity", "Count"), u"cycle_count_available"},
    {QT_TRANSLATE_NOOP("TFrameInventoryAdjustQuantity", "Received"), u"received"},
    {QT_TRANSLATE_NOOP("TFrameInventoryAdjustQuantity", "Return restock"), u"restock"},
    {QT_TRANSLATE_NOOP("TFrameInventoryAdjustQuantity", "Damaged"), u"damaged"},
    {QT_TRANSLATE_NOOP("TFrameInventoryAdjustQuantity", "Theft or loss"), u"shrinkage"},
    {QT_TRANSLATE_NOOP("TFrameInventoryAdjustQuantity", "Promotion or donation"), u"promotion"},
};

} // namespace

// ---------------------------------------------------------------------------
// TNumberBoxModelFix

TNumberBoxModelFix::TNumberBoxModelFix(QWidget* AParent)
    : TQzNumberBox(AParent)
{
    setRange(std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max());
    setDecimals(0);
    SetUseMouseWheel(false);
    // textEdited comes only from user edits, never from setValue, so FValueBeforeEdit is recorded
    // at the first keystroke of an edit and kept through the later ones.
    connect(lineEdit(), &QLineEdit::textEdited, this, [this](const QString& AText) {
        if (!FValueBeforeEdit)
            FValueBeforeEdit = value();
        FTyped = AText;
    });
    connect(lineEdit(), &QLineEdit::inputRejected, this,
            [this] { TUserInput::ShowRefusedKey(*lineEdit(), TUserInput::NumberKeys()); });
}

void TNumberBoxModelFix::Settle()
{
    const QString typed = text();
    // With no edit begun, for example Return pressed without typing, the current value counts as
    // the value of before.
    const double before = FValueBeforeEdit.value_or(value());
    FValueBeforeEdit.reset();
    const std::optional<double> number
        = TArithmeticExpression::ReadNumber(typed, TFormatSettings::Create());
    // std::round rounds half away from zero: "1.5" gives 2, "-2.5" gives -3.
    const double rounded = number ? std::round(*number) : 0;
    // A text such as "3000000000" reads as a number but falls outside the qint32 range, so it is
    // refused like unreadable text.
    const bool inRange = rounded >= minimum() && rounded <= maximum();
    if (number && inRange) {
        setValue(rounded);
        return;
    }
    setValue(before);
    // An emptied box holds nothing to refuse.
    if (!typed.trimmed().isEmpty())
        TUserInput::TellRefused(typed, textFromValue(before), !number);
}

void TNumberBoxModelFix::ShowValue(double AValue)
{
    // Both are cleared before setValue, so a value set by code never counts as text the box
    // rewrote, and no edit stays open.
    FTyped.reset();
    FValueBeforeEdit.reset();
    setValue(AValue);
}

bool TNumberBoxModelFix::TakeRewritten()
{
    // For example, typing "1.5" and settling to "2" gives true; typing "7" gives false; and with
    // nothing typed the result is false.
    const bool rewritten = FTyped && *FTyped != text();
    FTyped.reset();
    return rewritten;
}

double TNumberBoxModelFix::valueFromText(const QString& AText) const
{
    const std::optional<double> number = TFormatSettings::Create().ReadUserFloat(AText);
    // The spin box calls this while the text is typed, so a partial "-" leaves the value
    // unchanged.
    return number ? std::round(*number) : value();
}

QValidator::State TNumberBoxModelFix::validate(QString& AText, int& /*APos*/) const
{
    const QString keys = TUserInput::NumberKeys();
    for (const QChar c : AText) {
        // Returning Invalid blocks the key and emits inputRejected, which shows the refused-key
        // tooltip.
        if (!keys.contains(c))
            return QValidator::Invalid;
    }
    // A sum, a sign, or a text no number reads: one being typed, which the
    // end of the edit settles.
    const std::optional<double> number = TFormatSettings::Create().ReadUserFloat(AText);
    if (!number)
        return QValidator::Intermediate;
    // An out-of-range number stays Intermediate, so it remains on screen until Settle refuses it.
    // An Acceptable text becomes the value at once, and the other box follows while the user
    // types.
    const double rounded = std::round(*number);
    return rounded < minimum() || rounded > maximum() ? QValidator::Intermediate
                                                      : QValidator::Acceptable;
}

void TNumberBoxModelFix::fixup(QString& AText) const
{
    AText = textFromValue(value());
}

void TNumberBoxModelFix::keyPressEvent(QKeyEvent* AEvent)
{
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter)
        Settle();
    TQzNumberBox::keyPressEvent(AEvent);
}

void TNumberBoxModelFix::focusOutEvent(QFocusEvent* AEvent)
{
    if (TUserInput::EndsEdit(AEvent->reason())) {
        Settle();
        TQzNumberBox::focusOutEvent(AEvent);
        return;
    }
    // Another window or a popup: the text stays as the user left it, which
    // the spin box would write anew from its value.
    QCoreApplication::sendEvent(lineEdit(), AEvent);
    // FValueBeforeEdit and FTyped stay set, so the edit goes on when the focus returns.
    QWidget::focusOutEvent(AEvent);
}

// ---------------------------------------------------------------------------
// TFrameInventoryAdjustQuantity

TFrameInventoryAdjustQuantity::TFrameInventoryAdjustQuantity(QWidget* AOwner)
    : TFrameBase(AOwner)
{
    resize(CSize);
    // The rows go below each other in this layout: "Adjust by", a gap, "New", then the hidden
    // "Reason".
    auto* clientLayout = qobject_cast<QVBoxLayout*>(lClient->layout());

    NumberBoxAdjQty = new TNumberBoxModelFix(lClient);
    NumberBoxAdjQty->setObjectName(u"NumberBoxAdjQty"_s);
    Layout1 = AddRow(u"Layout1"_s, tr("Adjust by"), NumberBoxAdjQty);

    NumberBoxNewQty = new TNumberBoxModelFix(lClient);
    NumberBoxNewQty->setObjectName(u"NumberBoxNewQty"_s);
    clientLayout->addSpacing(CRowGap);
    Layout2 = AddRow(u"Layout2"_s, tr("New"), NumberBoxNewQty);

    cbReason = new TQzComboBox(lClient);
    cbReason->setObjectName(u"cbReason"_s);
    for (const TReason& reason : CReasons)
        cbReason->addItem(tr(reason.Text), QString::fromUtf16(reason.Value));
    cbReason->setCurrentIndex(0);
    Layout3 = AddRow(u"Layout3"_s, tr("Reason"), cbReason);
    Layout3->hide();

    clientLayout->addStretch();
    // CreateFooter makes the footer's buttons into btnOk and btnCancel, which InitStyleLookups
    // styles afterwards.
    clientLayout->addWidget(TFrameInventoryPopup::CreateFooter(lClient, btnOk, btnCancel));

    // The links are made after construction, so they first fire in Init.
    connect(NumberBoxAdjQty, &QDoubleSpinBox::valueChanged, this,
            &TFrameInventoryAdjustQuantity::NumberBoxAdjQtyChange);
    connect(NumberBoxNewQty, &QDoubleSpinBox::valueChanged, this,
            &TFrameInventoryAdjustQuantity::NumberBoxNewQtyChange);
}

QWidget* TFrameInventoryAdjustQuantity::AddRow(const QString& AName, const QString& ACaption,
                                               QWidget* AControl)
{
    auto* row = new QWidget(lClient);
    row->setObjectName(AName);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* caption = new QLabel(ACaption, row);
    caption->setObjectName(AName + u"Caption"_s);
    layout->addWidget(caption, 1);
    AControl->setParent(row);
    AControl->setFixedSize(CNumberBoxSize);
    layout->addWidget(AControl);
    lClient->layout()->addWidget(row);
    return row;
}

void TFrameInventoryAdjustQuantity::InitStyleLookups()
{
    TFrameBase::InitStyleLookups();
    TControlHelper::HSetStyleLookup(btnOk, u"button.green"_s);
}

void TFrameInventoryAdjustQuantity::Init(double AValue)
{
    // FOldValue must be set first, because ShowValue fires NumberBoxNewQtyChange, which computes
    // "Adjust by" from it. For example, Init(10) shows 10 in "New" and 10 - 10 = 0 in "Adjust by".
    FOldValue = AValue;
    NumberBoxNewQty->ShowValue(AValue);
}

void TFrameInventoryAdjustQuantity::ResetAdjustBy()
{
    NumberBoxAdjQty->ShowValue(0);
    NumberBoxAdjQty->setFocus(Qt::PopupFocusReason);
    // The 0 is selected, so the first keystroke replaces it.
    NumberBoxAdjQty->selectAll();
}

bool TFrameInventoryAdjustQuantity::ShowsWhatApplies()
{
    bool shown = true;
    for (TNumberBoxModelFix* box : {NumberBoxAdjQty, NumberBoxNewQty}) {
        box->Settle();
        // TakeRewritten is the left operand, so it runs for every box and each box forgets its
        // typed text even after an earlier box was rewritten.
        shown = !box->TakeRewritten() && shown;
    }
    return shown;
}

void TFrameInventoryAdjustQuantity::NumberBoxAdjQtyChange()
{
    // The blocker stops the other box's valueChanged, so the two handlers never call each other
    // back. For example, with old 10, "Adjust by" 5 makes "New" 15.
    const QSignalBlocker blocker(NumberBoxNewQty);
    NumberBoxNewQty->ShowValue(FOldValue + NumberBoxAdjQty->value());
}

void TFrameInventoryAdjustQuantity::NumberBoxNewQtyChange()
{
    const QSignalBlocker blocker(NumberBoxAdjQty);
    // With old 10, "New" 7 makes "Adjust by" -3.
    NumberBoxAdjQty->ShowValue(NumberBoxNewQty->value() - FOldValue);
}

// ---------------------------------------------------------------------------
// TFrameInventoryAdjustQuantityPopup

TFrameInventoryAdjustQuantityPopup::TFrameInventoryAdjustQuantityPopup(QWidget* AParent)
    : TFrameInventoryPopup(CSize, AParent)
{
    setObjectName(u"FAdjustQty"_s);
    auto* frame = TViewFactory::Create<TFrameInventoryAdjustQuantity>(this);
    SetFrame(frame);
    frame->Show();
}

TFrameInventoryAdjustQuantity* TFrameInventoryAdjustQuantityPopup::Frame() const
{
    // The cast holds because the constructor's SetFrame is always given a
    // TFrameInventoryAdjustQuantity.
    return static_cast<TFrameInventoryAdjustQuantity*>(TFrameInventoryPopup::Frame());
}

bool TFrameInventoryAdjustQuantityPopup::CanApply()
{
    // False keeps the popup open, showing the settled text.
    return Frame()->ShowsWhatApplies();
}

void TFrameInventoryAdjustQuantityPopup::showEvent(QShowEvent* AEvent)
{
    TFrameInventoryPopup::showEvent(AEvent);
    // This runs on every show, after the base handling.
    Frame()->ResetAdjustBy();
}
