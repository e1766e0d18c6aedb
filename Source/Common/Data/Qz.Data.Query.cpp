/*
 * Runs SQL against a SQLite connection and turns the results into dataset records that can be
 * written back. TFDCommand keeps a prepared statement until its connection or text changes.
 * TFDQueryRead builds one SELECT, runs it through TLoader, which converts each SQLite row into a
 * record as it steps, and types any untyped fields afterwards. TFDQuery parses its SQL to see
 * whether it is a plain single-table select, then prepares a reading (or takes one given to
 * OpenRead), loads its rows as records and maps each field to a table column. For such selects,
 * every record's rowid is kept, and posts and deletes go back as INSERT ... RETURNING, UPDATE or
 * DELETE by rowid.
 */
#include "Qz.Data.Query.h"

#include "Qz.DB.h"
#include "Qz.SysUtils.Values.h"
#include "Qz.Variants.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace {

// An alias for the rowid column that a single-table select reads first, also used as the parameter
// name in the update and delete statements.
const QString RowIdColumn = QStringLiteral("__rowid");

bool IsWord(const TSQLToken& AToken, QLatin1StringView AWord)
{
    // Keywords are matched without regard to case, so "select" matches SELECT.
    return AToken.Kind == TSQLToken::TKind::Word
        && AToken.Text.compare(AWord, Qt::CaseInsensitive) == 0;
}

bool IsSymbol(const TSQLToken& AToken, char16_t ASymbol)
{
    return AToken.Kind == TSQLToken::TKind::Symbol && AToken.Text == QChar(ASymbol);
}

QString WithoutStatementEnd(QString ASql)
{
    // Trailing semicolons and the spaces around them are stripped, so "SELECT 1 ; ;" becomes
    // "SELECT 1" and can be wrapped as a subquery.
    ASql = ASql.trimmed();
    while (ASql.endsWith(u';'))
        ASql = ASql.chopped(1).trimmed();
    return ASql;
}

// Values read back keep their stored form when they do not fit the field.
void LoadValue(QVariant& AValue, TFieldType AType)
{
    // Only a conversion error is swallowed; any other exception still propagates.
    try {
        TField::ConvertInPlace(AValue, AType);
    } catch (const EConvertError&) {
    }
}

} // namespace

// ---------------------------------------------------------------------------
// TFDCommand

TFDCommand::TFDCommand(TSQLiteConnection* AConnection)
    : FConnection(AConnection)
{
}

// The prepared statement is not copied; the copy prepares its own on its first Execute.
TFDCommand::TFDCommand(const TFDCommand& AOther)
    : FConnection(AOther.FConnection)
    , FCommandText(AOther.FCommandText)
    , FParams(AOther.FParams)
{
}

TFDCommand& TFDCommand::operator=(const TFDCommand& AOther)
{
    // Going through the setters drops this object's prepared statement whenever the connection or
    // text it would run differs.
    if (this != &AOther) {
        SetConnection(AOther.FConnection);
        SetCommandText(AOther.FCommandText);
        FParams = AOther.FParams;
    }
    return *this;
}

TFDCommand::~TFDCommand() = default;

void TFDCommand::SetConnection(TSQLiteConnection* AConnection)
{
    // A prepared statement belongs to its connection, so it is dropped when the connection
    // changes.
    if (AConnection != FConnection)
        FStatement.reset();
    FConnection = AConnection;
}

void TFDCommand::SetCommandText(const QString& ACommandText)
{
    // The statement is re-prepared only for new text, but the parameters are re-read from the text
    // and the insert count restarts on every call.
    if (ACommandText != FCommandText)
        FStatement.reset();
    FCommandText = ACommandText;
    FParams.UpdateFromSQL(ACommandText);
    FInsertedRows = 0;
}

int TFDCommand::Execute()
{
    // Without a connection there is nothing to run on.
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("Connection is not set"));
    // The statement is prepared lazily on the first Execute and reused on later ones.
    if (!FStatement)
        FStatement = std::make_unique<TSQLiteStatement>(*FConnection, FCommandText);
    const int changed = FStatement->Execute(FParams);
    // Counts executions that inserted a row; SetCommandText resets the count.
    if (FStatement->Inserted())
        ++FInsertedRows;
    return changed;
}

