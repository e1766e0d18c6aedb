/*
 * Connects a styled grid to a data source through a TDataSetModel, keeping the grid's columns and
 * current row in step with it. Column declarations register with their link when made and leave it
 * when destroyed; each change reaches ColumnsChanged, which applies them at once or, between
 * BeginUpdate and EndUpdate, once at the end. A model reset applies the columns again when a data
 * set becomes active. The current row flows both ways, with FShowingCurrent keeping each side from
 * echoing the other.
 */
#include "Qz.FMX.GridLink.h"

#include "Qz.FMX.Grid.Style.h"
#include "Qz.System.h"
#include "Qz.Threading.h"

#include <QtCore/QItemSelectionModel>
#include <QtCore/QScopedValueRollback>

#include <algorithm>

namespace {

// ApplyColumns passes the model true for a column whose style equals this string, and false
// otherwise.
const QString CCheckColumnStyle = QStringLiteral("CheckColumn");

} // namespace

// ---------------------------------------------------------------------------
// TLinkGridToDataSourceColumn

TLinkGridToDataSourceColumn::TLinkGridToDataSourceColumn(TLinkGridToDataSource* ALink)
    : QObject(ALink)
    , FLink(ALink)
{
    // The column parents itself to the link and registers at once, which applies the columns
    // unless an update is pending.
    QzAssert(ALink != nullptr, QStringLiteral("A grid link column needs its link"));
    FLink->AddColumn(this);
}

TLinkGridToDataSourceColumn::~TLinkGridToDataSourceColumn()
{
    // This also runs when the link deletes its columns. Those columns are already off FColumns, so
    // removeOne finds nothing and no apply follows.
    FLink->RemoveColumn(this);
}

void TLinkGridToDataSourceColumn::SetMemberName(const QString& AValue)
{
    if (FMemberName == AValue)
        return;
    FMemberName = AValue;
    Changed();
}

void TLinkGridToDataSourceColumn::SetHeader(const QString& AValue)
{
    if (FHeader == AValue)
        return;
    FHeader = AValue;
    Changed();
}

int TLinkGridToDataSourceColumn::Width() const
{
    // A column without a width of its own follows the link's default, read at each call.
    return FHasWidth ? FWidth : FLink->DefaultColumnWidth();
}

void TLinkGridToDataSourceColumn::SetWidth(int AValue)
{
    if (FHasWidth && FWidth == AValue)
        return;
    // A width change calls no Changed; the grid takes the new width at the next ApplyColumns.
    FWidth = AValue;
    FHasWidth = true;
}

void TLinkGridToDataSourceColumn::SetColumnStyle(const QString& AValue)
{
    if (FColumnStyle == AValue)
        return;
    FColumnStyle = AValue;
    Changed();
}

void TLinkGridToDataSourceColumn::SetReadOnly(bool AValue)
{
    if (FReadOnly == AValue)
        return;
    FReadOnly = AValue;
    Changed();
}

int TLinkGridToDataSourceColumn::Index() const
{
    return int(FLink->FColumns.indexOf(this));
}

void TLinkGridToDataSourceColumn::SetIndex(int AValue)
{
    // MoveColumn clamps AValue into range and ignores a column that is not on the list. A move
    // applies nothing by itself.
    FLink->MoveColumn(Index(), AValue);
}

void TLinkGridToDataSourceColumn::Changed()
{
    FLink->ColumnsChanged();
}

// ---------------------------------------------------------------------------
// TLinkGridToDataSource

TLinkGridToDataSource::TLinkGridToDataSource(QObject* AOwner)
    : QObject(AOwner)
    , FModel(new TDataSetModel(this))
{
    FResetConnection = connect(FModel, &QAbstractItemModel::modelReset, this,
                               &TLinkGridToDataSource::ModelReset);
    connect(FModel, &TDataSetModel::currentRowChanged, this,
            [this](int ACurrent) { ShowCurrentRow(ACurrent); });
}

