/*
 * Builds the side navigation menu as one column: a top bar with the expand/collapse button, the
 * logo, a notice block whose only page announces a new version, the items, a demo panel and a
 * footer with the app's version. Each item is a TNavMenuItem bound to a QAction; clicking it
 * triggers the action and marks the item active, unless the action's "Tag" carries the keep-active
 * flag. Expanding or collapsing changes the frame's width and swaps the style lookups between full
 * and small variants. A TMessageIsNewVersion makes the download page visible, and UpdateButtons
 * then shows the block; a timer slides between pages while more than one is visible.
 */
#include "Frame.NavMenu.h"

#include "Qz.FMX.Actions.h"
#include "Qz.FMX.Analytics.Google.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Style.Path.h"
#include "Qz.Logs.h"
#include "Qz.Messaging.h"
#include "Qz.SysUtils.Values.h"
#include "Shopify.CheckNewVersion.h"
#include "Shopify.Messaging.h"

#include <QtCore/QPropertyAnimation>
#include <QtCore/QTimer>
#include <QtGui/QAction>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStackedWidget>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The action's flag: it runs without becoming the active item.
constexpr quint32 CFlagKeepActiveItem = 1;

// Lookup names for full-width items, their small variants used while the menu is collapsed (chosen
// by ItemStyle), and the two styles of the notice block's page dots.
const QString CItemStyle = u"menu.item.style"_s;
const QString CItemActiveStyle = u"menu.item.active.style"_s;
const QString CItemSmallStyle = u"menu.item.small.style"_s;
const QString CItemSmallActiveStyle = u"menu.item.small.active.style"_s;
const QString CDotActive = u"button.dot.active"_s;
const QString CDotNonActive = u"button.dot.non.active"_s;

// Fixed heights in pixels. CBlockHeightWithDots is CBlockHeight plus the dots row and the block's
// spacing above it: 97 + 8 + 16 = 121.
constexpr int CTopHeight = 52;
constexpr int CLogoHeight = 48;
constexpr int CBlockHeight = 97;
constexpr int CBlockHeightWithDots = 121;
constexpr int CBlockPadding = 16;
constexpr int CDotsHeight = 8;
constexpr int CDemoHeight = 108;
constexpr int CDemoSmallHeight = 33;
constexpr int CFooterHeight = 76;
constexpr int CVersionHeight = 24;
constexpr int CSlideMs = 250;

// The menu's own icons, 16 x 16 path data: the logo mark (a crate on a
// rounded square, in two colours) and the chevrons of the expand button.
const QString CLogoBack = u"M3 0 H13 C14.7 0 16 1.3 16 3 V13 C16 14.7 14.7 16 13 16 H3 "
                          u"C1.3 16 0 14.7 0 13 V3 C0 1.3 1.3 0 3 0 Z"_s;
const QString CLogoCrate = u"M8 3.4 L12.6 5.7 L8 8 L3.4 5.7 Z M3.4 6.9 L7.4 8.9 V13.2 L3.4 11.2 Z "
                           u"M8.6 8.9 L12.6 6.9 V11.2 L8.6 13.2 Z"_s;
const QString CCollapseIcon = u"M7.6 3 L8.8 4.2 L5 8 L8.8 11.8 L7.6 13 L2.6 8 Z "
                              u"M12.6 3 L13.8 4.2 L10 8 L13.8 11.8 L12.6 13 L7.6 8 Z"_s;
const QString CExpandIcon = u"M3.4 3 L8.4 8 L3.4 13 L2.2 11.8 L6 8 L2.2 4.2 Z "
                            u"M8.4 3 L13.4 8 L8.4 13 L7.2 11.8 L11 8 L7.2 4.2 Z"_s;

// A layout of AOwner without margins unless given, and with ASpacing between
// its items.
template <class TLayout>
TLayout* NewLayout(QWidget* AOwner, int ASpacing = 0, const QMargins& AMargins = {})
{
    // Built with its owner, the layout becomes that widget's layout.
    auto* layout = new TLayout(AOwner);
    layout->setContentsMargins(AMargins);
    layout->setSpacing(ASpacing);
    return layout;
}