// ---------------------------------------------------------------------------
// TFDQueryRead

void TFDQueryRead::SetFieldTypes(const QHash<QString, TFieldType>& ATypes)
{
    // Names are stored lower-cased, so TLoader's lookups by column name ignore case.
    FTypesByName.clear();
    for (auto type = ATypes.cbegin(); type != ATypes.cend(); ++type)
        FTypesByName.insert(type.key().toLower(), type.value());
}

void TFDQueryRead::SetLayout(const QStringList& AFieldNames, const QList<TFieldType>& AFieldTypes)
{
    // Names and types pair up by position, so their counts must be equal.
    if (AFieldNames.size() != AFieldTypes.size())
        throw EDatabaseError(QStringLiteral("A reading's fields and types do not match"));
    FFieldNames = AFieldNames;
    FFieldTypes = AFieldTypes;
    // A laid-out reading keeps long texts in their stored form, and OpenRead refuses it.
    FLaidOut = true;
}

const QVariant& TFDQueryRead::Value(int ARow, int AField) const
{
    // A row or field out of range gets a reference to one shared null value.
    static const QVariant null = VarNull();
    if (ARow < 0 || ARow >= FRows.size() || AField < 0 || AField >= FRows[ARow].size())
        return null;
    QVariant& value = FRows[ARow][AField];
    // Before returning, the cell is handed to LoadStoredText with its field's type; a field beyond
    // FFieldTypes gets the default-constructed type.
    TField::LoadStoredText(value, FFieldTypes.value(AField));
    return value;
}

TLoadedRecords TFDQueryRead::TakeRows()
{
    // The rows leave the reading empty, and the stored texts they may refer to move along with
    // them.
    return TLoadedRecords {std::exchange(FRows, {}), std::move(FStoredTexts)};
}

void TFDQueryRead::SetFromRowId(qint64 ARowId)
{
    // A negative rowid counts as 0; a positive starting rowid sets the skip count to zero, so
    // starting from a rowid is never combined with skipping rows.
    FRecsFromRowId = std::max<qint64>(ARowId, 0);
    if (FRecsFromRowId > 0)
        FRecsSkip = 0;
}

std::vector<qint64> TFDQueryRead::RowIds() const
{
    // Only a single-table select with a connection has rowids to list.
    if (!FTableSelect || !FConnection)
        return {};
    // No ORDER BY: SQLite then steps through the narrowest index that holds
    // the rowids rather than through the table's rows.
    QString sql
        = QStringLiteral("SELECT rowid FROM %1").arg(SQLiteQuoteIdentifier(FTableSelect->Table));
    if (!FTableSelect->Where.isEmpty())
        sql += QStringLiteral(" WHERE ") + FTableSelect->Where;
    std::vector<qint64> rowIds = FConnection->QueryIntegers(sql, FParams);
    // Sorted here because the query itself has no ORDER BY.
    std::sort(rowIds.begin(), rowIds.end());
    return rowIds;
}

QString TFDQueryRead::SelectText(bool APaged) const
{
    QString sql;
    if (FTableSelect) {
        // The rowid is the first column under its alias, which is why TLoader and InternalOpen
        // start the fields at column 1.
        sql = QStringLiteral("SELECT rowid AS %1, %2 FROM %3")
                  .arg(SQLiteQuoteIdentifier(RowIdColumn), FTableSelect->Columns,
                       SQLiteQuoteIdentifier(FTableSelect->Table));
        // With a filter and a starting rowid, for example Where "a = 1 OR b = 2" and 500, this
        // gives "WHERE (a = 1 OR b = 2) AND rowid >= :__from"; the brackets keep the OR inside the
        // filter.
        if (FRecsFromRowId > 0 && !FTableSelect->Where.isEmpty())
            sql += QStringLiteral(" WHERE (%1) AND rowid >= :__from").arg(FTableSelect->Where);
        else if (FRecsFromRowId > 0)
            sql += QStringLiteral(" WHERE rowid >= :__from");
        else if (!FTableSelect->Where.isEmpty())
            sql += QStringLiteral(" WHERE ") + FTableSelect->Where;
        // Ordering by rowid makes paging repeatable and puts the loaded rowids in ascending order.
        sql += QStringLiteral(" ORDER BY rowid");
        if (APaged)
            sql += QStringLiteral(" LIMIT :__limit OFFSET :__offset");
    } else {
        // Any other SQL is paged by wrapping it as a subquery.
        sql = WithoutStatementEnd(FSQL);
        if (APaged)
            sql = QStringLiteral("SELECT * FROM (%1) LIMIT :__limit OFFSET :__offset").arg(sql);
    }
    return sql;
}

