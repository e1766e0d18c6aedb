#pragma once

// Binding of grids and editors to datasets.
//
// TBindSourceDB is what screens hand to their grids and detail frames: a
// dataset behind a data source. TDataSetModel shows the records of a data
// source's dataset as the rows of a table model and keeps its current row in
// step with the dataset's cursor, both ways. Editors of single values bind
// through TFieldDataLink (Qz.Data.DataSet.h).

#include "Qz.Data.DataSet.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <exception>
#include <memory>

class TBindSourceDB : public QObject
{
    Q_OBJECT

public:
    explicit TBindSourceDB(QObject* AParent = nullptr);
    explicit TBindSourceDB(TDataSet* ADataSet, QObject* AParent = nullptr);

    TDataSet* DataSet() const { return FDataSource->DataSet(); }
    void SetDataSet(TDataSet* ADataSet) { FDataSource->SetDataSet(ADataSet); }
    // Owned by the bind source.
    TDataSource* DataSource() const { return FDataSource; }

private:
    TDataSource* FDataSource;
};

// One column of a grid: the field it shows, its header, whether it shows the
// value as a check box (checked when the value reads as true) and whether the
// user may change it.
struct TDataModelColumn
{
    QString FieldName;
    QString Caption;
    bool CheckBox = false;
    bool ReadOnly = false;
};

// Rows are the dataset's records, in order; columns are the declared ones, or
// one per field (a check box for Boolean fields) when none are declared.
//
// Showing a value never changes the dataset's state: the record being edited
// shows its edit buffer. A user edit (setData) first moves the cursor to the
// row, puts the record into Edit unless it is already being edited, then
// writes the field; the edit stays pending until the dataset posts it.
// Cells of a dataset that cannot be modified (a read-only query) are neither
// editable nor checkable.
//
// Nothing raised by the dataset leaves the model, as views call it from the
// event loop: a value that does not convert to the field's type, a record
// that cannot be edited or a pending edit that cannot be posted on a row
// change makes setData or SetCurrentRow return false, leaves the value and
// the cursor as they were, logs the error and emits editFailed with the
// dataset's message for the view to show.
//
// Changes reach the view as row insertions, removals and data changes; while
// the dataset's controls are disabled nothing is signalled, and enabling them
// again gives one model reset.
class TDataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit TDataSetModel(QObject* AParent = nullptr);
    explicit TDataSetModel(TDataSource* ADataSource, QObject* AParent = nullptr);
    ~TDataSetModel() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* ADataSource);
    TDataSet* DataSet() const;

    const QList<TDataModelColumn>& Columns() const { return FDeclaredColumns; }
    void SetColumns(const QList<TDataModelColumn>& AColumns);
    // The field a column shows; null when the dataset lacks it.
    TField* ColumnField(int AColumn) const;

    // The row of the dataset's current record; -1 when there is none.
    int CurrentRow() const { return FCurrentRow; }
    // Moves the cursor to the row (a pending edit is posted, or dropped when
    // unmodified, as the dataset does); false for a row out of range, or when
    // the move failed (reported through editFailed).
    bool SetCurrentRow(int ARow);

    // QAbstractTableModel's index without asking both counts through virtual
    // calls: a view asks it for every cell it paints.
    QModelIndex index(int ARow, int AColumn,
                      const QModelIndex& AParent = QModelIndex()) const override;
    int rowCount(const QModelIndex& AParent = QModelIndex()) const override;
    int columnCount(const QModelIndex& AParent = QModelIndex()) const override;
    QVariant data(const QModelIndex& AIndex, int ARole = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& AIndex, const QVariant& AValue,
                 int ARole = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& AIndex) const override;
    QVariant headerData(int ASection, Qt::Orientation AOrientation,
                        int ARole = Qt::DisplayRole) const override;

signals:
    // Also emitted after every reset.
    void currentRowChanged(int ACurrent, int APrevious);
    // A user edit or a row change failed; message says why.
    void editFailed(const QString& AMessage);

private:
    class TLink;
    friend class TLink;

    void ReportFailure(const std::exception& AError);
    void Reset();
    void SyncCurrentRow(bool AAlways);
    void CurrentRecordChanged();
    void RowChanged(int ARow);
    void BeginInsert(int AFirst, int ALast);
    void EndInsert();
    void BeginRemove(int AFirst, int ALast);
    void EndRemove();

    std::unique_ptr<TLink> FLink;
    QList<TDataModelColumn> FDeclaredColumns;
    // The columns shown and the index of each one's field (-1: missing),
    // settled at each reset.
    QList<TDataModelColumn> FColumns;
    QList<int> FFieldIndexes;
    // The row count the view knows; it changes only inside the
    // begin/end brackets of the model.
    int FRowCount = 0;
    int FCurrentRow = -1;
};
