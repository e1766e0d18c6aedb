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
// are marked, and hands the copy to ApplyChanges; then CChangesDone. A Save
// while no row is being edited hands ApplyChanges the current row with no
// field marked: only what the user typed is ever a change (an edit whose
// save failed is still one, for the next Save). Save and Cancel
// do nothing when entered again while one of them runs (from a
// handler of CChangesDone, say), and an error raised while saving reaches the
// caller without leaving them blocked.
//
// A descendant that sends saved rows to the store writes each saved row to
// its cache model (TModelCacheData::UpdateUnsent) and queues its change
// through QueueRowChange, with the row as it was before the edit. How the
// store's answer is settled in the cache, whether or not this view model
// still lives then, is TRowChanges's (Shopify.Model.RowChanges.h); what it
// settles in a row this view table shows (TMessageRowSettled, heard while
// the row's store is in use) is shown here by the same rule
// (ShowRowValues). A row being edited keeps what the user typed; what the
// edit is measured against, and what Cancel gives back, takes the settled
// values, so that a Save with no new typing sends none of them. The user is
// told of a change not saved elsewhere (TCore::OnMutationError).
//
// The view table's BeforeEdit, AfterEdit and AfterScroll events belong to
// this class. Main thread only.

#include "Qz.Classes.h"
#include "Qz.Data.DataSet.h"
#include "Qz.Entity.h"
#include "Qz.Messaging.h"
#include "Shopify.Model.RowChanges.h"
#include "Shopify.Types.h"
#include "Shopify.ViewModel.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <memory>

class TFDQueryRead;
class TModelApiMutation;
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
    // answer, the values of before a change the store did not take) are
    // shown in the view table's row of that key, each only where the row
    // holds its TRowValue::OnlyIf when that is set; fields the table lacks
    // are passed over. No edit begins and the cursor stays. In a row being
    // edited, a field the user has changed keeps what the user typed, and
    // the condition is read from the row as it was before the edit: the
    // copy the edit is measured against takes the value, so that saving the
    // edit sends none of them and cancelling it shows them. Nothing when no
    // row has that key.
    void ShowRowValues(const QString& AID, const QList<TRowValue>& AValues);
    // The same, each value taken whatever the row holds.
    void ShowRowValues(const QString& AID, const QHash<QString, QVariant>& AValues);
    // From ApplyChanges: AMutation queues the change of the row AEntity
    // holds (its key field names the row, its marked fields the change), with
    // the row as it was before the edit (EntityBeforeEdit). What AMutation
    // raises reaches the caller.
    void QueueRowChange(const TEntityBase& AEntity, TModelApiMutation& AMutation);
    // A change of the row AID of the table the view shows (GetRowChangesCache)
    // is on its way to the store of the cache in use.
    bool IsRowChangeOnItsWay(const QString& AID) const;
    // The cache model whose table holds the rows the view shows: what is
    // settled in that table is shown. Null here.
    virtual TModelCacheData* GetRowChangesCache() const;
    // What was settled in the row AID has been shown; nothing here.
    virtual void RowSettled(const QString& AID);

    // The row of the key AID leaves the view table (its record is gone),
    // unless it is being edited; the cursor stays on its row, or moves on as
    // a delete moves it. Nothing when no row has that key.
    void DropViewRow(const QString& AID);

private:
    // Shows what was settled in a row of the cache in use that the view shows.
    void ShowSettled(const TMessageRowSettled& AMessage);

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
    // The current row holds an edit whose save failed before the edit was
    // handed over: the next Save hands it over.
    bool FEditNotSaved = false;
    // The values ShowRowValues gave the row being edited, by field index:
    // a cancel of that edit keeps them.
    QHash<int, QVariant> FShownInEdit;
    std::unique_ptr<TFDMemTable> FViewData;
    TSkipChange FPostChange;
    TMessageManager::TSubscriptionID FRowSettledSubscription = 0;
};
