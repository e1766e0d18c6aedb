#pragma once

// A model over one table of the store's cache database: a query that reads a
// page of the table (or the rows of one record), hands its rows to a view
// table, and writes an edited row back. Descendants, one per table, give the
// SELECT, the arguments they are refreshed with and, where the table can be
// edited, the UPDATE of the changed columns.
//
// The query is bound to the cache connection (the IDataConnection platform
// service) and is a table query of the data layer: rows come in stored
// (rowid) order and what is posted to it is written through to the table.
// Writes of edited rows go through the core's data connection with every
// value bound as a parameter; database errors reach the caller.
//
// A model whose table is edited for the store may mark a row stale: its
// cached values may not be what the store holds (an edit on its way, refused,
// or lost with the program), and the next answer of the store with that row
// writes it again. UpdateUnsent writes an edit together with the mark, so
// that no state of the file holds the edit without it; the mark goes when the
// store's values of the row are written (its whole answer to the edit, or a
// read), once no change of the row is on its way (TRowChanges).
//
// Main thread only. Owned by its view model.

#include "Qz.Data.DataSet.h"
#include "Qz.Data.Query.h"
#include "Qz.Data.SQLite.h"
#include "Qz.Entity.h"
#include "Shopify.Model.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

class TModelCacheData : public TModelBase
{
public:
    TModelCacheData();
    ~TModelCacheData() override;

    // DoUpdate: writes the changed columns of an edited row; false when
    // nothing was written.
    bool Update(const TEntityBase* AEntity);
    // Update and, in the same transaction, the stale mark of the row: the
    // change has yet to reach the store. For a model whose rows are not
    // edited here the same as Update.
    bool UpdateUnsent(const TEntityBase* AEntity);
    // The ids of the rows of the page read that carry the stale mark, in
    // row order; none for a closed query or a model whose rows are not
    // edited here.
    QStringList StaleIDs() const;
    // The column whose Null marks a row stale; empty for a model whose rows
    // carry no mark (their marks are kept apart, see MarkStale).
    QString StaleField() const { return GetStaleField(); }
    // A query open on the rows of these ids in the table edits are written
    // to, in stored order, writing what is posted or deleted through to the
    // table: for the rows of a store's answer or of an edit the store did not
    // take, apart from the page the model holds. Null for a model whose table
    // is not edited here, or without a data connection.
    std::unique_ptr<TFDQuery> OpenRows(const QStringList& AIDs) const;
    // The same on ACache, which is open; null for a model whose table is not
    // edited here.
    std::unique_ptr<TFDQuery> OpenRows(IDataConnection& ACache, const QStringList& AIDs) const;
    // The table edited rows are written to; empty for a model whose rows are
    // not edited here.
    QString UpdateTable() const { return GetUpdateTable(); }

    // The stale marks of the rows of the table edited rows are written to,
    // in ACache. A table whose rows carry no mark (GetStaleField empty) keeps
    // them apart, in table stale_rows. MarkStale marks the rows AIDs;
    // ClearStale takes the marks kept apart (a mark in the row goes when the
    // store's stamp is written there); StaleAmong gives the ids of AIDs that
    // are marked, in their order. Nothing, and none, for a model whose rows
    // are not edited here.
    void MarkStale(IDataConnection& ACache, const QStringList& AIDs) const;
    void ClearStale(IDataConnection& ACache, const QStringList& AIDs) const;
    QStringList StaleAmong(IDataConnection& ACache, const QStringList& AIDs) const;

    // Appends a copy of every row of the query to ADataSet in one step (rows
    // it holds already stay): each field ADataSet shares with the query (same
    // name) gets the row's value, and, where the model keys thumbnails, a
    // field named image gets the row's id as text. The query keeps its
    // current row. Nothing for a closed or empty query.
    void CopyDataSetTo(TFDMemTable& ADataSet);
    // The same, the query's values moved rather than copied; the model is
    // cleared afterwards.
    void MoveDataSetTo(TFDMemTable& ADataSet);

