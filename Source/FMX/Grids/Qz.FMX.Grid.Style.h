#pragma once

// The kit's data grid: TStyledGrid, a QTableView over a table model (the
// application's grids show a TDataSetModel), with the columns it shows
// (TColumn), its header (TGridHeader) and the cells of its optional filter
// row (TGridHeaderFilterItem).
//
// Columns. The grid keeps one TColumn per column of its model, in model
// order: the order the header shows, which a header drag changes (the grid
// then emits columnMoved). A column carries its header text, a tag
// (TagString, the key sort marks compare with), Visible, Enabled, ReadOnly,
// width, cell padding and column style, the name of the item delegate that
// draws and edits its cells (Qz.FMX.Grid.Columns: "StringColumn", the
// default, and "CheckColumn"). The columns are made again when the model's
// columns change (count or captions); a reset that keeps them, such as a
// data set refilled, keeps the columns and what was set on them.
//
// Rows are RowHeight high; while RowHeight is 0 the default: the height of
// "p|bl" in the grid's font, rounded up, plus the largest vertical padding of
// the columns (at least 6), raised to MinRowHeight.
//
// Style data (SetStyleData), besides the parts' own: "sort_column" (text),
// the tag of the sorted column; "sort_order" (Boolean), descending when
// true; "OnFilterChanged" (TFilterChangedEvent), called with the column
// whenever the text of a filter cell changes; an invalid value clears it,
// a value of another type raises EInvalidCast. The header marks the column
// whose tag equals "sort_column" exactly with the part "sort_A" (ascending)
// or "sort_D" (descending), drawn in the part's fill colour.
//
// Model data (SetModelData): "autowidth" (Boolean), true runs
// ApplyAutoWidth once; "on_column_resize" (TResizeItemEvent), called each
// time the user's drag (or double-click) on the header sizes a column, with
// the size it reached, which the handler may change; a value of another type
// removes the handler. Other keys are kept and read back as they are.
//
// Parts: "header" (the TGridHeader), "menu_btn" (the button in the header
// that opens the column chooser, left in the first visible column in view,
// at the right end while no column shows), "sort_A" and "sort_D" (shapes
// whose fill colours the marks), and "header_filter", the filter row, which
// exists only while the sheet gives the grid's look
// `qproperty-headerFilter: true` and shows only while "OnFilterChanged" is
// set. The column chooser is a popup "ConfigColumns" (lookup
// "grid.config.popupstyle") with the check list "ListColumns", made on first
// use and owned by the grid.
//
// Main thread only. The grid owns its header, columns, delegates, filter row
// and chooser; it does not own its model.

#include "Qz.FMX.Styles.h"
#include "Qz.System.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMarginsF>
#include <QtCore/QMetaObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QStyleOptionHeaderV2>
#include <QtWidgets/QTableView>

#include <functional>

class QLineEdit;
class QToolButton;
class TColumnChooser;
class TGridColumnDelegate;
class TGridHeader;
class TGridHeaderFilterItem;
class TStyleShape;
class TStyledGrid;

// A value of a style-data or model-data key that has the wrong type.
QZ_DECLARE_EXCEPTION(EInvalidCast, Exception);

// One column of a TStyledGrid, made and owned by the grid.
class TColumn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString Header READ Header WRITE SetHeader)
    Q_PROPERTY(QString TagString READ TagString WRITE SetTagString)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(bool Enabled READ Enabled WRITE SetEnabled)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(QMarginsF Padding READ Padding WRITE SetPadding)
    Q_PROPERTY(QString ColumnStyle READ ColumnStyle WRITE SetColumnStyle)
    Q_PROPERTY(int Index READ Index WRITE SetIndex)

public:
    TStyledGrid& Grid() const { return FGrid; }
    // The column of the model whose values the column shows.
    int ModelColumn() const { return FModelColumn; }

    // Position in model order.
    int Index() const;
    // Moves the column to that position (clamped to the columns there are).
    void SetIndex(int AValue);

    QString Header() const { return FHeader; }
    void SetHeader(const QString& AValue);
    QString TagString() const { return FTagString; }
    void SetTagString(const QString& AValue);
    bool Visible() const { return FVisible; }
    void SetVisible(bool AValue);
    // A disabled column is drawn dimmed, cannot be edited and cannot be
    // shown or hidden in the column chooser.
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool AValue);
    // The user cannot change the column's cells, check boxes included.
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);
    // In pixels; kept while the column is hidden.
    int Width() const { return FWidth; }
    void SetWidth(int AValue);
    // Space inside each cell around its content.
    QMarginsF Padding() const { return FPadding; }
    void SetPadding(const QMarginsF& AValue);
    // The registered column style the cells are drawn with; empty or unknown
    // names draw text ("StringColumn").
    QString ColumnStyle() const { return FColumnStyle; }
    void SetColumnStyle(const QString& AValue);
    // The delegate of the column style (owned by the grid).
    TGridColumnDelegate* Delegate() const;

