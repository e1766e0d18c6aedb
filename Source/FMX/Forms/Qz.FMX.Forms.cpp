/*
 * Static helpers over Qt widgets and screens for the form, screen and application layers, plus
 * TQzScreenService, which answers the platform screen interface from the same helpers.
 * TScreenHelper::HDisplayOf turns a QScreen into a TDisplay record whose Index is the screen's
 * position in QGuiApplication::screens(). HDisplayFromForm and the service's display queries both
 * go through it, and fall back to the primary display when it finds nothing. The main form is kept
 * in a function-local QPointer, so it reads as null once its widget is destroyed. HSetMainForm
 * must run before HBringToFront or the service's main-form queries find anything.
 */
#include "Qz.FMX.Forms.h"

#include "Qz.FMX.Platform.h"

#include <QtCore/QPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtWidgets/QApplication>
#include <QtWidgets/QGraphicsDropShadowEffect>
#include <QtWidgets/QWidget>

// --- TFormHelper --------------------------------------------------------------

void TFormHelper::HShowNoActivate(QWidget* AForm)
{
    if (!AForm)
        return;
    // A QPointer, so a window destroyed while AForm is being shown reads as null below rather than
    // dangling.
    const QPointer<QWidget> active = QApplication::activeWindow();
    // The attribute stays set on AForm, so later show() calls on the same widget also skip
    // activation.
    AForm->setAttribute(Qt::WA_ShowWithoutActivating);
    AForm->show();
    // Some platforms activate a window on showing whatever it asks for, and
    // do it later, through their event queue: the request to give the focus
    // back follows that activation in the same queue.
    if (active && active != AForm)
        active->activateWindow();
}

void TFormHelper::HSetDropShadowStyle(QWidget* AControl)
{
    if (!AControl)
        return;
    // Each call creates a new effect; setGraphicsEffect deletes the one installed before, so
    // repeated calls do not pile up effects.
    auto* shadow = new QGraphicsDropShadowEffect(AControl);
    shadow->setColor(QColor::fromRgba(CDropShadowColor));
    shadow->setBlurRadius(CDropShadowBlur);
    shadow->setOffset(CDropShadowOffset);
    AControl->setGraphicsEffect(shadow);
}

// AForm is unused and the conversion is the identity: 120 in gives 120 out, whatever the window's
// device pixel ratio.
int TFormHelper::HToScreenUnits(const QWidget* /*AForm*/, int AValue)
{
    return AValue;
}

int TFormHelper::HFromScreenUnits(const QWidget* /*AForm*/, int AValue)
{
    return AValue;
}

TDisplay TFormHelper::HDisplayFromForm(const QWidget* AForm)
{
    // window() reaches the top-level widget, so a child control resolves to the screen of the form
    // that holds it; a null AForm or a window without a screen falls to the primary display.
    if (const QScreen* screen = AForm ? AForm->window()->screen() : nullptr) {
        const TDisplay display = TScreenHelper::HDisplayOf(screen);
        // Index is -1 when HDisplayOf did not find the screen in the application's list, which
        // also falls back to the primary display.
        if (display.Index >= 0)
            return display;
    }
    return TScreenHelper::HPrimaryDisplay();
}

float TFormHelper::HGetHeightF(const QWidget* AForm)
{
    // AForm must not be null here, unlike HDisplayFromForm; height() is the client height, without
    // the frame.
    return float(AForm->height());
}

void TFormHelper::HSetHeightF(QWidget* AForm, float AValue)
{
    // qRound rounds halves up for positive values: 99.5 becomes 100 and 99.4 becomes 99. The width
    // stays as it is.
    AForm->resize(AForm->width(), qRound(AValue));
}

float TFormHelper::HGetWidthF(const QWidget* AForm)
{
    return float(AForm->width());
}

void TFormHelper::HSetWidthF(QWidget* AForm, float AValue)
{
    AForm->resize(qRound(AValue), AForm->height());
}

int TFormHelper::HGetMaxClientHeight(const QWidget* AForm)
{
    // frameGeometry includes the window system's decoration. For example, a frame 830 high over a
    // client 800 high gives 30, and a work area 1040 high then allows 1010.
    const int frameHeight = AForm->frameGeometry().height() - AForm->height();
    return qRound(HDisplayFromForm(AForm).Workarea.height()) - frameHeight;
}

qreal TFormHelper::HGetSceneScale(const QWidget* AForm)
{
    const QWindow* window = AForm ? AForm->window()->windowHandle() : nullptr;
    // windowHandle() is null until the top-level widget has a native window, which is the case the
    // 1 covers; a null AForm takes the same path.
    return window ? window->devicePixelRatio() : 1;
}

// --- TScreenHelper ------------------------------------------------------------

