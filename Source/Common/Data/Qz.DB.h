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
    static bool IsEmpty(const TTableName& AName) { return AName.isEmpty(); }
};

class TDataSetStateHelper
{
public:
    static bool IsInsert(TDataSetState AState);
    // Edit or Insert; SetKey does not count (unlike IsEditMode).
    static bool IsEditing(TDataSetState AState);
};

class TFieldTypeHelper
{
public:
    static bool IsInteger(TFieldType AType);
    static bool IsFloat(TFieldType AType);
    static bool IsNumeric(TFieldType AType);
    static bool IsTime(TFieldType AType);
    static bool IsString(TFieldType AType);
};

// One bookmark of a dataset.
struct TQzBookmark
{
    TBookmark Bookmark;

    static TQzBookmark Create(const TBookmark& ABookmark);
    static TQzBookmark Create(const std::function<TBookmark()>& ASource);

    // Takes the current record's bookmark of an open dataset, else holds none;
    // returns whether the dataset was open.
    bool Save(const TDataSet& ADataSet);
    // Goes to the bookmark when the dataset is open and the bookmark valid.
    bool Restore(TDataSet& ADataSet) const;
    void Free(const TDataSet& ADataSet);
    // Goes to the bookmark; raises EDatabaseError when it is not valid.
    void Locate(TDataSet& ADataSet) const;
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
        explicit TLoopEnumerator(TDataSet& ADataSet)
            : FDataSet(&ADataSet)
        {
        }

        bool MoveNext();
        TDataSet& Current() const { return *FDataSet; }

        class iterator
        {
        public:
            iterator(TLoopEnumerator* AEnumerator, bool ADone)
                : FEnumerator(AEnumerator)
                , FDone(ADone)
            {
            }
            TDataSet& operator*() const { return FEnumerator->Current(); }
            iterator& operator++()
            {
                FDone = !FEnumerator->MoveNext();
                return *this;
            }
            bool operator!=(const iterator& AOther) const { return FDone != AOther.FDone; }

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

    static TLoopEnumerator GetEnumerator(TDataSet& ADataSet) { return TLoopEnumerator(ADataSet); }

    // Edit, Insert or SetKey.
    static bool IsEditMode(const TDataSet& ADataSet);
    // Posts when IsEditMode; returns whether it did.
    static bool HPost(TDataSet& ADataSet);
    // Enters Edit unless IsEditMode.
    static void HEdit(TDataSet& ADataSet);
    static bool TryGotoBookmark(TDataSet& ADataSet, const TBookmark& ABookmark);

    // Controls disabled: deletes from the first record to the end.
    static void DeleteAllRecords(TDataSet& ADataSet);
    // Controls disabled: deletes each record whose field equals the value and
    // steps over the others; nothing for a missing field.
    static void DeleteByFieldValue(TDataSet& ADataSet, TField* AField, const QVariant& AValue);
    static void DeleteByFieldValue(TDataSet& ADataSet, const QString& AFieldName,
                                   const QVariant& AValue);
    // TQzFieldHelper::HSetAll on the field when it exists and there is a
    // current record.
    static void SetValueForAllRecords(TDataSet& ADataSet, const QString& AFieldName,
                                      const QVariant& AValue);

    // Walks over every record (strict look-up, cursor kept):
    // the field's text appended to the list;
    static void FieldValuesToList(TDataSet& ADataSet, const QString& AFieldName,
                                  QStringList& AList);
    // the non-empty texts joined;
    static QString FieldValuesToStr(TDataSet& ADataSet, const QString& AFieldName,
                                    const QString& ADelimiter);
    // the same, a Null value counting as ADefValue;
    static QString FieldValuesToStrDef(TDataSet& ADataSet, const QString& AFieldName,
                                       const QString& ADefValue, const QString& ADelimiter);
    // the number of records whose field is Null (or Empty);
    static int GetNullRecordsCount(TDataSet& ADataSet, const QString& AFieldName);
    static bool GetNullExists(TDataSet& ADataSet, const QString& AFieldName);
    // some record has the field Null or its text empty.
    static bool GetEmptyExists(TDataSet& ADataSet, const QString& AFieldName);

    // The names on the path from the root to the record whose key field
    // equals AKeyValue, each with its key, following the parent field; ends at
    // a key that is not found or already on the path. Strict look-ups.
    static void GetTreeFullPathItem(TDataSet& ADataSet, const QString& AKeyField,
                                    const QString& AParentField, const QString& ANameField,
                                    const QVariant& AKeyValue, TTreePath& AList);

    static bool HFieldExists(const TDataSet& ADataSet, const QString& AFieldName);
    // The field's value; Empty when the field is missing.
    static QVariant HFieldValue(const TDataSet& ADataSet, const QString& AFieldName);
    // The default when the field is missing or Null.
    static QString HFieldValueAsStringDef(const TDataSet& ADataSet, const QString& AFieldName,
                                          const QString& ADefaultValue);
    static int HFieldValueAsIntegerDef(const TDataSet& ADataSet, const QString& AFieldName,
                                       int ADefaultValue);
    static double HFieldValueAsFloatDef(const TDataSet& ADataSet, const QString& AFieldName,
                                        double ADefaultValue);

    // Creates and attaches a field (the dataset must be closed). A string or
    // wide string gets the size when it is above 0, else 20; other types
    // ignore the size.
    static TField& HCreateField(TDataSet& ADataSet, const QString& AFieldName,
                                TFieldType AFieldType, int AFieldSize = 0);
    // Removes the fields the predicate holds for, from the last to the first.
    static void HRemoveFields(TDataSet& ADataSet, const TFieldPredicate& APredicate);
    static void HRemoveFieldsByTag(TDataSet& ADataSet, int ATag);