// A transparent holder whose layout keeps AControl at AMargins from its
// edges: the space around a control, which box layouts do not keep per item.
QBoxLayout* AddWithMargins(QBoxLayout* AParentLayout, QWidget* AControl, const QMargins& AMargins)
{
    // The holder has no parent until the parent layout adopts it. Its fixed vertical policy keeps
    // it at its control's height, so spare height goes to the items. SetExpanded changes the
    // margins of the returned layout, and UpdateButtons shows or hides that layout's parentWidget,
    // the holder.
    auto* holder = new QWidget;
    holder->setObjectName(AControl->objectName() + u"Margins"_s);
    holder->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto* layout = NewLayout<QVBoxLayout>(holder, 0, AMargins);
    layout->addWidget(AControl);
    AParentLayout->addWidget(holder);
    return layout;
}

// Top and bottom margins stay as they are; SetExpanded toggles between 20 and 10 on both sides.
void SetLeftRightMargins(QBoxLayout* ALayout, int AValue)
{
    QMargins margins = ALayout->contentsMargins();
    margins.setLeft(AValue);
    margins.setRight(AValue);
    ALayout->setContentsMargins(margins);
}

QWidget* NewControl(const QString& AName, QWidget* AParent)
{
    auto* control = new QWidget(AParent);
    control->setObjectName(AName);
    return control;
}

QLabel* NewLabel(const QString& AName, const QString& AText, QWidget* AParent)
{
    auto* label = new QLabel(AText, AParent);
    label->setObjectName(AName);
    // Captions are shown as they are, never read as rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

} // namespace

// ---------------------------------------------------------------------------
// TNavMenuButton

TNavMenuButton::TNavMenuButton(QWidget* AParent)
    : TStyledWidget(AParent)
    , FImgPath(new TStylePath(u"ImgPath"_s, this))
    , FText(NewLabel(u"text"_s, QString(), this))
{
    // Starts hidden; PlaceParts checks whether the path is shown to decide if the text leaves room
    // for it.
    FImgPath->hide();
    // Clicks pass through the label to the button beneath it.
    FText->setAttribute(Qt::WA_TransparentForMouseEvents);
    AddStylePart(FImgPath);
    AddStylePart(FText);
    setCursor(Qt::PointingHandCursor);
}

TNavMenuButton::~TNavMenuButton()
{
    TComponentHelper::HDestroying(this);
}

QString TNavMenuButton::Caption() const
{
    return FText->text();
}

void TNavMenuButton::SetCaption(const QString& AValue)
{
    FText->setText(AValue);
    // The accessible name follows the caption.
    setAccessibleName(AValue);
    PlaceParts();
}

void TNavMenuButton::SetTagString(const QString& AValue)
{
    FTagString = AValue;
    ApplyIcon();
}

void TNavMenuButton::SetIconData(const QString& AData)
{
    FIconData = AData;
    ApplyIcon();
}

void TNavMenuButton::SetPlacement(const TPlacement& AValue)
{
    FPlacement = AValue;
    PlaceParts();
}

bool TNavMenuButton::IsIconOnly() const
{
    const QString lookup = StyleLookup();
    // Whether the button shows only its icon depends on the lookup name alone:
    // "menu.item.small.active.style" contains ".small.", and "button.green.only.icon" ends with
    // ".only.icon", so both give true.
    return lookup.contains(u".small."_s) || lookup.endsWith(u".only.icon"_s);
}

void TNavMenuButton::ApplyStyle()
{
    ApplyIcon();
}

void TNavMenuButton::ApplyIcon()
{
    // Explicit path data wins over the icon named by the tag: the expand button uses SetIconData,
    // while the download button uses the tag "path_download".
    if (FIconData.isEmpty())
        TStylePathHelper::HSetPathIcon(this, FTagString);
    else
        TStylePathHelper::HSetPathData(this, FIconData);
    PlaceParts();
}

void TNavMenuButton::resizeEvent(QResizeEvent* AEvent)
{
    TStyledWidget::resizeEvent(AEvent);
    PlaceParts();
}