TDisplay TScreenHelper::HPrimaryDisplay()
{
    // A temporary TQzScreenService is handed to the shared helper, so the answer comes from Qt's
    // screens whichever screen service is registered.
    return TScreenServiceHelper::HPrimaryDisplay(TQzScreenService());
}

TDisplay TScreenHelper::HDisplayOf(const QScreen* AScreen)
{
    const QList<QScreen*> screens = QGuiApplication::screens();
    // const_cast only because QList<QScreen*>::indexOf takes a non-const pointer; the screen is
    // not changed. A null AScreen is not in the list either.
    const qsizetype index = screens.indexOf(const_cast<QScreen*>(AScreen));
    if (!AScreen || index < 0)
        return {};
    // Both rectangles are in logical coordinates of the virtual desktop; availableGeometry leaves
    // out the task bars and docks that the platform reports.
    return {int(index), AScreen == QGuiApplication::primaryScreen(), QRectF(AScreen->geometry()),
            QRectF(AScreen->availableGeometry())};
}

TDisplay TScreenHelper::HActiveDisplay()
{
    // activeWindow is null while another application has the focus, and the main form then
    // decides.
    const QWidget* form = QApplication::activeWindow();
    if (!form)
        form = TApplicationHelper::HMainForm();
    // A form that has no native window yet is not asked for its screen; the primary display is
    // used instead.
    if (form && form->window()->windowHandle())
        return TFormHelper::HDisplayFromForm(form);
    return HPrimaryDisplay();
}

// --- TApplicationHelper -------------------------------------------------------

namespace {

QPointer<QWidget>& MainForm()
{
    // Function-local static, created on first use, so it does not depend on the order of static
    // initialisation across files. The QPointer clears itself when its widget is destroyed.
    static QPointer<QWidget> form;
    return form;
}

} // namespace

QWidget* TApplicationHelper::HMainForm()
{
    return MainForm().data();
}

void TApplicationHelper::HSetMainForm(QWidget* AForm)
{
    // Assigning null clears the main form; a new form replaces the old one without touching it.
    MainForm() = AForm;
}

void TApplicationHelper::HBringToFront()
{
    QWidget* form = HMainForm();
    if (!form)
        return;
    // The window is raised first and then asks for the focus. Some window systems may refuse the
    // activation and leave it only raised.
    form->raise();
    form->activateWindow();
}

// --- TSizeConstraintsHelper -----------------------------------------------------

QSize TSizeConstraintsHelper::HGetMinSize(const QWidget* AForm)
{
    return {AForm->minimumWidth(), AForm->minimumHeight()};
}

void TSizeConstraintsHelper::HSetMinSize(QWidget* AForm, const QSize& ASize)
{
    // Two separate calls: between them the widget may already be resized to meet the new minimum
    // width against the old minimum height.
    AForm->setMinimumWidth(ASize.width());
    AForm->setMinimumHeight(ASize.height());
}

QSize TSizeConstraintsHelper::HGetMaxSize(const QWidget* AForm)
{
    return {AForm->maximumWidth(), AForm->maximumHeight()};
}

void TSizeConstraintsHelper::HSetMaxSize(QWidget* AForm, const QSize& ASize)
{
    AForm->setMaximumWidth(ASize.width());
    AForm->setMaximumHeight(ASize.height());
}

// --- TQzScreenService -----------------------------------------------------------

int TQzScreenService::GetDisplayCount() const
{
    // Counted afresh from Qt's live list on each call, so a screen plugged in or removed changes
    // the count at once.
    return int(QGuiApplication::screens().size());
}

TDisplay TQzScreenService::GetDisplay(int AIndex) const
{
    // QList::value gives a null pointer for an index out of range, which HDisplayOf turns into an
    // empty record with Index -1. For example, GetDisplay(5) with two screens gives that record.
    return TScreenHelper::HDisplayOf(QGuiApplication::screens().value(AIndex));
}

bool TQzScreenService::HasMainForm() const
{
    return TApplicationHelper::HMainForm() != nullptr;
}

QSize TQzScreenService::GetMainFormSize() const
{
    const QWidget* form = TApplicationHelper::HMainForm();
    // With no main form set, the result is QSize(), the invalid -1 x -1 size.
    return form ? form->size() : QSize();
}

TDisplay TQzScreenService::GetMainFormDisplay() const
{
    const QWidget* form = TApplicationHelper::HMainForm();
    return form ? TFormHelper::HDisplayFromForm(form) : TDisplay();
}

void TQzScreenService::Register()
{
    // The registry holds the service by shared ownership, and each Register call installs a fresh
    // instance.
    TPlatformServicesHelper::HReplacePlatformService<IQzScreenService>(
        IQzScreenService::IID(), std::make_shared<TQzScreenService>());
}
