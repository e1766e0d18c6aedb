#pragma once

// A view model with a view table that the user edits: the base of the detail
// view models and, through TViewModelChild, of the list view models.
//
// A descendant declares its view table in CreateViewData (fields created with
// TQzDataSetHelper::HCreateField on a new TFDMemTable) and says in
// ApplyChanges where a saved row goes. The view model watches the table:
// when a row enters edit mode it takes a copy of the unedited row (the active
// entity) and sends CEditBegan; moving to another row drops that copy. Save
// posts the row, assigns it to the copy, so that exactly the changed fields
// are marked, and hands the copy to ApplyChanges; then CChangesDone. Save
// and Cancel do nothing when entered again while one of them runs (from a
// handler of CChangesDone, say), and an error raised while saving reaches the
// caller without leaving them blocked.
//
// The view table's BeforeEdit, AfterEdit and AfterScroll events belong to
// this class. Main thread only.

#include "Qz.Classes.h"
#include "Qz.Data.DataSet.h"
#include "Qz.Entity.h"
#include "Shopify.Types.h"
#include "Shopify.ViewModel.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <memory>

class TFDQueryRead;
class TModelCacheData;

class TViewModelChanges : public TViewModel, public virtual IViewModelChanges
{
public:
    TViewModelChanges() = default;
    ~TViewModelChanges() override;

    // Creates the active entity and the view table and watches the table.
    void AfterConstruction() override;

    QString GetActiveID() const override;
    TFDMemTable& GetViewData() const override;
    bool HasChanges() const override;
    void AutoProcessChanges() override;
    void Save() override;
    void Cancel() override;

    bool IsModified() const { return HasChanges(); }

    // The key of every row of the view table, in row order, nulls left out;
    // none without a key field or rows.
    QList<TShopifyID> GetKeyValues() const;
    // The text of the field in every row of the dataset that holds a value,
    // in row order (the row being edited gives its edit buffer's). A missing
    // field raises EDatabaseError. The cursor does not move.
    static QStringList GetFieldValues(const TDataSet& ADataSet, const QString& AFieldName);

protected:
    // The class of the active entity; a plain TEntityBase here.
    virtual std::unique_ptr<TEntityBase> CreateActiveEntity() const;
    // The view table with its fields; it need not be open.
    virtual std::unique_ptr<TFDMemTable> CreateViewData() const = 0;
    // Empties the active entity; runs whenever the table's cursor moves.
    virtual void ResetActiveEntity();
    // Changes that wait to be saved besides the row being edited; none here.
    virtual bool HasPendingChanges() const;
    // Writes a saved row. AEntity holds the row's fields; those the user
    // changed are marked modified (none when nothing changed).
    virtual void ApplyChanges(TEntityBase& AEntity) = 0;
    // What Cancel drops: the row being edited here.
    virtual void DoCancel();
    // The field that identifies a row; "id" here.
    virtual QString GetKeyFieldName() const;

    // The view table open and empty; its rows of before are freed on a pool
    // thread.
    void EmptyViewData();
    // The view table open on its first row.
    void OpenViewDataAtFirst();
    // When ACacheData holds rows, they become the view table's (filled in one
    // batch) and ACacheData is cleared; otherwise nothing changes.
    void MoveCachedRowsToView(TModelCacheData& ACacheData);
    // The rows of a page read into the view table's fields become the view
    // table's, filled in one batch (see TModelCacheData::MoveReadTo).
    void MoveReadRowsToView(const TModelCacheData& ACacheData, TFDQueryRead& ARead);

    // While ApplyChanges runs: the row as it was before the edit being saved
    // (the values it replaced); empty when no edit was under way.
    const TEntityBase& EntityBeforeEdit() const;
    // Values that reached the row of the key AID from elsewhere (the store's
    // answer, or the values of before an edit the store did not take) are
    // shown in the view table's row of that key, by field name; names the
    // table lacks are passed over. No edit begins and the cursor stays. In a
    // row being edited, a field the edit has changed keeps what the user
    // typed; the others take the value, as does the copy of the row the edit
    // is measured against, so that saving the edit sends none of them.
    // Nothing when no row has that key.
    void ShowRowValues(const QString& AID, const QHash<QString, QVariant>& AValues);
    // The same for values AWrite writes into a copy of the row (the current
    // and only record of a table of the view table's fields, which it may
    // edit and post): the fields whose values it changed are shown.
    void WriteViewRow(const QString& AID, const std::function<void(TDataSet& ACopy)>& AWrite);
    // The row of the key AID leaves the view table (its record is gone),
    // unless it is being edited; the cursor stays on its row, or moves on as
    // a delete moves it. Nothing when no row has that key.
    void DropViewRow(const QString& AID);

private:
    // The key field's name when the view table has rows to read it from;
    // empty otherwise.
    QString ReadableKeyField() const;
    // The place of the row of the key AID in the view table; -1 for none.
    int ViewRowOf(const QString& AID) const;

    // A copy of the current row as it was before the edit in progress.
    std::unique_ptr<TEntityBase> FActiveEntity;
    // The copy above as it was before Save assigned the edited row to it;
    // set while ApplyChanges runs.
    std::unique_ptr<TEntityBase> FEntityBeforeEdit;
    std::unique_ptr<TFDMemTable> FViewData;
    TSkipChange FPostChange;
};