namespace {

// The short texts one column of a reading repeats (a status, a vendor, a
// product type), each converted once and then shared by every row holding it:
// a row's value costs a comparison instead of a conversion and an allocation.
// A column that keeps bringing new texts (a title, an id) is converted text
// by text again once more have come than are kept.
class TRepeatedTexts
{
public:
    // The longest text kept: a short one.
    static constexpr qsizetype Longest = TField::ShortText;

    // For a field of the type; only a text field's texts are kept.
    explicit TRepeatedTexts(TFieldType AType)
        : FKeeps(TFieldTypeHelper::IsString(AType))
    {
    }

    // Texts are kept and looked up.
    bool Keeps() const { return FKeeps; }
    // The value of a text of at most Longest bytes, as TField::LoadUtf8 makes
    // it for the field. Only while Keeps.
    QVariant Load(QByteArrayView AText, TFieldType AType)
    {
        // A linear search of at most Kept entries, comparing sizes first and bytes only when the
        // sizes agree.
        for (const TEntry& entry : FEntries) {
            if (entry.Size == AText.size()
                && std::memcmp(entry.Bytes.data(), AText.data(), size_t(AText.size())) == 0)
                return entry.Value;
        }
        QVariant value = TField::LoadUtf8(AText, AType);
        // A thirteenth distinct text ends the keeping for this column for good: the entries are
        // freed, and this text and every later one are converted each time.
        if (FEntries.size() == Kept) {
            FKeeps = false;
            FEntries = {};
            return value;
        }
        if (FEntries.empty())
            FEntries.reserve(Kept);
        TEntry& entry = FEntries.emplace_back();
        entry.Size = AText.size();
        // This copy relies on the caller's limit of Longest bytes, which fits the fixed array.
        std::memcpy(entry.Bytes.data(), AText.data(), size_t(AText.size()));
        entry.Value = value;
        return value;
    }

private:
    // Up to twelve distinct texts per column are kept.
    static constexpr size_t Kept = 12;

    struct TEntry
    {
        qsizetype Size = 0;
        std::array<char, Longest> Bytes;
        QVariant Value;
    };

    std::vector<TEntry> FEntries;
    // Starts true only for text fields and turns false once a column shows more distinct texts
    // than Kept.
    bool FKeeps;
};

} // namespace

// Turns each row of the SELECT into a record as SQLite steps: a text is
// converted from SQLite's own bytes (a date-time in the stored form straight
// to its value) and an integer straight to its field's, every value once,
// into a list made once per row.
class TFDQueryRead::TLoader : public ISQLiteRowReader
{
public:
    // The loader writes straight into the reading's rows, field layout and row ids.
    explicit TLoader(TFDQueryRead& ARead)
        : FRead(ARead)
    {
    }

    void Start(const QList<TSQLiteColumn>& AColumns) override
    {
        // In a single-table select, column 0 is the rowid alias and never becomes a field.
        const int firstColumn = FRead.FTableSelect ? 1 : 0;
        // Without fields of its own the query takes one per column, in order.
        if (FRead.FFieldNames.isEmpty()) {
            // Without fields, each column from firstColumn on becomes one field, typed by
            // SetFieldTypes' name lookup or else by the column's declared type.
            for (int column = firstColumn; column < AColumns.size(); ++column) {
                FRead.FColumnOfField.append(column);
                FRead.FFieldTypes.append(FRead.FTypesByName.value(AColumns[column].Name.toLower(),
                                                                  AColumns[column].FieldType));
            }
        } else {
            for (const QString& name : std::as_const(FRead.FFieldNames)) {
                // Declared fields are matched to columns by name; an absent column, or a match on
                // the rowid alias at column 0, is -1 and reads as null.
                const int column = TSQLiteResult::ColumnIndex(AColumns, name);
                FRead.FColumnOfField.append(column >= firstColumn ? column : -1);
            }
        }
        FNull = VarNull();
        // One cache per field, indexed like FFieldTypes.
        FRepeated.reserve(size_t(FRead.FFieldTypes.size()));
        for (const TFieldType type : std::as_const(FRead.FFieldTypes))
            FRepeated.emplace_back(type);
    }

