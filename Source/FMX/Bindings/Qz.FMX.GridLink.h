#pragma once

// The grid link: shows the records of a bind source in a styled grid with
// columns declared on the link.
//
// TLinkGridToDataSource owns the table model (a TDataSetModel) that it sets
// on its grid. Its columns (TLinkGridToDataSourceColumn, in declaration
// order) say which field each grid column shows, under which header, how
// wide, with which column style ("StringColumn" when empty; "CheckColumn"
// shows the value as a check box) and whether the user may change it. With no
// column declared the grid shows every field of the data set.
//
// Applying the declarations: whenever a column is added or removed, or its
// member name, header, column style or read-only flag changes (once, at
// EndUpdate, for changes made between BeginUpdate and EndUpdate), when the
// grid changes, and when the bind source gets an open data set, the model
// takes the declared columns and every grid column takes its declaration's
// width, column style and read-only flag. A column without a width of its own
// takes the link's DefaultColumnWidth. A new width of a column is kept for the
// next application: whoever sizes the grid's columns (the auto-width service,
// a column-resize handler) copies it to the grid. Moving a column to another
// index (SetIndex) only keeps the declarations in the order of the grid's
// columns after the user dragged one: it applies nothing. Other changes of the
// data (a data set refilled, a record edited) leave the grid's columns as they
// are, widths included.
//
// The grid's current row and the data set's current record follow each
// other: a row the user makes current (a click, the arrow keys) moves the
// data set's cursor there, and a cursor moved in code, or a data set opened
// or refilled, makes its record the grid's current row. A move the data set
// refuses (a pending edit that cannot be posted) puts the grid back on the
// record that stays current. OnSelectCell is asked first, while the record
// being left is still the current one, so that its edits can be saved there;
// a handler that clears ACanSelect keeps that record current, and the grid
// goes back to it.
//
// columnsApplied is emitted after every application of the declarations
// (the moment to size the grid's columns), activated after those made while
// the bind source has an open data set (the moment to adjust the grid's
// columns, their padding).
//
// Main thread only. The link owns its columns and its model; the grid and
// the bind source are not owned and may go first (QPointer). A grid that
// outlives the link is left without a model.

#include "Qz.Data.Model.h"
#include "Qz.FMX.Grid.Style.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <functional>

class TLinkGridToDataSource;

class TLinkGridToDataSourceColumn : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString MemberName READ MemberName WRITE SetMemberName)
    Q_PROPERTY(QString Header READ Header WRITE SetHeader)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(QString ColumnStyle READ ColumnStyle WRITE SetColumnStyle)
    Q_PROPERTY(bool ReadOnly READ ReadOnly WRITE SetReadOnly)
    Q_PROPERTY(int Index READ Index WRITE SetIndex)

public:
    // A new last column of ALink, which owns it; deleting the column takes it
    // off the link.
    explicit TLinkGridToDataSourceColumn(TLinkGridToDataSource* ALink);
    ~TLinkGridToDataSourceColumn() override;

    TLinkGridToDataSource* Link() const { return FLink; }

    // The field the column shows.
    QString MemberName() const { return FMemberName; }
    void SetMemberName(const QString& AValue);
    QString Header() const { return FHeader; }
    void SetHeader(const QString& AValue);
    // In pixels: the width set, or the link's DefaultColumnWidth until one is.
    int Width() const;
    void SetWidth(int AValue);
    QString ColumnStyle() const { return FColumnStyle; }
    void SetColumnStyle(const QString& AValue);
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue);

    // Position among the link's columns.
    int Index() const;
    // Moves the column to that position (clamped to the columns there are).
    void SetIndex(int AValue);

private:
    void Changed();

    TLinkGridToDataSource* FLink;
    QString FMemberName;
    QString FHeader;
    int FWidth = 0;
    // False until a width is set: the link's default stands for it.
    bool FHasWidth = false;
    QString FColumnStyle;
    bool FReadOnly = false;
};

class TLinkGridToDataSource : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int DefaultColumnWidth READ DefaultColumnWidth WRITE SetDefaultColumnWidth)

public:
    // The grid, and the column and row the user makes current.
    using TSelectCellEvent
        = std::function<void(TStyledGrid& ASender, int AColumn, int ARow, bool& ACanSelect)>;

    explicit TLinkGridToDataSource(QObject* AOwner = nullptr);
    ~TLinkGridToDataSource() override;

    TStyledGrid* GridControl() const { return FGrid; }
    void SetGridControl(TStyledGrid* AGrid);
    TBindSourceDB* DataSource() const { return FDataSource; }
    void SetDataSource(TBindSourceDB* ADataSource);
    // The model the grid shows.
    TDataSetModel* Model() const { return FModel; }

    // The width of a column that sets none (64 at first); applied with the
    // declarations.
    int DefaultColumnWidth() const { return FDefaultColumnWidth; }
    void SetDefaultColumnWidth(int AValue);

    int ColumnCount() const { return int(FColumns.size()); }
    // The column at AIndex; null out of range.
    TLinkGridToDataSourceColumn* Columns(int AIndex) const;
    // Deletes every column.
    void ClearColumns();

    // Changes of the columns between BeginUpdate and the matching EndUpdate
    // are applied once, at that EndUpdate.
    void BeginUpdate();
    void EndUpdate();

    // Applies the declarations to the model and the grid now.
    void ApplyColumns();

    // Asked before the data set's cursor follows a row the user makes
    // current; never for a move made in code.
    TSelectCellEvent OnSelectCell;

signals:
    void columnsApplied();
    void activated();

private:
    friend class TLinkGridToDataSourceColumn;

    void AddColumn(TLinkGridToDataSourceColumn* AColumn);
    void RemoveColumn(TLinkGridToDataSourceColumn* AColumn);
    void MoveColumn(int AFromIndex, int AToIndex);
    void ColumnsChanged();
    void ModelReset();
    bool HasDataSet() const;
    // The grid's current row changed: the data set's cursor follows.
    void GridCurrentChanged(const QModelIndex& ACurrent);
    // The grid's current row becomes ARow (none for -1).
    void ShowCurrentRow(int ARow);

    // The grid, null while it is being destroyed.
    TStyledGrid* Grid() const;

    QPointer<TStyledGrid> FGrid;
    QPointer<TBindSourceDB> FDataSource;
    TDataSetModel* FModel;
    QList<TLinkGridToDataSourceColumn*> FColumns;
    int FDefaultColumnWidth = 64;
    int FUpdateCount = 0;
    bool FChangedInUpdate = false;
    // Set while the link itself resets the model.
    bool FApplying = false;
    // The bind source had a data set when the model was last reset.
    bool FHadDataSet = false;
    QMetaObject::Connection FResetConnection;
    QMetaObject::Connection FGridCurrentConnection;
    // Set while the link itself moves the grid's current row.
    bool FShowingCurrent = false;
};
