#pragma once

// Operations on datasets, fields, parameters and data sources beyond those
// of the data layer itself, and a few small types for working with datasets.
// The helper classes hold static operations only.
//
// Field look-ups are soft (a missing field is passed over as each operation
// says) except where an operation says strict: then a missing field raises
// EDatabaseError naming it. Values compare with VarIsSame.

#include "Qz.Data.DataSet.h"
#include "Qz.Data.SQLite.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <type_traits>

using TTableName = QString;

class TTableNameHelper
{
public:
    static bool IsEmpty(const TTableName& name) { return name.isEmpty(); }
};

class TDataSetStateHelper
{
public:
    static bool IsInsert(TDataSetState state);
    // Edit or Insert; SetKey does not count (unlike IsEditMode).
    static bool IsEditing(TDataSetState state);
};

class TFieldTypeHelper
{
public:
    static bool IsInteger(TFieldType type);
    static bool IsFloat(TFieldType type);
    static bool IsNumeric(TFieldType type);
    static bool IsTime(TFieldType type);
    static bool IsString(TFieldType type);
};

// One bookmark of a dataset.
struct TQzBookmark
{
    TBookmark Bookmark;

    static TQzBookmark Create(const TBookmark& bookmark);
    static TQzBookmark Create(const std::function<TBookmark()>& source);

    // Takes the current record's bookmark of an open dataset, else holds none;
    // returns whether the dataset was open.
    bool Save(const TDataSet& dataSet);
    // Goes to the bookmark when the dataset is open and the bookmark valid.
    bool Restore(TDataSet& dataSet) const;
    void Free(const TDataSet& dataSet);
    // Goes to the bookmark; raises EDatabaseError when it is not valid.
    void Locate(TDataSet& dataSet) const;
};

class TQzDataSetHelper
{
public:
    using TIterateFunc = std::function<bool(TDataSet&)>;
    using TIterateProc = std::function<void(TDataSet&)>;
    using TFieldPredicate = std::function<bool(TField&)>;
    using TNamePredicate = std::function<bool(const QString&)>;
    // Names with their keys, from the root down.
    using TTreePath = QList<QPair<QString, QVariant>>;

    // A walk over the records: the first step goes to the first record, each
    // later one to the next, until end of data; Current is the dataset.
    //     for (TDataSet& record : TQzDataSetHelper::GetEnumerator(table)) ...
    class TLoopEnumerator
    {
    public:
        explicit TLoopEnumerator(TDataSet& dataSet)
            : FDataSet(&dataSet)
        {
        }

        bool MoveNext();
        TDataSet& Current() const { return *FDataSet; }

        class iterator
        {
        public:
            iterator(TLoopEnumerator* enumerator, bool done)
                : FEnumerator(enumerator)
                , FDone(done)
            {
            }
            TDataSet& operator*() const { return FEnumerator->Current(); }
            iterator& operator++()
            {
                FDone = !FEnumerator->MoveNext();
                return *this;
            }
            bool operator!=(const iterator& other) const { return FDone != other.FDone; }

        private:
            TLoopEnumerator* FEnumerator;
            bool FDone;
        };
        iterator begin() { return iterator(this, !MoveNext()); }
        iterator end() { return iterator(this, true); }

    private:
        TDataSet* FDataSet;
        bool FIsStart = true;
    };

    static TLoopEnumerator GetEnumerator(TDataSet& dataSet) { return TLoopEnumerator(dataSet); }

    // Edit, Insert or SetKey.
    static bool IsEditMode(const TDataSet& dataSet);
    // Posts when IsEditMode; returns whether it did.
    static bool HPost(TDataSet& dataSet);
    // Enters Edit unless IsEditMode.
    static void HEdit(TDataSet& dataSet);
    static bool TryGotoBookmark(TDataSet& dataSet, const TBookmark& bookmark);