    void Read(const TSQLiteRow& ARow) override
    {
        // Rowids are stored in row order, so FRowIds[i] belongs to FRows[i].
        if (FRead.FTableSelect)
            FRead.FRowIds.push_back(ARow.Integer(0));
        const qsizetype count = FRead.FColumnOfField.size();
        QVariantList values;
        values.reserve(count);
        for (qsizetype i = 0; i < count; ++i) {
            const int column = FRead.FColumnOfField.at(i);
            // A field without a column gets null in every row.
            values.append(column < 0 ? FNull : Load(ARow, column, i));
        }
        FRead.FRows.append(std::move(values));
    }

private:
    // A value that does not fit its field keeps its stored form; a field
    // whose column has no declared type is typed once every row is read.
    QVariant Load(const TSQLiteRow& ARow, int AColumn, qsizetype AField)
    {
        const TFieldType type = FRead.FFieldTypes.at(AField);
        // An untyped value is kept as SQLite gives it and converted after the whole reading, in
        // Execute.
        if (type == TFieldType::Unknown)
            return ARow.Value(AColumn);
        const TSQLiteCell cell = ARow.Cell(AColumn);
        switch (cell.Kind) {
        case TSQLiteCell::TKind::Null:
            return FNull;
        case TSQLiteCell::TKind::Integer:
            return TField::LoadInteger(cell.Integer, type);
        case TSQLiteCell::TKind::Text:
            // Short texts go through the column's cache for as long as it keeps entries.
            if (cell.Text.size() <= TRepeatedTexts::Longest) {
                if (TRepeatedTexts& repeated = FRepeated[size_t(AField)]; repeated.Keeps())
                    return repeated.Load(cell.Text, type);
            } else if (FRead.FLaidOut && TField::KeepsStoredText(type, cell.Text.size())) {
                // The records of a laid-out reading are taken whole: their
                // dear texts wait in their stored form until they are read.
                return FRead.FStoredTexts.Keep(cell.Text);
            }
            // Any text not served from the cache or kept in stored form is converted to the
            // field's type here.
            return TField::LoadUtf8(cell.Text, type);
        case TSQLiteCell::TKind::Other:
            // Any other kind of cell is read as a general value and converted below, keeping its
            // stored form if conversion fails.
            break;
        }
        QVariant value = ARow.Value(AColumn);
        LoadValue(value, type);
        return value;
    }

    TFDQueryRead& FRead;
    QVariant FNull;
    // One for each field.
    std::vector<TRepeatedTexts> FRepeated;
};

void TFDQueryRead::Execute()
{
    // A reading runs only once; calling Execute again does nothing.
    if (FExecuted)
        return;
    // Paged when skipping or when a maximum is set; skip 20 with max -1 gives LIMIT -1 OFFSET 20,
    // which SQLite reads as no upper limit.
    const bool paged = FRecsSkip > 0 || FRecsMax >= 0;
    // The paging and starting-rowid parameters go into a copy, so the reading's own parameters
    // stay unchanged.
    TFDParams params = FParams;
    if (paged) {
        params.Add(QStringLiteral("__limit")).SetValue(qint64(FRecsMax));
        params.Add(QStringLiteral("__offset")).SetValue(qint64(FRecsSkip));
    }
    if (FTableSelect && FRecsFromRowId > 0)
        params.Add(QStringLiteral("__from")).SetValue(FRecsFromRowId);
    const TLocalTime::TZoneScope zone;
    TLoader loader(*this);
    // The connection keeps the statement prepared, also for a query object
    // made afresh for each reading (look-ups through OpenEntityList).
    FColumns = FConnection->QueryRows(SelectText(paged), params, loader);
    // A field made for a column without a declared type takes the type the
    // column's values gave it, and its values are converted to it.
    for (qsizetype i = 0; FFieldNames.isEmpty() && i < FFieldTypes.size(); ++i) {
        const int column = FColumnOfField[i];
        if (FFieldTypes[i] != TFieldType::Unknown)
            continue;
        // FColumns comes from QueryRows, so after the reading it holds the column types the values
        // gave.
        FFieldTypes[i] = FColumns[column].FieldType;
        for (QVariantList& values : FRows)
            LoadValue(values[i], FFieldTypes[i]);
    }
    // Also set when nothing needed typing, so Executed reports the reading as done.
    FExecuted = true;
}

