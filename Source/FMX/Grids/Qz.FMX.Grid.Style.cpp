/*
 * The styled grid is a QTableView whose columns mirror the model's columns as TColumn objects. It
 * adds a custom header with sort marks, a menu button that opens a column chooser, and an optional
 * row of filter edits under the titles. SyncColumns rebuilds the columns from the model's captions
 * when the model resets or its columns or headers change. FColumns keeps them in display order and
 * FColumnsByModel in model order, and the Apply methods push visibility, width, order and delegate
 * onto the header and view. Changes the grid makes itself run under the TSectionUpdate counter, so
 * SectionResized and SectionMoved record only what the user did, and LayoutHeaderParts places the
 * menu button and filter cells after every such change.
 */
#include "Qz.FMX.Grid.Style.h"

#include "Qz.Classes.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Grid.Columns.h"
#include "Qz.FMX.Popup.h"
#include "Qz.FMX.Style.Shapes.h"
#include "Qz.Logs.h"
#include "Qz.SysUtils.Values.h"

#include <QtCore/QEvent>
#include <QtCore/QScopeGuard>
#include <QtCore/QtMath>
#include <QtGui/QFontMetricsF>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>
#include <QtGui/QScreen>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QStylePainter>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <optional>

namespace {

// The menu button's width over the first visible title; LabelOption and TitleWidth keep that
// title's label clear of it.
constexpr int CMenuButtonWidth = 24;
// The sort mark's box inside a title: a triangle 10 wide and 6 high that fills it.
constexpr int CSortMarkWidth = 10;
constexpr int CSortMarkHeight = 6;
// Space between a sort mark and the right edge of its title, and the text.
constexpr int CSortMarkSpacing = 6;
// Size the column chooser popup is resized to when it is built.
constexpr int CChooserWidth = 150;
constexpr int CChooserHeight = 200;
// The least padding above and below the text of a row.
constexpr qreal CMinCellMargins = 6;

// Keys of the style data and model data accessors, compared exactly.
const QString CSortColumnKey = QStringLiteral("sort_column");
const QString CSortOrderKey = QStringLiteral("sort_order");
const QString CFilterChangedKey = QStringLiteral("OnFilterChanged");
const QString CAutoWidthKey = QStringLiteral("autowidth");
const QString CColumnResizeKey = QStringLiteral("on_column_resize");

// Counts a change the grid itself makes to the header's sections, for as
// long as it lasts: the header's signals then report nothing the user did.
class TSectionUpdate
{
public:
    // Updates may nest; the count returns to 0 only when the outermost one ends.
    explicit TSectionUpdate(int& ACount)
        : FCount(ACount)
    {
        ++FCount;
    }
    ~TSectionUpdate() { --FCount; }
    Q_DISABLE_COPY_MOVE(TSectionUpdate)

private:
    int& FCount;
};

// The button that opens the column chooser: three bars in its text colour.
class TGridMenuButton : public QToolButton
{
public:
    explicit TGridMenuButton(QWidget* AParent)
        : QToolButton(AParent)
    {
        // The object name lets the style sheet address the button.
        setObjectName(QStringLiteral("menu_btn"));
        setAutoRaise(true);
        // NoFocus: a click leaves the keyboard focus in the grid.
        setFocusPolicy(Qt::NoFocus);
        // An explicit arrow, so the button does not take a cursor set on the header.
        setCursor(Qt::ArrowCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QStylePainter painter(this);
        QStyleOptionToolButton option;
        initStyleOption(&option);
        // Text and icon are dropped, so the style draws only the button's frame and hover; the
        // bars drawn below take their place.
        option.text.clear();
        option.icon = QIcon();
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        const QColor color = option.palette.color(
            isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
        constexpr int barWidth = 10;
        // Three bars 2 px high and 4 px apart, centred. On a 24 x 30 button, x is 7, y is 14, and
        // the bars start at rows 10, 14 and 18.
        const int x = (width() - barWidth) / 2;
        const int y = height() / 2 - 1;
        for (const int dy : {-4, 0, 4})
            painter.fillRect(x, y + dy, barWidth, 2, color);
    }
};

} // namespace

// ---------------------------------------------------------------------------
// TColumnChooser

// The column chooser: a popup list with a check box per column, which shows
// or hides its column.
class TColumnChooser : public TQzPopup
{
public:
    explicit TColumnChooser(TStyledGrid& AGrid)
        : TQzPopup(&AGrid)
        , FGrid(AGrid)
        , FList(new QListWidget(this))
    {
        // Named before the lookup polishes them: the sheet matches a
        // widget's name only at its polish.
        setObjectName(QStringLiteral("ConfigColumns"));
        FList->setObjectName(QStringLiteral("ListColumns"));
        SetStyleLookup(QStringLiteral("grid.config.popupstyle"));
        resize(CChooserWidth, CChooserHeight);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(FList);
        // The item's UserRole holds the model column, so a box finds its column after any
        // reordering; SetVisible does nothing when the state is unchanged.
        connect(FList, &QListWidget::itemChanged, this, [this](QListWidgetItem* AItem) {
            if (TColumn* column = FGrid.ColumnOfModelColumn(AItem->data(Qt::UserRole).toInt()))
                column->SetVisible(AItem->checkState() == Qt::Checked);
        });
    }

    void Rebuild(const QList<TColumn*>& AColumns)
    {
        // Signals are blocked while the list is filled, so setting each check state does not call
        // SetVisible back on the columns.
        const QSignalBlocker blocker(FList);
        FList->clear();
        for (const TColumn* column : AColumns) {
            auto* item = new QListWidgetItem(column->Header(), FList);
            item->setData(Qt::UserRole, column->ModelColumn());
            // A disabled column's item is checkable but not enabled, so its box shows the state
            // but cannot change it.
            item->setFlags(column->Enabled() ? Qt::ItemIsUserCheckable | Qt::ItemIsEnabled
                                             : Qt::ItemIsUserCheckable);
            item->setCheckState(column->Visible() ? Qt::Checked : Qt::Unchecked);
        }
    }