    // Controls disabled: deletes from the first record to the end.
    static void DeleteAllRecords(TDataSet& dataSet);
    // Controls disabled: deletes each record whose field equals the value and
    // steps over the others; nothing for a missing field.
    static void DeleteByFieldValue(TDataSet& dataSet, TField* field, const QVariant& value);
    static void DeleteByFieldValue(TDataSet& dataSet, const QString& fieldName,
                                   const QVariant& value);
    // TQzFieldHelper::HSetAll on the field when it exists and there is a
    // current record.
    static void SetValueForAllRecords(TDataSet& dataSet, const QString& fieldName,
                                      const QVariant& value);

    // Walks over every record (strict look-up, cursor kept):
    // the field's text appended to the list;
    static void FieldValuesToList(TDataSet& dataSet, const QString& fieldName, QStringList& list);
    // the non-empty texts joined;
    static QString FieldValuesToStr(TDataSet& dataSet, const QString& fieldName,
                                    const QString& delimiter);
    // the same, a Null value counting as defValue;
    static QString FieldValuesToStrDef(TDataSet& dataSet, const QString& fieldName,
                                       const QString& defValue, const QString& delimiter);
    // the number of records whose field is Null (or Empty);
    static int GetNullRecordsCount(TDataSet& dataSet, const QString& fieldName);
    static bool GetNullExists(TDataSet& dataSet, const QString& fieldName);
    // some record has the field Null or its text empty.
    static bool GetEmptyExists(TDataSet& dataSet, const QString& fieldName);

    // The names on the path from the root to the record whose key field
    // equals keyValue, each with its key, following the parent field; ends at
    // a key that is not found or already on the path. Strict look-ups.
    static void GetTreeFullPathItem(TDataSet& dataSet, const QString& keyField,
                                    const QString& parentField, const QString& nameField,
                                    const QVariant& keyValue, TTreePath& list);

    static bool HFieldExists(const TDataSet& dataSet, const QString& fieldName);
    // The field's value; Empty when the field is missing.
    static QVariant HFieldValue(const TDataSet& dataSet, const QString& fieldName);
    // The default when the field is missing or Null.
    static QString HFieldValueAsStringDef(const TDataSet& dataSet, const QString& fieldName,
                                          const QString& defaultValue);
    static int HFieldValueAsIntegerDef(const TDataSet& dataSet, const QString& fieldName,
                                       int defaultValue);
    static double HFieldValueAsFloatDef(const TDataSet& dataSet, const QString& fieldName,
                                        double defaultValue);

    // Creates and attaches a field (the dataset must be closed). A string or
    // wide string gets the size when it is above 0, else 20; other types
    // ignore the size.
    static TField& HCreateField(TDataSet& dataSet, const QString& fieldName, TFieldType fieldType,
                                int fieldSize = 0);
    // Removes the fields the predicate holds for, from the last to the first.
    static void HRemoveFields(TDataSet& dataSet, const TFieldPredicate& predicate);
    static void HRemoveFieldsByTag(TDataSet& dataSet, int tag);

    // Walks from the first record to the end, calling func on each, until it
    // returns true. With disableControls the controls are disabled for the
    // walk (enabled again also when func raises); with returnCursor the
    // cursor goes back to the record that was current, when it still exists.
    // A closed dataset is left alone. Returns whether func stopped the walk.
    // func may return bool, or nothing (never stops).
    template <typename F>
    static bool HIterate(TDataSet& dataSet, F&& func, bool disableControls = true,
                         bool returnCursor = true)
    {
        return Iterate(dataSet, AsFunc(std::forward<F>(func)), disableControls, returnCursor);
    }
    // HIterate calling func only on records whose key field equals keyValue
    // (strict look-up).
    template <typename F>
    static bool HIterateByKey(TDataSet& dataSet, const QString& keyField, const QVariant& keyValue,
                              F&& func, bool disableControls = true, bool returnCursor = true)
    {
        return IterateByKey(dataSet, keyField, keyValue, AsFunc(std::forward<F>(func)),
                            disableControls, returnCursor);
    }

