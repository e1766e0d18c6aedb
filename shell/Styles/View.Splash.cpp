#include "View.Splash.h"

#include "Kw.Environment.h"
#include "Qz.Shell.h"
#include "Qz.SysUtils.Values.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QLabel>

namespace {

constexpr int CLabelX = 50;
constexpr int CLabelFontSize = 11;

// The splash shows before the styles module lends its sheet to the
// application, so it carries its own colours, made for its dark picture.
const QColor CTextColor(0xFF, 0xFF, 0xFF);
const QColor CDimTextColor(0x9F, 0xB3, 0xC8);
const QColor CLinkColor(0x7C, 0xC4, 0xFA);

void SetTextColor(QLabel& ALabel, const QColor& AColor)
{
    QPalette palette = ALabel.palette();
    palette.setColor(QPalette::WindowText, AColor);
    ALabel.setPalette(palette);
}

// The host of the product's web site; empty when none is known.
QString WebSiteHost()
{
    try {
        return QUrl(AppEnvironment().SiteUrl()).host();
    } catch (const Exception&) {
        // No environment is registered: a splash without a site.
        return {};
    }
}

QString CompanyLine()
{
    try {
        return QStringLiteral("\u00A9 %1. All rights reserved.")
            .arg(AppEnvironment().CompanyName());
    } catch (const Exception&) {
        return {};
    }
}

} // namespace

TViewSplash::TViewSplash(QWidget* AParent)
    : QWidget(AParent,
              Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                  | Qt::NoDropShadowWindowHint)
    , FlblVersion(AddLabel(QStringLiteral("lblVersion"), 176, 300))
    , FlblWebUrl(AddLabel(QStringLiteral("lblWebUrl"), 232, 0))
    , FlblCompany(AddLabel(QStringLiteral("lblCompany"), 248, 300))
    , FLabelLog(AddLabel(QStringLiteral("LabelLog"), 273, 442))
    , FPicture(std::make_unique<QSvgRenderer>(QStringLiteral(":/styles/splash.svg")))
{
    setObjectName(QStringLiteral("ViewSplash"));
    setWindowTitle(QCoreApplication::applicationName());
    setFixedSize(CWidth, CHeight);
    // The picture covers every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent);

    SetTextColor(*FlblVersion, CTextColor);
    SetTextColor(*FlblCompany, CDimTextColor);
    SetTextColor(*FLabelLog, CDimTextColor);

    // The link keeps its clicks; the other labels let them through to the
    // window, whose click closes the about box.
    SetTextColor(*FlblWebUrl, CLinkColor);
    FlblWebUrl->setCursor(Qt::PointingHandCursor);
    FlblWebUrl->setAttribute(Qt::WA_TransparentForMouseEvents, false);
    FlblWebUrl->installEventFilter(this);
}

TViewSplash::~TViewSplash()
{
    // A destroyed window ends the about box's loop; ShowAbout touches
    // nothing of it afterwards.
    if (FAboutLoop)
        FAboutLoop->quit();
}

QLabel* TViewSplash::AddLabel(const QString& AName, int AY, int AWidth)
{
    auto* label = new QLabel(this);
    label->setObjectName(AName);
    QFont font = label->font();
    font.setPixelSize(CLabelFontSize);
    label->setFont(font);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->move(CLabelX, AY);
    if (AWidth > 0)
        label->resize(AWidth, label->sizeHint().height());
    return label;
}

QString TViewSplash::WebUrl() const
{
    return QStringLiteral("https://") + FlblWebUrl->text();
}

void TViewSplash::ShowSplash()
{
    CenterOnScreen();
    show();
    WaitUntilExposed();
}

void TViewSplash::HideSplash()
{
    FLabelLog->clear();
    if (isVisible())
        close();
}

void TViewSplash::ShowAbout()
{
    if (isVisible())
        return;
    FIsAboutMode = true;
    // The rest of the application waits for the click that closes the box.
    setWindowModality(Qt::ApplicationModal);
    CenterOnScreen();
    show();
    activateWindow();
    const QPointer<TViewSplash> self(this);
    QEventLoop loop;
    FAboutLoop = &loop;
    if (isVisible())
        loop.exec();
    if (!self)
        return;
    FAboutLoop = nullptr;
    close();
    setWindowModality(Qt::NonModal);
    FIsAboutMode = false;
}

void TViewSplash::UpdateMessage(const QString& AMessage)
{
    FLabelLog->setText(AMessage);
    // Painted at once, while start-up keeps the main thread busy; without
    // running the pending events, whose handlers (a close on SIGTERM, queued
    // calls) would otherwise run inside whatever is showing the text and may
    // free it under its feet.
    if (isVisible())
        FLabelLog->repaint();
}

void TViewSplash::WaitUntilExposed()
{
    QWindow* window = windowHandle();
    if (!window || window->isExposed())
        return;
    // Only the window system's events and the calls already posted are
    // handled: nothing that the user does, and no termination request, whose
    // handling belongs to the event loop proper.
    QEventLoop loop;
    FExposeLoop = &loop;
    window->installEventFilter(this);
    QTimer::singleShot(CExposeBoundMs, &loop, &QEventLoop::quit);
    loop.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers);
    window->removeEventFilter(this);
    FExposeLoop = nullptr;
}

void TViewSplash::UpdatePosition(qint64 APosition)
{
    Q_UNUSED(APosition)
}

bool TViewSplash::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The window paints as it handles this event, after the filter; the
    // loop ends once it has.
    if (AEvent->type() == QEvent::Expose && FExposeLoop && AWatched == windowHandle()
        && windowHandle()->isExposed())
        FExposeLoop->quit();
    if (AWatched == FlblWebUrl) {
        switch (AEvent->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton
                && FlblWebUrl->rect().contains(
                    static_cast<QMouseEvent*>(AEvent)->position().toPoint()))
                TShell::OpenURLInBrowser(WebUrl());
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(AWatched, AEvent);
}

void TViewSplash::hideEvent(QHideEvent* AEvent)
{
    QWidget::hideEvent(AEvent);
    if (FAboutLoop)
        FAboutLoop->quit();
}

void TViewSplash::mousePressEvent(QMouseEvent* AEvent)
{
    AEvent->accept();
    if (FIsAboutMode)
        HideSplash();
}

void TViewSplash::paintEvent(QPaintEvent* AEvent)
{
    Q_UNUSED(AEvent)
    QPainter painter(this);
    FPicture->render(&painter, QRectF(rect()));
}

void TViewSplash::showEvent(QShowEvent* AEvent)
{
    QWidget::showEvent(AEvent);
    raise();
    FlblVersion->setText(QStringLiteral("Version: %1").arg(TVersion::OfApp().ToString()));
    // The site is a setting, read at start-up after the splash is made.
    FlblWebUrl->setText(WebSiteHost());
    FlblWebUrl->adjustSize();
    FlblCompany->setText(CompanyLine());
}

void TViewSplash::CenterOnScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame(QPoint(0, 0), size());
    frame.moveCenter(screen->geometry().center());
    move(frame.topLeft());
}
