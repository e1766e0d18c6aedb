#pragma once

// Entities: in-memory copies of table rows that know which of their columns
// changed.
//
// A TEntityField holds one value (the QVariant convention of Qz.Variants.h:
// Empty and Null kept apart) and a modified flag. Writing Value marks the
// field, and its entity, only when the new value differs from the held one,
// so that after an edited row has been assigned to a copy taken before the
// edit, exactly the changed columns are marked. Those are the columns the
// cache update and the store mutation carry.
//
// A TEntityList holds the entities of one table by the text of their key
// fields, in the order they were added, and keeps the entities removed from
// it apart in DeletedItems.
//
// A null date, time or date-time column read from a dataset becomes the
// integer 0 in an entity, whether the entity is made from the row or the row
// is assigned to an existing entity, so that a null date compares equal to
// itself across a snapshot. That 0 is the day count of the empty date: it
// reads back through AsDate as the empty date-time, and written into a date
// field or parameter it stores Null.
//
// Entities and lists are used by one thread at a time.

#include "Qz.Data.DataSet.h"
#include "Qz.Generics.h"
#include "Qz.SQL.h"

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <memory>

enum class TEntityFieldValueType
{
    Int,
    Float,
    Bool,
    Date,
    Str,
};

class TEntityBase;

class TEntityField
{
public:
    // A Null value, not modified.
    explicit TEntityField(TEntityBase* AOwner);
    // The value of the dataset field's current record, not modified.
    TEntityField(TEntityBase* AOwner, const TField& AField);
    TEntityField(const TEntityField&) = delete;
    TEntityField& operator=(const TEntityField&) = delete;

    // The entity that holds the field; null for a free field.
    TEntityBase* Owner() const { return FOwner; }

    const QVariant& Value() const { return FValue; }
    // Stores the value and marks the field and its owner, unless the value is
    // the same as the held one: Empty matches only Empty, Null only Null, and
    // other values compare by VarIsSame (numbers by value across kinds).
    void SetValue(const QVariant& AValue);
    // Stores the value with no comparison and no mark.
    TEntityField& SetFieldValue(const QVariant& AValue);

    bool IsModified() const { return FIsModified; }
    // Sets the field's flag alone; the owner's flag stays as it is.
    void SetIsModified(bool AValue) { FIsModified = AValue; }

    // Copies the value and the modified flag; the owner's flag stays as it is.
    void Assign(const TEntityField& ASource);

    // Conversions of Qz.Variants.h with the defaults 0, false and 0.0.
    int AsInteger() const;
    bool AsBoolean() const;
    double AsFloat() const;
    // The text of the value as the data layer writes it; empty for Null.
    QString AsString() const;
    // A date-time value as it is; a date at midnight; a time or a number of
    // days counted from day zero (30 December 1899); a text in the data
    // layer's date-time form or ISO 8601. The empty date-time (the null
    // QDateTime) for the null date of a row (the day count 0), for an empty
    // date-time of any form (TDateTimeHelper::IsEmpty) and for anything
    // else, Empty and Null included.
    QDateTime AsDate() const;

    TEntityFieldValueType ValueType() const;
    // The value as a literal for logs and display, never for statements
    // (values reach SQLite as bound parameters): an integer in decimal, a
    // float in its shortest invariant form, a Boolean as 1 or 0, a date as
    // "dd.mm.yyyy hh:nn:ss" in the user's format settings, anything else as
    // text in double quotes with inner double quotes doubled.
    TSQLString AsSQLString() const;

private:
    TEntityBase* FOwner;
    QVariant FValue;
    bool FIsModified = false;
};

// Fields by name, compared exactly (letter case included), in the order
// they were added; owns them.
using TFieldsListDic = TObjectDictionaryWithIndex<QString, TEntityField>;

class TEntityBase
{
public:
    TEntityBase() = default;
    explicit TEntityBase(const QString& ATableName);
    // A copy of the dataset's current record with no flag set.
    TEntityBase(const QString& ATableName, const TDataSet& ADataSet);
    // The entity's table name and field values, none marked modified.
    explicit TEntityBase(const TEntityBase& AEntity);
    TEntityBase& operator=(const TEntityBase&) = delete;
    virtual ~TEntityBase() = default;

    const QString& TableName() const { return FTableName; }

    bool IsModified() const { return FIsModified; }
    // Sets the entity's flag and the flag of every field.
    void SetIsModified(bool AValue);

    const TFieldsListDic& Fields() const { return FFields; }
    bool FindField(const QString& AName) const { return FFields.ContainsKey(AName); }
    // The field of that name; null when missing.
    TEntityField* FieldValue(const QString& AName) const { return FFields.TryGetValue(AName); }