void TNavMenuButton::PlaceParts()
{
    // Read before the icon-only branch, which hides the text. Example: the 20 x 20 close button
    // with a 12 px icon gets top (20 - 12) / 2 = 4.
    const bool iconShown = !FImgPath->isHidden();
    const int size = FPlacement.IconSize;
    const int top = (height() - size) / 2;
    // In icon-only mode the icon is centred both ways and the text is hidden.
    if (IsIconOnly()) {
        FText->hide();
        FImgPath->setGeometry((width() - size) / 2, top, size, size);
        return;
    }
    FText->show();
    int left = FPlacement.IconInset;
    // With AlignRight the inset is measured from the right edge, so a 200 px wide button with a 16
    // px icon and inset 24 puts the icon at 200 - 24 - 16 = 160. Without any horizontal flag the
    // inset counts from the left.
    if (FPlacement.IconAlign & Qt::AlignRight)
        left = width() - FPlacement.IconInset - size;
    else if (FPlacement.IconAlign & Qt::AlignHCenter)
        left = (width() - size) / 2;
    FImgPath->setGeometry(left, top, size, size);
    // The label covers the whole button and is indented only while the icon is shown, so the text
    // alignment applies to the full width.
    const int textLeft = iconShown ? FPlacement.TextLeft : 0;
    FText->setContentsMargins(textLeft, 0, 0, 0);
    FText->setGeometry(0, 0, width(), height());
    FText->setAlignment(FPlacement.TextAlign | Qt::AlignVCenter);
}

// ---------------------------------------------------------------------------
// TNavMenuItem

TNavMenuItem::TNavMenuItem(QAction* AAction, QWidget* AParent)
    : TNavMenuButton(AParent)
    , FAction(AAction)
{
    // Items put a 20 px icon 30 px from the left, so it ends at 50, and start the text at 66,
    // leaving 16 px between them.
    TPlacement placement;
    placement.IconInset = 30;
    placement.IconSize = 20;
    placement.TextLeft = 66;
    placement.TextAlign = Qt::AlignLeft;
    SetPlacement(placement);
    // Caption and icon are taken again whenever the action changes; the direct call applies the
    // action's present state.
    if (FAction)
        connect(FAction, &QAction::changed, this, &TNavMenuItem::ActionChanged);
    ActionChanged();
}

QString TNavMenuItem::GetDefaultStyleLookupName() const
{
    return CItemStyle;
}

void TNavMenuItem::ActionChanged()
{
    if (!FAction)
        return;
    SetCaption(FAction->text());
    // Only a TQzAction supplies an icon, through its PathName; a plain QAction gives the caption
    // alone.
    if (const auto* action = qobject_cast<const TQzAction*>(FAction.data()))
        SetTagString(action->PathName());
}

// ---------------------------------------------------------------------------
// TFrameNavMenu

TFrameNavMenu::TFrameNavMenu(QWidget* AOwner)
    : TFrameBase(AOwner)
{
    // The frame starts at the expanded width; SetExpanded switches it between the two widths.
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(CExpandedWidth);
    RectClient = NewControl(u"RectClient"_s, lClient);
    RectClient->setAttribute(Qt::WA_StyledBackground);
    lClient->layout()->addWidget(RectClient);
    // A 1 px margin on every side of RectClient.
    lClient->layout()->setContentsMargins(1, 1, 1, 1);
    auto* column = NewLayout<QVBoxLayout>(RectClient);
    BuildTop(column);
    BuildLogo(column);
    BuildNoticeBlock(column);
    // The items, stacked from the top.
    auto* items = NewControl(u"Items"_s, RectClient);
    FItemsLayout = NewLayout<QVBoxLayout>(items);
    // The stretch comes first, and NewItem inserts each item ahead of it, so items stack from the
    // top in the order they were added.
    FItemsLayout->addStretch();
    // Stretch factor 1 gives this area the column's spare height; the other parts have fixed
    // heights.
    column->addWidget(items, 1);
    BuildDemo(column);
    BuildFooter(column);

    // The timer runs only while more than one notice page is visible (see UpdateButtons); each
    // timeout moves to the next page.
    SlideTimer = new QTimer(this);
    SlideTimer->setObjectName(u"SlideTimer"_s);
    SlideTimer->setInterval(CSlideInterval);

    connect(btnExpandCollapse, &QPushButton::clicked, this, &TFrameNavMenu::SetExpanded);
    connect(btnCloseNewVersionBlock, &QPushButton::clicked, this,
            &TFrameNavMenu::CloseNewVersionBlock);
    connect(btnDownload, &QPushButton::clicked, this, &TFrameNavMenu::DownloadClick);
    connect(SlideTimer, &QTimer::timeout, this, &TFrameNavMenu::SlideTimerTimer);

    // The subscription's id is kept so that the destructor can unsubscribe the handler that
    // captures this.
    FNewVersionSubscription
        = TMessageManager::DefaultManager().SubscribeToMessage<TMessageIsNewVersion>(
            [this](const TMessageIsNewVersion& AMessage) { MessageHandler(AMessage); });
}

