/*
 * Builds and runs the application's main window. The constructor creates the navigation actions
 * and sizes the window for the primary display. It then builds the style tree and the status bar
 * and subscribes to run, connection-activate and throttle messages. AfterConstruction then creates
 * the navigation menu. The first ApplyStyle call wires the style's client, content, menu, status
 * bar, grip and title parts into the window. Screens are created on demand by class name into the
 * client area and cached in FChildViews, while settings and release notes open as content views
 * stacked over them. Pending edits are saved before close and before a connection change, and the
 * destructor unsubscribes before freeing views.
 */
#include "View.Main.h"

#include "Frame.NavMenu.h"
#include "Qz.FMX.Actions.h"
#include "Qz.FMX.Analytics.Google.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Forms.h"
#include "Qz.FMX.Labels.h"
#include "Qz.FMX.Platform.h"
#include "Qz.Logs.h"
#include "Qz.Notification.h"
#include "Qz.Screen.h"
#include "Qz.SysUtils.Values.h"
#include "Qz.System.h"
#include "Qz.Threading.h"
#include "Shopify.Core.h"
#include "Shopify.Data.Styles.h"
#include "Shopify.Messaging.h"
#include "Shopify.Settings.h"
#include "Shopify.ViewModel.Settings.h"
#include "View.Child.h"
#include "View.ReleaseNotes.h"
#include "View.Settings.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QScreen>
#include <QtGui/QShowEvent>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSizeGrip>
#include <QtWidgets/QStackedLayout>

#include <initializer_list>

using namespace Qt::StringLiterals;

