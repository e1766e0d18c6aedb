#pragma once

// TFormNotification: the toast window. A parentless, frameless tool window
// that stays on top, is shown without taking the focus and frees itself once
// it has closed. It shows a notice's title and text in the style
// "notification.form" and counts its display time down with the arc of that
// style; when the time has run out it closes itself.
//
// The style's parts, built by the builder RegisterStyles installs: "tile" (a
// strip in the kind's colour), "CountDown" (the arc, in the kind's colour),
// "icon.area" (a styled control showing the kind's icon, style lookups
// "notification.icon.warning", ...), "header" holding "title" and "buttons",
// and "close" inside "buttons". The kind's colours are the sheet's brushes
// "notification.warning", "notification.error", "notification.information"
// and "notification.confirmation"; a custom notice has neither brush nor
// icon.
//
// The user closes it with the close button or by clicking its text (the
// display is told through OnUserClick and closes it), stops its countdown by
// clicking the arc, and drags it by its header, title or icon: a dragged
// window stops counting down and stays where it was put until closed by hand.
// The window accepts a close only with Tag 1 (its close button, its timer, a
// text click), while it is being destroyed, or when the application is
// closing down.
//
// The display (TQzNotificationCenterInternal) creates, places and stacks the
// windows and is told through OnDestroy when one goes. Main thread only.

#include "Qz.UITypes.h"

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

#include <functional>

class QAbstractButton;
class QLabel;
class QMouseEvent;
class QTimer;
class TQzNotification;
class TQzStyledControl;
class TStyleShape;

class TFormNotification : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(int Tag READ Tag WRITE SetTag)
    Q_PROPERTY(QString TagString READ TagString WRITE SetTagString)
    Q_PROPERTY(
        qreal PlacementRectangleLeft READ PlacementRectangleLeft WRITE SetPlacementRectangleLeft)
    Q_PROPERTY(
        qreal PlacementRectangleTop READ PlacementRectangleTop WRITE SetPlacementRectangleTop)

public:
    using TNotifyEvent = std::function<void(TFormNotification* ASender)>;

    static constexpr int CMinWidth = 200;
    static constexpr int CMinHeight = 70;
    static constexpr int CMaxHeight = 1024;
    // The window's height is its text's height and this.
    static constexpr int CTextHeightExtra = 45;
    // How long a re-stacking move takes, in seconds.
    static constexpr float CMoveDuration = 0.2F;

    // A hidden window of 200 x 70 at the origin, its timer off.
    TFormNotification();
    ~TFormNotification() override;

    // Builders of the window's style and of the kinds' icons; the first
    // window installs them, later calls change nothing.
    static void RegisterStyles();

    // Takes the kind, title and text of ANotification (none: nothing
    // happens) and gives the client its style. A window that already has it
    // and changes its kind takes the new kind's colours and icon.
    virtual void ApplyNotification(const TQzNotification* ANotification);

    // Moves the window to (ALeft, ATop), animated over CMoveDuration or at
    // once, as a move of the display's own. Nothing while it is destroyed.
    void NewPosition(int ALeft, int ATop, bool AAnimate);

    void SetTitle(const QString& AText);
    // The window's height follows the new text's height.
    void SetText(const QString& AText);

    // Height := max(70, text height + 45), keeping the left and top.
    void UpdateHeight();
    // The arc empties over AMs milliseconds; nothing for 0 or less.
    void SetTimeToShow(int AMs);
    int TimeToShow() const { return FTimeToShow; }
    // A window that still counts down starts over: the timer and the arc.
    void RestartCountDown();

    // The close timer's interval (ms); 1000 until a notice gives its own.
    int TimerInterval() const;
    void SetTimerInterval(int AMs);
    const QTimer& StopShowTimer() const { return *FStopShowTimer; }

    // Sets Tag to 1 and closes: the window is destroyed.
    void CloseNotification();

    TMsgDlgType Kind() const { return FKind; }
    int Tag() const { return FTag; }
    void SetTag(int AValue) { FTag = AValue; }
    // The notice's name (toasts with the same non-empty name are one window).
    QString TagString() const { return FTagString; }
    void SetTagString(const QString& AValue) { FTagString = AValue; }

    // True while the display itself moves or sizes the window.
    bool IsSystemResize() const { return FIsSystemResize; }
    void SetIsSystemResize(bool AValue) { FIsSystemResize = AValue; }
    // The user has dragged the window: it has left the stack. Setting it the
    // first time hides the arc.
    bool IsUserMovedOrResized() const { return FIsUserMovedOrResized; }
    void SetUserMovedOrResized(bool AValue);
    // A close has been accepted: the window is hidden and goes soon.
    bool IsClosing() const { return FIsClosing; }

    qreal PlacementRectangleLeft() const { return x(); }
    void SetPlacementRectangleLeft(qreal AValue);
    qreal PlacementRectangleTop() const { return y(); }
    void SetPlacementRectangleTop(qreal AValue);

    // The user clicked the text.
    void SetOnUserClick(TNotifyEvent AEvent) { FOnUserClick = std::move(AEvent); }
    // Called first thing in the destructor, with the window still whole.
    void SetOnDestroy(TNotifyEvent AEvent) { FOnDestroy = std::move(AEvent); }

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void paClientApplyStyleLookup();
    // The kind's brush on the arc's stroke and the tile's fill.
    void ApplyKindColors();
    void UpdateButtonsWidth();
    void UpdateIcon();

    void AlignControls();
    void AutoSizeText();
    void lbTextResize();
    bool IsOnCountDown(const QPointF& APosition) const;

    void ButtonCloseClick();
    void StopShowTimerTimer();
    void CountDownClick();
    // The arc stops and is hidden for good.
    void HideCountDown();
    void HeaderMoveMouseDown(const QMouseEvent& AEvent);
    void IconMouseDown(const QMouseEvent& AEvent);
    void UserClientClick();
    // A resize that is not the display's own stops the countdown's timer.
    void UserResized();
    void StartDrag(const QMouseEvent& AEvent);

    QWidget* lMain = nullptr;
    TQzStyledControl* paClient = nullptr;
    QWidget* lText = nullptr;
    QLabel* lbText = nullptr;
    QTimer* FStopShowTimer = nullptr;

    // Parts of the current style; gone when the style is built again.
    QPointer<TStyleShape> FCountDown;
    QPointer<QWidget> FHeader;
    QPointer<TQzStyledControl> FIcon;
    QPointer<QAbstractButton> FCloseButton;
    QPointer<QWidget> FButtons;
    QPointer<QLabel> FTitle;

    TMsgDlgType FKind = TMsgDlgType::mtInformation;
    int FTimeToShow = 0;
    int FTag = 0;
    QString FTagString;
    bool FIsSystemResize = false;
    bool FIsUserMovedOrResized = false;
    bool FIsClosing = false;
    // The arc was hidden (countdown clicked, window dragged): a new style
    // keeps it hidden.
    bool FCountDownHidden = false;
    // The next resize of the text after SetText fits the window to it.
    bool FFitToText = false;

    // The part a click started on, and the by-hand drag.
    QPointer<QObject> FPressed;
    bool FDragging = false;
    QPoint FDragOffset;

    TNotifyEvent FOnUserClick;
    TNotifyEvent FOnDestroy;
};
