#pragma once

// The side navigation menu of the main window: a dark column of item buttons,
// one per action of the window, that can be expanded (260 wide, icons and
// captions) or collapsed to its icons (84 wide). Above the items it shows the
// logo and, once the update check has found a newer release, a notice block
// whose "Download now" button runs OnDownloadClick (the main window opens the
// release notes); below them a short product notice and, at the foot, the
// footer items and the running version.
//
// Choosing an item runs its action and makes the item the active one, unless
// flag 1 is set in the action's integer tag (its "Tag" property): such an
// action runs without changing the active item. Each activation sends the
// statistics event "ActivateMenuItem" in the category "NavMenu" with the
// item's caption.
//
// The first show starts the update check (TCheckNewVersion, once per
// process). Made by TViewFactory; main thread only. The menu owns its item
// buttons (Qt children); the actions stay their owners'.

#include "Frame.Base.h"
#include "Qz.FMX.Styles.h"

#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QPushButton>

#include <functional>

class QAction;
class QBoxLayout;
class QLabel;
class QStackedWidget;
class QTimer;
class TMessageIsNewVersion;
class TStylePath;

// A button of the menu drawn by its style, with an icon part "ImgPath" (a
// vector icon of the icon table, or path data) and a caption part "text". A
// style whose lookup names a small or icon-only look ("menu.item.small.style",
// "button.green.only.icon") shows the icon alone, centred.
class TNavMenuButton : public TStyledWidget<QPushButton>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)

public:
    // Where the parts sit in the button's full look.
    struct TPlacement
    {
        Qt::Alignment IconAlign = Qt::AlignLeft;
        // From the edge the icon is aligned to.
        int IconInset = 12;
        int IconSize = 16;
        // The caption's space starts this far from the left while the icon
        // shows, at 0 without it.
        int TextLeft = 20;
        Qt::Alignment TextAlign = Qt::AlignCenter;
    };

    explicit TNavMenuButton(QWidget* AParent = nullptr);
    ~TNavMenuButton() override;

    QString Caption() const;
    void SetCaption(const QString& AValue);
    // The name of the icon in the vector icon table ("path_download").
    QString TagString() const { return FTagString; }
    void SetTagString(const QString& AValue);
    // Path data of an icon of the menu's own, in place of a named one.
    void SetIconData(const QString& AData);

    void SetPlacement(const TPlacement& AValue);
    // The look shows the icon alone.
    bool IsIconOnly() const;

signals:
    void applyStyleLookup();

protected:
    void ApplyStyle() override;
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    void ApplyIcon();
    void PlaceParts();

    TStylePath* FImgPath;
    QLabel* FText;
    QString FTagString;
    QString FIconData;
    TPlacement FPlacement;
};

// An item of the menu: runs its action when chosen, shows the action's
// caption and the icon its path name (TQzAction) names, and looks active
// while it is the menu's active item. Default lookup "menu.item.style".
class TNavMenuItem : public TNavMenuButton
{
    Q_OBJECT

public:
    TNavMenuItem(QAction* AAction, QWidget* AParent);

    QAction* Action() const { return FAction; }
    bool IsActive() const { return FIsActive; }
    void SetIsActive(bool AValue) { FIsActive = AValue; }

    QString GetDefaultStyleLookupName() const override;

private:
    void ActionChanged();

    QPointer<QAction> FAction;
    bool FIsActive = false;
};

class TFrameNavMenu : public TFrameBase
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(QObject* ASender)>;

    static constexpr int CExpandedWidth = 260;
    static constexpr int CCollapsedWidth = 84;
    static constexpr int CItemHeight = 52;
    static constexpr int CSlideInterval = 30000;

    explicit TFrameNavMenu(QWidget* AOwner = nullptr);
    ~TFrameNavMenu() override;

    // An item for AAction below the items added so far, in the item column
    // or (AddFooterItem) at the foot, where it takes no focus.
    TNavMenuItem* AddItem(QAction* AAction);
    TNavMenuItem* AddFooterItem(QAction* AAction);
    // Runs AAction as if its item had been chosen, marking the item active.
    void ExecuteItem(QAction* AAction);
    // Flips between the expanded and the collapsed menu.
    void SetExpanded();
    bool IsExpanded() const { return FIsExpanded; }
    // Shows the page AIndex of the notice block.
    void ShowTab(int AIndex);

    // Run by the notice's download button, with the menu as the sender.
    void SetOnDownloadClick(TNotifyEvent AValue) { FOnDownloadClick = std::move(AValue); }

    // The item buttons in the order they were added.
    const QList<TNavMenuItem*>& Buttons() const { return FButtons; }

protected:
    void DoShow() override;
    void InitStyleLookups() override;

private:
    // The parts of the menu's column, from the top.
    void BuildTop(QBoxLayout* AColumn);
    void BuildLogo(QBoxLayout* AColumn);
    void BuildNoticeBlock(QBoxLayout* AColumn);
    void BuildDemo(QBoxLayout* AColumn);
    void BuildFooter(QBoxLayout* AColumn);

    TNavMenuItem* NewItem(QAction* AAction, QBoxLayout* ALayout);
    void ItemClick(TNavMenuItem* ASender);
    void ActivateItem(QAction* AAction, bool AMarkActive);
    void SetActive(TNavMenuItem* AItem);
    void DeactivateOthers(const QAction* AAction);
    QString ItemStyle(bool AActive) const;
    void MessageHandler(const TMessageIsNewVersion& AMessage);
    // The notice block follows the visibility of its pages.
    void UpdateButtons();
    bool IsPageVisible(int AIndex) const;
    void SetPageVisible(QWidget* APage, bool AValue);
    void SetDotStyles(int AActiveIndex);
    void SlideTimerTimer();
    void CloseNewVersionBlock();
    void DownloadClick();

    bool FIsExpanded = true;
    QList<TNavMenuItem*> FButtons;
    TNotifyEvent FOnDownloadClick;
    int FNewVersionSubscription = 0;

    // Controls, named as their objects.
    QWidget* RectClient;
    QBoxLayout* FItemsLayout;
    QWidget* lTop;
    TNavMenuButton* btnExpandCollapse;
    QWidget* lSysButtons;
    QWidget* lLogo;
    QBoxLayout* FLogoMargins;
    QWidget* lAppIcon;
    QLabel* lLogoText;
    QWidget* pnlButtons;
    QBoxLayout* FButtonsMargins;
    QStackedWidget* tcButtons;
    QWidget* tabDownload;
    QWidget* lNewVersionHeader;
    QBoxLayout* FHeaderLayout;
    QLabel* lblNewVersionAvail;
    TNavMenuButton* btnCloseNewVersionBlock;
    TNavMenuButton* btnDownload;
    QWidget* lTabDots;
    QList<QPushButton*> FDotButtons;
    QWidget* pnlDemo;
    QBoxLayout* FDemoMargins;
    QBoxLayout* FDemoLayout;
    QLabel* txtDemoTitle;
    QLabel* txtDemoDescr;
    QWidget* lFooter;
    QBoxLayout* FFooterLayout;
    QWidget* rectVersion;
    QLabel* txtVersion;
    QTimer* SlideTimer;
};
