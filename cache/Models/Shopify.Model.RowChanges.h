#pragma once

// The changes of cache rows on their way to the store, and how each is
// settled once the store has answered, whatever screen made it and whether
// or not that screen still exists.
//
// A change is one mutation: the fields of one row of a cache table it
// writes, each with the value it replaced (Before) and the one it wrote
// (Written). The row was written with its change, and marked stale, in the
// cache of the store the mutation goes to, before it was queued
// (TModelCacheData::UpdateUnsent): a change whose answer never comes (the
// program ends first, or its store's cache is closed by then) leaves the row
// to be read again.
//
// Begin records a change; Settle, told how it ended, settles it in that
// store's cache, by one rule for every kind of row:
//   - taken, the row takes what the store answered (the answer's values), but
//     the fields a later change of the row on its way writes: that change
//     now replaces the answered value. A whole answer (every field of the
//     row the store keeps) with no later change on its way takes the row's
//     stale mark; otherwise the row stays marked;
//   - not taken, each field of the change goes back to its value before, but
//     only where the row still holds what the change wrote (a later edit or
//     answer wins). A later change of the field that replaced what this one
//     wrote now replaces the value before, which is what the store holds.
//     The row stays marked.
// What is written is told to the screens (TMessageRowSettled), which show it
// in their rows by the same rule. When the store's cache is closed by then
// (another store is in use), nothing is written and nothing told: the row
// keeps its mark in that cache.
//
// Main thread only.

#include "Qz.Data.DataSet.h"
#include "Qz.Messaging.h"
#include "Shopify.Data.Connection.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>
#include <optional>
#include <vector>

class TModelCacheData;

// One value that settling a change writes into a row: Field takes Value,
// only where the row holds OnlyIf when that is set.
struct TRowValue
{
    QString Field;
    QVariant Value;
    std::optional<QVariant> OnlyIf;
};

// What settling a change wrote into a row of a cache table, told to the
// screens that show the row. Sent on the main thread.
class TMessageRowSettled : public TMessage
{
public:
    TMessageRowSettled(QString ACacheFile, QString ATable, QString AID, QList<TRowValue> AValues)
        : CacheFile(std::move(ACacheFile))
        , Table(std::move(ATable))
        , ID(std::move(AID))
        , Values(std::move(AValues))
    {
    }

    // The cache the row is kept in (TStoreCache::FileName).
    const QString CacheFile;
    const QString Table;
    const QString ID;
    const QList<TRowValue> Values;
};

class TRowChanges
{
public:
    // A field a change writes.
    struct TFieldChange
    {
        QVariant Before;
        QVariant Written;
    };
    // What the store answered to a change it took, as the row's fields:
    // Whole when the answer holds every field of the row that the store
    // keeps.
    struct TAnswer
    {
        QHash<QString, QVariant> Values;
        bool Whole = false;
    };
    using TChangeID = quint64;

    static TRowChanges& Instance();

    // A change of the row AID of AModel's table, written in the cache ACache,
    // is on its way.
    TChangeID Begin(const TStoreCache& ACache, std::shared_ptr<const TModelCacheData> AModel,
                    const QString& AID, QHash<QString, TFieldChange> AFields);
    // The change ended: the store took it (ATaken), with what it answered, or
    // it did not. Nothing for a change settled before.
    void Settle(TChangeID AChange, bool ATaken, const std::optional<TAnswer>& AAnswer);
    // Whether a change of the row AID of the table ATable, kept in ACache, is
    // on its way.
    bool IsPending(const TStoreCache& ACache, const QString& ATable, const QString& AID) const;

    // Writes AValues into the current row of ARow, which is in edit mode;
    // fields ARow lacks or cannot change are passed over.
    static void WriteValues(TDataSet& ARow, const QList<TRowValue>& AValues);
    // Whether a row that holds AHeld holds AValue: null and empty are one,
    // and a number is the same as its text.
    static bool Holds(const QVariant& AHeld, const QVariant& AValue);

private:
    TRowChanges() = default;

    struct TChange
    {
        TChangeID ID = 0;
        TStoreCache Cache;
        std::shared_ptr<const TModelCacheData> Model;
        QString Table;
        QString Row;
        QHash<QString, TFieldChange> Fields;

        // A change of the row AID of the table ATable kept in ACache.
        bool IsOf(const TStoreCache& ACache, const QString& ATable, const QString& AID) const
        {
            return Row == AID && Table == ATable && Cache.FileName() == ACache.FileName();
        }
    };

    // What settling AChange writes, the later changes of its row passed the
    // values they now replace; whether the row's stale mark goes (AClear).
    QList<TRowValue> SettledValues(const TChange& AChange, bool ATaken,
                                   const std::optional<TAnswer>& AAnswer, bool& AClear);
    // The first change on its way after none, of the row of AChange, that
    // writes AField; null for none.
    TFieldChange* LaterChange(const TChange& AChange, const QString& AField);
    // Writes AValues into the row of AChange in its cache, and tells the
    // screens.
    static void WriteSettled(const TChange& AChange, const QList<TRowValue>& AValues, bool AClear);

    // In the order they were queued, which is the order the store answers.
    std::vector<TChange> FChanges;
    TChangeID FLastID = 0;
};

inline TRowChanges& RowChanges()
{
    return TRowChanges::Instance();
}
