#pragma once

// TMainView, the main window: the side navigation menu, the area that shows
// one store screen at a time, the status bar, and over all of them the
// content views (settings, release notes).
//
// The window's look is the style "view.main", built in code: "lMenu" (the
// menu's place), "Client" (the screens'), "lContent" (the content views',
// lying over menu and screens while one is open), "lStatusBar" (the status
// bar's), "SizeGrip" and "sysbtns" (hidden: the window keeps the system's
// own title bar and buttons). When the style is applied the window takes
// these objects over once; one that is missing, or of another kind, is
// skipped, and its area stays empty.
//
// Store screens are made by class name (TViewFactory) on first use, kept by
// name and shown one at a time; they live until a store connection is
// activated (TMessageConfigActivate), which frees them all. An edit typed in
// a screen is never dropped: when a store connection is activated, and when
// the window closes, every screen saves its pending edits first, as a row
// change does, so that they go to the store they were made for (the core
// applies the new connection after this window has handled its activation). The window reacts
// to the run mode the composition root broadcasts (TMessageRunApp): the
// first-run or the full settings view, or the products screen. The throttle
// points (TMessageThrottleChanged, from worker threads) are queued to the
// main thread and shown in the status bar with the name of the connection in
// use: the one active at the run mode, then each one activated. The GraphQL
// console has no menu item; Ctrl+Shift+G opens it.
//
// Made by TViewFactory, through the composition root's main-view hook
// (registerMainView). Main thread only, except that the messages may arrive
// on any thread. The window owns its screens, its content views and its menu.

#include "Form.Base.h"
#include "Frame.Base.h"
#include "Qz.Messaging.h"
#include "Shopify.Classes.h"

#include <QtCore/QMargins>
#include <QtCore/QPointer>
#include <QtCore/QRect>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QKeySequence>

class QLabel;
class QSizeGrip;
class TCustomFormatLabel;
struct TDisplay;
class TFrameNavMenu;
class TQzAction;
class TQzStyledControl;
class TViewContent;
class TViewSettings;

class TMainView : public TFormBase
{
    Q_OBJECT

public:
    static constexpr QSize CClientSize {848, 648};
    static constexpr QSize CWideMinimumSize {1300, 720};
    static constexpr QSize CNarrowMinimumSize {1024, 720};
    // The least height of the status bar; it grows to what its font needs.
    static constexpr int CStatusBarHeight = 16;
    static constexpr int CStatusBarPadding = 2;
    static constexpr int CStatusBarLeftMargin = 12;
    static constexpr int CStatusFontSize = 11;
    // Flag bit of an action's "Tag": running it leaves the menu's active item.
    static constexpr int CKeepsActiveItem = 1;
    static inline const QString CThrottleText = QStringLiteral("Throttle points: <B>%1</B>");
    // Opens the GraphQL console, which has no item in the menu.
    static inline const QKeySequence CCustomGraphQLShortcut {Qt::CTRL | Qt::SHIFT | Qt::Key_G};

    explicit TMainView(QWidget* AOwner = nullptr);
    ~TMainView() override;

    // The inherited step (InitStyleLookups, which applies "view.main"), then
    // the menu (FormCreate).
    void AfterConstruction() override;

    // The minimum size of a window on a display whose primary one is
    // APrimary: 1300 x 720 when it is wider than 1300, else 1024 x 720; no
    // larger than its work area.
    static QSize MinimumSizeFor(const TDisplay& APrimary);
    // Where a window of ASize with the system's frame AFrame around it goes
    // on ADisplay: its size no larger than the work area leaves beside the
    // frame; centred on the display's bounds (the display's own origin not
    // added), then moved so that the frame lies in the work area. The
    // rectangle's top left is the frame's, its size the window's.
    static QRect PlacementFor(const TDisplay& ADisplay, const QSize& ASize,
                              const QMargins& AFrame = QMargins());

    // Shows the screen of that class, made on first use; nothing for a class
    // that is not registered, nor for the screen shown now.
    void ShowChildView(const QString& AClassName);
    // The screen kept under AClassName, or a new one; null for a class that
    // is no registered screen.
    TFrameBase* GetChildView(const QString& AClassName);
    void ShowSettings(TAppSettingsMode AMode);
    void ShowReleaseNotes();
    // "StartApp" (then the screen information and the number of store
    // connections) or "CloseApp".
    void SendAppState(bool AStart);

    // The screen shown now; null before the first.
    TFrameBase* ActiveView() const { return FActiveView; }
    // The screens made so far, by class name.
    const TDictionaryFrames& ChildViews() const { return FChildViews; }
    TFrameNavMenu* NavMenu() const;
    // The settings view; null before its first show.
    TViewSettings* FrameSettings() const;

protected:
    void InitStyleLookups() override;
    // The menu frame with its items.
    virtual void BuildMenu();
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    void BuildStatusBar();
    void BuildStyle();
    // Takes the style's objects over, the first time.
    void ApplyStyle();
    void FormCreate();
    void FormShow();
    void FormClose();
    void PlaceOnDisplay();

    void RunApp(TAppRunMode AMode);
    void ConfigActivate(const QString& AConfigName);
    // Every screen saves the edits it holds. A save that fails is logged and
    // shown, and the others go on.
    void SavePendingEdits();
    void SetThrottlePoints(int APoints);
    // Parents a content view to lContent, filling it, on first use.
    void AddContentView(TViewContent* AView);
    void OpenContent(TViewContent* AView);
    void ContentViewClose(TFrameBase* ASender);

    bool FIsApplyStyleLookup = false;
    bool FIsShown = false;
    bool FIsClosed = false;
    TQzStyledControl* FStyle = nullptr;
    QPointer<QWidget> FContent;
    QPointer<QWidget> FClient;
    QPointer<QWidget> FMenuLayout;
    QPointer<TFrameNavMenu> FFrameNavMenu;
    QPointer<TFrameBase> FActiveView;
    TDictionaryFrames FChildViews {true};
    QPointer<TViewSettings> FFrameSettings;
    QPointer<TViewContent> FViewReleaseNotes;

    QWidget* StatusBarMain = nullptr;
    TCustomFormatLabel* LabelThrottle = nullptr;
    QLabel* LabelConfig = nullptr;
    TQzAction* aProducts = nullptr;
    TQzAction* aCollections = nullptr;
    TQzAction* aLocations = nullptr;
    TQzAction* aSettings = nullptr;
    TQzAction* aAbout = nullptr;
    TQzAction* aCustomGraphQL = nullptr;

    TMessageManager::TSubscriptionID FRunAppID = 0;
    TMessageManager::TSubscriptionID FThrottleID = 0;
    TMessageManager::TSubscriptionID FConfigActivateID = 0;
};

// Registers TMainView as the composition root's main window.
void registerMainView();