    // Shows the popup under ATarget, kept on ATarget's screen.
    void PopupBelow(QWidget& ATarget)
    {
        // The list takes the focus once the popup is up, so the keyboard works in it at once.
        SetPlacementTarget(&ATarget);
        Popup();
        FList->setFocus();
    }

private:
    TStyledGrid& FGrid;
    QListWidget* FList;
};

// ---------------------------------------------------------------------------
// TColumn

TColumn::TColumn(TStyledGrid& AGrid, int AModelColumn, const QString& AHeader, int AWidth)
    : QObject(&AGrid)
    , FGrid(AGrid)
    , FModelColumn(AModelColumn)
    , FHeader(AHeader)
    , FWidth(AWidth)
    , FColumnStyle(QStringLiteral("StringColumn"))
{
}

TColumn::~TColumn() = default;

TGridColumnDelegate* TColumn::Delegate() const
{
    return FDelegate;
}

int TColumn::Index() const
{
    // Position in display order; -1 if the grid does not list this column.
    return int(FGrid.FColumns.indexOf(const_cast<TColumn*>(this)));
}

void TColumn::SetIndex(int AValue)
{
    // MoveColumn clamps the target, so SetIndex(99) on five columns moves the column last.
    FGrid.MoveColumn(Index(), AValue);
}

void TColumn::SetHeader(const QString& AValue)
{
    FHeader = AValue;
    FGrid.RepaintHeader();
}

void TColumn::SetTagString(const QString& AValue)
{
    FTagString = AValue;
    // The tag string is what SortColumn is compared with, so the sort mark may appear or vanish.
    FGrid.RepaintHeader();
}

void TColumn::SetVisible(bool AValue)
{
    // Equal values return early, so the chooser's itemChanged does not re-apply an unchanged
    // state.
    if (FVisible == AValue)
        return;
    FVisible = AValue;
    FGrid.ApplyColumnVisible(*this);
}

void TColumn::SetEnabled(bool AValue)
{
    if (FEnabled == AValue)
        return;
    FEnabled = AValue;
    // Cells and titles are both repainted, since both draw a disabled column differently.
    FGrid.viewport()->update();
    FGrid.RepaintHeader();
}

void TColumn::SetReadOnly(bool AValue)
{
    // No repaint: read-only is checked only when an edit starts or a check box is toggled.
    FReadOnly = AValue;
}

void TColumn::SetWidth(int AValue)
{
    // Negative widths become 0: SetWidth(-5) stores 0.
    AValue = qMax(0, AValue);
    if (FWidth == AValue)
        return;
    FWidth = AValue;
    // A hidden column only records the width; ApplyColumnVisible applies it when the column is
    // shown.
    FGrid.ApplyColumnWidth(*this);
}

void TColumn::SetPadding(const QMarginsF& AValue)
{
    if (FPadding == AValue)
        return;
    FPadding = AValue;
    // The largest vertical padding enters the default row height, so the rows may grow or shrink.
    FGrid.UpdateRowHeight();
    FGrid.viewport()->update();
}

void TColumn::SetColumnStyle(const QString& AValue)
{
    if (FColumnStyle == AValue)
        return;
    FColumnStyle = AValue;
    // A new delegate replaces the old one at once, and the old one is deleted later.
    FGrid.ApplyColumnStyle(*this);
}

// ---------------------------------------------------------------------------
// TGridHeader

TGridHeader::TGridHeader(TStyledGrid& AGrid)
    : QHeaderView(Qt::Horizontal, &AGrid)
    , FGrid(AGrid)
{
    setObjectName(QStringLiteral("header"));
    // Movable sections let the user drag titles to reorder the columns; SectionMoved keeps
    // FColumns in step.
    setSectionsMovable(true);
    setSectionsClickable(true);
    setHighlightSections(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextElideMode(Qt::ElideRight);
}

int TGridHeader::FilterRowHeight() const
{
    const QWidget* row = FGrid.FHeaderFilterRow;
    // The filter row counts only while it exists and is shown; otherwise the header is just the
    // titles.
    return row && !row->isHidden() ? FGrid.FilterRowHeight() : 0;
}

int TGridHeader::TitleHeight() const
{
    // qMax keeps the titles at 0 while the header is shorter than the filter row.
    return qMax(0, height() - FilterRowHeight());
}

QSize TGridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    // The base size hint is 0 high when there are no sections to measure.
    if (size.height() <= 0) {
        // Without columns the titles keep the height of one line, so that
        // the menu button stays within reach.
        QStyleOptionHeader option;
        initStyleOption(&option);
        option.text = QStringLiteral("X");
        size.setHeight(
            style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), this).height());
    }
    // The filter row sits below the titles inside the header, so the header grows by it: titles 24
    // high and filter cells 26 high give 50.
    size.rheight() += FilterRowHeight();
    return size;
}

QRect TGridHeader::SortMarkRect(int ALogicalIndex) const
{
    // The mark sits CSortMarkSpacing from the section's right edge, centred in the titles. A
    // section at 100, 80 wide, with titles 24 high gives (164, 9), 10 x 6.
    const int right = sectionViewportPosition(ALogicalIndex) + sectionSize(ALogicalIndex);
    return QRect(right - CSortMarkSpacing - CSortMarkWidth, (TitleHeight() - CSortMarkHeight) / 2,
                 CSortMarkWidth, CSortMarkHeight);
}

QRect TGridHeader::TitleRect(int ALogicalIndex) const
{
    // Viewport coordinates, so the rectangle follows horizontal scrolling; the height leaves out
    // the filter row.
    return QRect(sectionViewportPosition(ALogicalIndex), 0, sectionSize(ALogicalIndex),
                 TitleHeight());
}

bool TGridHeader::IsSortMarked(int ALogicalIndex) const
{
    // The mark follows the grid's sort state as it is now.
    const TColumn* column = FGrid.ColumnOfModelColumn(ALogicalIndex);
    // A true SortOrder means descending and picks the D mark.
    const TStyleShape* mark = FGrid.SortOrder() ? FGrid.FSortMarkD : FGrid.FSortMarkA;
    // An empty tag string never matches, and a mark the style hides (Shown false) hides the sign
    // too.
    return column && !column->TagString().isEmpty() && column->TagString() == FGrid.SortColumn()
        && mark->Shown();
}

