#pragma once

// TViewSplash: the start-up splash, which shows the version and a line of
// progress text while the application starts, and doubles as the about box
// (ISplash).
//
// A frameless 500 x 300 window kept above the others, centred on the primary
// screen, with the splash picture (":/styles/splash.svg", brought in by
// registerDataStyles) stretched over it and four labels at x 50: the version
// ("Version: %s"), the product's web site as a host name (a link: a click
// opens "https://" and the host in the browser), the company line (the
// three set each time the window shows) and the progress text.
//
// As the about box (ShowAbout) it runs a local event loop until a click on
// the window hides it; during start-up a click does nothing.
//
// The composition root creates it before the other services, keeps it until
// shutdown and registers it as the platform service ISplash. Main thread
// only.

#include "Qz.UITypes.h"

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>

#include <memory>

class QEventLoop;
class QLabel;
class QSvgRenderer;

class TViewSplash : public QWidget, public ISplash
{
    Q_OBJECT

public:
    static constexpr int CWidth = 500;
    static constexpr int CHeight = 300;

    explicit TViewSplash(QWidget* AParent = nullptr);
    ~TViewSplash() override;

    bool IsAboutMode() const { return FIsAboutMode; }
    // "https://" and the web label's text: what a click on the label opens.
    QString WebUrl() const;

    QLabel* lblVersion() const { return FlblVersion; }
    QLabel* lblWebUrl() const { return FlblWebUrl; }
    QLabel* lblCompany() const { return FlblCompany; }
    QLabel* LabelLog() const { return FLabelLog; }

    // The longest the splash waits for the display to expose it.
    static constexpr int CExposeBoundMs = 1000;

    // ISplash
    // Shows the window and waits until the display has exposed it (at most
    // CExposeBoundMs), handling the window system's events meanwhile: start-up
    // runs before the event loop, and a window that the display has not
    // exposed paints nothing, on a real display server.
    void ShowSplash() override;
    // Clears the progress text and closes the window (which ends the about
    // box's loop).
    void HideSplash() override;
    // Nothing while the window shows (the splash is still up); otherwise
    // shows the about box and returns once a click has closed it.
    void ShowAbout() override;
    // The text is painted before the call returns, while the window shows.
    void UpdateMessage(const QString& AMessage) override;
    void UpdatePosition(qint64 APosition) override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void hideEvent(QHideEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    QLabel* AddLabel(const QString& AName, int AY, int AWidth);
    void CenterOnScreen();
    void WaitUntilExposed();

    QLabel* FlblVersion;
    QLabel* FlblWebUrl;
    QLabel* FlblCompany;
    QLabel* FLabelLog;
    std::unique_ptr<QSvgRenderer> FPicture;
    bool FIsAboutMode = false;
    // The about box's loop while it runs.
    QPointer<QEventLoop> FAboutLoop;
    // The wait for the display's exposure while it runs.
    QEventLoop* FExposeLoop = nullptr;
};
