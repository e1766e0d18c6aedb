#pragma once

// The dataset layer every view table, cache query, grid and editor stands on.
//
// A TDataSet holds typed fields in a fixed order and records with a cursor.
// It is closed (Inactive) or open; an open dataset browses its records, or
// edits one record through an edit buffer (Edit for the current record,
// Insert for a new one) until Post or Cancel. Values are QVariants with the
// convention of Qz.Variants.h: Empty (never assigned) and Null are kept apart,
// and a new record starts with every field Null.
//
// Bound controls reach a dataset through a TDataSource and its TDataLinks.
// DisableControls/EnableControls are counted: while disabled, links hear
// nothing; when the count returns to 0, every link gets one DataSetChanged
// and every data source one data-change. The dataset's own events
// (BeforeEdit, AfterScroll, ...) fire whether controls are disabled or not.
//
// A dataset is used on one thread at a time.

#include "Qz.System.h"

#include <QtCore/QByteArray>
#include <QtCore/QByteArrayView>
#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include <functional>
#include <memory>
#include <vector>

QZ_DECLARE_EXCEPTION(EDatabaseError, Exception);

// The data type of a field. Sizes count characters and matter only for the
// string types.
enum class TFieldType
{
    Unknown,
    String,
    Smallint,
    Integer,
    Word,
    Boolean,
    Float,
    Currency,
    BCD,
    Date,
    Time,
    DateTime,
    AutoInc,
    Blob,
    Memo,
    WideString,
    LargeInt,
    WideMemo,
    LongWord,
    ShortInt,
    Byte,
};

enum class TDataSetState
{
    Inactive,
    Browse,
    Edit,
    Insert,
    SetKey,
};

// A stable mark of one record: it stays valid while that record exists,
// whatever is inserted or deleted around it.
using TBookmark = QByteArray;

// A text of a page read from a file, still in the file's UTF-8: the value a
// field holds until it is first read (TField::KeepsStoredText,
// LoadStoredText), so that a page pays little for the values it does not
// show. It points into a TStoredTexts, which lives as long as the records
// holding it; it never leaves the dataset or the reading that holds those
// texts.
struct TStoredText
{
    const char* Data = nullptr;
    qsizetype Size = 0;
};
Q_DECLARE_METATYPE(TStoredText)

// Texts in their stored form, copied into blocks that never move, so that
// each value points into them rather than owning a copy. Moved, the texts
// stay where they are.
class TStoredTexts
{
public:
    TStoredTexts() = default;
    TStoredTexts(TStoredTexts&& AOther) noexcept;
    TStoredTexts& operator=(TStoredTexts&& AOther) noexcept;

    // A copy of AText kept here, as a value (a TStoredText) for a record.
    QVariant Keep(QByteArrayView AText);
    // Takes the texts of AOther over.
    void Adopt(TStoredTexts&& AOther);

private:
    static constexpr qsizetype BlockSize = 64 * 1024;

    std::vector<std::unique_ptr<char[]>> FBlocks;
    char* FFree = nullptr;
    qsizetype FLeft = 0;
};

// Records read for a dataset and the stored texts their values point into,
// handed over together.
struct TLoadedRecords
{
    QList<QVariantList> Values;
    TStoredTexts Texts;
};

class TDataSet;
class TDataSource;

// Names of fields, parameters and columns compare ignoring ASCII letter case.
bool SameNameText(QStringView AA, QStringView AB);

class TField
{
public:
    TField(const TField&) = delete;
    TField& operator=(const TField&) = delete;

    // Text form of date-times, as the cache stores them: sorts in time order
    // and reads back exactly.
    static constexpr QStringView DateTimeFormat = u"yyyy-MM-dd HH:mm:ss.zzz";

    TDataSet& DataSet() const { return FDataSet; }
    const QString& FieldName() const { return FFieldName; }
    TFieldType DataType() const { return FDataType; }
    // Position in the dataset's field list.
    int Index() const { return FIndex; }

    // Declared size in characters (string types); 0 when none. Informational:
    // values are never cut to it. Changed only while the dataset is closed.
    int Size() const { return FSize; }
    void SetSize(int ASize);

    // A free number for the program's own use.
    int Tag() const { return FTag; }
    void SetTag(int ATag) { FTag = ATag; }