    // Walks from the first record to the end, calling func on each, until it
    // returns true. With ADisableControls the controls are disabled for the
    // walk (enabled again also when func raises); with AReturnCursor the
    // cursor goes back to the record that was current, when it still exists.
    // A closed dataset is left alone. Returns whether func stopped the walk.
    // func may return bool, or nothing (never stops).
    template <typename F>
    static bool HIterate(TDataSet& ADataSet, F&& AFunc, bool ADisableControls = true,
                         bool AReturnCursor = true)
    {
        return Iterate(ADataSet, AsFunc(std::forward<F>(AFunc)), ADisableControls, AReturnCursor);
    }
    // HIterate calling func only on records whose key field equals AKeyValue
    // (strict look-up).
    template <typename F>
    static bool HIterateByKey(TDataSet& ADataSet, const QString& AKeyField,
                              const QVariant& AKeyValue, F&& AFunc, bool ADisableControls = true,
                              bool AReturnCursor = true)
    {
        return IterateByKey(ADataSet, AKeyField, AKeyValue, AsFunc(std::forward<F>(AFunc)),
                            ADisableControls, AReturnCursor);
    }

    // Controls disabled: one appended and posted record per value, with the
    // field (strict look-up) set to it.
    static void HAppendValues(TDataSet& ADataSet, const QString& AFieldName,
                              const QVariantList& AValues);
    // Copies the field's value from the source's current record into the
    // current record, which must be in Edit or Insert state, when both have it.
    static void HCopyFieldValue(TDataSet& ADataSet, const TDataSet& ASource,
                                const QString& AFieldName);
    static void HCopyFieldValues(TDataSet& ADataSet, const TDataSet& ASource,
                                 const QStringList& AFieldNames);
    static void HCopyFieldValues(TDataSet& ADataSet, const TDataSet& ASource);
    // Copies the values of the source's fields that this dataset also has
    // (those the predicate accepts, when one is given); returns how many of
    // the source's fields this dataset has.
    static int CopyFields(TDataSet& ADataSet, const TDataSet& ASource,
                          const TNamePredicate& APredicate = TNamePredicate());
    // "name: text" per field, joined by CR LF.
    static QString RecordToDisplay(const TDataSet& ADataSet);

private:
    template <typename F> static TIterateFunc AsFunc(F&& AFunc)
    {
        if constexpr (std::is_void_v<std::invoke_result_t<F&, TDataSet&>>)
            return [func = std::forward<F>(AFunc)](TDataSet& ADataSet) mutable {
                func(ADataSet);
                return false;
            };
        else
            return TIterateFunc(std::forward<F>(AFunc));
    }
    static bool Iterate(TDataSet& ADataSet, const TIterateFunc& AFunc, bool ADisableControls,
                        bool AReturnCursor);
    static bool IterateByKey(TDataSet& ADataSet, const QString& AKeyField,
                             const QVariant& AKeyValue, const TIterateFunc& AFunc,
                             bool ADisableControls, bool AReturnCursor);
};

class TQzFieldHelper
{
public:
    using TFieldProc = std::function<void(TField&)>;

    // For every record (controls disabled, cursor kept): HEdit, set, Post.
    static void HSetAll(TField& AField, const QVariant& AValue);
    static void HSetAll(TField& AField, const TFieldProc& AProc);
    static void HIterateByValue(TField& AField, const QVariant& AValue,
                                const TQzDataSetHelper::TIterateProc& AProc,
                                bool ADisableControls = true, bool AReturnCursor = true);
    // Null, or a text that is empty once blanks are trimmed.
    static bool HIsEmpty(const TField& AField);
    // The default when the field is Null.
    static QString AsStringDef(const TField& AField, const QString& ADefaultValue);
    static int AsIntegerDef(const TField& AField, int ADefaultValue);
    static double AsFloatDef(const TField& AField, double ADefaultValue);
    // False without a field; otherwise HEdit, then the value cleared or set.
    static bool HClear(TField* AField);
    static bool HSetValue(TField* AField, const QVariant& AValue);
};

class TQzParamsHelper
{
public:
    // Sets the value of the named parameter; false, changing nothing, when
    // there is none.
    static bool TrySetParam(TFDParams& AParams, const QString& AParamName, const QVariant& AValue);
};

class TQzTDataSourceHelper
{
public:
    // The dataset operations on the data source's dataset; nothing without one.
    static void HEdit(TDataSource* ADataSource);
    static bool HPost(TDataSource* ADataSource);
    static void DeleteAllRecords(TDataSource* ADataSource);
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
    TDataSource* GetDataSource(TDataSet* ADataSet);
    void Remove(TDataSet* ADataSet);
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
    static QString MakeKey(const TTableName& ATableName, const QString& AFieldName);

    bool TryGetValue(const TTableName& ATableName, const QString& AFieldName, qint64& AValue) const;
    void AddOrSetValue(const TTableName& ATableName, const QString& AFieldName, qint64 AValue);
    int Count() const { return int(FItems.size()); }

    void Reset();
    void Reset(const TTableName& ATableName, const QString& AFieldName);
    void ResetLock() { ++FResetLockCount; }
    void ResetUnLock();
    bool IsResetLocked() const { return FResetLockCount > 0; }

private:
    QHash<QString, qint64> FItems;
    int FResetLockCount = 0;
};
