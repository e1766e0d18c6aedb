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
// A descendant that sends saved rows to the store queues each change through
// QueueRowChange and tells how each ended (RowChangeEnded): once none
// of a row's changes is on its way, the row shows what the store holds as
// far as is known, in the view and in the cache (GetRowChangesCache): the
// store's answer to the last change it took (WriteAnswer), and, when one was
// not taken, the values the changes replaced where no answer says otherwise,
// the cached row keeping its stale mark (TModelCacheData::UpdateUnsent) for
// the next read to repair. The user is told of a change not saved elsewhere
// (TCore::OnMutationError).
//
// The view table's BeforeEdit, AfterEdit and AfterScroll events belong to
// this class. Main thread only.

#include "Qz.Classes.h"
#include "Qz.Data.DataSet.h"
#include "Qz.Entity.h"
#include "Shopify.API.Types.h"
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
    // answer, or the values of before an edit the store did not take) are
    // shown in the view table's row of that key, by field name; names the
    // table lacks are passed over. No edit begins and the cursor stays. In a
    // row being edited, a field the edit has changed keeps what the user
    // typed; the others take the value, as does the copy of the row the edit
    // is measured against, so that saving the edit sends none of them and
    // cancelling it keeps them.
    // Nothing when no row has that key.
    void ShowRowValues(const QString& AID, const QHash<QString, QVariant>& AValues);
    // The same for values AWrite writes into a copy of the row (the current
    // and only record of a table of the view table's fields, which it may
    // edit and post): the fields whose values it changed are shown.
    void WriteViewRow(const QString& AID, const std::function<void(TDataSet& ACopy)>& AWrite);
    // From ApplyChanges: AMutation queues the change of the row AEntity
    // holds (its key field names the row, its marked fields the change), in
    // one mutation or more, each of which counts as on its way until it
    // ends, the values they replace (EntityBeforeEdit) kept for the first
    // change on its way of each field. What AMutation raises reaches the
    // caller.
    void QueueRowChange(const TEntityBase& AEntity, TModelApiMutation& AMutation);
    // A mutation counted for the row AID ended: taken by the store (ATaken),
    // with the changed object of the store's answer when it gives one
    // (AAnswer), or not. Once none of the row's changes is on its way, the
    // row is settled (see the top of this header).
    void RowChangeEnded(const QString& AID, bool ATaken,
                        const std::shared_ptr<const TShopifyObjectID>& AAnswer);
    // A change of the row AID is on its way to the store.
    bool IsRowChangeOnItsWay(const QString& AID) const { return FRowChanges.contains(AID); }
    // Writes the store's answer to a row's changes (the changed object, as
    // TModelApiMutation::TakeAnswer gives it) into ATarget, positioned on
    // any record: the fields the answer holds, among them those of AEdited
    // (the fields the changes edited), and the store's stamp. ATarget is the
    // cache's row, or a copy of the view's. Nothing here.
    virtual void WriteAnswer(const TShopifyObjectID& AAnswer, const QSet<QString>& AEdited,
                             TDataSet& ATarget);
    // The cache model whose table holds the rows the view shows; null here.
    virtual TModelCacheData* GetRowChangesCache() const;

    // The row of the key AID leaves the view table (its record is gone),
    // unless it is being edited; the cursor stays on its row, or moves on as
    // a delete moves it. Nothing when no row has that key.
    void DropViewRow(const QString& AID);

private:
    // The changes of a row on their way to the store.
    struct TRowChanges
    {
        // The mutations queued for the row and those of them that ended.
        int Queued = 0;
        int Ended = 0;
        // The changes whose mutations are being queued: their number is
        // known once queued, and one of them may end before that.
        int Queueing = 0;
        // One of them was not taken by the store.
        bool Failed = false;
        // The fields they change, each with its value before the first of them.
        QHash<QString, QVariant> Before;
        // The store's answer to the last one it took.
        std::shared_ptr<const TShopifyObjectID> Answer;
    };
    // A change of the row AID is about to be queued; then AQueued of its
    // mutations were (none: the row stays as it was written).
    void RowChangeQueueing(const QString& AID, const TEntityBase& AEntity);
    void RowChangeQueued(const QString& AID, int AQueued);
    // Once every mutation counted for the row AID has ended, and none is
    // being queued, the row no longer counts as changing and is settled.
    void SettleRowWhenDone(QHash<QString, TRowChanges>::iterator ARow);
    // None of the row's changes is on its way: the cache's row and the
    // view's show the answer of the last one taken and, when one was not
    // taken, the values before them where no answer says otherwise, the
    // cached row keeping its stale mark.
    void SettleRow(const QString& AID, const TRowChanges& ARow);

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
    // The values ShowRowValues gave the row being edited, by field index:
    // a cancel of that edit keeps them.
    QHash<int, QVariant> FShownInEdit;
    // The rows whose changes have not all ended, by key.
    QHash<QString, TRowChanges> FRowChanges;
    std::unique_ptr<TFDMemTable> FViewData;
    TSkipChange FPostChange;
};