QStyleOptionHeaderV2 TGridHeader::SectionOption(int ALogicalIndex, const QRect& ARect) const
{
    QStyleOptionHeaderV2 option;
    initStyleOption(&option);
    // initStyleOptionForIndex fills position, selection and the model's header text; the column's
    // Header then overrides the text.
    initStyleOptionForIndex(&option, ALogicalIndex);
    // The height is cut to the titles, so the section frame is not drawn over the filter row.
    option.rect = QRect(ARect.left(), ARect.top(), ARect.width(), TitleHeight());
    // The style's own sort indicator is turned off; the grid draws its mark itself.
    option.sortIndicator = QStyleOptionHeader::None;
    if (const TColumn* column = FGrid.ColumnOfModelColumn(ALogicalIndex)) {
        option.text = column->Header();
        if (!column->Enabled())
            option.state &= ~QStyle::State_Enabled;
    }
    return option;
}

QStyleOptionHeaderV2 TGridHeader::LabelOption(int ALogicalIndex, const QRect& ARect) const
{
    const QStyleOptionHeaderV2 section = SectionOption(ALogicalIndex, ARect);
    QStyleOptionHeaderV2 label = section;
    label.rect = style()->subElementRect(QStyle::SE_HeaderLabel, &section, this);
    const TColumn* column = FGrid.ColumnOfModelColumn(ALogicalIndex);
    // The menu button covers the left edge of the first visible column in view, so that column's
    // label starts after the button.
    if (column && column->Index() == FGrid.FirstVisibleColumnInView())
        label.rect.setLeft(qMax(label.rect.left(), ARect.left() + FGrid.FMenuButton->width()));
    if (IsSortMarked(ALogicalIndex)) {
        // The label ends CSortMarkSpacing before the mark: a section at 100, 80 wide, gives
        // markLeft 164 and a label ending at 158 at most.
        const int markLeft
            = ARect.left() + sectionSize(ALogicalIndex) - CSortMarkSpacing - CSortMarkWidth;
        label.rect.setRight(qMin(label.rect.right(), markLeft - CSortMarkSpacing));
    }
    // The whole title, or as much of it as fits followed by "…", as Qt's own
    // header elides: never a letter cut in half at the edge.
    label.text = label.fontMetrics.elidedText(label.text, textElideMode(), label.rect.width());
    return label;
}

QString TGridHeader::SectionText(int ALogicalIndex) const
{
    // The title as it would be painted now, elided to the section's present width.
    return LabelOption(ALogicalIndex, TitleRect(ALogicalIndex)).text;
}

int TGridHeader::TitleWidth(int ALogicalIndex) const
{
    const TColumn* column = FGrid.ColumnOfModelColumn(ALogicalIndex);
    if (!column)
        return 0;
    // The room a section leaves around its label, measured on a wide one.
    constexpr int CProbeWidth = 10000;
    // On a section this wide, the style's label rectangle is bounded by its margins and not by the
    // text; TitleWidth adds those margins.
    const QRect probe(0, 0, CProbeWidth, TitleHeight());
    const QStyleOptionHeaderV2 section = SectionOption(ALogicalIndex, probe);
    const QRect label = style()->subElementRect(QStyle::SE_HeaderLabel, &section, this);
    int left = label.left();
    if (column->Index() == FGrid.FirstVisibleColumnInView())
        left = qMax(left, FGrid.FMenuButton->width());
    // The style's right margin is the distance from the label's right edge to the probe's last
    // pixel.
    int right = CProbeWidth - 1 - label.right();
    // With a sort mark, the room on the right is at least 2 x 6 + 10 = 22, matching LabelOption.
    if (IsSortMarked(ALogicalIndex))
        right = qMax(right, 2 * CSortMarkSpacing + CSortMarkWidth);
    // The title's own width, not rounded down: the label elides at a
    // fraction of a pixel too few.
    const qreal title = QFontMetricsF(section.fontMetrics).horizontalAdvance(column->Header());
    // For example, left 4, a title 57.3 wide and right 22 give 4 + 58 + 22 = 84.
    return left + qCeil(title) + right;
}

void TGridHeader::paintSection(QPainter* APainter, const QRect& ARect, int ALogicalIndex) const
{
    // A rectangle with no width or height draws nothing.
    if (!ARect.isValid())
        return;
    // The frame is drawn first, then the label over it, then the mark on top, each from the option
    // trimmed to the titles.
    const QStyleOptionHeaderV2 section = SectionOption(ALogicalIndex, ARect);
    style()->drawControl(QStyle::CE_HeaderSection, &section, APainter, this);
    const QStyleOptionHeaderV2 label = LabelOption(ALogicalIndex, ARect);
    style()->drawControl(QStyle::CE_HeaderLabel, &label, APainter, this);
    if (IsSortMarked(ALogicalIndex))
        PaintSortMark(*APainter, SortMarkRect(ALogicalIndex), FGrid.SortOrder());
}

void TGridHeader::PaintSortMark(QPainter& APainter, const QRect& ARect, bool ADescending) const
{
    // Only the shape's fill is used; the constructor sets its stroke to none.
    const TStyleShape* shape = ADescending ? FGrid.FSortMarkD : FGrid.FSortMarkA;
    const QRectF r(ARect);
    QPainterPath path;
    // Descending points down, with a flat top edge and the tip at the bottom centre; ascending is
    // the reverse.
    if (ADescending) {
        path.moveTo(r.topLeft());
        path.lineTo(r.topRight());
        path.lineTo(r.center().x(), r.bottom());
    } else {
        path.moveTo(r.bottomLeft());
        path.lineTo(r.bottomRight());
        path.lineTo(r.center().x(), r.top());
    }
    path.closeSubpath();
    // save and restore keep the antialiasing hint from reaching the header's next sections.
    APainter.save();
    APainter.setRenderHint(QPainter::Antialiasing);
    // A style can set the fill kind to None and draw no triangle at all.
    if (shape->FillKind() != TBrushKind::None)
        APainter.fillPath(path, shape->Fill());
    APainter.restore();
}

