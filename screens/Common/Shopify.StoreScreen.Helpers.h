#pragma once

// What the list screens and their frames build alike: plain layout boxes,
// the header's buttons, the filter drawer, the detail tabs made by name, the
// grid columns from a screen's table of them, their padding and dragged
// widths, and the rows of a keyed property grid from a frame's table of them.
//
// A screen knows the classes of its frames, and takes the name a frame is
// registered and made under from the class (HClassName), so that renaming a
// frame's class fails to compile rather than leaving its tab out.
//
// Tables. A screen declares its grid's columns as a static array of
// TColumnDescription and a frame its property grid's rows as one of
// TPropertyRowDescription; HDeclareColumns and HAddPropertyRows read them.
// Their texts are source texts (QT_TR_NOOP in the class that owns the
// table), translated in that class's context when read; a text marked
// Verbatim is shown as it stands.
//
// Main thread only. Everything made here belongs to the parent it is given
// (the Qt parent); the helpers keep nothing.

#include "Frame.Base.h"
#include "Qz.FMX.VerticalGrid.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtGui/QColor>

#include <span>

class QAbstractButton;
class QPushButton;
class QSplitter;
class QTabWidget;
class QWidget;
class TBindSourceDB;
class TLinkGridToDataSource;
class TQzKeyVerticalGrid;
class TQzMultiView;
class TStyledGrid;

// One column of a store screen's grid, as a line of the screen's table.
struct TColumnDescription
{
    // The registered column style the column is drawn with.
    enum class TStyle : quint8
    {
        String,
        Check,
        Thumb,
        Status
    };
    enum TFlag : quint8
    {
        Editable = 0,
        ReadOnly = 1,
        // The header is shown as it stands, not translated.
        Verbatim = 2,
    };

    // The view-table field the column shows.
    const char16_t* Field;
    // The header's source text, upper-cased when shown; null: no header.
    const char* Caption;
    int Width;
    int MinWidth;
    int MaxWidth;
    TStyle Style;
    quint8 Flags;
};

// One row of a keyed property grid, as a line of the frame's table.
struct TPropertyRowDescription
{
    enum TFlag : quint8
    {
        ReadOnly = 1,
        // The caption is shown as it stands, not translated.
        Verbatim = 2,
        // A store id, read-only (TVerticalGridRowIDEditProperties), captioned
        // "ID" unless the row names its own caption; the row is there only
        // while the active store connection shows ids.
        StoreID = 4,
    };

    // The row's key, the view-table field it shows.
    QString Key;
    // The caption's source text.
    const char* Caption = nullptr;
    // The detail text's source text, under the caption; null: none.
    const char* Details = nullptr;
    // The class of the row's properties and editor; null: the edit row.
    TVerticalGridRowPropertiesClass Editor = nullptr;
    // The value the editor shows before it is bound; none when invalid.
    QVariant Value {};
    // The row's height; 0: as high as the grid makes it.
    int Height = 0;
    quint8 Flags = 0;
};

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

    // The name T is registered and made under.
    template <class T> static QString HClassName()
    {
        return QString::fromLatin1(T::staticMetaObject.className());
    }

    // A tab of ATabs for a frame of the class registered as AClassName, made
    // with ABindSource (TFrameDetail::Create) on a page of its own, ATopMargin
    // below the tabs. The tab shows the frame's title ("&" as it is, not as a
    // shortcut mark) and the styles module's
    // icon for its image name, and keeps AClassName as its data. The frame is
    // shown. Null, and no tab, when no class is registered under that name.
    static TFrameBase* HAddFrameTab(QTabWidget* ATabs, const QString& AClassName,
                                    TBindSourceDB* ABindSource, int ATopMargin = 0);
    // The tab of a frame of the class registered under T's name.
    template <class T>
    static TFrameBase* HAddFrameTab(QTabWidget* ATabs, TBindSourceDB* ABindSource,
                                    int ATopMargin = 0)
    {
        return HAddFrameTab(ATabs, HClassName<T>(), ABindSource, ATopMargin);
    }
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

    // The thumbnail column of the "image" field: 50 wide, without a header.
    static constexpr TColumnDescription CThumbnailColumn {
        .Field = u"image",
        .Caption = nullptr,
        .Width = 50,
        .MinWidth = 50,
        .MaxWidth = 50,
        .Style = TColumnDescription::TStyle::Thumb,
        .Flags = TColumnDescription::ReadOnly,
    };

    // AColumns become ALink's next columns, in their order; their headers are
    // translated in AContext, then upper-cased.
    static void HDeclareColumns(TLinkGridToDataSource* ALink,
                                std::span<const TColumnDescription> AColumns, const char* AContext);
    // ARows become AGrid's next rows, in their order, within one update of the
    // grid; their texts are translated in AContext.
    static void HAddPropertyRows(TQzKeyVerticalGrid& AGrid,
                                 std::span<const TPropertyRowDescription> ARows,
                                 const char* AContext);

    // Every column of AGrid gets APadding on its left and right.
    static void HPadColumns(TStyledGrid* AGrid, int APadding);
    // AGrid's "on_column_resize" handler: a width the user drags a column to
    // goes through the width check of ALink's column at the same index
    // (HWidth), and the column takes the width that check leaves.
    static void HSetColumnResizeHandler(TStyledGrid* AGrid, TLinkGridToDataSource* ALink);
};