    // The value in the current record (in the edit buffer while editing);
    // Null when there is no current record.
    QVariant Value() const;
    // Writes the edit buffer; the dataset must be in Edit or Insert state.
    // The value is converted to the field's type (EConvertError when it cannot
    // be); Empty and Null are stored as they are.
    void SetValue(const QVariant& AValue);
    void Clear();

    // No data: Null or Empty.
    bool IsNull() const;

    // Whether an edit of this field can be stored: false on a dataset that
    // cannot be modified, and for a field its dataset cannot write (a query
    // column that is no table column as it stands). SetValue of such a field
    // raises EDatabaseError.
    bool CanModify() const;

    // Typed reads: Null gives the empty text, 0, false or an invalid date-time.
    QString AsString() const;
    int AsInteger() const;
    qint64 AsLargeInt() const;
    double AsFloat() const;
    bool AsBoolean() const;
    QDateTime AsDateTime() const;

    void SetAsString(const QString& AValue) { SetValue(AValue); }
    void SetAsInteger(int AValue) { SetValue(AValue); }
    void SetAsLargeInt(qint64 AValue) { SetValue(AValue); }
    void SetAsFloat(double AValue) { SetValue(AValue); }
    void SetAsBoolean(bool AValue) { SetValue(AValue); }
    void SetAsDateTime(const QDateTime& AValue) { SetValue(AValue); }

    // The value a field of the type holds for the given one: QString for the
    // string types, int or qint64 for the integer types, bool, double,
    // QDate, QTime, QDateTime or QByteArray. Texts are read in the invariant
    // form (decimal point, DateTimeFormat or ISO 8601). Raises EConvertError
    // when the value does not convert.
    static QVariant ConvertValue(const QVariant& AValue, TFieldType AType);
    // The same in place: a value of the type's own kind stays as it is.
    static void ConvertInPlace(QVariant& AValue, TFieldType AType);
    // ConvertValue of a text given in UTF-8, without making a QString where
    // the type holds none (a date-time in the cache's stored form).
    static QVariant ConvertUtf8(QByteArrayView AText, TFieldType AType);
    // A text read from a file as a value of the type: ConvertUtf8, or the
    // text itself when it does not convert (it keeps what the file holds).
    static QVariant LoadUtf8(QByteArrayView AText, TFieldType AType);
    // An integer read from a file as a value of the type: the type's own
    // integer where it fits, otherwise ConvertValue's, or the integer itself
    // when it does not convert.
    static QVariant LoadInteger(qint64 AValue, TFieldType AType);
    // Whether a text of ASize bytes read for a field of the type waits in its
    // stored form until it is read: a long text (a description). A short
    // text (a title, an id) and a date-time cost less to convert where they
    // are read than on the thread that shows them.
    static bool KeepsStoredText(TFieldType AType, qsizetype ASize);
    // The most bytes of a short text.
    static constexpr qsizetype ShortText = 64;
    // A value in its stored form (TStoredText) becomes the type's value with
    // LoadUtf8; any other value stays as it is.
    static void LoadStoredText(QVariant& AValue, TFieldType AType);
    // The text of a value of a field of that type, as AsString gives it.
    static QString ValueToText(const QVariant& AValue);

private:
    friend class TDataSet;
    TField(TDataSet& ADataSet, const QString& AFieldName, TFieldType ADataType, int ASize);

    TDataSet& FDataSet;
    QString FFieldName;
    TFieldType FDataType;
    int FSize;
    int FTag = 0;
    // Kept by the dataset as fields come and go.
    int FIndex = -1;
};

// A bound control's view of a dataset. Attach it to a data source; the
// dataset then calls these hooks while its controls are enabled.
class TDataLink
{
public:
    TDataLink() = default;
    TDataLink(const TDataLink&) = delete;
    TDataLink& operator=(const TDataLink&) = delete;
    virtual ~TDataLink();

    TDataSource* DataSource() const { return FDataSource; }
    void SetDataSource(TDataSource* ADataSource);
    TDataSet* DataSet() const;
    // The link has an open dataset.
    bool Active() const;

protected:
    friend class TDataSource;
    friend class TDataSet;