void TGridHeader::mousePressEvent(QMouseEvent* AEvent)
{
    // FUserSizing marks resizes that come from the mouse, so SectionResized offers only those to
    // the resize handler.
    FUserSizing = true;
    QHeaderView::mousePressEvent(AEvent);
}

void TGridHeader::mouseReleaseEvent(QMouseEvent* AEvent)
{
    // The flag is cleared after the base handler, so a resize ending on release still counts as
    // the user's.
    QHeaderView::mouseReleaseEvent(AEvent);
    FUserSizing = false;
}

void TGridHeader::mouseDoubleClickEvent(QMouseEvent* AEvent)
{
    FUserSizing = true;
    // A double click on a section edge lets the header fit the section to its contents; the guard
    // clears the flag however the handler returns.
    const auto done = qScopeGuard([this] { FUserSizing = false; });
    QHeaderView::mouseDoubleClickEvent(AEvent);
}

void TGridHeader::resizeEvent(QResizeEvent* AEvent)
{
    QHeaderView::resizeEvent(AEvent);
    // The grid listens for this signal and places its header parts again for the new size.
    emit layoutChanged();
}

// ---------------------------------------------------------------------------
// TGridHeaderFilterItem

TGridHeaderFilterItem::TGridHeaderFilterItem(TStyledGrid& AGrid, TColumn* AColumn, QWidget* AParent)
    : TStyledWidget(AParent)
    , FGrid(AGrid)
    , FColumn(AColumn)
    , FEdit(new QLineEdit(this))
    , FClearBtn(new QToolButton(FEdit))
{
    FEdit->setObjectName(QStringLiteral("edit"));
    AddStylePart(FEdit);
    FClearBtn->setObjectName(QStringLiteral("clearbutton"));
    // The clear button lives inside the edit, its parent, and shows only while there is text.
    FClearBtn->setText(QStringLiteral("\u00D7"));
    FClearBtn->setAutoRaise(true);
    FClearBtn->setFocusPolicy(Qt::NoFocus);
    FClearBtn->setCursor(Qt::ArrowCursor);
    FClearBtn->hide();
    AddStylePart(FClearBtn);
    // Every change of the text, whether typed or set by SetFilterText, calls the grid's filter
    // handler.
    connect(FEdit, &QLineEdit::textChanged, this, [this] { EditChanged(); });
    connect(FClearBtn, &QToolButton::clicked, this, [this] {
        // Emptying the text fires textChanged, which runs EditChanged; UpdateClearButton then
        // hides the button.
        SetFilterText(QString());
        UpdateClearButton();
    });
}

TGridHeaderFilterItem::~TGridHeaderFilterItem()
{
    TComponentHelper::HDestroying(this);
}

QString TGridHeaderFilterItem::FilterText() const
{
    return FEdit->text();
}

void TGridHeaderFilterItem::SetFilterText(const QString& AValue)
{
    FEdit->setText(AValue);
}

QString TGridHeaderFilterItem::GetDefaultStyleLookupName() const
{
    return QStringLiteral("grid.filteritemstyle");
}

QSize TGridHeaderFilterItem::sizeHint() const
{
    const QSize edit = FEdit->sizeHint();
    // 2 px larger each way than the edit, which resizeEvent insets 1 px on every side.
    return QSize(edit.width() + 2, edit.height() + 2);
}

void TGridHeaderFilterItem::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    FEdit->setGeometry(rect().adjusted(1, 1, -1, -1));
    // The button is a square 4 px shorter than the edit, 2 px from its top and right, and the
    // right text margin keeps typed text from running under it. An edit 100 x 30 gives a 26 x 26
    // button at (72, 2).
    const int side = qMax(0, FEdit->height() - 4);
    FClearBtn->setGeometry(FEdit->width() - side - 2, 2, side, side);
    FEdit->setTextMargins(0, 0, side, 0);
}

void TGridHeaderFilterItem::EditChanged()
{
    // The grid's handler runs first, then the button follows the new text.
    FGrid.DoFilterChanged(FColumn);
    UpdateClearButton();
}

void TGridHeaderFilterItem::UpdateClearButton()
{
    FClearBtn->setVisible(!FilterText().isEmpty());
}

// ---------------------------------------------------------------------------
// TStyledGrid

TStyledGrid::TStyledGrid(QWidget* AParent)
    : TStyledWidget(AParent)
    , FHeader(new TGridHeader(*this))
{
    setHorizontalHeader(FHeader);
    AddStylePart(FHeader);
    // Per-pixel scrolling: the section positions that place the menu button and filter cells move
    // pixel by pixel.
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    // Rows have no header and all take the default section size, which UpdateRowHeight sets. A
    // minimum of 1 lets a small RowHeight take effect.
    verticalHeader()->hide();
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setMinimumSectionSize(1);

    // A child of the header, placed over the first visible title by LayoutHeaderParts.
    FMenuButton = new TGridMenuButton(FHeader);
    AddStylePart(FMenuButton);
    connect(FMenuButton, &QToolButton::clicked, this, [this] { ConfigureColumns(FMenuButton); });

    FSortMarkA = new TStyleShape(QStringLiteral("sort_A"), FHeader);
    FSortMarkD = new TStyleShape(QStringLiteral("sort_D"), FHeader);
    for (TStyleShape* mark : {FSortMarkA, FSortMarkD}) {
        // Default fill of both marks, until the style replaces it.
        mark->SetFill(QColor::fromRgba(0xFF65767C));
        mark->SetStrokeKind(TBrushKind::None);
        // The marks are drawn from the shapes at paint time, so a style change to either one
        // repaints the header.
        connect(mark, &TStyleShape::Changed, this, [this] { RepaintHeader(); });
        AddStylePart(mark);
    }

    connect(FHeader, &QHeaderView::sectionResized, this, &TStyledGrid::SectionResized);
    connect(FHeader, &QHeaderView::sectionMoved, this, &TStyledGrid::SectionMoved);
    // Any change of the header's size or geometry places the header parts again.
    connect(FHeader, &TGridHeader::layoutChanged, this, [this] { LayoutHeaderParts(); });
    connect(FHeader, &QHeaderView::geometriesChanged, this, [this] { LayoutHeaderParts(); });
    // The default row height is set from the font before any model exists.
    UpdateRowHeight();
}

