/*
 * Builds the settings view's widgets in code, wires its actions and keeps its pages in step with
 * the view model's working copy. pnlClient holds lViewData by geometry, not by a layout. A resize
 * filter and ApplyLayout place it. Programmatic changes of the connection combo run under an
 * FConfigNameChange skip scope, so only the user's choice reaches ConfigNameChange. That handler
 * writes the pages into the old connection before activating the new one. The connection handlers
 * end by refreshing the action states through UpdateActions.
 */
#include "View.Settings.h"

#include "Frame.Auth.h"
#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Style.Path.h"
#include "Qz.Logs.h"
#include "Shopify.Core.h"
#include "Shopify.Dialogs.h"
#include "Shopify.FMX.Classes.h"
#include "Shopify.Settings.h"
#include "Shopify.ViewModel.Settings.h"

#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

using namespace Qt::StringLiterals;

namespace {

constexpr int CLogoMarkSize = 48;

// Three dots across a 16 x 16 box: the menu of further actions.
const QString CMoreIcon
    = u"M3 6.5 C3.83 6.5 4.5 7.17 4.5 8 C4.5 8.83 3.83 9.5 3 9.5 C2.17 9.5 1.5 8.83 1.5 8 "
      u"C1.5 7.17 2.17 6.5 3 6.5 Z M8 6.5 C8.83 6.5 9.5 7.17 9.5 8 C9.5 8.83 8.83 9.5 8 9.5 "
      u"C7.17 9.5 6.5 8.83 6.5 8 C6.5 7.17 7.17 6.5 8 6.5 Z M13 6.5 C13.83 6.5 14.5 7.17 14.5 8 "
      u"C14.5 8.83 13.83 9.5 13 9.5 C12.17 9.5 11.5 8.83 11.5 8 C11.5 7.17 12.17 6.5 13 6.5 Z"_s;

QWidget* NewLayoutWidget(const QString& AName, QWidget* AParent)
{
    auto* widget = new QWidget(AParent);
    widget->setObjectName(AName);
    return widget;
}

// Zero margins, so the spacing comes only from the parents' padding and ASpacing.
template <class TLayout> TLayout* NewLayout(QWidget* AWidget, int ASpacing)
{
    auto* layout = new TLayout(AWidget);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(ASpacing);
    return layout;
}

QPushButton* NewButton(const QString& AName, const QString& AText, int AWidth, QWidget* AParent)
{
    auto* button = new QPushButton(AText, AParent);
    button->setObjectName(AName);
    button->setFixedSize(AWidth, TViewSettings::CRowHeight);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

QAction* NewAction(const QString& AName, const QString& ACaption, QObject* AOwner)
{
    auto* action = new QAction(ACaption, AOwner);
    action->setObjectName(AName);
    return action;
}

// The logo mark, drawn from the application's logo at the screen's pixel ratio.
QLabel* NewLogoMark(QWidget* AParent)
{
    auto* mark = new QLabel(AParent);
    mark->setObjectName(u"lLogoMark"_s);
    mark->setFixedSize(CLogoMarkSize, CLogoMarkSize);
    // The pixmap holds ratio times as many pixels while the painter works in 48 x 48 logical
    // units: at a ratio of 2 it is 96 x 96 device pixels. The ratio is read from AParent when the
    // mark is built.
    const qreal ratio = AParent->devicePixelRatioF();
    QPixmap picture(QSize(CLogoMarkSize, CLogoMarkSize) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    QSvgRenderer(u":/styles/logo.svg"_s)
        .render(&painter, QRectF(0, 0, CLogoMarkSize, CLogoMarkSize));
    painter.end();
    mark->setPixmap(picture);
    return mark;
}

} // namespace

TViewSettings::TViewSettings(QWidget* AOwner)
    : TViewContent(AOwner)
    , FViewModel(std::make_unique<TViewModelSettings>())
{
    // The view model calls back into the view to move data between the pages and the copy. The
    // lambdas capture this, and the view model is owned by the view.
    FViewModel->SetOnSettingsToControls([this](TViewModelSettings&) { SettingsToControls(); });
    FViewModel->SetOnControlsToSettings([this](TViewModelSettings&) { ControlsToSettings(); });
    connect(FViewModel.get(), &TViewModelSettings::settingsModeChanged, this,
            &TViewSettings::SettingsModeChanged);

    // The actions must exist before the Build methods run, because BuildContent and BuildFooter
    // hand aAddNew and aApply to HNewActionButton.
    aCancel = NewAction(u"aCancel"_s, u"Cancel"_s, this);
    aApply = NewAction(u"aApply"_s, u"Save && Connect"_s, this);
    aAddNew = NewAction(u"aAddNew"_s, u"Add new connection"_s, this);
    aRename = NewAction(u"aRename"_s, u"Rename selected connection"_s, this);
    aDelete = NewAction(u"aDelete"_s, u"Delete selected connection"_s, this);

    // lViewData becomes a child of pnlClient outside any layout. The event filter catches
    // pnlClient's resizes so that PlaceViewData can place it.
    pnlClient = NewLayoutWidget(u"pnlClient"_s, lClient);
    pnlClient->setAttribute(Qt::WA_StyledBackground);
    pnlClient->setContentsMargins(CPadding, CPadding, CPadding, CPadding);
    pnlClient->installEventFilter(this);
    lClient->layout()->addWidget(pnlClient);

    lViewData = NewLayoutWidget(u"lViewData"_s, pnlClient);
    auto* rows = NewLayout<QVBoxLayout>(lViewData, CGap);
    BuildHeader(lViewData);
    rows->addWidget(lHeader);
    auto* middle = NewLayout<QHBoxLayout>(new QWidget(lViewData), CGap);
    middle->parentWidget()->setObjectName(u"lMiddle"_s);
    BuildMenu(middle->parentWidget());
    middle->addWidget(lMenu);
    BuildContent(middle->parentWidget());
    middle->addWidget(lContent, 1);
    rows->addWidget(middle->parentWidget(), 1);
    BuildFooter(lViewData);
    rows->addWidget(lFooter);

    pmActions = new QMenu(this);
    pmActions->setObjectName(u"pmActions"_s);
    pmActions->addAction(aRename);
    pmActions->addAction(aDelete);

    connect(btnBack, &QPushButton::clicked, this, &TViewSettings::Leave);
    connect(aCancel, &QAction::triggered, this, &TViewSettings::Leave);
    connect(aApply, &QAction::triggered, this, &TViewSettings::Apply);
    connect(aAddNew, &QAction::triggered, this, &TViewSettings::AddNew);
    connect(aRename, &QAction::triggered, this, &TViewSettings::Rename);
    connect(aDelete, &QAction::triggered, this, &TViewSettings::Delete);
    connect(btnMore, &QPushButton::clicked, this, &TViewSettings::ShowActions);
    connect(cbConfigName, &QComboBox::currentIndexChanged, this, &TViewSettings::ConfigNameChange);
    // Menu rows and tabs are matched by index. This holds because AddPage always adds one of each.
    connect(lbMenu, &QListWidget::currentRowChanged, tcPages, &QTabWidget::setCurrentIndex);

    AddPage(u"Store connection"_s, u"path_store_connection"_s,
            TFrameBaseSettingsClass::Of<TFrameAuth>());
    // Selecting row 0 after the first page exists shows its tab through the connection above.
    lbMenu->setCurrentRow(0);
    TListBoxHotTrack::Instance().ApplyHotTrack(lbMenu, u"list.item.menu.hover"_s, QString());
    ApplyLayout();
    UpdateActions();
}

TViewSettings::~TViewSettings()
{
    // Undoes the constructor's hot tracking while lbMenu still exists.
    TListBoxHotTrack::Instance().Remove(lbMenu);
    // The pages go before the view model they point at.
    qDeleteAll(std::exchange(FPages, {}));
}

void TViewSettings::BuildHeader(QWidget* AParent)
{
    lHeader = NewLayoutWidget(u"lHeader"_s, AParent);
    lHeader->setFixedHeight(CRowHeight);
    auto* layout = NewLayout<QHBoxLayout>(lHeader, 0);
    btnBack = NewButton(u"btnBack"_s, u"Back"_s, 150, lHeader);
    layout->addWidget(btnBack);
    layout->addStretch();
}

void TViewSettings::BuildMenu(QWidget* AParent)
{
    lMenu = NewLayoutWidget(u"lMenu"_s, AParent);
    lMenu->setFixedWidth(CMenuWidth);
    auto* layout = NewLayout<QVBoxLayout>(lMenu, CGap);
    lblMenu = new QLabel(u"Settings"_s, lMenu);
    lblMenu->setObjectName(u"lblMenu"_s);
    layout->addWidget(lblMenu);
    lbMenu = new QListWidget(lMenu);
    lbMenu->setObjectName(u"lbMenu"_s);
    lbMenu->setFocusPolicy(Qt::NoFocus);
    lbMenu->setFrameShape(QFrame::NoFrame);
    lbMenu->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    layout->addWidget(lbMenu, 1);
}

void TViewSettings::BuildContent(QWidget* AParent)
{
    lContent = NewLayoutWidget(u"lContent"_s, AParent);
    auto* layout = NewLayout<QVBoxLayout>(lContent, CGap);

    lConfigList = NewLayoutWidget(u"lConfigList"_s, lContent);
    lConfigList->setFixedHeight(CRowHeight);
    auto* listLayout = NewLayout<QHBoxLayout>(lConfigList, 10);
    lblConfigName = new QLabel(u"Name"_s, lConfigList);
    lblConfigName->setObjectName(u"lblConfigName"_s);
    listLayout->addWidget(lblConfigName);
    cbConfigName = new TQzComboBox(lConfigList);
    cbConfigName->setObjectName(u"cbConfigName"_s);
    cbConfigName->setFixedHeight(CRowHeight);
    listLayout->addWidget(cbConfigName, 1);
    btnNewConnection = HNewActionButton(u"btnNewConnection"_s, aAddNew, 150, lConfigList);
    listLayout->addWidget(btnNewConnection);
    lAdvActions = NewLayoutWidget(u"lAdvActions"_s, lConfigList);
    lAdvActions->setFixedSize(CRowHeight, CRowHeight);
    btnMore = NewButton(u"btnMore"_s, QString(), CRowHeight, lAdvActions);
    auto* moreIcon = new TStylePath(u"ImgPath"_s, btnMore);
    moreIcon->SetData(CMoreIcon);
    // (32 - 16) / 2 = 8 centres the 16 x 16 icon in the 32-px square button.
    moreIcon->setGeometry(8, 8, 16, 16);
    listLayout->addWidget(lAdvActions);
    layout->addWidget(lConfigList);

    lLogo = NewLayoutWidget(u"lLogo"_s, lContent);
    lLogo->setFixedHeight(CLogoHeight);
    auto* logoLayout = NewLayout<QHBoxLayout>(lLogo, 12);
    logoLayout->addStretch();
    logoLayout->addWidget(NewLogoMark(lLogo));
    auto* logoText = new QLabel(u"Crateline"_s, lLogo);
    logoText->setObjectName(u"lLogoText"_s);
    logoLayout->addWidget(logoText);
    logoLayout->addStretch();
    layout->addWidget(lLogo);

    tcPages = new QTabWidget(lContent);
    tcPages->setObjectName(u"tcPages"_s);
    // With the tab bar hidden, pages are switched only through lbMenu.
    tcPages->tabBar()->hide();
    tcPages->setDocumentMode(true);
    layout->addWidget(tcPages, 1);
}

void TViewSettings::BuildFooter(QWidget* AParent)
{
    lFooter = NewLayoutWidget(u"lFooter"_s, AParent);
    lFooter->setFixedHeight(CFooterHeight);
    NewLayout<QVBoxLayout>(lFooter, 0);
    pnlFooter = NewLayoutWidget(u"pnlFooter"_s, lFooter);
    pnlFooter->setAttribute(Qt::WA_StyledBackground);
    lFooter->layout()->addWidget(pnlFooter);
    auto* layout = NewLayout<QHBoxLayout>(pnlFooter, 10);
    layout->setContentsMargins(CFooterPadding, CFooterPadding, CFooterPadding, CFooterPadding);
    btnApply = HNewActionButton(u"btnApply"_s, aApply, 120, pnlFooter);
    layout->addWidget(btnApply);
    btnCancel = HNewActionButton(u"btnCancel"_s, aCancel, 70, pnlFooter);
    layout->addWidget(btnCancel);
    layout->addSpacing(6);
    edtFooterText = new QLabel(
        u"Specify API credentials (Shopify private app) and connect to your Shopify store."_s,
        pnlFooter);
    edtFooterText->setObjectName(u"edtFooterText"_s);
    layout->addWidget(edtFooterText, 1);
}

void TViewSettings::InitStyleLookups()
{
    TViewContent::InitStyleLookups();
    TControlHelper::HSetStyleLookup(pnlClient, u"pushpanel"_s);
    TControlHelper::HSetStyleLookup(btnBack, u"button.back"_s);
    TControlHelper::HSetStyleLookup(lbMenu, u"list.box.menu"_s);
    TControlHelper::HSetStyleLookup(btnNewConnection, u"button.green"_s);
    TControlHelper::HSetStyleLookup(btnMore, u"button.more"_s);
    TControlHelper::HSetStyleLookup(pnlFooter, u"container.with.border"_s);
    TControlHelper::HSetStyleLookup(btnApply, u"button.green"_s);
}

void TViewSettings::AddPage(const QString& ACaption, const QString& AIconName,
                            const TFrameBaseSettingsClass& APageClass)
{
    auto* item = new TQzListBoxItem(lbMenu);
    item->SetItemHeight(CMenuItemHeight);
    item->SetText(ACaption);
    item->SetImagePathName(AIconName);

    // A tab is added even without a page class, holding only a stretch, so the tab index stays
    // equal to the menu row.
    auto* tab = new QWidget;
    auto* tabLayout = NewLayout<QVBoxLayout>(tab, 0);
    tcPages->addTab(tab, ACaption);
    if (APageClass.IsEmpty()) {
        tabLayout->addStretch();
        return;
    }
    // The page is made without a parent, given the view model, then placed in its tab. Only pages
    // made from a class enter FPages, so an index in FPages can differ from the page's tab index.
    TFrameBaseSettings* page = APageClass.Create(nullptr);
    page->SetViewModel(FViewModel.get());
    page->setParent(tab);
    tabLayout->addWidget(page);
    tabLayout->addStretch();
    // Edits in a page re-evaluate the actions, so Save && Connect becomes enabled once the copy
    // has changed.
    connect(page, &TFrameBaseSettings::settingsChanged, this, &TViewSettings::UpdateActions);
    page->Show();
    FPages.append(page);
}

void TViewSettings::SettingsToControls()
{
    for (TFrameBaseSettings* page : std::as_const(FPages))
        page->SettingsToControls(FViewModel->GetActiveConfig());
}

void TViewSettings::ControlsToSettings()
{
    for (TFrameBaseSettings* page : std::as_const(FPages))
        page->ControlsToSettings(FViewModel->GetActiveConfig());
}

void TViewSettings::DoShow()
{
    TViewContent::DoShow();
    // RestoreSettings must take the fresh copy before the list and the pages are filled from it.
    // In the first-run layout, AddNewConnection then adds and selects the first connection and
    // fills the pages again. If the view model refuses that name, nothing more happens there.
    FViewModel->RestoreSettings();
    RefillConfigList();
    SettingsToControls();
    if (FViewModel->GetSettingsMode() == TAppSettingsMode::FirstRun)
        AddNewConnection(CFirstConfigName);
    UpdateActions();
}

bool TViewSettings::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Only pnlClient's resizes are acted on. Every event still passes on to the base filter.
    if (AWatched == pnlClient && AEvent->type() == QEvent::Resize)
        PlaceViewData();
    return TViewContent::eventFilter(AWatched, AEvent);
}

void TViewSettings::SettingsModeChanged()
{
    // The layout goes first, so the pages update with the new mode's parts already shown or
    // hidden.
    ApplyLayout();
    for (TFrameBaseSettings* page : std::as_const(FPages))
        page->UpdateView();
}

void TViewSettings::ApplyLayout()
{
    // Any mode other than Normal gets the first-run parts: only the logo shows, and the box takes
    // CFirstRunSize.
    const bool normal = FViewModel->GetSettingsMode() == TAppSettingsMode::Normal;
    lHeader->setVisible(normal);
    lMenu->setVisible(normal);
    lConfigList->setVisible(normal);
    lFooter->setVisible(normal);
    lLogo->setVisible(!normal);
    FViewDataSize = normal ? CNormalSize : CFirstRunSize;
    PlaceViewData();
}

void TViewSettings::PlaceViewData()
{
    // With a 1000 x 700 contents rect, the normal box is 900 x 600 at x + 50 on the top edge, and
    // the first-run box of 600 x 400 lands at x + 200, y + 150. An 800 x 500 rect shrinks the
    // normal box to 800 x 500 at its corner.
    const QRect area = pnlClient->contentsRect();
    const QSize size = FViewDataSize.boundedTo(area.size());
    const bool firstRun = FViewModel->GetSettingsMode() == TAppSettingsMode::FirstRun;
    const int x = area.x() + (area.width() - size.width()) / 2;
    const int y = firstRun ? area.y() + (area.height() - size.height()) / 2 : area.y();
    lViewData->setGeometry(x, y, size.width(), size.height());
}

void TViewSettings::RefillConfigList()
{
    QStringList names;
    // Clearing and filling the combo run unheard, so its passing index changes never reach
    // ConfigNameChange.
    FViewModel->RefillConfigNames(&names);
    {
        const TSkipChangeScope unheard(FConfigNameChange);
        cbConfigName->clear();
        cbConfigName->addItems(names);
    }
    SelectActiveConfig();
}

void TViewSettings::SelectActiveConfig()
{
    const TSkipChangeScope unheard(FConfigNameChange);
    // Without an active connection, or when its name is not listed, findText or the test gives -1
    // and the combo shows no choice.
    cbConfigName->setCurrentIndex(FViewModel->GetActiveConfig()
                                      ? cbConfigName->findText(FViewModel->GetActiveConfigName())
                                      : -1);
}

void TViewSettings::ConfigNameChange(int AIndex)
{
    // Changes made by the code itself, under a skip scope, end here.
    if (!FConfigNameChange.CanUpdate())
        return;
    // The pages are written into the connection that is still active before switching, so its
    // edits survive the switch.
    if (!TryControlsToSettings()) {
        // The page keeps what was typed; the connection stays the active one.
        SelectActiveConfig();
        return;
    }
    FViewModel->ActivateConfig(cbConfigName->itemText(AIndex));
    SettingsToControls();
    UpdateActions();
}

bool TViewSettings::TryControlsToSettings()
{
    try {
        ControlsToSettings();
        return true;
    } catch (const EArgumentException& E) {
        Log::w(u"TViewSettings: "_s + E.Message());
        TFrameBaseSettings::ShowError(E.Message());
        return false;
    }
}

void TViewSettings::AddNew()
{
    // What was typed for the active connection stays with it.
    if (!TryControlsToSettings())
        return;
    // Offers one empty input row. The validator can refuse a name, and the accept callback adds
    // the typed one.
    TAppDialogs::InputDialog(
        this, u"New connection name"_s, {u"Connection name"_s}, {QString()},
        [this](TAppDialogs* ASender) { AddNewConnection(ASender->GetValue(0)); },
        [this](TAppDialogs* ASender, bool& AResult, QString& AMessage) {
            ValidateConfigName(ASender, AResult, AMessage);
        });
}

void TViewSettings::Rename()
{
    // Without an active connection there is nothing to rename. The dialog starts from the
    // connection's current name.
    if (!FViewModel->GetActiveConfig())
        return;
    TAppDialogs::InputDialog(
        this, u"Rename connection"_s, {u"Connection name"_s}, {FViewModel->GetActiveConfigName()},
        [this](TAppDialogs* ASender) { RenameConnection(ASender->GetValue(0)); },
        [this](TAppDialogs* ASender, bool& AResult, QString& AMessage) {
            ValidateConfigName(ASender, AResult, AMessage);
        });
}

void TViewSettings::Delete()
{
    // The scope covers the whole method, so refilling and reselecting the combo never run
    // ConfigNameChange, which would write the pages into a connection while the list changes.
    const TSkipChangeScope unheard(FConfigNameChange);
    if (FViewModel->DeleteConfig()) {
        RefillConfigList();
        // After a delete, the first listed connection is chosen in the combo and activated in the
        // view model. With an empty list, only the combo index is set.
        cbConfigName->setCurrentIndex(0);
        if (cbConfigName->count() > 0)
            FViewModel->ActivateConfig(cbConfigName->itemText(0));
    }
    // The pages then show whichever connection is active, also when the view model refused the
    // delete.
    SettingsToControls();
    UpdateActions();
}

void TViewSettings::AddNewConnection(const QString& AName)
{
    const TSkipChangeScope unheard(FConfigNameChange);
    if (!FViewModel->AddNewConfig(AName))
        return;
    // The new name is appended and selected unheard. The pages are then filled from the active
    // connection.
    cbConfigName->addItem(AName);
    cbConfigName->setCurrentIndex(cbConfigName->count() - 1);
    SettingsToControls();
    UpdateActions();
}

void TViewSettings::RenameConnection(const QString& AName)
{
    const TSkipChangeScope unheard(FConfigNameChange);
    // The refill reselects the active connection under its new name.
    if (FViewModel->RenameConfig(AName))
        RefillConfigList();
    UpdateActions();
}

void TViewSettings::ValidateConfigName(TAppDialogs* ASender, bool& AResult, QString& AMessage) const
{
    // Without a sender or an input row, AResult is left as the dialog set it.
    if (!ASender || ASender->RowCount() == 0)
        return;
    AResult = FViewModel->CheckConfigName(ASender->GetValue(0), AMessage);
}

void TViewSettings::ShowActions()
{
    // Opens at btnMore's bottom-left corner moved down by CActionsMenuOffset: a 32-px button puts
    // the menu 37 px below its top.
    pmActions->popup(btnMore->mapToGlobal(QPoint(0, btnMore->height() + CActionsMenuOffset)));
}

void TViewSettings::Apply()
{
    // The view hides only when the test passed and the copy was saved. Otherwise it stays with its
    // edits.
    if (TFrameBaseSettings::TestAndSave(*FViewModel))
        Hide();
}

void TViewSettings::Leave()
{
    // Without a store in use (its start-up test failed, or its database would
    // not open) the screens behind the view would have no data to show: the
    // active connection is applied first, without a test, and the view stays
    // when that fails (the core has said why).
    if (const auto core = std::dynamic_pointer_cast<TCore>(Core); core && !core->IsStoreInUse()) {
        // Reads the application's settings here, not the view model's working copy.
        if (!AppSettings()->GetActiveConfig()) {
            TFrameBaseSettings::ShowError(CNoActiveConfigMessage);
            return;
        }
        if (!core->ApplyConfig(false))
            return;
    }
    Hide();
}

void TViewSettings::UpdateActions()
{
    // Rename needs an active connection and Delete needs at least two, so the last connection
    // cannot be deleted from the menu.
    aApply->setEnabled(FViewModel->IsSettingsChange());
    aRename->setEnabled(FViewModel->GetActiveConfig() != nullptr);
    aDelete->setEnabled(FViewModel->GetConfigCount() > 1);
}