void TFrameNavMenu::BuildTop(QBoxLayout* AColumn)
{
    // The expand button, and the window buttons of a style that carries none
    // of its own (hidden).
    lTop = NewControl(u"lTop"_s, RectClient);
    lTop->setFixedHeight(CTopHeight);
    auto* layout = NewLayout<QHBoxLayout>(lTop);
    btnExpandCollapse = new TNavMenuButton(lTop);
    btnExpandCollapse->setObjectName(u"btnExpandCollapse"_s);
    TNavMenuButton::TPlacement chevron;
    chevron.IconAlign = Qt::AlignRight;
    chevron.IconInset = 24;
    btnExpandCollapse->SetPlacement(chevron);
    btnExpandCollapse->SetIconData(CCollapseIcon);
    layout->addWidget(btnExpandCollapse);
    lSysButtons = NewControl(u"lSysButtons"_s, lTop);
    // Twelve pixels separate the window buttons from the expand button.
    auto* sysLayout = NewLayout<QHBoxLayout>(lSysButtons, 0, QMargins(12, 0, 0, 0));
    // Four 12 x 12 buttons in this order; InitStyleLookups pairs them by position with its list of
    // style names.
    for (const QString& name : {u"btnClose"_s, u"btnMin"_s, u"btnMax"_s, u"btnRes"_s}) {
        auto* button = new QPushButton(lSysButtons);
        button->setObjectName(name);
        button->setFixedSize(12, 12);
        sysLayout->addWidget(button);
    }
    lSysButtons->hide();
    layout->addWidget(lSysButtons);
    AColumn->addWidget(lTop);
}

void TFrameNavMenu::BuildLogo(QBoxLayout* AColumn)
{
    lLogo = NewControl(u"lLogo"_s, RectClient);
    lLogo->setFixedHeight(CLogoHeight);
    auto* layout = NewLayout<QHBoxLayout>(lLogo, 10);
    layout->addStretch();
    lAppIcon = NewControl(u"lAppIcon"_s, lLogo);
    // A 40 x 40 square (48 - 8) with the two path parts laid over its full rectangle, the back
    // drawn first.
    lAppIcon->setFixedSize(CLogoHeight - 8, CLogoHeight - 8);
    for (const auto& [partName, pathData] :
         {std::pair {u"LogoBack"_s, CLogoBack}, std::pair {u"LogoMark"_s, CLogoCrate}}) {
        auto* path = new TStylePath(partName, lAppIcon);
        path->SetData(pathData);
        path->setGeometry(lAppIcon->rect());
    }
    layout->addWidget(lAppIcon);
    lLogoText = NewLabel(u"lLogoText"_s, u"Crateline"_s, lLogo);
    layout->addWidget(lLogoText);
    layout->addStretch();
    // The expanded margins start at 40 on the left; after a toggle SetExpanded sets 30 (expanded)
    // or 18 (collapsed) on the left and 40 or 18 on the right.
    FLogoMargins = AddWithMargins(AColumn, lLogo, QMargins(40, 10, 40, 30));
}