TLinkGridToDataSource::~TLinkGridToDataSource()
{
    // These are cut first, so that signals raised while the grid gives up the model no longer
    // reach this link.
    disconnect(FResetConnection);
    disconnect(FGridCurrentConnection);
    if (TStyledGrid* grid = Grid(); grid && grid->model() == FModel)
        grid->setModel(nullptr);
    // The columns are children: each would take itself off the list.
    const QList<TLinkGridToDataSourceColumn*> columns = std::exchange(FColumns, {});
    qDeleteAll(columns);
}

void TLinkGridToDataSource::SetGridControl(TStyledGrid* AGrid)
{
    if (FGrid == AGrid)
        return;
    // The old grid drops the model only while it still shows this link's model.
    disconnect(FGridCurrentConnection);
    if (TStyledGrid* grid = Grid(); grid && grid->model() == FModel)
        grid->setModel(nullptr);
    FGrid = AGrid;
    if (!FGrid)
        return;
    FGrid->setModel(FModel);
    FGridCurrentConnection
        = connect(FGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                  &TLinkGridToDataSource::GridCurrentChanged);
    // The new grid takes the model's current row before the columns are applied.
    ShowCurrentRow(FModel->CurrentRow());
    // After the grid's own handling of a reset, so that its columns are the
    // model's when the link adjusts them.
    disconnect(FResetConnection);
    FResetConnection = connect(FModel, &QAbstractItemModel::modelReset, this,
                               &TLinkGridToDataSource::ModelReset);
    ApplyColumns();
}

void TLinkGridToDataSource::SetDataSource(TBindSourceDB* ADataSource)
{
    if (FDataSource == ADataSource)
        return;
    FDataSource = ADataSource;
    FModel->SetDataSource(ADataSource ? ADataSource->DataSource() : nullptr);
}

void TLinkGridToDataSource::SetDefaultColumnWidth(int AValue)
{
    FDefaultColumnWidth = AValue;
}

TLinkGridToDataSourceColumn* TLinkGridToDataSource::Columns(int AIndex) const
{
    return AIndex >= 0 && AIndex < FColumns.size() ? FColumns.at(AIndex) : nullptr;
}

void TLinkGridToDataSource::ClearColumns()
{
    if (FColumns.isEmpty())
        return;
    BeginUpdate();
    const QList<TLinkGridToDataSourceColumn*> columns = std::exchange(FColumns, {});
    qDeleteAll(columns);
    // The columns left the list before they were deleted, so their destructors flagged nothing.
    // This flag makes EndUpdate apply the empty list once.
    FChangedInUpdate = true;
    EndUpdate();
}

void TLinkGridToDataSource::BeginUpdate()
{
    ++FUpdateCount;
}

void TLinkGridToDataSource::EndUpdate()
{
    // An unmatched EndUpdate does nothing, and only the outermost call applies, and only after a
    // change. Example: Begin, Begin, SetHeader, End, End applies once, at the last End.
    if (FUpdateCount == 0 || --FUpdateCount > 0)
        return;
    if (std::exchange(FChangedInUpdate, false))
        ApplyColumns();
}

void TLinkGridToDataSource::ApplyColumns()
{
    QList<TDataModelColumn> declared;
    declared.reserve(FColumns.size());
    for (const TLinkGridToDataSourceColumn* column : std::as_const(FColumns))
        declared.append(TDataModelColumn {column->MemberName(), column->Header(),
                                          column->ColumnStyle() == CCheckColumnStyle,
                                          column->ReadOnly()});
    {
        // FApplying keeps a reset caused by SetColumns from reaching ModelReset, which would
        // otherwise apply the columns again.
        const QScopedValueRollback applying(FApplying, true);
        FModel->SetColumns(declared);
    }
    FHadDataSet = HasDataSet();
    if (TStyledGrid* grid = Grid()) {
        // Declarations and model columns share indices; a declaration whose model column the grid
        // lacks is skipped.
        for (int i = 0; i < FColumns.size(); ++i) {
            TColumn* column = grid->ColumnOfModelColumn(i);
            if (!column)
                continue;
            const TLinkGridToDataSourceColumn& declaration = *FColumns.at(i);
            column->SetWidth(qMax(0, declaration.Width()));
            column->SetColumnStyle(declaration.ColumnStyle());
            column->SetReadOnly(declaration.ReadOnly());
        }
    }
    emit columnsApplied();
    // activated follows columnsApplied only while the model's data set is open.
    if (FHadDataSet)
        emit activated();
}