    // Controls disabled: one appended and posted record per value, with the
    // field (strict look-up) set to it.
    static void HAppendValues(TDataSet& dataSet, const QString& fieldName,
                              const QVariantList& values);
    // Copies the field's value from the source's current record into the
    // current record, which must be in Edit or Insert state, when both have it.
    static void HCopyFieldValue(TDataSet& dataSet, const TDataSet& source,
                                const QString& fieldName);
    static void HCopyFieldValues(TDataSet& dataSet, const TDataSet& source,
                                 const QStringList& fieldNames);
    static void HCopyFieldValues(TDataSet& dataSet, const TDataSet& source);
    // Copies the values of the source's fields that this dataset also has
    // (those the predicate accepts, when one is given); returns how many of
    // the source's fields this dataset has.
    static int CopyFields(TDataSet& dataSet, const TDataSet& source,
                          const TNamePredicate& predicate = TNamePredicate());
    // "name: text" per field, joined by CR LF.
    static QString RecordToDisplay(const TDataSet& dataSet);

private:
    template <typename F> static TIterateFunc AsFunc(F&& func)
    {
        if constexpr (std::is_void_v<std::invoke_result_t<F&, TDataSet&>>)
            return [func = std::forward<F>(func)](TDataSet& dataSet) mutable {
                func(dataSet);
                return false;
            };
        else
            return TIterateFunc(std::forward<F>(func));
    }
    static bool Iterate(TDataSet& dataSet, const TIterateFunc& func, bool disableControls,
                        bool returnCursor);
    static bool IterateByKey(TDataSet& dataSet, const QString& keyField, const QVariant& keyValue,
                             const TIterateFunc& func, bool disableControls, bool returnCursor);
};

class TQzFieldHelper
{
public:
    using TFieldProc = std::function<void(TField&)>;

    // For every record (controls disabled, cursor kept): HEdit, set, Post.
    static void HSetAll(TField& field, const QVariant& value);
    static void HSetAll(TField& field, const TFieldProc& proc);
    static void HIterateByValue(TField& field, const QVariant& value,
                                const TQzDataSetHelper::TIterateProc& proc,
                                bool disableControls = true, bool returnCursor = true);
    // Null, or a text that is empty once blanks are trimmed.
    static bool HIsEmpty(const TField& field);
    // The default when the field is Null.
    static QString AsStringDef(const TField& field, const QString& defaultValue);
    static int AsIntegerDef(const TField& field, int defaultValue);
    static double AsFloatDef(const TField& field, double defaultValue);
    // False without a field; otherwise HEdit, then the value cleared or set.
    static bool HClear(TField* field);
    static bool HSetValue(TField* field, const QVariant& value);
};

class TQzParamsHelper
{
public:
    // Sets the value of the named parameter; false, changing nothing, when
    // there is none.
    static bool TrySetParam(TFDParams& params, const QString& paramName, const QVariant& value);
};

class TQzTDataSourceHelper
{
public:
    // The dataset operations on the data source's dataset; nothing without one.
    static void HEdit(TDataSource* dataSource);
    static bool HPost(TDataSource* dataSource);
    static void DeleteAllRecords(TDataSource* dataSource);
};

// One data source per dataset, made on first request and owned here; an
// entry goes when its dataset is destroyed. Main thread only.
class TDataSourceManager : public QObject
{
    Q_OBJECT

public:
    static TDataSourceManager& Instance();

    ~TDataSourceManager() override;

    // Null for no dataset.
    TDataSource* GetDataSource(TDataSet* dataSet);
    void Remove(TDataSet* dataSet);
    void Clear();
    int Count() const { return int(FItems.size()); }

private:
    TDataSourceManager() = default;

    QHash<TDataSet*, TDataSource*> FItems;
};

// Last identifiers handed out, keyed by table and field ("table.field").
// Reset is refused while a lock is held; locks are counted.
class TAutoIncIDCache
{
public:
    static QString MakeKey(const TTableName& tableName, const QString& fieldName);

    bool TryGetValue(const TTableName& tableName, const QString& fieldName, qint64& value) const;
    void AddOrSetValue(const TTableName& tableName, const QString& fieldName, qint64 value);
    int Count() const { return int(FItems.size()); }

    void Reset();
    void Reset(const TTableName& tableName, const QString& fieldName);
    void ResetLock() { ++FResetLockCount; }
    void ResetUnLock();
    bool IsResetLocked() const { return FResetLockCount > 0; }

private:
    QHash<QString, qint64> FItems;
    int FResetLockCount = 0;
};