    // Anything may have changed: opened, closed, refilled, controls enabled
    // again, or the data source switched datasets.
    virtual void DataSetChanged() { }
    // The cursor moved to another record.
    virtual void DataSetScrolled() { }
    // Values of the current record changed: one field, or all (null).
    virtual void RecordChanged(TField* AField) { }
    // The dataset entered or left Edit or Insert.
    virtual void EditingChanged() { }
    // Records first..last (0-based) are about to appear or have appeared.
    virtual void RowsAboutToBeInserted(int AFirst, int ALast) { }
    virtual void RowsInserted() { }
    // Records first..last are about to go or have gone.
    virtual void RowsAboutToBeRemoved(int AFirst, int ALast) { }
    virtual void RowsRemoved() { }
    // Values of the record at ARow (0-based), which is not the current one,
    // changed.
    virtual void RowChanged(int ARow) { }

private:
    TDataSource* FDataSource = nullptr;
};

// The link between a dataset and the controls bound to it.
class TDataSource : public QObject
{
    Q_OBJECT

public:
    using TDataChangeEvent = std::function<void(TDataSource& ASender, TField* AField)>;

    explicit TDataSource(QObject* AParent = nullptr);
    explicit TDataSource(TDataSet* ADataSet, QObject* AParent = nullptr);
    ~TDataSource() override;

    TDataSet* DataSet() const { return FDataSet; }
    void SetDataSet(TDataSet* ADataSet);
    TDataSetState State() const;

    // Called when the dataset changed, scrolled or a value of its current
    // record changed (field given when one field changed); not while its
    // controls are disabled.
    TDataChangeEvent OnDataChange;

private:
    friend class TDataSet;
    friend class TDataLink;

    void AddLink(TDataLink* ALink);
    void RemoveLink(TDataLink* ALink);
    void DataSetDestroyed();
    template <typename F> void ForEachLink(F&& ANotify);
    void NotifyDataChange(TField* AField);

    TDataSet* FDataSet = nullptr;
    QList<TDataLink*> FLinks;
};

// The link of a single-value editor to one field of the current record.
// Showing the value (OnDataChange) never changes the dataset's state; Modify
// puts the record into Edit first (unless it is already being edited) and
// then writes the field.
class TFieldDataLink : public TDataLink
{
public:
    using TNotifyEvent = std::function<void(TFieldDataLink& ASender)>;

    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& AFieldName);
    // The field on the current dataset (soft look-up); null when missing.
    TField* Field() const;
    // The dataset is in Edit or Insert state.
    bool Editing() const;

    // False, changing nothing, without an open dataset or a field.
    bool Modify(const QVariant& AValue);

    // Called whenever the value the editor shows may have changed.
    TNotifyEvent OnDataChange;

protected:
    void DataSetChanged() override;
    void DataSetScrolled() override;
    void RecordChanged(TField* AField) override;

private:
    void Changed();

    QString FFieldName;
};

// Records with a cursor. Concrete datasets are the in-memory table
// (TFDMemTable) and the SQLite query (TFDQuery), which stores what is posted
// or deleted through the hooks at the end of this class.
class TDataSet : public QObject
{
    Q_OBJECT

public:
    using TDataSetNotifyEvent = std::function<void(TDataSet& ADataSet)>;

    ~TDataSet() override;

    // Fields, in order. Fields are created and removed only while closed.
    int FieldCount() const { return static_cast<int>(FFields.size()); }
    TField& Field(int AIndex) const;
    QList<TField*> Fields() const;
    // Creates a field of the type and attaches it; raises EDatabaseError when
    // the name is taken (letter case aside) or the dataset is open.
    TField& CreateField(const QString& AFieldName, TFieldType ADataType, int ASize = 0);
    void RemoveField(TField& AField);
    // Look-up by name ignoring ASCII letter case: FindField gives null for a
    // missing field, FieldByName raises EDatabaseError naming it.
    TField* FindField(const QString& AFieldName) const;
    TField& FieldByName(const QString& AFieldName) const;

    // Opening shows the records from the first; closing drops the records
    // and any pending edit.
    void Open();
    void Close();
    bool Active() const { return FState != TDataSetState::Inactive; }
    void SetActive(bool AActive);
    TDataSetState State() const { return FState; }

    // Counts a record being inserted.
    int RecordCount() const { return static_cast<int>(FRecords.size()); }
    bool IsEmpty() const { return FRecords.isEmpty(); }
    // 1-based number of the current record; 0 when there is none.
    int RecNo() const { return FIndex + 1; }
    void SetRecNo(int ARecNo);
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    void First();
    void Last();
    void Next();
    void Prior();
    // Moves up to distance records; returns how far it moved.
    int MoveBy(int ADistance);