TStyledGrid* TLinkGridToDataSource::Grid() const
{
    // qobject_cast asks the object's own class, which is a mere QWidget once
    // the grid's destructor has run.
    return qobject_cast<TStyledGrid*>(static_cast<QObject*>(FGrid.data()));
}

void TLinkGridToDataSource::AddColumn(TLinkGridToDataSourceColumn* AColumn)
{
    FColumns.append(AColumn);
    ColumnsChanged();
}

void TLinkGridToDataSource::RemoveColumn(TLinkGridToDataSourceColumn* AColumn)
{
    if (FColumns.removeOne(AColumn))
        ColumnsChanged();
}

void TLinkGridToDataSource::MoveColumn(int AFromIndex, int AToIndex)
{
    if (AFromIndex < 0 || AFromIndex >= FColumns.size())
        return;
    // Example: with 3 columns, MoveColumn(0, 7) moves the first column to index 2.
    FColumns.move(AFromIndex, std::clamp(AToIndex, 0, int(FColumns.size()) - 1));
}

void TLinkGridToDataSource::ColumnsChanged()
{
    if (FUpdateCount > 0)
        FChangedInUpdate = true;
    else
        ApplyColumns();
}

void TLinkGridToDataSource::ModelReset()
{
    if (FApplying)
        return;
    // Example: a data set that opens after the columns were set (false, then true) applies them to
    // the model's new columns. A reset of an already open data set applies nothing.
    const bool hasDataSet = HasDataSet();
    if (hasDataSet && !FHadDataSet)
        ApplyColumns();
    FHadDataSet = hasDataSet;
}

void TLinkGridToDataSource::GridCurrentChanged(const QModelIndex& ACurrent)
{
    // This skips moves the link makes itself, a cleared current cell and a move within the model's
    // current row.
    if (FShowingCurrent || !ACurrent.isValid() || ACurrent.row() == FModel->CurrentRow())
        return;
    bool canSelect = true;
    if (TStyledGrid* grid = Grid(); grid && OnSelectCell) {
        try {
            OnSelectCell(*grid, ACurrent.column(), ACurrent.row(), canSelect);
        } catch (...) {
            // The record whose edits could not be dealt with stays current.
            canSelect = false;
            TMainThread::ReportException(std::current_exception(),
                                         QStringLiteral("TLinkGridToDataSource.OnSelectCell"));
        }
    }
    // A refusal by the handler or by the model puts the grid back on the model's current row.
    if (!canSelect || !FModel->SetCurrentRow(ACurrent.row()))
        ShowCurrentRow(FModel->CurrentRow());
}

void TLinkGridToDataSource::ShowCurrentRow(int ARow)
{
    TStyledGrid* grid = Grid();
    if (!grid || grid->model() != FModel)
        return;
    const QModelIndex current = grid->currentIndex();
    // A move within the same row is left to the grid, which keeps its column.
    if (current.isValid() && current.row() == ARow)
        return;
    const QScopedValueRollback showing(FShowingCurrent, true);
    if (ARow < 0) {
        grid->selectionModel()->clear();
        return;
    }
    // The grid keeps its current column, or takes the first column when it had none.
    grid->setCurrentIndex(FModel->index(ARow, current.isValid() ? current.column() : 0));
}

bool TLinkGridToDataSource::HasDataSet() const
{
    const TDataSet* dataSet = FModel->DataSet();
    return dataSet && dataSet->Active();
}
