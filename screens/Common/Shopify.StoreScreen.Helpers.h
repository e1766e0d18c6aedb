#pragma once

// What the list screens and their frames build alike: plain layout boxes,
// the header's buttons, the filter drawer, the detail tabs made by name, and
// the grid columns' padding and dragged widths.
//
// Main thread only. Everything made here belongs to the parent it is given
// (the Qt parent); the helpers keep nothing.

#include "Frame.Base.h"

#include <QtCore/QString>
#include <QtGui/QColor>

class QAbstractButton;
class QPushButton;
class QSplitter;
class QTabWidget;
class QWidget;
class TBindSourceDB;
class TLinkGridToDataSource;
class TQzMultiView;
class TStyledGrid;

struct TStoreScreenHelper
{
    // Tag bits a screen keeps on its frames. Shown: the frame shows the
    // current record already. Reload: the frame's next updates ask the store.
    static constexpr quint32 CShownFlag = 1;
    static constexpr quint32 CReloadFlag = 2;

    static constexpr int CDrawerWidth = 350;
    static constexpr QRgb CDrawerShadowColor = 0xFF23384A;
    static constexpr qreal CDrawerShadowOpacity = 0.24;

    // A plain widget named AName whose vertical box stacks its children
    // without margins or spacing.
    static QWidget* HNewLayout(const QString& AName, QWidget* AParent = nullptr);
    // A push button named AName with AText, AWidth x AHeight.
    static QPushButton* HNewButton(const QString& AName, const QString& AText, int AWidth,
                                   int AHeight, QWidget* AParent);
    // A bordered panel named AName ("container.with.border", padded 1, 3, 1,
    // 3) that stacks a list's grid and strip.
    static QWidget* HNewGridPanel(const QString& AName, QWidget* AParent = nullptr);
    // A grid named AName at the end of APanel's box: whole rows selected, one
    // at a time, nothing edited in place, a column dragged as narrow as its
    // declared limit allows. Its look is set by the caller, after it has
    // connected to applyStyleLookup.
    static TStyledGrid* HNewGrid(const QString& AName, QWidget* APanel);
    // The pagination strip "lPagination" at the end of APanel's box: AHeight
    // high with a one-pixel line "FooterLine" on top, hidden until the
    // pagination bar shows it.
    static QWidget* HNewPaginationStrip(QWidget* APanel, int AHeight);
    // Tabs named AName, on top, filling the box of AHolder.
    static QTabWidget* HNewTabs(const QString& AName, QWidget* AHolder);
    // A splitter named AName with the look ALookup between AFirst and
    // ASecond, neither of which goes below AMinSize across it (height for a
    // vertical splitter, width for a horizontal one) nor collapses. AFirst
    // takes what the splitter gains or loses; ASecond starts ASecondSize
    // across and keeps it.
    static QSplitter* HNewSplitter(Qt::Orientation AOrientation, const QString& AName,
                                   const QString& ALookup, QWidget* AFirst, QWidget* ASecond,
                                   int AMinSize, int ASecondSize, QWidget* AParent = nullptr);
    // The hidden filter drawer of AScreen ("multi.view.filter"): it slides in
    // from the right, 350 wide over a shadow of FF23384A at 24 %, and
    // AMasterButton opens and closes it.
    static TQzMultiView* HNewFilterDrawer(QWidget* AScreen, QAbstractButton* AMasterButton);

    // A tab of ATabs for a frame of the class registered as AClassName, made
    // with ABindSource (TFrameDetail::Create) on a page of its own, ATopMargin
    // below the tabs. The tab shows the frame's title ("&" as it is, not as a
    // shortcut mark) and the styles module's
    // icon for its image name, and keeps AClassName as its data. The frame is
    // shown. Null, and no tab, when no class is registered under that name.
    static TFrameBase* HAddFrameTab(QTabWidget* ATabs, const QString& AClassName,
                                    TBindSourceDB* ABindSource, int ATopMargin = 0);
    // The frame of ATabs' active tab in AFrames (by the tab's data, trimmed);
    // null when there is none.
    static TFrameBase* HActiveTabFrame(const QTabWidget* ATabs, const TDictionaryFrames& AFrames);

    // Whether a detail frame's update arguments name no record under
    // AArgName: the argument is there, and blank (its list has no current
    // row).
    static bool HNamesNoRecord(const TModelArgs& AArgs, const QString& AArgName);

    static bool HIsFlagSet(const TFrameBase* AFrame, quint32 AFlag);
    static void HSetFlag(TFrameBase* AFrame, quint32 AFlag);
    static void HClearFlag(TFrameBase* AFrame, quint32 AFlag);

    // Every column of AGrid gets APadding on its left and right.
    static void HPadColumns(TStyledGrid* AGrid, int APadding);
    // AGrid's "on_column_resize" handler: a width the user drags a column to
    // goes through the width check of ALink's column at the same index
    // (HWidth), and the column takes the width that check leaves.
    static void HSetColumnResizeHandler(TStyledGrid* AGrid, TLinkGridToDataSource* ALink);
};