    // Adds a field, unmarked, for each of the source's fields. Raises
    // EListError, adding nothing, when this entity already holds one of the
    // names.
    virtual void Assign(const TEntityBase& ASource);
    // With an open dataset that has records, walks its fields in order: a
    // field this entity holds is written through SetValue (marked only when
    // the value differs), any other is added unmarked. Otherwise nothing.
    virtual void Assign(const TDataSet& ASource);
    // Assign, then every flag cleared: the entity becomes a copy of the
    // current record.
    void SetData(const TDataSet& ADataSet);
    // Removes every field and clears the flag; the table name stays.
    void Clear();

    // The field of that name, added (Null, unmarked) when missing.
    TEntityField& CreateField(const QString& AName);
    // CreateField, then the source's value and modified flag copied into it.
    TEntityField& CopyField(const QString& AName, const TEntityField& ASource);
    // True, with the field, when it exists and is modified; else false and null.
    bool FindModifiedField(const QString& AName, TEntityField*& AResult) const;

    // Typed reads of a field; 0, false, empty text, 0.0 or the null QDateTime
    // when it is missing.
    int GetValueAsInteger(const QString& AName) const;
    bool GetValueAsBoolean(const QString& AName) const;
    QString GetValueAsString(const QString& AName) const;
    double GetValueAsFloat(const QString& AName) const;
    QDateTime GetValueAsDate(const QString& AName) const;

    // Typed writes through SetValue; a missing field is not created. A
    // Boolean is stored as the 32-bit integer 0 or 1.
    void SetValueAsInteger(const QString& AName, int AValue);
    void SetValueAsBoolean(const QString& AName, bool AValue);
    void SetValueAsString(const QString& AName, const QString& AValue);
    void SetValueAsFloat(const QString& AName, double AValue);
    void SetValueAsDate(const QString& AName, const QDateTime& AValue);

    // "name=text" and a line feed per field, in field order.
    virtual QString ToString() const;

private:
    friend class TEntityField;

    void SetValueOf(const QString& AName, const QVariant& AValue);

    QString FTableName;
    bool FIsModified = false;
    TFieldsListDic FFields;
};

class TEntityList
{
public:
    using TEntityDic = TObjectDictionaryWithIndex<QString, TEntityBase>;

    TEntityList(const QString& ATableName, const QStringList& AKeyFields);
    TEntityList(const TEntityList&) = delete;
    TEntityList& operator=(const TEntityList&) = delete;

    const QString& TableName() const { return FTableName; }
    const QStringList& KeyFields() const { return FKeyFields; }
    // Entities by key text, in the order they were added.
    const TEntityDic& ItemsList() const { return FItemsList; }
    // Entities taken out of the list by Delete or DeleteAll.
    const TEntityDic& DeletedItems() const { return FDeletedItems; }
    int ItemsCount() const { return int(FItemsList.Count()); }
    int DeletedItemsCount() const { return int(FDeletedItems.Count()); }
    // Some entity of ItemsList is modified; deleted entities do not count.
    bool IsModified() const;

    // Key texts: one text per key field, in order, trimmed and lower-cased,
    // joined by "_" wherever the key built so far is not empty ("", "x" gives
    // "x"; "x", "" gives "x_"). The texts come from the entity's fields, the
    // dataset's current record, or the values given (the i-th value for the
    // i-th key field; missing ones count as empty). A missing field counts as
    // empty.
    QString GetKey(const TEntityBase& AEntity) const;
    QString GetKey(const TDataSet& ADataSet) const;
    QString GetKey(const QVariantList& AKeyValues) const;

    // Each adds under the key and returns the entity the list now holds; when
    // the key is present the newcomer is freed and null is returned.
    TEntityBase* AddEntity(std::unique_ptr<TEntityBase> AEntity);
    // A copy of the dataset's current record with no flag set.
    TEntityBase* AddEntity(const TDataSet& ADataSet);
    // An entity with the list's table name and no fields.
    TEntityBase* AddEntity(const QVariantList& AKeyValues);

    // The entity of that key; null when none.
    TEntityBase* Locate(const QVariantList& AKeyValues) const;
    bool Locate(const QVariantList& AKeyValues, TEntityBase*& AItem) const;

    // Moves the entity of that key, or every entity, into DeletedItems. A
    // key deleted before is replaced there by the newly deleted entity.
    void Delete(const QVariantList& AKeyValues);
    void DeleteAll();
    // Frees the entities of both dictionaries.
    void Clear();
    // Clear, then the other list's table name, key fields and copies of its
    // entities (not of its deleted ones) under the same keys.
    void Assign(const TEntityList& AList);

    // The first entity added that is still in the list; null when empty.
    TEntityBase* GetFirstItem() const;
    // Appends each field's integer value above 0 that the list lacks, in the
    // order the entities were added.
    void FieldValueToList(const QString& AFieldName, QList<int>& AList) const;

private:
    QString JoinKey(const QStringList& ATexts) const;
    TEntityBase* AddUnderKey(const QString& AKey, std::unique_ptr<TEntityBase> AEntity);
    void MoveToDeleted(const QString& AKey);

    QString FTableName;
    QStringList FKeyFields;
    TEntityDic FItemsList;
    TEntityDic FDeletedItems;
};
