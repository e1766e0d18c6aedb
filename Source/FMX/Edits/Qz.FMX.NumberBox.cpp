/*
 * Makes the spin box step only on a whole click of an enabled button. The press records the button
 * and position instead of reaching the base class, and a move past the drag distance drops it. The
 * release then steps once if it lands on the same button. initStyleOption draws the recorded
 * button pressed, and the model decides whether wheel events are taken.
 */
#include "Qz.FMX.NumberBox.h"

#include "Qz.Classes.h"
#include "Qz.FMX.EditorParts.h"
#include "Qz.FMX.UserInput.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QWheelEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyleOptionSpinBox>

TQzNumberBox::TQzNumberBox(QWidget* AParent)
    : TStyledWidget(AParent)
    , FModel(std::make_unique<TQzNumberBoxModel>())
{
    setRange(0, 100);
    setDecimals(0);
    setSingleStep(1);
    // The text keeps its I-beam; the buttons show the arrow.
    setCursor(Qt::ArrowCursor);
    new TEditorParts(*this);
}

TQzNumberBox::~TQzNumberBox()
{
    TComponentHelper::HDestroying(this);
}

QString TQzNumberBox::GetDefaultStyleLookupName() const
{
    QString name = TStyledControl::GetDefaultStyleLookupName();
    // Only a lower-case leading "qz" goes: a base name "qznumberboxstyle" becomes
    // "numberboxstyle", and others stay as they are.
    if (name.startsWith(u"qz"))
        name.remove(0, 2);
    return name;
}

void TQzNumberBox::initStyleOption(QStyleOptionSpinBox* AOption) const
{
    QDoubleSpinBox::initStyleOption(AOption);
    // The base class never sees these presses, so the pressed look is drawn from FPressedButton
    // instead.
    if (FPressedButton != QStyle::SC_None) {
        AOption->activeSubControls = FPressedButton;
        AOption->state |= QStyle::State_Sunken;
    }
}

QStyle::SubControl TQzNumberBox::ButtonAt(const QPoint& APosition) const
{
    if (isReadOnly() || buttonSymbols() == QAbstractSpinBox::NoButtons)
        return QStyle::SC_None;
    QStyleOptionSpinBox option;
    QDoubleSpinBox::initStyleOption(&option);
    const QStyle::SubControl control
        = style()->hitTestComplexControl(QStyle::CC_SpinBox, &option, APosition, this);
    // A button that cannot step counts as none, such as up at the maximum of 100, so its press
    // goes to the base class.
    const StepEnabled enabled = stepEnabled();
    if (control == QStyle::SC_SpinBoxUp && enabled.testFlag(StepUpEnabled))
        return control;
    if (control == QStyle::SC_SpinBoxDown && enabled.testFlag(StepDownEnabled))
        return control;
    return QStyle::SC_None;
}

void TQzNumberBox::keyPressEvent(QKeyEvent* AEvent)
{
    if (TUserInput::PasteOneLine(*lineEdit(), *AEvent))
        return;
    TStyledWidget::keyPressEvent(AEvent);
}

void TQzNumberBox::mousePressEvent(QMouseEvent* AEvent)
{
    const QPoint position = AEvent->position().toPoint();
    const QStyle::SubControl button
        = AEvent->button() == Qt::LeftButton ? ButtonAt(position) : QStyle::SC_None;
    if (button == QStyle::SC_None) {
        // Other mouse buttons, and presses off the buttons such as in the text, keep the spin
        // box's own handling.
        QDoubleSpinBox::mousePressEvent(AEvent);
        return;
    }
    // Stepping waits for the click; the spin box's own press would step at
    // once and keep stepping while the button is held.
    FPressedButton = button;
    FPressPosition = position;
    AEvent->accept();
    update();
}

void TQzNumberBox::mouseMoveEvent(QMouseEvent* AEvent)
{
    // With a drag distance of 10, moving 6 right and 4 down drops the press.
    if (FPressedButton != QStyle::SC_None
        && (AEvent->position().toPoint() - FPressPosition).manhattanLength()
            >= QApplication::startDragDistance()) {
        FPressedButton = QStyle::SC_None;
        update();
    }
    QDoubleSpinBox::mouseMoveEvent(AEvent);
}

void TQzNumberBox::mouseReleaseEvent(QMouseEvent* AEvent)
{
    // Cleared before anything else, so each press steps at most once.
    const QStyle::SubControl pressed = std::exchange(FPressedButton, QStyle::SC_None);
    if (pressed == QStyle::SC_None) {
        QDoubleSpinBox::mouseReleaseEvent(AEvent);
        return;
    }
    AEvent->accept();
    update();
    // Steps by singleStep only on a left release over the very button pressed, while it can still
    // step.
    if (AEvent->button() == Qt::LeftButton && ButtonAt(AEvent->position().toPoint()) == pressed)
        stepBy(pressed == QStyle::SC_SpinBoxUp ? 1 : -1);
}

void TQzNumberBox::wheelEvent(QWheelEvent* AEvent)
{
    if (!FModel->UseMouseWheel()) {
        // Ignored, the wheel event propagates to the parent widget.
        AEvent->ignore();
        return;
    }
    QDoubleSpinBox::wheelEvent(AEvent);
}