TStyledGrid::~TStyledGrid()
{
    TComponentHelper::HDestroying(this);
    // The header and the model outlive this part of the grid for a moment.
    disconnect(FHeader, nullptr, this, nullptr);
    for (const QMetaObject::Connection& connection : std::as_const(FModelConnections))
        disconnect(connection);
    // The chooser refers to the grid, so it is deleted here while the grid is still whole; a null
    // pointer is skipped.
    delete FConfigColumns;
}

void TStyledGrid::setModel(QAbstractItemModel* AModel)
{
    // The old model's connections are cut first, so it no longer drives this grid.
    for (const QMetaObject::Connection& connection : std::as_const(FModelConnections))
        disconnect(connection);
    FModelConnections.clear();
    QTableView::setModel(AModel);
    if (AModel) {
        // Column count, order and caption changes all go through SyncColumns, which rebuilds only
        // when the captions differ.
        const auto sync = [this] {
            SyncColumns();
        };
        FModelConnections = {
            connect(AModel, &QAbstractItemModel::modelReset, this, sync),
            connect(AModel, &QAbstractItemModel::columnsInserted, this, sync),
            connect(AModel, &QAbstractItemModel::columnsRemoved, this, sync),
            connect(AModel, &QAbstractItemModel::columnsMoved, this, sync),
            connect(AModel, &QAbstractItemModel::headerDataChanged, this, sync),
            // The view has gone over to an empty model by then.
            connect(AModel, &QObject::destroyed, this, sync),
        };
        // contentChanged covers row and data changes; a reset emits it as well as running the
        // column sync.
        const auto changed = [this] {
            emit contentChanged();
        };
        FModelConnections += {
            connect(AModel, &QAbstractItemModel::modelReset, this, changed),
            connect(AModel, &QAbstractItemModel::rowsInserted, this, changed),
            connect(AModel, &QAbstractItemModel::rowsRemoved, this, changed),
            connect(AModel, &QAbstractItemModel::layoutChanged, this, changed),
            connect(AModel, &QAbstractItemModel::dataChanged, this, changed),
        };
    }
    // Run once now, so the columns match the new model, or none for a null model.
    SyncColumns();
}

TColumn* TStyledGrid::Columns(int AIndex) const
{
    return AIndex >= 0 && AIndex < FColumns.size() ? FColumns.at(AIndex) : nullptr;
}

TColumn* TStyledGrid::ColumnOfModelColumn(int AModelColumn) const
{
    // FColumnsByModel is filled only in RebuildColumns and is not reordered by moves, so a header
    // logical index maps straight to its column. Out-of-range indexes give null.
    return AModelColumn >= 0 && AModelColumn < FColumnsByModel.size()
        ? FColumnsByModel.at(AModelColumn)
        : nullptr;
}

void TStyledGrid::SetRowHeight(int AValue)
{
    // 0 or less means automatic, and UpdateRowHeight then uses DefaultRowHeight.
    FRowHeight = qMax(0, AValue);
    UpdateRowHeight();
}

int TStyledGrid::DefaultRowHeight() const
{
    // Height of a sample with ascender and descender, rounded up.
    const qreal text
        = std::ceil(QFontMetricsF(font()).boundingRect(QStringLiteral("p|bl")).height());
    qreal margins = CMinCellMargins;
    // Padding is the largest top plus bottom of any column, at least CMinCellMargins. Text 15.2
    // high rounds to 16, a column padded 4 + 4 gives 8, and the row is 24 unless MinRowHeight is
    // larger.
    for (const TColumn* column : FColumns)
        margins = qMax(margins, column->Padding().top() + column->Padding().bottom());
    return qMax(int(std::ceil(text + margins)), MinRowHeight);
}

void TStyledGrid::SetTextAlign(Qt::Alignment AValue)
{
    // Only the horizontal part is kept; the delegates add vertical centring.
    FTextAlign = AValue & Qt::AlignHorizontal_Mask;
    viewport()->update();
}

QVariant TStyledGrid::GetStyleData(const QString& AKey) const
{
    // Sort column and order are only stored here and drawn as the header's mark.
    if (AKey == CSortColumnKey)
        return FSortCol;
    if (AKey == CSortOrderKey)
        return FSortOrder;
    // An unset handler reads as an invalid QVariant.
    if (AKey == CFilterChangedKey)
        return FFilterChanged ? QVariant::fromValue(FFilterChanged) : QVariant();
    return TStyledControl::GetStyleData(AKey);
}

void TStyledGrid::SetStyleData(const QString& AKey, const QVariant& AValue)
{
    if (AKey == CSortColumnKey) {
        FSortCol = AValue.toString();
        RepaintHeader();
    } else if (AKey == CSortOrderKey) {
        FSortOrder = AValue.toBool();
        RepaintHeader();
    } else if (AKey == CFilterChangedKey) {
        // An invalid value clears the handler; a value of any type other than TFilterChangedEvent
        // raises EInvalidCast.
        if (!AValue.isValid())
            FFilterChanged = nullptr;
        else if (AValue.metaType() == QMetaType::fromType<TFilterChangedEvent>())
            FFilterChanged = AValue.value<TFilterChangedEvent>();
        else
            throw EInvalidCast(QStringLiteral("Invalid class typecast"));
        // The filter row shows only while a handler is set.
        UpdateHeaderFilterVisible();
    } else {
        TStyledControl::SetStyleData(AKey, AValue);
    }
}

QVariant TStyledGrid::ModelData(const QString& AKey) const
{
    if (AKey == CColumnResizeKey)
        return FOnResizeItem ? QVariant::fromValue(FOnResizeItem) : QVariant();
    return FModelData.value(AKey);
}

void TStyledGrid::SetModelData(const QString& AKey, const QVariant& AValue)
{
    // autowidth is an action, not a stored value: true spreads the viewport's width over the
    // visible columns at once, and false does nothing.
    if (AKey == CAutoWidthKey) {
        if (AValue.toBool())
            ApplyAutoWidth();
    } else if (AKey == CColumnResizeKey) {
        // A value of another type clears the handler rather than raising.
        FOnResizeItem = AValue.metaType() == QMetaType::fromType<TResizeItemEvent>()
            ? AValue.value<TResizeItemEvent>()
            : nullptr;
    } else {
        // Other keys are kept as plain data for ModelData to read back.
        FModelData.insert(AKey, AValue);
    }
}