private:
    friend class TStyledGrid;
    TColumn(TStyledGrid& AGrid, int AModelColumn, const QString& AHeader, int AWidth);
    ~TColumn() override;

    TStyledGrid& FGrid;
    const int FModelColumn;
    QString FHeader;
    QString FTagString;
    bool FVisible = true;
    bool FEnabled = true;
    bool FReadOnly = false;
    int FWidth;
    QMarginsF FPadding;
    QString FColumnStyle;
    QPointer<TGridColumnDelegate> FDelegate;
};

// The column header of a TStyledGrid: draws each column's header text and its
// sort mark, holds the chooser's "menu_btn" and, under the titles, the filter
// row while it shows. Made by the grid.
class TGridHeader : public QHeaderView
{
    Q_OBJECT

public:
    explicit TGridHeader(TStyledGrid& AGrid);

    // The height of the titles, without the filter row.
    int TitleHeight() const;
    // Where a column's sort mark is drawn, in the header's coordinates.
    QRect SortMarkRect(int ALogicalIndex) const;
    // A column's title as the header paints it: the whole header text, or,
    // where the room beside the menu button and the sort mark is too
    // narrow, as much of it as fits followed by "…" (textElideMode).
    QString SectionText(int ALogicalIndex) const;
    // The least width of a column's section that shows its whole title,
    // beside the menu button and the sort mark where the column has them.
    int TitleWidth(int ALogicalIndex) const;
    // The user is sizing a column: a mouse button went down on the header
    // and has not come up yet, or a double-click is being handled.
    bool IsUserSizing() const { return FUserSizing; }

    QSize sizeHint() const override;

signals:
    // The header's geometry or its scroll offset changed.
    void layoutChanged();

protected:
    void paintSection(QPainter* APainter, const QRect& ARect, int ALogicalIndex) const override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    int FilterRowHeight() const;
    // The section of the column's title, in the header's coordinates.
    QRect TitleRect(int ALogicalIndex) const;
    bool IsSortMarked(int ALogicalIndex) const;
    // The section of ALogicalIndex over ARect (the titles' height), and its
    // label: the room for the title and the title that fits it.
    QStyleOptionHeaderV2 SectionOption(int ALogicalIndex, const QRect& ARect) const;
    QStyleOptionHeaderV2 LabelOption(int ALogicalIndex, const QRect& ARect) const;
    void PaintSortMark(QPainter& APainter, const QRect& ARect, bool ADescending) const;

    TStyledGrid& FGrid;
    bool FUserSizing = false;
};

// One cell of the filter row: the part "edit", a line edit whose every
// change reports the cell's column to the grid (DoFilterChanged), with the
// part "clearbutton" inside it, shown while the edit is not empty, which
// empties it. Default lookup "grid.filteritemstyle". Made by the grid.
class TGridHeaderFilterItem : public TStyledWidget<QWidget>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)
    Q_PROPERTY(QString FilterText READ FilterText WRITE SetFilterText)

public:
    TGridHeaderFilterItem(TStyledGrid& AGrid, TColumn* AColumn, QWidget* AParent);
    ~TGridHeaderFilterItem() override;

    TColumn* Column() const { return FColumn; }
    QLineEdit* Edit() const { return FEdit; }
    QToolButton* ClearButton() const { return FClearBtn; }

    QString FilterText() const;
    void SetFilterText(const QString& AValue);

    QString GetDefaultStyleLookupName() const override;
    QSize sizeHint() const override;

signals:
    void applyStyleLookup();

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }

private:
    void EditChanged();
    void UpdateClearButton();

    TStyledGrid& FGrid;
    QPointer<TColumn> FColumn;
    QLineEdit* FEdit;
    QToolButton* FClearBtn;
};

class TStyledGrid : public TStyledWidget<QTableView>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)
    Q_PROPERTY(bool headerFilter READ HeaderFilter WRITE SetHeaderFilter)
    Q_PROPERTY(int RowHeight READ RowHeight WRITE SetRowHeight)
    Q_PROPERTY(Qt::Alignment TextAlign READ TextAlign WRITE SetTextAlign)