void TFrameNavMenu::BuildNoticeBlock(QBoxLayout* AColumn)
{
    // A page per notice, the new version's the only one, and a dot per page.
    pnlButtons = NewControl(u"pnlButtons"_s, RectClient);
    // CBlockPadding works both as the margin around the block and as the spacing between the pages
    // and the dots.
    auto* layout = NewLayout<QVBoxLayout>(
        pnlButtons, CBlockPadding,
        QMargins(CBlockPadding, CBlockPadding, CBlockPadding, CBlockPadding));
    tcButtons = new QStackedWidget(pnlButtons);
    tcButtons->setObjectName(u"tcButtons"_s);
    layout->addWidget(tcButtons);

    tabDownload = NewControl(u"tabDownload"_s, tcButtons);
    auto* pageLayout = NewLayout<QVBoxLayout>(tabDownload, 9);
    lNewVersionHeader = NewControl(u"lNewVersionHeader"_s, tabDownload);
    lNewVersionHeader->setFixedHeight(24);
    FHeaderLayout = NewLayout<QHBoxLayout>(lNewVersionHeader);
    lblNewVersionAvail
        = NewLabel(u"lblNewVersionAvail"_s, u"New version available!"_s, lNewVersionHeader);
    FHeaderLayout->addWidget(lblNewVersionAvail, 1);
    btnCloseNewVersionBlock = new TNavMenuButton(lNewVersionHeader);
    btnCloseNewVersionBlock->setObjectName(u"btnCloseNewVersionBlock"_s);
    btnCloseNewVersionBlock->setFixedSize(20, 20);
    btnCloseNewVersionBlock->setToolTip(u"Close"_s);
    TNavMenuButton::TPlacement closeIcon;
    closeIcon.IconAlign = Qt::AlignHCenter;
    closeIcon.IconSize = 12;
    btnCloseNewVersionBlock->SetPlacement(closeIcon);
    btnCloseNewVersionBlock->SetTagString(u"path_close"_s);
    FHeaderLayout->addWidget(btnCloseNewVersionBlock, 0, Qt::AlignRight);
    pageLayout->addWidget(lNewVersionHeader);
    btnDownload = new TNavMenuButton(tabDownload);
    btnDownload->setObjectName(u"btnDownload"_s);
    btnDownload->setFixedHeight(32);
    btnDownload->SetCaption(u"Download now"_s);
    btnDownload->SetTagString(u"path_download"_s);
    pageLayout->addWidget(btnDownload);
    tcButtons->addWidget(tabDownload);
    // A page's visibility is its "PageVisible" property, not the widget's own state; the download
    // page stays out of the rotation until a new version is reported.
    SetPageVisible(tabDownload, false);

    lTabDots = NewControl(u"lTabDots"_s, pnlButtons);
    lTabDots->setFixedHeight(CDotsHeight);
    auto* dotsLayout = NewLayout<QHBoxLayout>(lTabDots, 8);
    dotsLayout->addStretch();
    auto* btnDownloadTab = new QPushButton(lTabDots);
    btnDownloadTab->setObjectName(u"btnDownloadTab"_s);
    btnDownloadTab->setFixedSize(CDotsHeight, CDotsHeight);
    // A dot's "Tag" holds the index of its page; clicking it passes that index to ShowTab, and
    // SetDotStyles compares it with the current page.
    btnDownloadTab->setProperty("Tag", tcButtons->indexOf(tabDownload));
    FDotButtons.append(btnDownloadTab);
    for (QPushButton* dot : std::as_const(FDotButtons)) {
        dotsLayout->addWidget(dot);
        connect(dot, &QPushButton::clicked, this,
                [this, dot] { ShowTab(dot->property("Tag").toInt()); });
    }
    dotsLayout->addStretch();
    layout->addWidget(lTabDots);
    lTabDots->hide();

    // The block and its margin holder both start hidden, so no empty margin shows in the column;
    // UpdateButtons shows them together.
    pnlButtons->hide();
    FButtonsMargins = AddWithMargins(AColumn, pnlButtons, QMargins(20, 0, 20, 32));
    FButtonsMargins->parentWidget()->hide();
}

void TFrameNavMenu::BuildDemo(QBoxLayout* AColumn)
{
    pnlDemo = NewControl(u"pnlDemo"_s, RectClient);
    pnlDemo->setFixedHeight(CDemoHeight);
    FDemoLayout = NewLayout<QVBoxLayout>(pnlDemo, 6, QMargins(16, 16, 16, 0));
    txtDemoTitle = NewLabel(u"txtDemoTitle"_s, u"Alpha version!"_s, pnlDemo);
    FDemoLayout->addWidget(txtDemoTitle);
    txtDemoDescr = NewLabel(u"txtDemoDescr"_s,
                            u"This version is for product editing only. Awesome mass editing "
                            "features coming soon."_s,
                            pnlDemo);
    // The description wraps within the panel's fixed 108 px and starts at its top.
    txtDemoDescr->setWordWrap(true);
    txtDemoDescr->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    FDemoLayout->addWidget(txtDemoDescr, 1);
    FDemoMargins = AddWithMargins(AColumn, pnlDemo, QMargins(20, 0, 20, 20));
}