// ---------------------------------------------------------------------------
// TFDQuery

std::optional<TFDTableSelect> TFDQuery::ParseTableSelect(const QString& ASql)
{
    // Trailing semicolons are dropped before the structure is checked.
    QList<TSQLToken> tokens = SQLiteTokens(ASql);
    while (!tokens.isEmpty() && IsSymbol(tokens.last(), u';'))
        tokens.removeLast();
    // The shortest accepted form is SELECT, columns, FROM, table; DISTINCT and ALL are rejected.
    if (tokens.size() < 4 || !IsWord(tokens[0], QLatin1StringView("SELECT"))
        || IsWord(tokens[1], QLatin1StringView("DISTINCT"))
        || IsWord(tokens[1], QLatin1StringView("ALL")))
        return std::nullopt;

    // Any of these words at the top level means the query is not a plain single-table select.
    static const QStringList clauses {
        QStringLiteral("ORDER"),  QStringLiteral("GROUP"),     QStringLiteral("LIMIT"),
        QStringLiteral("UNION"),  QStringLiteral("EXCEPT"),    QStringLiteral("INTERSECT"),
        QStringLiteral("JOIN"),   QStringLiteral("WINDOW"),    QStringLiteral("HAVING"),
        QStringLiteral("VALUES"), QStringLiteral("RETURNING"), QStringLiteral("SELECT")};
    // Only tokens outside brackets are checked, so subqueries and function calls in the columns or
    // the filter are allowed.
    int depth = 0;
    qsizetype from = -1;
    qsizetype where = -1;
    for (qsizetype i = 1; i < tokens.size(); ++i) {
        const TSQLToken& token = tokens[i];
        if (IsSymbol(token, u'('))
            ++depth;
        else if (IsSymbol(token, u')'))
            --depth;
        if (depth != 0)
            continue;
        // A top-level comma after FROM means several tables.
        if (IsSymbol(token, u',') && from >= 0)
            return std::nullopt;
        if (token.Kind != TSQLToken::TKind::Word)
            continue;
        if (clauses.contains(token.Text, Qt::CaseInsensitive))
            return std::nullopt;
        if (from < 0 && IsWord(token, QLatin1StringView("FROM")))
            from = i;
        else if (from >= 0 && where < 0 && IsWord(token, QLatin1StringView("WHERE")))
            where = i;
    }
    // FROM needs at least one column token before it and a table token after it.
    if (from < 2 || from + 1 >= tokens.size())
        return std::nullopt;
    const TSQLToken& table = tokens[from + 1];
    if (table.Kind != TSQLToken::TKind::Word && table.Kind != TSQLToken::TKind::QuotedName)
        return std::nullopt;
    const qsizetype afterTable = from + 2;
    // After the table, only WHERE followed by more tokens is allowed, so an alias as in "SELECT a
    // FROM t x" is rejected.
    if (afterTable < tokens.size() && (where != afterTable || where + 1 >= tokens.size()))
        return std::nullopt;

    TFDTableSelect select;
    select.Table = table.Text;
    // The column list is copied from the source text between SELECT and FROM, keeping its spacing
    // and comments.
    select.Columns
        = ASql.mid(tokens[1].Position, tokens[from].Position - tokens[1].Position).trimmed();
    if (where >= 0) {
        const qsizetype start = tokens[where + 1].Position;
        // The filter runs to the end of the last token that remains after the semicolons are
        // removed.
        const qsizetype end = tokens.last().Position + tokens.last().Length;
        select.Where = ASql.mid(start, end - start);
    }
    return select;
}

TFDQuery::TFDQuery(QObject* AParent)
    : TDataSet(AParent)
{
}