    // Append and Insert add a new record (at the end, or before the current
    // one) in Insert state. Edit enters Edit state (Insert when the dataset
    // is empty). Post stores the buffer, Cancel drops it (and the new record).
    // Moving the cursor first posts a modified buffer and cancels an
    // unmodified one. Delete removes the current record (an edit in progress
    // is dropped); the cursor then stays on the record that moved up into its
    // place, or on the new last record with Eof set.
    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void CheckBrowseMode();
    // A field was written since Edit, Append or Insert.
    bool Modified() const { return FModified; }
    // Whether records may be edited, inserted and deleted at all.
    virtual bool CanModify() const { return true; }

    TBookmark GetBookmark() const;
    bool BookmarkValid(const TBookmark& ABookmark) const;
    // Raises EDatabaseError "Record not found" for a bookmark that is not valid.
    void GotoBookmark(const TBookmark& ABookmark);

    // Key fields are separated by ";". With several fields, the values are a
    // QVariantList in the same order. Values match when VarIsSame holds.
    // Locate moves to the first match; Lookup reads the result field (a
    // QVariantList for several) of the first match without moving, and gives
    // Null without one.
    bool Locate(const QString& AKeyFields, const QVariant& AKeyValues);
    QVariant Lookup(const QString& AKeyFields, const QVariant& AKeyValues,
                    const QString& AResultFields) const;

    // Closes the dataset (a pending edit is dropped) and hands the values of
    // its records over, in order, without copying them: for a reader that
    // would copy every record and close the dataset anyway. Nothing for a
    // closed dataset.
    QList<QVariantList> TakeRecords();
    // The same, each value as it is held: those still in their stored form
    // stay so, handed over with their texts. For records that are only to be
    // freed elsewhere.
    TLoadedRecords TakeLoadedRecords();

    // Writes values (by field index, each converted to its field's type)
    // into the record at ARecordIndex (0-based) as it is held: no edit, no
    // edit events, no store write, the cursor stays where it is. Bound
    // controls hear of the changed record. For values that reached the
    // dataset's rows from elsewhere (a store's answer), never for what the
    // user edits. Raises EDatabaseError for the record being edited or one
    // that does not exist.
    void SetRecordValues(int ARecordIndex, const QHash<int, QVariant>& AValues);
    // Drops the record at ARecordIndex (0-based) without a store write, as
    // for a row that its source no longer has. The cursor stays on its
    // record; when it is the one dropped, the cursor moves as Delete moves
    // it. Raises EDatabaseError for the record being edited or one that does
    // not exist.
    void DropRecord(int ARecordIndex);

    // Value of a field in any record without moving the cursor; the edit
    // buffer for the current record while it is being edited. An invalid
    // QVariant for a record or field that does not exist. The reference holds
    // until the dataset changes.
    const QVariant& RecordValue(int ARecordIndex, int AFieldIndex) const;

    void DisableControls();
    void EnableControls();
    bool ControlsDisabled() const { return FDisableCount > 0; }

    // Events. BeforeScroll and AfterScroll wrap every operation that may
    // change the current record: navigation, locate, bookmarks, append,
    // insert, delete and the cancel of an insert; Open fires AfterScroll.
    TDataSetNotifyEvent BeforeEdit;
    TDataSetNotifyEvent AfterEdit;
    TDataSetNotifyEvent BeforeScroll;
    TDataSetNotifyEvent AfterScroll;
    TDataSetNotifyEvent AfterPost;

protected:
    explicit TDataSet(QObject* AParent = nullptr);

    // What Post hands to the store of a dataset.
    struct TPostData
    {
        quint64 RecordId;
        bool Inserting;
        // The record before the edit; empty when inserting.
        const QVariantList& OldValues;
        // The edit buffer; a store may refresh it with what it wrote.
        QVariantList& NewValues;
        // Fields written since the edit began.
        const std::vector<bool>& Assigned;
    };

    // Loads the records of a dataset being opened (AddLoadedRecord); may
    // create fields. Runs while the dataset is still Inactive.
    virtual void InternalOpen() { }
    // Runs once the dataset is Inactive again (also after a failed open).
    virtual void InternalClose() { }
    // Raises when the dataset cannot be modified.
    void CheckCanModify() const;
    // Whether the store of the dataset can write the field; asked only while
    // the dataset is open and can be modified.
    virtual bool CanModifyField(int AFieldIndex) const { return true; }
    // Stores a posted record; raising keeps the dataset in its edit state.
    virtual void InternalPost(TPostData& AData) { }
    // Removes a record from the store; raising keeps the record.
    virtual void InternalDelete(quint64 ARecordId, const QVariantList& AValues) { }