void TStyledGrid::ConfigureColumns(QWidget* ASender)
{
    // Created on first use and kept; it is rebuilt from the columns each time it opens.
    if (!FConfigColumns)
        FConfigColumns = new TColumnChooser(*this);
    FConfigColumns->Rebuild(FColumns);
    // A null sender places it under the menu button.
    FConfigColumns->PopupBelow(ASender ? *ASender : *FMenuButton);
}

void TStyledGrid::ApplyAutoWidth()
{
    QList<TColumn*> shown;
    for (TColumn* column : std::as_const(FColumns)) {
        if (column->Visible())
            shown.append(column);
    }
    if (shown.isEmpty())
        return;
    // Integer division: a viewport 500 wide over 3 visible columns gives 166 each, and the 2 px
    // left over are unused. Hidden columns keep their widths.
    const int width = qMax(0, viewport()->width()) / int(shown.size());
    for (TColumn* column : std::as_const(shown))
        column->SetWidth(width);
}

int TStyledGrid::ContentWidth(int AIndex) const
{
    const TColumn* column = Columns(AIndex);
    if (!column)
        return 0;
    const int logical = column->ModelColumn();
    // Starts from the title's width, so the result is never narrower than the title.
    int width = FHeader->TitleWidth(logical);
    const QAbstractItemModel* rows = model();
    QAbstractItemDelegate* delegate = column->Delegate();
    if (!rows || !delegate)
        return width;
    QStyleOptionViewItem option;
    // The view's own item option, so sizes use its font and decoration size.
    initViewItemOption(&option);
    const QMarginsF padding = column->Padding();
    // The pixel that a text laid out at fractions of a pixel may need beyond
    // its size hint, which rounds: without it the text wraps or is elided.
    const int padded = qRound(padding.left()) + qRound(padding.right()) + 1;
    // Every row is measured through the column's delegate, so the cost grows with the row count. A
    // hint of 80 with padding 3 and 3 gives 87.
    for (int row = 0; row < rows->rowCount(rootIndex()); ++row)
        width = qMax(width,
                     delegate->sizeHint(option, rows->index(row, logical, rootIndex())).width()
                         + padded);
    return width;
}

int TStyledGrid::FirstVisibleColumnInView() const
{
    for (int i = 0; i < FColumns.size(); ++i) {
        const TColumn* column = FColumns.at(i);
        if (!column->Visible())
            continue;
        const int logical = column->ModelColumn();
        // The first visible column whose right edge has not scrolled past the viewport's left
        // edge. Scrolled by 120 over columns 100 wide, the first ends at -20 and the second at 80,
        // so the second is picked.
        if (FHeader->sectionViewportPosition(logical) + FHeader->sectionSize(logical) >= 0)
            return i;
    }
    // The column count means none qualifies, and LayoutHeaderParts then puts the button at the
    // header's right end.
    return int(FColumns.size());
}

TGridHeaderFilterItem* TStyledGrid::GetHeaderFilterItem(int AIndex) const
{
    return AIndex >= 0 && AIndex < FFilterItems.size() ? FFilterItems.at(AIndex) : nullptr;
}

void TStyledGrid::DoFilterChanged(TColumn* AColumn)
{
    if (!FFilterChanged || !AColumn)
        return;
    // A copy: the handler may replace itself.
    const TFilterChangedEvent handler = FFilterChanged;
    try {
        // A std::exception from the handler is logged and dropped, so the typing goes on.
        handler(*this, *AColumn);
    } catch (const std::exception& error) {
        Log::Exception(error, QStringLiteral("TStyledGrid.DoFilterChanged"));
    }
}

bool TStyledGrid::viewportEvent(QEvent* AEvent)
{
    // The cells are painted on the viewport, which may be all that repaints.
    PreStyleEvent(AEvent);
    // The date cells of one paint look at the local zone once among them.
    std::optional<TLocalTime::TZoneScope> zone;
    // The scope lives until the base class has handled the paint.
    if (AEvent->type() == QEvent::Paint)
        zone.emplace();
    return QTableView::viewportEvent(AEvent);
}

void TStyledGrid::changeEvent(QEvent* AEvent)
{
    QTableView::changeEvent(AEvent);
    // A new font changes the default row height.
    if (AEvent->type() == QEvent::FontChange)
        UpdateRowHeight();
}

void TStyledGrid::scrollContentsBy(int ADx, int ADy)
{
    QTableView::scrollContentsBy(ADx, ADy);
    // Only horizontal scrolling moves sections; vertical scrolling leaves the header parts where
    // they are.
    if (ADx != 0)
        LayoutHeaderParts();
}

bool TStyledGrid::edit(const QModelIndex& AIndex, EditTrigger ATrigger, QEvent* AEvent)
{
    // A refused edit returns false, so the view opens no editor; check columns apply the same test
    // in editorEvent.
    if (const TColumn* column = AIndex.isValid() ? ColumnOfModelColumn(AIndex.column()) : nullptr;
        column && (column->ReadOnly() || !column->Enabled()))
        return false;
    return QTableView::edit(AIndex, ATrigger, AEvent);
}

void TStyledGrid::FreeStyle()
{
    // The sheet sets it again while the new look is applied.
    FHeaderFilter = false;
}