void TFrameNavMenu::BuildFooter(QBoxLayout* AColumn)
{
    // The footer items above the version.
    lFooter = NewControl(u"lFooter"_s, RectClient);
    lFooter->setFixedHeight(CFooterHeight);
    FFooterLayout = NewLayout<QVBoxLayout>(lFooter);
    FFooterLayout->addStretch();
    rectVersion = NewControl(u"rectVersion"_s, lFooter);
    rectVersion->setAttribute(Qt::WA_StyledBackground);
    rectVersion->setFixedHeight(CVersionHeight);
    // The version text is read once, when the frame is built.
    txtVersion = NewLabel(u"txtVersion"_s, TVersion::OfApp().ToString(), rectVersion);
    txtVersion->setAlignment(Qt::AlignCenter);
    NewLayout<QHBoxLayout>(rectVersion)->addWidget(txtVersion);
    FFooterLayout->addWidget(rectVersion);
    AColumn->addWidget(lFooter);
}

TFrameNavMenu::~TFrameNavMenu()
{
    // The slide timer and the download callback are stopped and cleared before the constructor's
    // subscription ends, so neither reaches a frame being destroyed.
    SlideTimer->stop();
    FOnDownloadClick = nullptr;
    TMessageManager::DefaultManager().Unsubscribe<TMessageIsNewVersion>(FNewVersionSubscription);
}

void TFrameNavMenu::InitStyleLookups()
{
    TFrameBase::InitStyleLookups();
    btnExpandCollapse->SetStyleLookup(u"menu.button.collapse"_s);
    TControlHelper::HSetStyleLookup(pnlButtons, u"container.dark"_s);
    btnCloseNewVersionBlock->SetStyleLookup(u"button.menu.close"_s);
    btnDownload->SetStyleLookup(u"button.green"_s);
    // Dot styles follow the page shown now.
    SetDotStyles(tcButtons->currentIndex());
    TControlHelper::HSetStyleLookup(pnlDemo, u"container.style"_s);
    const QStringList sysStyles {u"sys.mac.close"_s, u"sys.mac.min"_s, u"sys.mac.max"_s,
                                 u"sys.mac.max"_s};
    // Styles are paired with the buttons by position; any button or name beyond the shorter list
    // is left alone.
    const QList<QPushButton*> sysButtons = lSysButtons->findChildren<QPushButton*>();
    for (int i = 0; i < sysButtons.size() && i < sysStyles.size(); ++i)
        TControlHelper::HSetStyleLookup(sysButtons[i], sysStyles[i]);
}

void TFrameNavMenu::DoShow()
{
    TFrameBase::DoShow();
    // Each show starts the version check, then brings the notice block in line with the pages
    // visible at that moment.
    TCheckNewVersion::Instance().Run();
    UpdateButtons();
}

// --- Items ------------------------------------------------------------------

TNavMenuItem* TFrameNavMenu::AddItem(QAction* AAction)
{
    return NewItem(AAction, FItemsLayout);
}

TNavMenuItem* TFrameNavMenu::AddFooterItem(QAction* AAction)
{
    TNavMenuItem* item = NewItem(AAction, FFooterLayout);
    // Footer items take no keyboard focus; items in the main list keep the default.
    item->setFocusPolicy(Qt::NoFocus);
    return item;
}

TNavMenuItem* TFrameNavMenu::NewItem(QAction* AAction, QBoxLayout* ALayout)
{
    auto* item = new TNavMenuItem(AAction, ALayout->parentWidget());
    item->setFixedHeight(CItemHeight);
    item->SetStyleLookup(ItemStyle(false));
    // Below the items of the column added so far, above its stretch.
    int below = 0;
    for (const TNavMenuItem* button : std::as_const(FButtons))
        if (ALayout->indexOf(button) >= 0)
            ++below;
    ALayout->insertWidget(below, item);
    // The lambda captures the item, so ItemClick knows which button was clicked.
    connect(item, &QPushButton::clicked, this, [this, item] { ItemClick(item); });
    FButtons.append(item);
    return item;
}

void TFrameNavMenu::ExecuteItem(QAction* AAction)
{
    // Unlike a click, the item is found by its action and marked active here.
    ActivateItem(AAction, true);
}

void TFrameNavMenu::ItemClick(TNavMenuItem* ASender)
{
    QAction* action = ASender->Action();
    // Triggering the action may destroy this item; the QPointer becomes null then, and SetActive
    // is skipped.
    const QPointer<TNavMenuItem> sender = ASender;
    ActivateItem(action, false);
    if (sender && action
        && !TBitwise::IsFlagSet(action->property("Tag").toUInt(), CFlagKeepActiveItem))
        SetActive(sender);
}