TFDQuery::~TFDQuery() = default;

void TFDQuery::SetConnection(TSQLiteConnection* AConnection)
{
    // The connection cannot be changed while the query is open.
    CheckInactive();
    // Key columns cached for another connection no longer apply.
    if (AConnection != FConnection)
        DropTableKeys();
    FConnection = AConnection;
}

void TFDQuery::SetSQL(const QString& ASql)
{
    CheckInactive();
    // Parsing happens only when the text changes, and so does dropping the cached keys.
    if (ASql != FSQL) {
        DropTableKeys();
        FTableSelect = ParseTableSelect(ASql);
    }
    FSQL = ASql;
    // Parameters are re-read from the text even when it is unchanged.
    FParams.UpdateFromSQL(ASql);
}

void TFDQuery::DropTableKeys()
{
    FTableKeys.clear();
    FTableKeysOpenCount = 0;
}

void TFDQuery::SetRecsSkip(int ARecsSkip)
{
    FRecsSkip = std::max(ARecsSkip, 0);
}

void TFDQuery::SetRecsMax(int ARecsMax)
{
    FRecsMax = ARecsMax < 0 ? -1 : ARecsMax;
}

void TFDQuery::SetRecsFromRowId(qint64 ARowId)
{
    FRecsFromRowId = std::max<qint64>(ARowId, 0);
}

TSQLiteConnection& TFDQuery::CheckConnection() const
{
    if (!FConnection)
        throw EDatabaseError(QStringLiteral("Connection is not set"));
    return *FConnection;
}

const QStringList& TFDQuery::TableKeys(TSQLiteConnection& AConnection)
{
    // Key columns are cached until the connection's open count changes, and are then read again.
    const quint64 openCount = AConnection.OpenCount();
    if (FTableKeysOpenCount != openCount) {
        FTableKeys = AConnection.KeyColumns(FTableSelect->Table);
        FTableKeysOpenCount = openCount;
    }
    return FTableKeys;
}

// Takes a snapshot of the query's settings, so the reading can be run apart from the query.
TFDQueryRead TFDQuery::PrepareRead() const
{
    TFDQueryRead read;
    read.FConnection = &CheckConnection();
    if (FSQL.trimmed().isEmpty())
        throw EDatabaseError(QStringLiteral("Command text must not be empty"));
    read.FSQL = FSQL;
    read.FTableSelect = FTableSelect;
    read.FParams = FParams;
    read.FRecsSkip = FRecsSkip;
    read.FRecsMax = FRecsMax;
    read.FRecsFromRowId = FRecsFromRowId;
    // When the query has fields, the reading looks up their columns by name and uses their types.
    for (const TField* field : Fields()) {
        read.FFieldNames.append(field->FieldName());
        read.FFieldTypes.append(field->DataType());
    }
    return read;
}

void TFDQuery::OpenRead(TFDQueryRead&& ARead)
{
    CheckInactive();
    // A laid-out reading is refused, since its rows are built for other fields.
    if (ARead.FLaidOut)
        throw EDatabaseError(QStringLiteral("A reading laid out for other fields opens no query"));
    FRead = std::move(ARead);
    Open();
}