void TStyledGrid::ApplyStyle()
{
    // The filter row is built once when the style asks for it, and stays hidden until a filter
    // handler is set.
    if (FHeaderFilter && !FHeaderFilterRow) {
        FHeaderFilterRow = new QWidget(FHeader);
        FHeaderFilterRow->setObjectName(QStringLiteral("header_filter"));
        FHeaderFilterRow->setAttribute(Qt::WA_StyledBackground);
        FHeaderFilterRow->setAutoFillBackground(true);
        FHeaderFilterRow->hide();
        AddStylePart(FHeaderFilterRow);
    } else if (!FHeaderFilter && FHeaderFilterRow) {
        // Deleted later, as one of its edits may be what led here; taken off
        // the header and out of the parts now.
        FFilterItems.clear();
        FHeaderFilterRow->hide();
        // Taken off the header at once, so the header's height no longer counts it.
        FHeaderFilterRow->setParent(nullptr);
        // The name is cleared, so the style sheet no longer matches the row.
        FHeaderFilterRow->setObjectName(QString());
        FHeaderFilterRow->deleteLater();
        FHeaderFilterRow = nullptr;
        // The header shrinks back to the titles.
        updateGeometries();
    }
    // The order matters: the cells exist before visibility is decided, the row height follows any
    // padding, and the layout runs last with the final header height.
    UpdateHeaderFilterItems();
    UpdateHeaderFilterVisible();
    UpdateRowHeight();
    LayoutHeaderParts();
}

void TStyledGrid::SyncColumns()
{
    const QAbstractItemModel* source = model();
    // A null model counts as zero columns, which removes them all.
    const int count = source ? source->columnCount() : 0;
    QStringList captions;
    captions.reserve(count);
    for (int i = 0; i < count; ++i)
        captions.append(source->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString());
    // The columns are rebuilt when the count or any caption differs, so renaming one caption
    // resets the widths, order and styles of every column.
    if (captions.size() != FColumns.size() || captions != FModelCaptions) {
        RebuildColumns(captions);
    } else {
        // The header may have dropped what it knew of the columns.
        for (TColumn* column : std::as_const(FColumns)) {
            ApplyColumnVisible(*column);
            ApplyColumnWidth(*column);
        }
        ApplyColumnOrder();
    }
    UpdateHeaderFilterItems();
    UpdateRowHeight();
    LayoutHeaderParts();
}

void TStyledGrid::RebuildColumns(const QStringList& ACaptions)
{
    // The whole rebuild counts as the grid's own change, so the resizes and moves it causes do not
    // reach the columns as user edits.
    const TSectionUpdate update(FSectionUpdate);
    for (TColumn* column : std::as_const(FColumns)) {
        if (column->FDelegate) {
            // The view is detached from the old delegate before the delegate is deleted later,
            // since an editor may still be open on it.
            setItemDelegateForColumn(column->FModelColumn, nullptr);
            column->FDelegate->deleteLater();
        }
        delete column;
    }
    FColumns.clear();
    FColumnsByModel.clear();
    for (int i = 0; i < ACaptions.size(); ++i) {
        // New columns take the header's default section size and start visible, in model order,
        // with the StringColumn style.
        auto* column = new TColumn(*this, i, ACaptions.at(i), FHeader->defaultSectionSize());
        FColumns.append(column);
        FColumnsByModel.append(column);
        // showSection undoes any hiding left from the previous columns at this logical index.
        FHeader->showSection(i);
        FHeader->resizeSection(i, column->FWidth);
        ApplyColumnStyle(*column);
    }
    ApplyColumnOrder();
    FModelCaptions = ACaptions;
    // An open chooser is refreshed, so it lists the new columns.
    if (FConfigColumns && FConfigColumns->isVisible())
        FConfigColumns->Rebuild(FColumns);
}

void TStyledGrid::ApplyColumnStyle(TColumn& AColumn)
{
    // The delegate is built from the current style name; an unknown name gives a string column.
    TGridColumnDelegate* delegate = TGridColumnStyles::Create(AColumn.FColumnStyle, *this);
    setItemDelegateForColumn(AColumn.FModelColumn, delegate);
    // Later: an editor of the old delegate may be closing.
    if (AColumn.FDelegate)
        AColumn.FDelegate->deleteLater();
    AColumn.FDelegate = delegate;
    viewport()->update();
}

void TStyledGrid::ApplyColumnVisible(TColumn& AColumn)
{
    const int logical = AColumn.FModelColumn;
    // Nothing to do when the header has no such section yet, or when its hidden state already
    // matches.
    if (logical >= FHeader->count() || FHeader->isSectionHidden(logical) == !AColumn.FVisible)
        return;
    {
        // Qt hides a section by sizing it to 0 first: that is no new width.
        const TSectionUpdate update(FSectionUpdate);
        FHeader->setSectionHidden(logical, !AColumn.FVisible);
        // Shown again at the stored width, since hiding left the section at 0.
        if (AColumn.FVisible)
            FHeader->resizeSection(logical, AColumn.FWidth);
    }
    LayoutHeaderParts();
}

void TStyledGrid::ApplyColumnWidth(TColumn& AColumn)
{
    const int logical = AColumn.FModelColumn;
    // Hidden columns are skipped; ApplyColumnVisible applies their width when they are shown.
    if (!AColumn.FVisible || logical >= FHeader->count())
        return;
    const TSectionUpdate update(FSectionUpdate);
    FHeader->resizeSection(logical, AColumn.FWidth);
}

void TStyledGrid::ApplyColumnOrder()
{
    const TSectionUpdate update(FSectionUpdate);
    for (int i = 0; i < FColumns.size(); ++i) {
        // Each display position is taken in turn and its column's section moved there. FColumns
        // [c2, c0, c1] over a header in model order moves section 2 from 2 to 0, after which c0 is
        // at 1 and c1 at 2.
        const int visual = FHeader->visualIndex(FColumns.at(i)->FModelColumn);
        if (visual >= 0 && visual != i)
            FHeader->moveSection(visual, i);
    }
}

void TStyledGrid::MoveColumn(int AFromIndex, int AToIndex)
{
    if (AFromIndex < 0 || AFromIndex >= FColumns.size())
        return;
    // The target is clamped but the source is not: an invalid source does nothing.
    AToIndex = std::clamp(AToIndex, 0, int(FColumns.size()) - 1);
    if (AFromIndex == AToIndex)
        return;
    FColumns.move(AFromIndex, AToIndex);
    // Filter cells move with their columns only while the two lists are the same length.
    if (FFilterItems.size() == FColumns.size())
        FFilterItems.move(AFromIndex, AToIndex);
    // The header then follows the new order under the update counter, so SectionMoved ignores it.
    ApplyColumnOrder();
    LayoutHeaderParts();
}