void TFrameNavMenu::ActivateItem(QAction* AAction, bool AMarkActive)
{
    if (!AAction)
        return;
    const QPointer<QAction> action = AAction;
    // The flag is read from the action's "Tag" property. With Tag 1 the action only runs: other
    // items keep their state and none becomes active.
    const bool keepActive
        = TBitwise::IsFlagSet(AAction->property("Tag").toUInt(), CFlagKeepActiveItem);
    // The other items are cleared before the trigger, so the item of this action keeps its state
    // while the action runs.
    if (!keepActive)
        DeactivateOthers(AAction);
    AAction->trigger();
    // The item is looked up by its action only when asked for and when the action still exists
    // after the trigger.
    if (!AMarkActive || keepActive || !action)
        return;
    for (TNavMenuItem* item : std::as_const(FButtons)) {
        if (item->Action() == action) {
            SetActive(item);
            break;
        }
    }
}

void TFrameNavMenu::SetActive(TNavMenuItem* AItem)
{
    AItem->SetIsActive(true);
    AItem->SetStyleLookup(ItemStyle(true));
    // Each activation is sent as an analytics event carrying the item's caption.
    GoogleAnalyticTracker().SendEvent(u"ActivateMenuItem"_s, u"NavMenu"_s, AItem->Caption());
}

void TFrameNavMenu::DeactivateOthers(const QAction* AAction)
{
    // Updates are held while every item is restyled, so the frame repaints once.
    setUpdatesEnabled(false);
    for (TNavMenuItem* item : std::as_const(FButtons)) {
        if (item->Action() == AAction)
            continue;
        item->SetIsActive(false);
        item->SetStyleLookup(ItemStyle(false));
    }
    setUpdatesEnabled(true);
}

QString TFrameNavMenu::ItemStyle(bool AActive) const
{
    // The expanded state chooses the full or the small family, and the active flag chooses within
    // it.
    if (FIsExpanded)
        return AActive ? CItemActiveStyle : CItemStyle;
    return AActive ? CItemSmallActiveStyle : CItemSmallStyle;
}

// --- Expanding and collapsing -----------------------------------------------

void TFrameNavMenu::SetExpanded()
{
    // The parent's width is fixed too, so the window's place for the menu follows the frame.
    FIsExpanded = !FIsExpanded;
    const bool expanded = FIsExpanded;
    const int width = expanded ? CExpandedWidth : CCollapsedWidth;
    setFixedWidth(width);
    if (QWidget* area = parentWidget())
        area->setFixedWidth(width);

    btnExpandCollapse->SetStyleLookup(expanded ? u"menu.button.collapse"_s
                                               : u"menu.button.expand"_s);
    btnExpandCollapse->SetIconData(expanded ? CCollapseIcon : CExpandIcon);
    TNavMenuButton::TPlacement chevron;
    chevron.IconAlign = expanded ? Qt::AlignRight : Qt::AlignHCenter;
    chevron.IconInset = 24;
    btnExpandCollapse->SetPlacement(chevron);

    // Collapsed, the logo's mark alone keeps the same margin on both sides,
    // or it would not fit.
    QMargins logoMargins = FLogoMargins->contentsMargins();
    logoMargins.setLeft(expanded ? 30 : 18);
    logoMargins.setRight(expanded ? 40 : 18);
    FLogoMargins->setContentsMargins(logoMargins);
    lLogoText->setVisible(expanded);

    // Collapsed, the notice block keeps 10 px on each side instead of 20.
    SetLeftRightMargins(FButtonsMargins, expanded ? 20 : 10);
    // The ".only.icon" lookup makes IsIconOnly true, so the collapsed download button shows just
    // its icon.
    btnDownload->SetStyleLookup(expanded ? u"button.green"_s : u"button.green.only.icon"_s);
    lblNewVersionAvail->setVisible(expanded);
    FHeaderLayout->setAlignment(btnCloseNewVersionBlock,
                                expanded ? Qt::AlignRight : Qt::AlignHCenter);

    // Each item keeps its active state and only changes between the full and small style families.
    setUpdatesEnabled(false);
    for (TNavMenuItem* item : std::as_const(FButtons))
        item->SetStyleLookup(ItemStyle(item->IsActive()));
    setUpdatesEnabled(true);

    SetLeftRightMargins(FDemoMargins, expanded ? 20 : 10);
    // Collapsed, the demo panel shrinks to 33 px and shows only a short title.
    pnlDemo->setFixedHeight(expanded ? CDemoHeight : CDemoSmallHeight);
    txtDemoTitle->setText(expanded ? u"Alpha version!"_s : u"ALPHA"_s);
    txtDemoTitle->setAlignment((expanded ? Qt::AlignLeading : Qt::AlignHCenter) | Qt::AlignVCenter);
    FDemoLayout->setContentsMargins(expanded ? QMargins(16, 16, 16, 0) : QMargins(6, 8, 6, 0));
    txtDemoDescr->setVisible(expanded);
}