void TFDQuery::InternalOpen()
{
    // A reading given to OpenRead is used once and then cleared; otherwise a new one is prepared
    // from the query's settings.
    TFDQueryRead read = FRead ? std::move(*std::exchange(FRead, std::nullopt)) : PrepareRead();
    if (!read.Executed())
        read.Execute();

    const int firstColumn = FTableSelect ? 1 : 0;
    // Without fields, one field is made per column; these default fields are removed again by
    // InternalClose.
    if (FieldCount() == 0) {
        FDefaultFields = true;
        for (int column = firstColumn; column < read.FColumns.size(); ++column) {
            const TSQLiteColumn& info = read.FColumns[column];
            QString name = info.Name;
            // Repeated column names get numbered: two columns named "id" become fields "id" and
            // "id_1".
            for (int suffix = 1; FindField(name); ++suffix)
                name = QStringLiteral("%1_%2").arg(info.Name).arg(suffix);
            // The reading's field types are indexed from firstColumn, hence the shift; a missing
            // type falls back to the column's declared type.
            CreateField(name, read.FFieldTypes.value(column - firstColumn, info.FieldType),
                        info.Size);
        }
    }
    for (qsizetype row = 0; row < read.FRows.size(); ++row) {
        // Each record's id is mapped to its table rowid, which rows share by position with
        // read.FRowIds.
        const quint64 id = AddLoadedRecord(std::move(read.FRows[row]));
        if (FTableSelect)
            FRowIds.insert(id, read.FRowIds[size_t(row)]);
    }
    if (!FTableSelect)
        return;
    // Rows are ordered by rowid, so the front and back are the smallest and largest rowids.
    if (!read.FRowIds.empty()) {
        FFirstRowId = read.FRowIds.front();
        FLastRowId = read.FRowIds.back();
    }
    // A field writes the table column it reads as it stands; an expression
    // has no such column.
    for (int i = 0; i < FieldCount(); ++i) {
        const int column = read.FColumnOfField.value(i, -1);
        // A field is direct when its column comes from the selected table; its origin column is
        // where writes go, and expressions or joined values get an empty name.
        const bool direct
            = column >= 0 && SameNameText(read.FColumns[column].OriginTable, FTableSelect->Table);
        FFieldColumns.append(direct ? read.FColumns[column].OriginColumn : QString());
    }
    const bool writable = std::any_of(FFieldColumns.cbegin(), FFieldColumns.cend(),
                                      [](const QString& AColumn) { return !AColumn.isEmpty(); });
    // Writes are set up only when at least one field is direct; otherwise FUpdateTable stays
    // empty.
    if (writable) {
        FUpdateTable = FTableSelect->Table;
        FKeyFields = TableKeys(*read.FConnection);
    }
}

void TFDQuery::InternalClose()
{
    // Everything that ties records to table rows is cleared on close.
    FRowIds.clear();
    FFirstRowId = 0;
    FLastRowId = 0;
    FUpdateTable.clear();
    FKeyFields.clear();
    FFieldColumns.clear();
    // Only fields that InternalOpen created are removed; declared fields remain.
    if (FDefaultFields) {
        while (FieldCount() > 0)
            RemoveField(Field(FieldCount() - 1));
        FDefaultFields = false;
    }
}

bool TFDQuery::CanModifyField(int AFieldIndex) const
{
    // A field is modifiable only when it maps to a table column.
    return AFieldIndex >= 0 && AFieldIndex < FFieldColumns.size()
        && !FFieldColumns[AFieldIndex].isEmpty();
}

void TFDQuery::InternalPost(TPostData& AData)
{
    QList<int> fields;
    for (int i = 0; i < FieldCount(); ++i) {
        // Only assigned, direct fields are written, and for an update only those whose value
        // changed.
        if (!AData.Assigned[size_t(i)] || !CanModifyField(i))
            continue;
        if (!AData.Inserting && VarIsSame(AData.OldValues.value(i), AData.NewValues.value(i)))
            continue;
        fields.append(i);
    }
    if (AData.Inserting)
        InsertRecord(AData, fields);
    else
        UpdateRecord(AData, fields);
}