    // Adds a record while opening; returns its id.
    quint64 AddLoadedRecord(QVariantList AValues);

    // Appends whole records to the open dataset in one step, as many Appends
    // with every field set would, but without an edit buffer and with no
    // store to write to: a pending edit is posted first, each record's values
    // are converted to the fields' types (missing ones are Null; EConvertError
    // for a value that does not convert, appending nothing), bound controls
    // hear of the new rows once, and the cursor ends on the last of them with
    // one BeforeScroll and AfterScroll. No edit events fire.
    void AppendRecords(QList<QVariantList> ARecords);
    // The same for records read for these very fields (TFDQueryRead::
    // SetLayout): each value is in its field's type already, or kept as the
    // file holds it where it did not convert, and is appended as it is. A
    // value in its stored form is converted when it is first read; the
    // dataset keeps the texts until its records go.
    void AppendRecords(TLoadedRecords ARecords);

    // Raise EDatabaseError unless the dataset is open, or closed.
    void CheckActive() const;
    void CheckInactive() const;

private:
    friend class TField;
    friend class TDataSource;

    struct TRecord
    {
        quint64 Id;
        // A value in its stored form is converted where it lies when it is
        // first read, also through a const dataset.
        mutable QVariantList Values;
    };

    void CheckEditing() const;
    // Raises unless the dataset is open and holds that record, not being edited.
    void CheckHeldRecord(int ARecordIndex) const;
    // Before records are appended: the dataset is open, may be modified and
    // has no edit pending (it is posted).
    void CheckCanAppend();
    // Appends records whose values are ready for the fields.
    void AppendReadyRecords(TLoadedRecords ARecords);
    int IndexOfRecord(quint64 AId) const;
    int FieldIndex(const QString& AFieldName) const;
    QList<int> FieldIndexes(const QString& AFieldNames) const;
    int FindRecord(const QList<int>& AFields, const QVariant& AKeyValues) const;
    QVariant FieldValue(int AFieldIndex) const;
    void SetFieldValue(int AFieldIndex, const QVariant& AValue);
    void AddNewRecord(int APosition);
    void MoveTo(int AIndex);
    void SetCursor(int AIndex, bool ABof, bool AEof);
    void EndEdit();
    // Drops the record at position, telling the links before and after.
    void RemoveRecord(int APosition);
    // The cursor after the current record at APosition went: on the record
    // that moved up into its place, else on the new last one.
    void SetCursorAfterRemoval(int APosition);
    // Converts the values of the record still in their stored form: before
    // its values are copied or handed out of the dataset.
    void LoadStoredTexts(const TRecord& ARecord) const;
    // Drops every record and the stored texts they pointed into.
    void ClearRecords();
    void Fire(const TDataSetNotifyEvent& AEvent);

    // Notifications of data sources and their links (none while disabled).
    template <typename F> void NotifySources(F&& ANotify);
    void NotifyDataSetChanged();
    void NotifyScrolled();
    void NotifyRecordChanged(TField* AField);
    void NotifyEditingChanged();
    void AttachSource(TDataSource* ASource);
    void DetachSource(TDataSource* ASource);

    std::vector<std::unique_ptr<TField>> FFields;
    QList<TRecord> FRecords;
    // The stored texts of the records appended with them.
    TStoredTexts FStoredTexts;
    int FIndex = -1;
    bool FBof = true;
    bool FEof = true;
    TDataSetState FState = TDataSetState::Inactive;
    QVariantList FBuffer;
    std::vector<bool> FAssigned;
    bool FModified = false;
    // The current record before an insert, where Cancel returns.
    int FIndexBeforeInsert = -1;
    quint64 FNextId = 1;
    int FDisableCount = 0;
    QList<TDataSource*> FSources;
};

// The in-memory table of view models and lookups: fields created in code,
// records kept in memory only. Close then Open leaves it empty.
class TFDMemTable : public TDataSet
{
    Q_OBJECT

public:
    explicit TFDMemTable(QObject* AParent = nullptr);

    // A bulk fill: bound controls stay quiet until the matching EndBatch.
    void BeginBatch() { DisableControls(); }
    void EndBatch() { EnableControls(); }
    using TDataSet::AppendRecords;
};