// --- The notice block -------------------------------------------------------

void TFrameNavMenu::MessageHandler(const TMessageIsNewVersion&)
{
    // The download page joins the rotation, and the block is refreshed to show it.
    SetPageVisible(tabDownload, true);
    UpdateButtons();
    Log::i(u"New version available: "_s + TCheckNewVersion::Instance().NewVersion().ToString());
}

bool TFrameNavMenu::IsPageVisible(int AIndex) const
{
    // An index outside the stacked widget returns null and counts as not visible.
    const QWidget* page = tcButtons->widget(AIndex);
    return page && page->property("PageVisible").toBool();
}

void TFrameNavMenu::SetPageVisible(QWidget* APage, bool AValue)
{
    APage->setProperty("PageVisible", AValue);
}

void TFrameNavMenu::UpdateButtons()
{
    // Counts the visible pages and finds the first. With only the download page visible: visible =
    // 1, the timer stops, dots stay hidden, the height is 97 and page 0 is shown.
    int visible = 0;
    int first = -1;
    for (int i = 0; i < tcButtons->count(); ++i) {
        if (!IsPageVisible(i))
            continue;
        ++visible;
        if (first < 0)
            first = i;
    }
    const bool several = visible > 1;
    if (several)
        SlideTimer->start();
    else
        SlideTimer->stop();
    if (visible > 0) {
        // Laid out before it shows, so that it appears at its size.
        lTabDots->setVisible(several);
        // Height 121 when the dots row is shown, otherwise 97.
        pnlButtons->setFixedHeight(several ? CBlockHeightWithDots : CBlockHeight);
        tcButtons->setCurrentIndex(first);
        SetDotStyles(first);
    }
    pnlButtons->setVisible(visible > 0);
    // The margin holder follows the block, so a hidden block leaves no gap.
    FButtonsMargins->parentWidget()->setVisible(visible > 0);
}

void TFrameNavMenu::ShowTab(int AIndex)
{
    const int active = tcButtons->currentIndex();
    // Nothing happens when no page is current, when the page asked for is already shown, or when
    // that page is not visible.
    if (active < 0 || active == AIndex || !IsPageVisible(AIndex))
        return;
    const bool forward = AIndex > active;
    tcButtons->setCurrentIndex(AIndex);
    QWidget* page = tcButtons->currentWidget();
    // The animation belongs to the page and deletes itself when done; a page with a higher index
    // slides in from the right, a lower one from the left, over 250 ms.
    auto* slide = new QPropertyAnimation(page, "pos", page);
    slide->setDuration(CSlideMs);
    slide->setStartValue(QPoint(forward ? page->width() : -page->width(), page->y()));
    slide->setEndValue(QPoint(0, page->y()));
    slide->start(QAbstractAnimation::DeleteWhenStopped);
    // Restarting the timer gives a page shown by hand a full interval before the next automatic
    // move.
    SlideTimer->stop();
    SlideTimer->start();
    SetDotStyles(AIndex);
}

void TFrameNavMenu::SetDotStyles(int AActiveIndex)
{
    for (QPushButton* dot : std::as_const(FDotButtons))
        TControlHelper::HSetStyleLookup(
            dot, dot->property("Tag").toInt() == AActiveIndex ? CDotActive : CDotNonActive);
}

void TFrameNavMenu::SlideTimerTimer()
{
    // Moves to the next index and wraps to 0 after the last one; ShowTab ignores a hidden page.
    if (tcButtons->count() > 0)
        ShowTab((tcButtons->currentIndex() + 1) % tcButtons->count());
}

void TFrameNavMenu::CloseNewVersionBlock()
{
    // Hides the block; a later new-version message shows it again.
    SetPageVisible(tabDownload, false);
    UpdateButtons();
}

void TFrameNavMenu::DownloadClick()
{
    // Nothing happens when no download callback is set.
    if (FOnDownloadClick)
        FOnDownloadClick(this);
}