void TFDQuery::InsertRecord(TPostData& AData, const QList<int>& AFields)
{
    const QString table = SQLiteQuoteIdentifier(FUpdateTable);
    QStringList columns;
    QStringList placeholders;
    QStringList names;
    TFDParams params;
    for (qsizetype k = 0; k < AFields.size(); ++k) {
        const QString& name = FFieldColumns[AFields[k]];
        // Parameters are numbered by position: p0, p1 and so on.
        const QString param = QStringLiteral("p%1").arg(k);
        names.append(name);
        columns.append(SQLiteQuoteIdentifier(name));
        placeholders.append(u':' + param);
        params.Add(param).SetValue(AData.NewValues[AFields[k]]);
    }

    QString sql = QStringLiteral("INSERT INTO ") + table;
    // With no fields to write, the row gets the table's defaults.
    if (columns.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
    } else {
        sql += QStringLiteral(" (%1) VALUES (%2)")
                   .arg(columns.join(u", "), placeholders.join(u", "));
        const auto isKey = [this](const QString& AName) {
            return std::any_of(FKeyFields.cbegin(), FKeyFields.cend(),
                               [&AName](const QString& AKey) { return SameNameText(AKey, AName); });
        };
        // The insert becomes an upsert only when every key column is among the written columns.
        const bool keyed = !FKeyFields.isEmpty()
            && std::all_of(FKeyFields.cbegin(), FKeyFields.cend(), [&names](const QString& AKey) {
                   return std::any_of(names.cbegin(), names.cend(), [&AKey](const QString& AName) {
                       return SameNameText(AKey, AName);
                   });
               });
        if (keyed) {
            QStringList keys;
            for (const QString& key : FKeyFields)
                keys.append(SQLiteQuoteIdentifier(key));
            QStringList updates;
            for (const QString& name : std::as_const(names)) {
                if (!isKey(name))
                    updates.append(
                        QStringLiteral("%1 = excluded.%1").arg(SQLiteQuoteIdentifier(name)));
            }
            // An upsert needs something to set; a key set to itself changes nothing.
            if (updates.isEmpty())
                updates.append(QStringLiteral("%1 = excluded.%1").arg(keys.first()));
            sql += QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2")
                       .arg(keys.join(u", "), updates.join(u", "));
        }
    }
    // RETURNING gives the new rowid first, under its alias, followed by the row as stored, so
    // defaults the table filled in come back.
    sql += QStringLiteral(" RETURNING rowid AS %1, *").arg(SQLiteQuoteIdentifier(RowIdColumn));

    const TSQLiteResult result = CheckConnection().Query(sql, params);
    if (result.Rows.isEmpty())
        throw EDatabaseError(QStringLiteral("Insert command returned no record"));
    const QVariantList& row = result.Rows.first();
    // The new rowid is mapped to the record, so later updates and deletes can find the row.
    FRowIds.insert(AData.RecordId, row[0].toLongLong());
    for (int i = 0; i < FieldCount(); ++i) {
        if (!CanModifyField(i))
            continue;
        const int column = result.ColumnIndex(FFieldColumns[i]);
        // A result of 0 or less means the column is missing (-1) or is the rowid alias at column
        // 0.
        if (column <= 0)
            continue;
        AData.NewValues[i] = row[column];
        // The stored value replaces what was posted, converted to the field's type where it fits.
        LoadValue(AData.NewValues[i], Field(i).DataType());
    }
}

void TFDQuery::UpdateRecord(TPostData& AData, const QList<int>& AFields)
{
    // An update with nothing changed sends no statement.
    if (AFields.isEmpty())
        return;
    QStringList assignments;
    TFDParams params;
    for (qsizetype k = 0; k < AFields.size(); ++k) {
        const QString param = QStringLiteral("p%1").arg(k);
        assignments.append(QStringLiteral("%1 = :%2")
                               .arg(SQLiteQuoteIdentifier(FFieldColumns[AFields[k]]), param));
        params.Add(param).SetValue(AData.NewValues[AFields[k]]);
    }
    // A record without a known rowid gets 0 from value().
    params.Add(RowIdColumn).SetValue(FRowIds.value(AData.RecordId));
    const QString sql
        = QStringLiteral("UPDATE %1 SET %2 WHERE rowid = :%3")
              .arg(SQLiteQuoteIdentifier(FUpdateTable), assignments.join(u", "), RowIdColumn);
    const int changed = CheckConnection().ExecSQL(sql, params);
    // Exactly one row must change; 0 (for example, a row already deleted) or more throws.
    if (changed != 1)
        throw EDatabaseError(
            QStringLiteral("Update command updated [%1] instead of [1] record").arg(changed));
}

void TFDQuery::InternalDelete(quint64 ARecordId, const QVariantList& AValues)
{
    // A record with no known rowid issues no DELETE.
    const auto rowId = FRowIds.constFind(ARecordId);
    if (rowId == FRowIds.cend())
        return;
    TFDParams params;
    params.Add(RowIdColumn).SetValue(rowId.value());
    CheckConnection().ExecSQL(QStringLiteral("DELETE FROM %1 WHERE rowid = :%2")
                                  .arg(SQLiteQuoteIdentifier(FUpdateTable), RowIdColumn),
                              params);
    // The mapping is dropped only after the DELETE ran without throwing.
    FRowIds.remove(ARecordId);
}