    TFDQuery& GetCachedData() const { return *FCachedData; }
    // The query is open and holds at least one row.
    bool HasData() const;

    // The rowids of the first and the last row of the page read; 0 when the
    // query holds none.
    qint64 FirstRowId() const { return FCachedData->FirstRowId(); }
    qint64 LastRowId() const { return FCachedData->LastRowId(); }

    // A paged refresh in two steps, so that the rows can be read on another
    // thread: PreparePage takes what reading the page of these arguments
    // needs (see DoRefresh), the reading is executed on any thread (while the
    // cache connection lives), and OpenPage opens the closed query with the
    // rows read.
    TFDQueryRead PreparePage(const TModelArgs& AArgs);
    void OpenPage(TFDQueryRead&& ARead);
    // A page read straight into the fields of ADataSet (PreparePage, then
    // TFDQueryRead::SetLayout with ADataSet's fields), shown without opening
    // the query. StaleIDs: the ids of its rows that carry the stale mark, in
    // row order; nullopt when ADataSet lacks the mark's field or the id, so
    // that the page cannot tell. MoveReadTo: its rows are appended to
    // ADataSet in one step, keyed for their thumbnails as MoveDataSetTo keys
    // them.
    std::optional<QStringList> StaleIDs(const TFDQueryRead& ARead, const TDataSet& ADataSet) const;
    void MoveReadTo(TFDQueryRead& ARead, TFDMemTable& ADataSet) const;

protected:
    // Reads the page given by the integer arguments "PageIndex" and
    // "RecCount": RecCount rows from row PageIndex * RecCount, in stored
    // order. A missing PageIndex counts as 0; without RecCount (or with a
    // negative one) the rest of the table is read. With a positive
    // "FromRowID" (a 64-bit integer) the page is the RecCount rows from that
    // rowid on instead, found by key at any depth. An open query is not
    // opened again: clear the model before asking for another page.
    void DoRefresh(const TModelArgs& AArgs) override;
    // Closes the query.
    void DoClear() override;

    // The model's SELECT; empty here.
    virtual QString GetSQL() const;
    // Writes an edited row; false here.
    virtual bool DoUpdate(const TEntityBase* AEntity);
    // Whether rows copied to a view table key their thumbnail: the grids key
    // a row's thumbnail by the row's id, kept in the view's field image.
    // False here.
    virtual bool KeysThumbnails() const;
    // The table edited rows are written to, and its column whose Null marks
    // a row stale; both empty here (no row is ever marked).
    virtual QString GetUpdateTable() const;
    virtual QString GetStaleField() const;

    // The refresh of the models that show the rows of one record: closes the
    // query, then opens it with the statement's one parameter set to the
    // string argument AArgName. An empty or missing argument leaves the
    // model without rows.
    void RefreshByKey(const TModelArgs& AArgs, const QString& AArgName);

    // How DoUpdate binds the values of the changed columns.
    enum class TUpdateBinding
    {
        // The text the entity field holds.
        AsText,
        // By the kind of the value: an integer as an integer, a float as a
        // real, a Boolean as 1 or 0, Null as NULL, anything else as text.
        ByKind,
    };
    // UPDATE ATableName SET <changed columns> WHERE id = <the entity's id>,
    // taking the columns of AFields (in that order) that are modified in
    // AEntity; id is never written. False, writing nothing, without an entity
    // or a changed column; otherwise the result of the data connection's
    // ExecSQL.
    static bool UpdateChangedFields(const TEntityBase* AEntity, const QString& ATableName,
                                    const QStringList& AFields, TUpdateBinding ABinding);
    // Runs a statement through the core's data connection; false, with a
    // warning in the log, when there is none.
    static bool ExecSQL(const QString& ASQL, const TFDParams& AParams);

    // Gives the closed query its statement and, when it has none yet, the
    // cache connection.
    void PrepareCachedData();
    // CopyDataSetTo, or with ATake MoveDataSetTo before its Clear.
    void AppendRowsTo(TFDMemTable& ADataSet, bool ATake);

    const std::unique_ptr<TFDQuery> FCachedData;
};