public:
    using TFilterChangedEvent = std::function<void(TStyledGrid& ASender, TColumn& AColumn)>;
    using TResizeItemEvent = std::function<void(TColumn& ASender, int& ANewSize)>;

    // The least default row height of every grid; the application's styles
    // raise it at start-up, before any grid exists.
    static inline int MinRowHeight = 21;

    explicit TStyledGrid(QWidget* AParent = nullptr);
    ~TStyledGrid() override;

    void setModel(QAbstractItemModel* AModel) override;

    TGridHeader* Header() const { return FHeader; }

    // Columns in model order.
    int ColumnCount() const { return int(FColumns.size()); }
    TColumn* Columns(int AIndex) const;
    // The column that shows the model's column AModelColumn; null when none.
    TColumn* ColumnOfModelColumn(int AModelColumn) const;

    // 0: the default row height.
    int RowHeight() const { return FRowHeight; }
    void SetRowHeight(int AValue);
    int DefaultRowHeight() const;

    // Horizontal alignment of text and check boxes in the cells.
    Qt::Alignment TextAlign() const { return FTextAlign; }
    void SetTextAlign(Qt::Alignment AValue);

    // Set by the sheet (qproperty-headerFilter): the grid's look has a
    // filter row.
    bool HeaderFilter() const { return FHeaderFilter; }
    void SetHeaderFilter(bool AValue) { FHeaderFilter = AValue; }

    QVariant GetStyleData(const QString& AKey) const override;
    void SetStyleData(const QString& AKey, const QVariant& AValue) override;
    QVariant ModelData(const QString& AKey) const;
    void SetModelData(const QString& AKey, const QVariant& AValue);

    QString SortColumn() const { return FSortCol; }
    bool SortOrder() const { return FSortOrder; }

    // Opens the column chooser under ASender (under "menu_btn" without one).
    void ConfigureColumns(QWidget* ASender);
    // Every visible column gets an equal share of the viewport's width,
    // rounded down.
    void ApplyAutoWidth();
    // The width the column at AIndex needs to show its whole title and the
    // whole content of every row of the model, its padding included; 0 for
    // no column.
    int ContentWidth(int AIndex) const;
    // The index of the first visible column whose right edge is at or right
    // of the viewport's left edge; ColumnCount() when there is none.
    int FirstVisibleColumnInView() const;
    // The filter cell of the column at AIndex; null without a filter row.
    TGridHeaderFilterItem* GetHeaderFilterItem(int AIndex) const;

    using QAbstractItemView::edit;

signals:
    void applyStyleLookup();
    // The user dragged the column at AFromIndex to AToIndex.
    void columnMoved(int AFromIndex, int AToIndex);
    // The model's rows or their values changed: what the columns need to
    // show them may have changed.
    void contentChanged();

protected:
    // Reports a change of a filter cell's text to the handler.
    virtual void DoFilterChanged(TColumn* AColumn);

    bool viewportEvent(QEvent* AEvent) override;
    void changeEvent(QEvent* AEvent) override;
    void scrollContentsBy(int ADx, int ADy) override;
    bool edit(const QModelIndex& AIndex, EditTrigger ATrigger, QEvent* AEvent) override;
    void FreeStyle() override;
    void ApplyStyle() override;
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }

private:
    friend class TColumn;
    friend class TGridHeader;
    friend class TGridHeaderFilterItem;

    void SyncColumns();
    void RebuildColumns(const QStringList& ACaptions);
    void ApplyColumnStyle(TColumn& AColumn);
    void ApplyColumnVisible(TColumn& AColumn);
    void ApplyColumnWidth(TColumn& AColumn);
    void MoveColumn(int AFromIndex, int AToIndex);
    void SectionResized(int ALogicalIndex, int AOldSize, int ANewSize);
    void SectionMoved(int ALogicalIndex, int AOldVisualIndex, int ANewVisualIndex);
    void UpdateRowHeight();
    void UpdateHeaderFilterItems();
    void UpdateHeaderFilterVisible();
    void LayoutHeaderParts();
    void ApplyColumnOrder();
    int FilterRowHeight() const;
    void RepaintHeader();

    TGridHeader* FHeader;
    QToolButton* FMenuButton;
    TStyleShape* FSortMarkA;
    TStyleShape* FSortMarkD;
    QList<TColumn*> FColumns;
    // The same columns by the model's column they show.
    QList<TColumn*> FColumnsByModel;
    // The model's captions the columns were made from.
    QStringList FModelCaptions;
    QList<QMetaObject::Connection> FModelConnections;
    // Set while the grid itself changes the header's sections.
    int FSectionUpdate = 0;

    QString FSortCol;
    bool FSortOrder = false;
    TFilterChangedEvent FFilterChanged;
    TResizeItemEvent FOnResizeItem;
    QVariantHash FModelData;

    int FRowHeight = 0;
    Qt::Alignment FTextAlign = Qt::AlignLeft;

    bool FHeaderFilter = false;
    QWidget* FHeaderFilterRow = nullptr;
    QList<TGridHeaderFilterItem*> FFilterItems;

    QPointer<TColumnChooser> FConfigColumns;
};

Q_DECLARE_METATYPE(TStyledGrid::TFilterChangedEvent)
Q_DECLARE_METATYPE(TStyledGrid::TResizeItemEvent)