namespace {

const QString CMainViewLookup = u"view.main"_s;

// A layout without margins or spacing on AWidget.
template <class TLayout> TLayout* NewMainLayout(QWidget* AWidget)
{
    auto* layout = new TLayout(AWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

QWidget* NewMainPart(const QString& AName, QWidget* AParent)
{
    auto* part = new QWidget(AParent);
    part->setObjectName(AName);
    return part;
}

void SplashMessage(const QString& AText)
{
    // Core is copied into a local shared pointer so the core stays alive through the call; without
    // a core no message is shown.
    if (const std::shared_ptr<ICore> core = Core)
        core->UpdateSplashMessage(AText);
}

} // namespace

TMainView::TMainView(QWidget* AOwner)
    : TFormBase(AOwner)
{
    SplashMessage(u"Creating main view..."_s);
    setObjectName(u"MainView"_s);
    setWindowTitle(TCore::ApplicationTitle());

    // An action gets an icon only when the data styles exist; ImageIndex is stored as a property
    // either way.
    const auto newAction = [this](const QString& AName, const QString& ACaption, int AImageIndex) {
        auto* action = new TQzAction(this);
        action->setObjectName(AName);
        action->setText(ACaption);
        action->setProperty("ImageIndex", AImageIndex);
        if (const std::shared_ptr<IDataStyles> styles = TFrameBase::DataStyles())
            action->setIcon(styles->GetImageList().Icon(AImageIndex));
        return action;
    };
    aProducts = newAction(u"aProducts"_s, u"Products"_s, 4);
    aCollections = newAction(u"aCollections"_s, u"Collections"_s, 7);
    aLocations = newAction(u"aLocations"_s, u"Locations"_s, 11);
    aSettings = newAction(u"aSettings"_s, u"Settings"_s, 6);
    aAbout = newAction(u"aAbout"_s, u"About"_s, -1);
    aCustomGraphQL = newAction(u"aCustomGraphQL"_s, u"Custom GraphQL"_s, 9);
    // SetFlag adds CKeepsActiveItem to whatever Tag bits the action already has, for Settings and
    // About only.
    for (TQzAction* action : {aSettings, aAbout})
        action->setProperty("Tag",
                            TBitwise::SetFlag(action->property("Tag").toUInt(), CKeepsActiveItem));
    // These class names are the registry names GetChildView resolves; a name not registered as a
    // TChildView shows nothing.
    connect(aProducts, &QAction::triggered, this, [this] { ShowChildView(u"TChildProducts"_s); });
    connect(aCollections, &QAction::triggered, this,
            [this] { ShowChildView(u"TChildCollections"_s); });
    connect(aLocations, &QAction::triggered, this, [this] { ShowChildView(u"TChildLocations"_s); });
    connect(aCustomGraphQL, &QAction::triggered, this,
            [this] { ShowChildView(u"TChildGraphQL"_s); });
    // The console has no item in the menu: the window's key sequence opens it.
    aCustomGraphQL->setShortcut(CCustomGraphQLShortcut);
    // The action must belong to a widget for its shortcut to work, so it is added to the window
    // itself.
    addAction(aCustomGraphQL);
    connect(aSettings, &QAction::triggered, this,
            [this] { ShowSettings(TAppSettingsMode::Normal); });
    // About needs the platform splash service; where it is not supported the action does nothing.
    connect(aAbout, &QAction::triggered, this, [] {
        std::shared_ptr<ISplash> splash;
        if (TPlatformServicesHelper::HSupportsPlatformService(ISplash::IID(), splash))
            splash->ShowAbout();
    });

    const TDisplay primary = TScreenHelper::HPrimaryDisplay();
    // Only the size is used here; PlaceOnDisplay positions the window once it is first shown.
    resize(PlacementFor(primary, CClientSize).size());
    setMinimumSize(MinimumSizeFor(primary));

    BuildStyle();
    BuildStatusBar();

    TMessageManager& messages = TMessageManager::DefaultManager();
    FRunAppID = messages.SubscribeToMessage<TMessageRunApp>(
        [this](const TMessageRunApp& AMessage) { RunApp(AMessage.Value()); });
    FConfigActivateID = messages.SubscribeToMessage<TMessageConfigActivate>(
        [this](const TMessageConfigActivate& AMessage) {
            // A message without a value clears the connection label.
            ConfigActivate(AMessage.Value() ? AMessage.Value()->ConfigName() : QString());
        });
    // The throttle manager's threads send this one: the label is set on the
    // main thread, while the window still exists.
    FThrottleID = messages.SubscribeToMessage<TMessageThrottleChanged>(
        [this](const TMessageThrottleChanged& AMessage) {
            const int points = AMessage.Value();
            try {
                // The QPointer turns the queued call into a no-op if the window is destroyed
                // before it runs.
                TMainThread::Queue([view = QPointer<TMainView>(this), points] {
                    if (view)
                        view->SetThrottlePoints(points);
                });
            } catch (const Exception&) {
                // No main thread runs any more: there is no window to show it in.
            }
        });
}

TMainView::~TMainView()
{
    const QString className = QString::fromLatin1(metaObject()->className());
    TViewFactory::LogStep(className, u"Destroy"_s);
    TMessageManager& messages = TMessageManager::DefaultManager();
    // Unsubscribing first keeps message handlers from running on a window that is being destroyed.
    messages.Unsubscribe<TMessageRunApp>(FRunAppID);
    messages.Unsubscribe<TMessageThrottleChanged>(FThrottleID);
    messages.Unsubscribe<TMessageConfigActivate>(FConfigActivateID);
    // The active screen is dropped before the screen cache is emptied.
    FActiveView = nullptr;
    FChildViews.Clear();
    // Where FormClose's deleteLater has already run, a QPointer here reads null and delete does
    // nothing.
    delete FFrameSettings;
    delete FViewReleaseNotes;
    delete FFrameNavMenu;
    TViewFactory::LogStep(className, u"Destroy complete"_s);
}

TFrameNavMenu* TMainView::NavMenu() const
{
    return FFrameNavMenu;
}

TViewSettings* TMainView::FrameSettings() const
{
    return FFrameSettings;
}

void TMainView::AfterConstruction()
{
    TFormBase::AfterConstruction();
    // The menu is built after the inherited construction, so ApplyStyle may already have found
    // lMenu to put it in.
    FormCreate();
}

QSize TMainView::MinimumSizeFor(const TDisplay& APrimary)
{
    // The wide minimum applies only when the primary display is known and wider than it; otherwise
    // the narrow one applies.
    QSize size = !APrimary.Bounds.isEmpty() && APrimary.Bounds.width() > CWideMinimumSize.width()
        ? CWideMinimumSize
        : CNarrowMinimumSize;
    // Without a display there is no work area to keep to.
    const QSize workArea = APrimary.Workarea.size().toSize();
    // Both dimensions are replaced when either one is too big: a minimum taller than a 1280 x 680
    // work area becomes 1280 x 680.
    if (!workArea.isEmpty()
        && (size.width() > workArea.width() || size.height() > workArea.height()))
        size = workArea;
    return size;
}

QRect TMainView::PlacementFor(const TDisplay& ADisplay, const QSize& ASize, const QMargins& AFrame)
{
    const QSize bounds = ADisplay.Bounds.size().toSize();
    const QRect workArea = ADisplay.Workarea.toRect();
    const QSize frame(AFrame.left() + AFrame.right(), AFrame.top() + AFrame.bottom());
    // The size is capped at the work area less the frame: 1400 x 900 with a work area of 1920 x
    // 1040 and a frame of 8, 31, 8, 8 stays 1400 x 900, since the cap is 1904 x 1001.
    QRect placed(QPoint(), workArea.isEmpty() ? ASize : ASize.boundedTo(workArea.size() - frame));
    // The display's own origin is not added: the window is centred on a
    // display that starts at the origin.
    placed.moveTopLeft(
        QPoint((bounds.width() - placed.width()) / 2, (bounds.height() - placed.height()) / 2));
    if (!workArea.isEmpty()) {
        const QSize framed = placed.size() + frame;
        // QRect's right and bottom are inclusive, hence the + 1: in the example the left may go up
        // to 1920 - 1416 = 504 and the top up to 1040 - 939 = 101, so the centred 260, 90 is kept.
        placed.moveTopLeft(
            QPoint(qBound(workArea.left(), placed.left(), workArea.right() + 1 - framed.width()),
                   qBound(workArea.top(), placed.top(), workArea.bottom() + 1 - framed.height())));
    }
    return placed;
}

// --- The style and the status bar ---------------------------------------------

void TMainView::BuildStyle()
{
    // FStyle fills the window and is the root of every styled part below.
    NewMainLayout<QVBoxLayout>(this)->addWidget(FStyle = new TQzStyledControl(this));
    FStyle->setObjectName(u"MainStyle"_s);
    connect(FStyle, &TQzStyledControl::applyStyleLookup, this, &TMainView::ApplyStyle);

    // The body: the menu beside the screens, and over both the content views.
    auto* rows = NewMainLayout<QVBoxLayout>(FStyle);
    QWidget* body = NewMainPart(u"lBody"_s, FStyle);
    rows->addWidget(body, 1);
    auto* stack = new QStackedLayout(body);
    // StackAll keeps the screen layer visible while the content layer, hidden until a content view
    // opens, lies over it.
    stack->setStackingMode(QStackedLayout::StackAll);
    QWidget* main = NewMainPart(u"lMain"_s, body);
    auto* columns = NewMainLayout<QHBoxLayout>(main);
    QWidget* menu = NewMainPart(u"lMenu"_s, main);
    NewMainLayout<QVBoxLayout>(menu);
    columns->addWidget(menu);
    QWidget* client = NewMainPart(u"Client"_s, main);
    NewMainLayout<QVBoxLayout>(client);
    // The client column takes all width the menu does not need.
    columns->addWidget(client, 1);
    stack->addWidget(main);
    QWidget* content = NewMainPart(u"lContent"_s, body);
    NewMainLayout<QVBoxLayout>(content);
    stack->addWidget(content);
    content->hide();

    QWidget* statusBar = NewMainPart(u"lStatusBar"_s, FStyle);
    statusBar->setAttribute(Qt::WA_StyledBackground);
    auto* statusLayout = NewMainLayout<QHBoxLayout>(statusBar);
    auto* grip = new QSizeGrip(statusBar);
    grip->setObjectName(u"SizeGrip"_s);
    statusLayout->addStretch(1);
    statusLayout->addWidget(grip, 0, Qt::AlignBottom | Qt::AlignRight);
    // The body has stretch 1 above, so the status row keeps only its own height.
    rows->addWidget(statusBar);

    // The window keeps the system's title bar and its buttons.
    QWidget* systemButtons = NewMainPart(u"sysbtns"_s, FStyle);

    // Each of these parts carries an object name that ApplyStyle later passes to
    // FindStyleResource.
    for (QWidget* part :
         {menu, client, content, statusBar, static_cast<QWidget*>(grip), systemButtons})
        FStyle->AddStylePart(part);
}

void TMainView::BuildStatusBar()
{
    // StatusBarMain starts on the window and hidden; ApplyStyle moves it into lStatusBar and shows
    // it.
    StatusBarMain = NewMainPart(u"StatusBarMain"_s, this);
    auto* layout = NewMainLayout<QHBoxLayout>(StatusBarMain);
    layout->setContentsMargins(CStatusBarPadding, CStatusBarPadding, CStatusBarPadding,
                               CStatusBarPadding);
    // The margins are 4 px on the left and 2 px at the bottom, in both the helper's and Qt's own
    // margins below.
    const QMarginsF labelMargins(4, 0, 0, 2);
    LabelThrottle = new TFormatLabel(StatusBarMain);
    LabelThrottle->setObjectName(u"LabelThrottle"_s);
    LabelThrottle->SetTextAlign(TCustomFormatLabel::TTextAlign::Leading);
    LabelThrottle->SetWordWrap(false);
    // A connection's name is shown as the user typed it, never as markup.
    LabelConfig = new QLabel(StatusBarMain);
    LabelConfig->setObjectName(u"LabelConfig"_s);
    LabelConfig->setTextFormat(Qt::PlainText);
    // The bar is as high as its labels' text needs, and no lower than designed.
    int height = CStatusBarHeight;
    for (QWidget* label :
         {static_cast<QWidget*>(LabelThrottle), static_cast<QWidget*>(LabelConfig)}) {
        QFont font = label->font();
        font.setPixelSize(CStatusFontSize);
        label->setFont(font);
        TControlHelper::HSetMargins(label, labelMargins);
        label->setContentsMargins(labelMargins.toMargins());
        label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        layout->addWidget(label);
        // With a 15 px line and a padding of 2 this is 15 + 0 + 2 + 4 = 21, used only when it
        // exceeds CStatusBarHeight.
        height = qMax(height,
                      label->fontMetrics().height() + labelMargins.toMargins().top()
                          + labelMargins.toMargins().bottom() + 2 * CStatusBarPadding);
    }
    layout->addStretch(1);
    StatusBarMain->setFixedHeight(height);
    if (auto* place = FStyle->findChild<QWidget*>(u"lStatusBar"_s))
        place->setFixedHeight(height);
    StatusBarMain->hide();
}

void TMainView::InitStyleLookups()
{
    TFormBase::InitStyleLookups();
    TControlHelper::HSetStyleLookup(FStyle, CMainViewLookup);
}

void TMainView::ApplyStyle()
{
    // The wiring is done once; later style applications return immediately.
    if (FIsApplyStyleLookup)
        return;
    // Cleared first, so a resource the style lacks leaves its pointer null rather than stale.
    FContent = nullptr;
    FClient = nullptr;
    std::shared_ptr<IMainViewCtrls> chrome;
    // Without the platform chrome service, the title area and the size grip are left alone.
    TPlatformServicesHelper::HSupportsPlatformService(IMainViewCtrls::IID(), chrome);
    if (QWidget* title = FStyle->FindStyleResource(u"lTitleHeader"_s); title && chrome)
        chrome->SetTitleArea(title);
    FContent = FStyle->FindStyleResource(u"lContent"_s);
    FClient = FStyle->FindStyleResource(u"Client"_s);
    FMenuLayout = FStyle->FindStyleResource(u"lMenu"_s);
    if (FMenuLayout && FFrameNavMenu)
        FMenuLayout->layout()->addWidget(FFrameNavMenu);
    if (QWidget* systemButtons = FStyle->FindStyleResource(u"sysbtns"_s))
        systemButtons->hide();
    if (auto* grip = FStyle->FindStyleResource<QSizeGrip>(u"SizeGrip"_s); grip && chrome)
        chrome->SetSizeGrip(grip);
    if (QWidget* statusBar = FStyle->FindStyleResource(u"lStatusBar"_s)) {
        auto* layout = static_cast<QBoxLayout*>(statusBar->layout());
        // StatusBarMain goes in at index 0 with stretch 1, to the left of the existing stretch and
        // the grip.
        layout->setContentsMargins(CStatusBarLeftMargin, 0, 0, 0);
        layout->insertWidget(0, StatusBarMain, 1);
        StatusBarMain->show();
    }
    FIsApplyStyleLookup = true;
}

// --- Life -----------------------------------------------------------------------

void TMainView::FormCreate()
{
    const QString className = QString::fromLatin1(metaObject()->className());
    TViewFactory::LogStep(className, u"FormCreate"_s);
    // The menu is made without a parent; the lMenu layout adopts it when the style has been
    // applied.
    FFrameNavMenu = TViewFactory::Create<TFrameNavMenu>();
    FFrameNavMenu->SetOnDownloadClick([this](QObject*) { ShowReleaseNotes(); });
    if (FMenuLayout)
        FMenuLayout->layout()->addWidget(FFrameNavMenu);
    BuildMenu();
    FFrameNavMenu->Show();
    TViewFactory::LogStep(className, u"FormCreate complete"_s);
}

void TMainView::BuildMenu()
{
    aProducts->SetPathName(u"path_products"_s);
    aCollections->SetPathName(u"path_collections"_s);
    aLocations->SetPathName(u"path_location"_s);
    aSettings->SetPathName(u"path_settings"_s);
    aAbout->SetPathName(u"path_about"_s);
    aCustomGraphQL->SetPathName(u"path_view"_s);
    // Four main items and About as the footer; the GraphQL console has no item.
    for (QAction* action : {aProducts, aCollections, aLocations, aSettings})
        FFrameNavMenu->AddItem(action);
    FFrameNavMenu->AddFooterItem(aAbout);
}

void TMainView::showEvent(QShowEvent* AEvent)
{
    TFormBase::showEvent(AEvent);
    // Shows sent by the window system are ignored, and FIsShown limits FormShow to the first
    // program-driven show.
    if (!FIsShown && !AEvent->spontaneous()) {
        FIsShown = true;
        FormShow();
    }
}

void TMainView::FormShow()
{
    const QString className = QString::fromLatin1(metaObject()->className());
    TViewFactory::LogStep(className, u"FormShow"_s);
    SplashMessage(u"Showing main view..."_s);
    PlaceOnDisplay();
    SendAppState(true);
    TViewFactory::LogStep(className, u"FormShow complete"_s);
}

void TMainView::PlaceOnDisplay()
{
    // Without a screen the window keeps the placement from the constructor.
    const QScreen* display = screen();
    if (!display)
        return;
    // The system's frame, where the window has one, lies on the display too.
    const QRect inner = geometry();
    const QRect outer = frameGeometry();
    // Frame sizes come from inner versus outer geometry: inner at 8, 31 and outer at 0, 0 give
    // left 8 and top 31.
    const QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                         outer.right() - inner.right(), outer.bottom() - inner.bottom());
    const TDisplay shownOn = TScreenHelper::HDisplayOf(display);
    const QSize room = shownOn.Workarea.size().toSize()
        - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
    // The minimum size shrinks to the room left on this display, so it cannot hold the window
    // larger than the work area.
    setMinimumSize(minimumSize().boundedTo(room));
    const QRect placed = PlacementFor(shownOn, size(), frame);
    resize(placed.size());
    move(placed.topLeft());
}

void TMainView::closeEvent(QCloseEvent* AEvent)
{
    TFormBase::closeEvent(AEvent);
    // A close that was refused, or a second close, does not run FormClose.
    if (AEvent->isAccepted() && !FIsClosed) {
        FIsClosed = true;
        FormClose();
    }
}

void TMainView::FormClose()
{
    const QString className = QString::fromLatin1(metaObject()->className());
    TViewFactory::LogStep(className, u"FormClose"_s);
    // A pending edit joins the mutation queue, which sends it before the
    // application ends.
    SavePendingEdits();
    SendAppState(false);
    // The close may come from within one of them (the settings view's "Exit",
    // a menu item's action): each goes once the call it is in has returned.
    for (QObject* view :
         std::initializer_list<QObject*> {FFrameSettings, FViewReleaseNotes, FFrameNavMenu})
        if (view)
            view->deleteLater();
    TViewFactory::LogStep(className, u"FormClose complete"_s);
}

void TMainView::SendAppState(bool AStart)
{
    TGoogleAnalyticTracker& tracker = GoogleAnalyticTracker();
    // A close sends only the close event; a start also sends screen information and the connection
    // count.
    if (!AStart) {
        tracker.SendEvent(TGAEventActions::CloseApp, TCore::ApplicationTitle());
        return;
    }
    tracker.SendEvent(TGAEventActions::StartApp, TCore::ApplicationTitle());
    tracker.SendScreenInfo();
    // The count is sent only when at least one connection exists.
    if (const int count = AppSettings()->GetCount(); count > 0)
        tracker.SendCountEvent(u"Connections"_s, count);
}

// --- Messages -------------------------------------------------------------------

void TMainView::RunApp(TAppRunMode AMode)
{
    // A start on the connection that was active already activates none.
    if (const TConfigItem* active = AppSettings()->GetActiveConfig())
        LabelConfig->setText(active->ConfigName());
    // The first-run and settings modes open settings in the matching mode; Data opens Products
    // through the menu when it exists, else by triggering the action.
    switch (AMode) {
    case TAppRunMode::FirstRun:
        ShowSettings(TAppSettingsMode::FirstRun);
        break;
    case TAppRunMode::Settings:
        ShowSettings(TAppSettingsMode::Normal);
        break;
    case TAppRunMode::Data:
        if (FFrameNavMenu)
            FFrameNavMenu->ExecuteItem(aProducts);
        else
            aProducts->trigger();
        break;
    }
}

void TMainView::ConfigActivate(const QString& AConfigName)
{
    // The store connection used so far is still in force here: the core
    // subscribed after this window, and applies the new one afterwards.
    SavePendingEdits();
    // Emptying the cache makes each screen be made anew, on the new connection, the next time it
    // is shown.
    FActiveView = nullptr;
    FChildViews.Clear();
    LabelConfig->setText(AConfigName);
}

void TMainView::SavePendingEdits()
{
    // Only cached screens whose view model supports IViewModelChanges are processed; a failure is
    // logged and reported, and the loop goes on with the rest.
    for (const TFrameBase* view : FChildViews.Values()) {
        auto* viewModel = view->CastViewModelAs<IViewModelChanges>();
        if (!viewModel)
            continue;
        try {
            viewModel->AutoProcessChanges();
        } catch (const std::exception& E) {
            Log::Exception(E, u"TMainView.SavePendingEdits"_s);
            if (const std::shared_ptr<IQzNotificationCenter> centre
                = TFrameBase::NotificationCenter())
                centre->ShowError(u"The changes could not be saved: "_s
                                  + QString::fromUtf8(E.what()));
        }
    }
}

void TMainView::SetThrottlePoints(int APoints)
{
    // CThrottleText receives the points as its first argument.
    LabelThrottle->SetText(CThrottleText.arg(APoints));
}

// --- Screens and content views ------------------------------------------------------

void TMainView::ShowChildView(const QString& AClassName)
{
    // A visible screen of the same class stays as it is; any other visible screen is hidden first.
    if (FActiveView && !FActiveView->isHidden()) {
        if (FActiveView->TagString() == AClassName)
            return;
        FActiveView->Hide();
    }
    SplashMessage(u"Showing %1 ..."_s.arg(AClassName));
    // An unknown class leaves FActiveView null, and since the old screen is already hidden,
    // nothing is shown.
    FActiveView = GetChildView(AClassName);
    if (FActiveView)
        FActiveView->Show();
}

TFrameBase* TMainView::GetChildView(const QString& AClassName)
{
    // A cached screen is reused, keeping its state between visits.
    if (TFrameBase* view = FChildViews.Value(AClassName))
        return view;
    const TChildViewClass viewClass = TChildView::GetChildViewClass(AClassName);
    if (viewClass.IsEmpty())
        return nullptr;
    // Without the style's client area the screen is parented to the window and is not in any
    // layout.
    TFrameBase* view = viewClass.Create(FClient ? FClient.data() : this);
    // The tag is what ShowChildView compares to recognise the screen already shown.
    view->SetTagString(AClassName);
    if (FClient)
        FClient->layout()->addWidget(view);
    FChildViews.Add(AClassName, view);
    return view;
}

void TMainView::AddContentView(TViewContent* AView)
{
    // Each content view reports its hide through ContentViewClose.
    AView->SetOnHide([this](TFrameBase* ASender) { ContentViewClose(ASender); });
    if (FContent) {
        AView->setParent(FContent);
        FContent->layout()->addWidget(AView);
    } else {
        // Without the content area the view lies directly on the window.
        AView->setParent(this);
    }
}

void TMainView::OpenContent(TViewContent* AView)
{
    // The content layer is shown and raised over the screens before the view itself.
    if (FContent) {
        FContent->show();
        FContent->raise();
    }
    AView->Show();
}

void TMainView::ShowSettings(TAppSettingsMode AMode)
{
    if (!FFrameSettings) {
        // The settings view is made once and reused for every later opening.
        FFrameSettings = TViewFactory::Create<TViewSettings>();
        AddContentView(FFrameSettings);
    }
    // The menu is hidden while a content view is open, and ContentViewClose shows it again.
    if (FMenuLayout)
        FMenuLayout->hide();
    FFrameSettings->ViewModel().SetSettingsMode(AMode);
    OpenContent(FFrameSettings);
}

void TMainView::ShowReleaseNotes()
{
    if (!FViewReleaseNotes) {
        FViewReleaseNotes = TViewFactory::Create<TViewReleaseNotes>();
        AddContentView(FViewReleaseNotes);
    }
    OpenContent(FViewReleaseNotes);
    if (FMenuLayout)
        FMenuLayout->hide();
}

void TMainView::ContentViewClose(TFrameBase* ASender)
{
    if (FMenuLayout)
        FMenuLayout->show();
    // The content area lies over the screens only while a view is open in it.
    bool otherOpen = false;
    // otherOpen is true when a content view other than the one closing is still shown.
    for (const TFrameBase* view : {static_cast<TFrameBase*>(FFrameSettings.data()),
                                   static_cast<TFrameBase*>(FViewReleaseNotes.data())})
        otherOpen = otherOpen || (view && view != ASender && !view->isHidden());
    // The content layer is hidden only when no content view is left open.
    if (FContent && !otherOpen)
        FContent->hide();
    // The screen under the content is reported as viewed again; with no screen yet, Products
    // opens.
    if (FActiveView)
        GoogleAnalyticTracker().SendScreen(
            QString::fromLatin1(FActiveView->metaObject()->className()));
    else if (FFrameNavMenu)
        FFrameNavMenu->ExecuteItem(aProducts);
    else
        aProducts->trigger();
}

void registerMainView()
{
    // The core receives a factory that returns the window as an owning pointer.
    TCore::RegisterMainView(
        [] { return std::unique_ptr<QWidget>(TViewFactory::Create<TMainView>()); });
}