void TStyledGrid::SectionResized(int ALogicalIndex, int AOldSize, int ANewSize)
{
    Q_UNUSED(AOldSize)
    TColumn* column = ColumnOfModelColumn(ALogicalIndex);
    // Resizes made by the grid, resizes of hidden sections and resizes without a column still
    // place the header parts again, but leave the stored width alone.
    if (FSectionUpdate > 0 || !column || FHeader->isSectionHidden(ALogicalIndex)) {
        LayoutHeaderParts();
        return;
    }
    int size = ANewSize;
    // Only mouse-driven resizes are offered to the handler, which may change size in place; other
    // resizes are stored as they come.
    if (FOnResizeItem && FHeader->IsUserSizing()) {
        // A copy: the handler may replace itself.
        const TResizeItemEvent handler = FOnResizeItem;
        try {
            handler(*column, size);
        } catch (const std::exception& error) {
            Log::Exception(error, QStringLiteral("TStyledGrid.SectionResized"));
            // A throwing handler leaves the size the user dragged to.
            size = ANewSize;
        }
        // A negative answer becomes 0.
        size = qMax(0, size);
        if (size != ANewSize) {
            // The corrected size goes back to the header under the counter, so the nested
            // sectionResized takes the early return.
            const TSectionUpdate update(FSectionUpdate);
            FHeader->resizeSection(ALogicalIndex, size);
        }
    }
    // The stored width follows what the header ends up with.
    column->FWidth = size;
    LayoutHeaderParts();
}

void TStyledGrid::SectionMoved(int ALogicalIndex, int AOldVisualIndex, int ANewVisualIndex)
{
    // Visual indexes match display positions in FColumns, which ApplyColumnOrder keeps true. Moves
    // outside that range, or made by the grid itself, are ignored.
    Q_UNUSED(ALogicalIndex)
    if (FSectionUpdate > 0 || AOldVisualIndex < 0 || AOldVisualIndex >= FColumns.size()
        || ANewVisualIndex < 0 || ANewVisualIndex >= FColumns.size())
        return;
    FColumns.move(AOldVisualIndex, ANewVisualIndex);
    if (FFilterItems.size() == FColumns.size())
        FFilterItems.move(AOldVisualIndex, ANewVisualIndex);
    LayoutHeaderParts();
    // columnMoved reports display positions: dragging the third title to the front gives (2, 0).
    emit columnMoved(AOldVisualIndex, ANewVisualIndex);
}

void TStyledGrid::UpdateRowHeight()
{
    // An explicit RowHeight above 0 wins over the computed one.
    verticalHeader()->setDefaultSectionSize(FRowHeight > 0 ? FRowHeight : DefaultRowHeight());
}

void TStyledGrid::UpdateHeaderFilterItems()
{
    if (!FHeaderFilterRow) {
        FFilterItems.clear();
        return;
    }
    // One cell per column, in model order; a column kept keeps its cell and
    // the text typed into it.
    QList<TGridHeaderFilterItem*> items;
    for (TColumn* column : std::as_const(FColumns)) {
        // Items are matched by column pointer, and each match is taken out of the old list, so
        // what remains there afterwards is unused.
        const auto found = std::find_if(
            FFilterItems.begin(), FFilterItems.end(),
            [column](const TGridHeaderFilterItem* AItem) { return AItem->Column() == column; });
        if (found != FFilterItems.end()) {
            items.append(*found);
            FFilterItems.erase(found);
        } else {
            items.append(new TGridHeaderFilterItem(*this, column, FHeaderFilterRow));
        }
    }
    for (TGridHeaderFilterItem* item : std::as_const(FFilterItems)) {
        // Left-over cells are hidden at once and deleted once control returns to the event loop.
        item->hide();
        item->deleteLater();
    }
    FFilterItems = items;
    // Only a shown row changes the header's height, so the geometry is recomputed just then.
    if (!FHeaderFilterRow->isHidden())
        updateGeometries();
    LayoutHeaderParts();
}

void TStyledGrid::UpdateHeaderFilterVisible()
{
    if (!FHeaderFilterRow)
        return;
    const bool visible = bool(FFilterChanged);
    // isHidden equal to !visible means the row is already as wanted; for example, a hidden row
    // with no handler returns here.
    if (FHeaderFilterRow->isHidden() != visible)
        return;
    FHeaderFilterRow->setVisible(visible);
    // The header's height changes with the row.
    updateGeometries();
    LayoutHeaderParts();
}

int TStyledGrid::FilterRowHeight() const
{
    int height = 0;
    // The tallest cell sets the row's height, which is 0 with no cells.
    for (const TGridHeaderFilterItem* item : FFilterItems)
        height = qMax(height, item->sizeHint().height());
    return height;
}

void TStyledGrid::LayoutHeaderParts()
{
    const int titles = FHeader->TitleHeight();
    const int first = FirstVisibleColumnInView();
    // The button sits at the left edge of the first visible column in view, or at the header's
    // right end when no column qualifies.
    const int x = first < FColumns.size()
        ? FHeader->sectionViewportPosition(FColumns.at(first)->FModelColumn)
        : FHeader->width() - CMenuButtonWidth;
    FMenuButton->setGeometry(x, 0, CMenuButtonWidth, titles);
    // Raised so that it stays above the section it covers.
    FMenuButton->raise();

    if (FHeaderFilterRow) {
        const int height = FilterRowHeight();
        // The row spans the header below the titles, and each cell takes its column's section
        // position and width, so the cells scroll with the titles.
        FHeaderFilterRow->setGeometry(0, titles, FHeader->width(), height);
        for (TGridHeaderFilterItem* item : std::as_const(FFilterItems)) {
            const TColumn* column = item->Column();
            // Cells of hidden columns are hidden rather than given zero width.
            if (!column || !column->Visible()) {
                item->hide();
                continue;
            }
            const int logical = column->FModelColumn;
            item->setGeometry(FHeader->sectionViewportPosition(logical), 0,
                              FHeader->sectionSize(logical), height);
            item->show();
        }
        FHeaderFilterRow->raise();
    }
    // The title next to the menu button makes room for it.
    RepaintHeader();
}

void TStyledGrid::RepaintHeader()
{
    // The header paints on its viewport, so that is what is updated.
    FHeader->viewport()->update();
}
