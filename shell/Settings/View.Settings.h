#pragma once

// TViewSettings, the settings view: where the user keeps the named store
// connections. It opens over the main window's content area in one of two
// layouts, chosen by the settings mode of its view model:
// - Normal: a 900 x 600 box at the top, centred across, with "Back", the page
//   menu on the left, the connection list on top (the connection's name,
//   "Add new connection" and the menu of "Rename selected connection" and
//   "Delete selected connection") and a footer with "Save && Connect" and
//   "Cancel";
// - FirstRun: a 600 x 400 box in the middle with the logo and the pages only;
//   the pages show "Exit" and "Connect && Apply" instead.
// A box larger than the area it opens in is shrunk to fit.
//
// The view edits a working copy of the application's settings held by its
// view model (TViewModelSettings): each show takes a fresh copy, fills the
// connection list and the pages from the active connection and, in the
// first-run layout, adds "My Store Configuration". Choosing another
// connection first writes the pages into the one that was active, so every
// connection keeps its edits until the view is left. "Save && Connect"
// (enabled while the copy has changed) tests the active connection and, when
// the test passes, saves the copy, which switches the application to it, and
// hides the view; "Back" and "Cancel" hide it and drop the copy. While the
// application has no store in use (the start-up test failed, the database
// would not open), they first apply the active connection without a test, and
// the view stays when there is none or it cannot be applied.
//
// Connection names are checked by the input dialog: empty ones and names in
// use (in any letter case, the connection's own included) are refused with a
// warning and the dialog stays open. A page text that a connection cannot
// hold (a store name that is no host label) is refused with an error toast
// wherever it would be written: the choice of another connection is taken
// back, and no connection is added or tested.
//
// The main window makes the view once (TViewFactory), sets the mode through
// ViewModel() and shows it; the view is reused. Main thread only. The view
// owns its view model and pages.

#include "Frame.Base.Settings.h"
#include "View.Content.h"

#include <QtCore/QList>
#include <QtCore/QSize>
#include <QtCore/QString>

#include <memory>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class TAppDialogs;
class TQzComboBox;

class TViewSettings : public TViewContent
{
    Q_OBJECT

public:
    static constexpr QSize CNormalSize {900, 600};
    static constexpr QSize CFirstRunSize {600, 400};
    static constexpr int CPadding = 16;
    static constexpr int CGap = 16;
    static constexpr int CRowHeight = 32;
    static constexpr int CMenuWidth = 200;
    static constexpr int CMenuItemHeight = 33;
    static constexpr int CLogoHeight = 70;
    static constexpr int CFooterHeight = 80;
    static constexpr int CFooterPadding = 24;
    static constexpr int CActionsItemHeight = 32;
    // How far below btnMore its menu opens.
    static constexpr int CActionsMenuOffset = 5;
    static inline const QString CFirstConfigName = QStringLiteral("My Store Configuration");
    static inline const QString CNoActiveConfigMessage
        = QStringLiteral("No store connection is active: choose one and save it.");

    explicit TViewSettings(QWidget* AOwner = nullptr);
    ~TViewSettings() override;

    // The working copy and the settings mode.
    TViewModelSettings& ViewModel() const { return *FViewModel; }
    // The pages, in the order they were added.
    const QList<TFrameBaseSettings*>& Pages() const { return FPages; }

    // Adds an item to the page menu and a tab for it; with a class, a page of
    // that class is made for the tab and shown there.
    void AddPage(const QString& ACaption, const QString& AIconName,
                 const TFrameBaseSettingsClass& APageClass);

    // Every page, in order, from or into the copy's active connection.
    // ControlsToSettings raises EArgumentException for a text the connection
    // cannot hold.
    void SettingsToControls();
    void ControlsToSettings();

protected:
    // The inherited show, a fresh copy, the connection list, the pages, and
    // the first connection of the first-run layout.
    void DoShow() override;
    void InitStyleLookups() override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void BuildHeader(QWidget* AParent);
    void BuildMenu(QWidget* AParent);
    void BuildContent(QWidget* AParent);
    void BuildFooter(QWidget* AParent);

    // The handler of the view model's mode notice: the layout, then the pages.
    void SettingsModeChanged();
    // Shows and hides the parts of the mode's layout and sizes the box.
    void ApplyLayout();
    // The box at its place in pnlClient.
    void PlaceViewData();

    void RefillConfigList();
    // The active connection's name becomes the combo's choice, unheard.
    void SelectActiveConfig();
    void ConfigNameChange(int AIndex);
    // ControlsToSettings; false, with the reason as an error toast, when a
    // page holds a text the connection cannot take.
    bool TryControlsToSettings();

    void AddNew();
    void Rename();
    void Delete();
    void AddNewConnection(const QString& AName);
    void RenameConnection(const QString& AName);
    void ValidateConfigName(TAppDialogs* ASender, bool& AResult, QString& AMessage) const;
    void ShowActions();
    void Apply();
    // Back and Cancel: hides the view, once a store is in use.
    void Leave();
    // The actions' enabled states from the copy.
    void UpdateActions();

    const std::unique_ptr<TViewModelSettings> FViewModel;
    QList<TFrameBaseSettings*> FPages;
    TSkipChange FConfigNameChange;
    QSize FViewDataSize = CNormalSize;

    QWidget* pnlClient;
    QWidget* lViewData;
    QWidget* lHeader;
    QPushButton* btnBack;
    QWidget* lMenu;
    QLabel* lblMenu;
    QListWidget* lbMenu;
    QWidget* lContent;
    QWidget* lConfigList;
    QLabel* lblConfigName;
    TQzComboBox* cbConfigName;
    QPushButton* btnNewConnection;
    QWidget* lAdvActions;
    QPushButton* btnMore;
    QWidget* lLogo;
    QTabWidget* tcPages;
    QWidget* lFooter;
    QWidget* pnlFooter;
    QPushButton* btnApply;
    QPushButton* btnCancel;
    QLabel* edtFooterText;
    QMenu* pmActions;
    QAction* aCancel;
    QAction* aApply;
    QAction* aAddNew;
    QAction* aRename;
    QAction* aDelete;
};
