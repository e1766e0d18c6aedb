/*
 * Base of the models that read one table of the local cache: a query (FCachedData) is prepared
 * from GetSQL and the refresh arguments, paged or keyed, opened, and its rows copied or moved into
 * view tables, where a descendant that keys thumbnails gets its image column filled with the row's
 * id as text. Edits are written back as one UPDATE of the modified listed fields on the
 * descendant's update table, through the core's data connection. Stale rows are tracked either by
 * a Null in the descendant's stale field or, without one, by entries in a shared stale-rows table
 * keyed by table name and id; MarkStale, StaleAmong and StaleIDs choose between the two the same
 * way, and ClearStale acts only on the table.
 */
#include "Shopify.Model.CacheData.h"

#include "Qz.DB.h"
#include "Qz.Logs.h"
#include "Qz.Variants.h"
#include "Shopify.Constants.h"
#include "Shopify.Data.Connection.h"
#include "Shopify.Services.h"

#include <QtCore/QScopeGuard>

#include <algorithm>
#include <limits>

namespace {

// Refresh argument names: page number, page size, and a row id reading starts from.
const QString PageIndexArg = QStringLiteral("PageIndex");
const QString RecCountArg = QStringLiteral("RecCount");
const QString FromRowIdArg = QStringLiteral("FromRowID");
// The view column that, for models keying thumbnails, takes the row's id as text.
const QString ImageField = QStringLiteral("image");
// The parameter of the row's id; id itself is never assigned, so no column
// parameter takes this name.
const QString KeyParam = Tfn::Id;

// Parameter that names the model's table in the stale-rows table.
const QString TableNameParam = QStringLiteral("table_name");

// ":id0, :id1, ..." for ACount keys; NULL, which no id matches, for none (SQL
// takes no empty list).
QString KeyPlaceholders(qsizetype ACount)
{
    // OpenRows has no empty-list check of its own: with no ids it opens a query that returns no
    // rows.
    if (ACount == 0)
        return QStringLiteral("NULL");
    QStringList placeholders;
    for (qsizetype i = 0; i < ACount; ++i)
        placeholders.append(QStringLiteral(":%1%2").arg(KeyParam).arg(i));
    return placeholders.join(QStringLiteral(", "));
}

// Binds AIDs to the placeholders of KeyPlaceholders.
void BindKeys(TFDParams& AParams, const QStringList& AIDs)
{
    for (qsizetype i = 0; i < AIDs.size(); ++i) {
        const QString name = KeyParam + QString::number(i);
        // A parameter the set already holds, such as one a query parsed from its SQL, is set
        // rather than added a second time.
        TFDParam* param = AParams.FindParam(name);
        (param ? *param : AParams.Add(name)).SetValue(AIDs[i]);
    }
}

// A changed value bound by its kind. Null (and Empty) stay NULL: a cleared
// price or weight has no text in a numeric column.
QVariant BoundValue(const TEntityField& AField)
{
    const QVariant& value = AField.Value();
    if (VarIsNull(value) || VarIsEmpty(value))
        return VarNull();
    // Int widens to 64 bits, Float goes through AsFloat, Bool becomes 0 or 1 (a true taxable binds
    // 1); Date and Str fall through to text.
    switch (AField.ValueType()) {
    case TEntityFieldValueType::Int:
        return value.toLongLong();
    case TEntityFieldValueType::Float:
        return AField.AsFloat();
    case TEntityFieldValueType::Bool:
        return qint64(AField.AsBoolean() ? 1 : 0);
    case TEntityFieldValueType::Date:
    case TEntityFieldValueType::Str:
        break;
    }
    return AField.AsString();
}

// The first pair with that key whose value is a number; 0 without one.
qint64 ParseRowId(const TModelArgs& AArgs, const QString& AKey)
{
    // A value that does not parse as a number is passed over, so a non-numeric FromRowID yields 0
    // and PreparePage pages by index instead.
    for (const TModelArg& arg : AArgs) {
        bool ok = false;
        const qint64 value = arg.Value.toLongLong(&ok);
        if (arg.Key == AKey && ok)
            return value;
    }
    return 0;
}

// The id of each of ARows rows whose stale mark is Null, in row order;
// AValueAt(row, true) gives a row's mark, AValueAt(row, false) its id.
template <typename TValueAt> QStringList IDsOfStaleRows(int ARows, const TValueAt& AValueAt)
{
    QStringList ids;
    // Empty counts as Null here too, so a row whose mark was never set is reported stale.
    for (int row = 0; row < ARows; ++row) {
        const QVariant& stamp = AValueAt(row, true);
        if (VarIsNull(stamp) || VarIsEmpty(stamp))
            ids.append(TField::ValueToText(AValueAt(row, false)));
    }
    return ids;
}

} // namespace

// The query lives as long as the model; it is attached to a connection only in PrepareCachedData.
TModelCacheData::TModelCacheData()
    : FCachedData(std::make_unique<TFDQuery>())
{
}

TModelCacheData::~TModelCacheData() = default;

bool TModelCacheData::Update(const TEntityBase* AEntity)
{
    return DoUpdate(AEntity);
}

// Writes the edit and marks the row stale in one transaction, so the cache holds the edit flagged
// as not yet confirmed; without an update table, entity or connection it falls back to a plain
// Update with no mark.
bool TModelCacheData::UpdateUnsent(const TEntityBase* AEntity)
{
    const std::shared_ptr<IDataConnection> connection = Core ? Core->GetDataConnection() : nullptr;
    if (GetUpdateTable().isEmpty() || !AEntity || !connection)
        return Update(AEntity);
    TDataTransaction transaction(*connection);
    const bool written = Update(AEntity);
    // Only a row actually written is marked: an edit with none of the listed fields modified
    // leaves the row's mark as it was.
    if (written)
        MarkStale(*connection, {AEntity->GetValueAsString(Tfn::Id)});
    transaction.Commit();
    return written;
}

std::unique_ptr<TFDQuery> TModelCacheData::OpenRows(const QStringList& AIDs) const
{
    const std::shared_ptr<IDataConnection> connection = GetDataConnection();
    return connection ? OpenRows(*connection, AIDs) : nullptr;
}

// Null without an update table; otherwise an open query of the rows of those ids, in no set order,
// with ids the table lacks simply absent.
std::unique_ptr<TFDQuery> TModelCacheData::OpenRows(IDataConnection& ACache,
                                                    const QStringList& AIDs) const
{
    const QString table = GetUpdateTable();
    if (table.isEmpty())
        return nullptr;
    auto rows = std::make_unique<TFDQuery>();
    ACache.AttachDataSet(rows.get());
    rows->SetSQL(QStringLiteral("SELECT * FROM %1 WHERE %2 IN (%3)")
                     .arg(SQLiteQuoteIdentifier(table), SQLiteQuoteIdentifier(Tfn::Id),
                          KeyPlaceholders(AIDs.size())));
    BindKeys(rows->Params(), AIDs);
    rows->Open();
    return rows;
}

void TModelCacheData::MarkStale(IDataConnection& ACache, const QStringList& AIDs) const
{
    const QString table = GetUpdateTable();
    if (table.isEmpty() || AIDs.isEmpty())
        return;
    const QString staleField = GetStaleField();
    // With a stale field, one UPDATE sets it Null for all the ids at once.
    if (!staleField.isEmpty()) {
        TFDParams params;
        BindKeys(params, AIDs);
        ACache.ExecSQL(QStringLiteral("UPDATE %1 SET %2 = NULL WHERE %3 IN (%4)")
                           .arg(SQLiteQuoteIdentifier(table), SQLiteQuoteIdentifier(staleField),
                                SQLiteQuoteIdentifier(Tfn::Id), KeyPlaceholders(AIDs.size())),
                       params);
        return;
    }
    // Without one, one INSERT per id; ON CONFLICT DO NOTHING makes marking an already stale row
    // again harmless.
    for (const QString& id : AIDs) {
        TFDParams params;
        params.Add(TableNameParam).SetValue(table);
        params.Add(KeyParam).SetValue(id);
        ACache.ExecSQL(QStringLiteral("INSERT INTO %1 (table_name, id) VALUES (:%2, :%3) "
                                      "ON CONFLICT (table_name, id) DO NOTHING")
                           .arg(SQLiteQuoteIdentifier(Ttn::StaleRows), TableNameParam, KeyParam),
                       params);
    }
}

void TModelCacheData::ClearStale(IDataConnection& ACache, const QStringList& AIDs) const
{
    const QString table = GetUpdateTable();
    // A model with a stale field returns here: this method does not touch its Null mark.
    if (table.isEmpty() || AIDs.isEmpty() || !GetStaleField().isEmpty())
        return;
    TFDParams params;
    params.Add(TableNameParam).SetValue(table);
    BindKeys(params, AIDs);
    ACache.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE table_name = :%2 AND id IN (%3)")
                       .arg(SQLiteQuoteIdentifier(Ttn::StaleRows), TableNameParam,
                            KeyPlaceholders(AIDs.size())),
                   params);
}

// Gives the stale ids in the order of AIDs, duplicates kept, not in the order SQL returns them;
// e.g. AIDs [b, a, b] with a and b marked gives [b, a, b], and an unmarked c is dropped.
QStringList TModelCacheData::StaleAmong(IDataConnection& ACache, const QStringList& AIDs) const
{
    const QString table = GetUpdateTable();
    if (table.isEmpty() || AIDs.isEmpty())
        return {};
    const QString staleField = GetStaleField();
    TFDQuery marked;
    ACache.AttachDataSet(&marked);
    marked.SetSQL(staleField.isEmpty()
                      ? QStringLiteral("SELECT id FROM %1 WHERE table_name = :%2 AND id IN (%3)")
                            .arg(SQLiteQuoteIdentifier(Ttn::StaleRows), TableNameParam,
                                 KeyPlaceholders(AIDs.size()))
                      : QStringLiteral("SELECT id FROM %1 WHERE %2 IS NULL AND id IN (%3)")
                            .arg(SQLiteQuoteIdentifier(table), SQLiteQuoteIdentifier(staleField),
                                 KeyPlaceholders(AIDs.size())));
    // Only the stale-rows form has the table-name parameter; the column form binds the ids alone.
    if (staleField.isEmpty())
        marked.ParamByName(TableNameParam).SetValue(table);
    BindKeys(marked.Params(), AIDs);
    marked.Open();
    QSet<QString> found;
    for (marked.First(); !marked.Eof(); marked.Next())
        found.insert(marked.Field(0).AsString());
    QStringList stale;
    for (const QString& id : AIDs) {
        if (found.contains(id))
            stale.append(id);
    }
    return stale;
}

// Ids of the open page's stale rows, in page order: without a stale field every row's id is asked
// of the stale-rows table in one query, with one the mark is read from the rows, and a page
// lacking the mark or id column gives none.
QStringList TModelCacheData::StaleIDs() const
{
    if (!HasData())
        return {};
    const QString staleField = GetStaleField();
    if (staleField.isEmpty()) {
        const std::shared_ptr<IDataConnection> connection = GetDataConnection();
        const TField* id = FCachedData->FindField(Tfn::Id);
        if (!connection || !id || GetUpdateTable().isEmpty())
            return {};
        QStringList ids;
        for (int row = 0; row < FCachedData->RecordCount(); ++row)
            ids.append(TField::ValueToText(FCachedData->RecordValue(row, id->Index())));
        return StaleAmong(*connection, ids);
    }
    const TField* mark = FCachedData->FindField(staleField);
    const TField* id = mark ? FCachedData->FindField(Tfn::Id) : nullptr;
    if (!id)
        return {};
    return IDsOfStaleRows(FCachedData->RecordCount(),
                          [this, mark, id](int ARow, bool AMark) -> const QVariant& {
                              return FCachedData->RecordValue(ARow, (AMark ? mark : id)->Index());
                          });
}

void TModelCacheData::CopyDataSetTo(TFDMemTable& ADataSet)
{
    AppendRowsTo(ADataSet, false);
}

void TModelCacheData::MoveDataSetTo(TFDMemTable& ADataSet)
{
    // The rows' values are moved out of the query, so the model is cleared afterwards rather than
    // left holding emptied records.
    AppendRowsTo(ADataSet, true);
    Clear();
}

void TModelCacheData::AppendRowsTo(TFDMemTable& ADataSet, bool ATake)
{
    if (!HasData())
        return;
    // For each field of ADataSet, the query's field of the same name (-1 for
    // none), matched once for all the rows.
    const int fieldCount = ADataSet.FieldCount();
    std::vector<int> sources(size_t(fieldCount), -1);
    for (int source = 0; source < FCachedData->FieldCount(); ++source) {
        if (const TField* dest = ADataSet.FindField(FCachedData->Field(source).FieldName()))
            sources[size_t(dest->Index())] = source;
    }
    // A column of the query named image, if there is one, wins over the id.
    const TField* image = KeysThumbnails() ? ADataSet.FindField(ImageField) : nullptr;
    // The image column is filled from the id only when KeysThumbnails holds and the query has no
    // column of that name itself; e.g. a row of id 42 gets image "42".
    const int imageField = image && sources[size_t(image->Index())] < 0 ? image->Index() : -1;
    const TField* idField = imageField >= 0 ? FCachedData->FindField(Tfn::Id) : nullptr;
    const int id = idField ? idField->Index() : -1;
    const int rows = FCachedData->RecordCount();
    // Taken, the query's values move rather than being copied.
    QList<QVariantList> taken = ATake ? FCachedData->TakeRecords() : QList<QVariantList>();
    const QVariant null = VarNull();
    QList<QVariantList> records;
    records.reserve(rows);
    for (int row = 0; row < rows; ++row) {
        QVariantList* from = ATake ? &taken[row] : nullptr;
        const auto valueAt = [this, from, row](int AField) -> const QVariant& {
            return from ? from->at(AField) : FCachedData->RecordValue(row, AField);
        };
        // Before the id moves.
        const QString imageText
            = imageField >= 0 && id >= 0 ? TField::ValueToText(valueAt(id)) : QString();
        QVariantList values;
        values.reserve(fieldCount);
        for (int dest = 0; dest < fieldCount; ++dest) {
            const int source = sources[size_t(dest)];
            if (dest == imageField)
                values.append(imageText);
            else if (source < 0)
                values.append(null);
            else if (from)
                values.append(std::move((*from)[source]));
            else
                values.append(valueAt(source));
        }
        records.append(std::move(values));
    }
    // Rows are appended, so any rows the view already held stay ahead of them.
    ADataSet.AppendRecords(std::move(records));
}

// An empty list without a stale field, since the stale-rows table is not read here, and nullopt
// when the read lacks the mark or id column, so a caller can tell none stale from not known.
std::optional<QStringList> TModelCacheData::StaleIDs(const TFDQueryRead& ARead,
                                                     const TDataSet& ADataSet) const
{
    const QString staleField = GetStaleField();
    if (staleField.isEmpty())
        return QStringList();
    const TField* mark = ADataSet.FindField(staleField);
    const TField* id = ADataSet.FindField(Tfn::Id);
    if (!mark || !id)
        return std::nullopt;
    return IDsOfStaleRows(ARead.RowCount(),
                          [&ARead, mark, id](int ARow, bool AMark) -> const QVariant& {
                              return ARead.Value(ARow, (AMark ? mark : id)->Index());
                          });
}

void TModelCacheData::MoveReadTo(TFDQueryRead& ARead, TFDMemTable& ADataSet) const
{
    TLoadedRecords rows = ARead.TakeRows();
    // A column named image, if the table has one, wins over the id.
    const TField* image = KeysThumbnails() ? ADataSet.FindField(ImageField) : nullptr;
    // The id fills the image column only when the read does not fill that column itself.
    const TField* id
        = image && !ARead.ReadsColumn(image->Index()) ? ADataSet.FindField(Tfn::Id) : nullptr;
    for (QVariantList& row : rows.Values) {
        // Every row must match the view's field count; a row of another width throws before
        // anything is appended to the view.
        if (row.size() != ADataSet.FieldCount())
            throw EDatabaseError(QStringLiteral("The page was read for other fields"));
        if (id) {
            QVariant& key = row[id->Index()];
            // The key is loaded in place by the id field's data type, and the image column then
            // takes its text.
            TField::LoadStoredText(key, id->DataType());
            row[image->Index()] = TField::ValueToText(key);
        }
    }
    ADataSet.AppendRecords(std::move(rows));
}

bool TModelCacheData::HasData() const
{
    // An open query with no rows counts as no data, so copy, move and StaleIDs do nothing for an
    // empty page.
    return FCachedData->Active() && !FCachedData->IsEmpty();
}

void TModelCacheData::DoRefresh(const TModelArgs& AArgs)
{
    // An open query is kept as it is: a refresh with other page arguments has no effect until the
    // model is cleared.
    if (FCachedData->Active())
        return;
    OpenPage(PreparePage(AArgs));
}

TFDQueryRead TModelCacheData::PreparePage(const TModelArgs& AArgs)
{
    // Defaults without arguments: page 0, RecCount -1 for every row, and FromRowID 0 for none.
    int pageIndex = 0;
    TModelParams::ParseArgsValue(AArgs, PageIndexArg, pageIndex);
    int recCount = -1;
    TModelParams::ParseArgsValue(AArgs, RecCountArg, recCount);
    const qint64 fromRowId = ParseRowId(AArgs, FromRowIdArg);

    PrepareCachedData();
    FCachedData->SetRecsFromRowId(fromRowId);
    // A positive FromRowID takes precedence over PageIndex: reading starts at that row id with
    // RecCount rows, or all of them for -1.
    if (fromRowId > 0) {
        FCachedData->SetRecsSkip(0);
        FCachedData->SetRecsMax(recCount);
    } else if (recCount < 0) {
        FCachedData->SetRecsSkip(0);
        FCachedData->SetRecsMax(-1);
    } else {
        // E.g. PageIndex 3 with RecCount 50 skips 150 rows; a negative index counts as 0, and a
        // skip past int's range is clamped to its maximum.
        const qint64 skip = qint64(std::max(pageIndex, 0)) * recCount;
        FCachedData->SetRecsSkip(int(std::min<qint64>(skip, std::numeric_limits<int>::max())));
        FCachedData->SetRecsMax(recCount);
    }
    // The read is only prepared here; DoRefresh hands it straight to OpenPage.
    return FCachedData->PrepareRead();
}

void TModelCacheData::OpenPage(TFDQueryRead&& ARead)
{
    FCachedData->OpenRead(std::move(ARead));
}

void TModelCacheData::DoClear()
{
    // The base state is cleared first, then the query closes, so the next refresh prepares and
    // opens it anew.
    TModelBase::DoClear();
    FCachedData->Close();
}

// Defaults of the hooks: no SQL, no write-back, no thumbnails, no update table (which turns off
// OpenRows, MarkStale, ClearStale, StaleAmong and UpdateUnsent's transaction) and no stale field
// (so the stale-rows table is used).
QString TModelCacheData::GetSQL() const
{
    return QString();
}

bool TModelCacheData::DoUpdate(const TEntityBase* /*AEntity*/)
{
    return false;
}

bool TModelCacheData::KeysThumbnails() const
{
    return false;
}

QString TModelCacheData::GetUpdateTable() const
{
    return QString();
}

QString TModelCacheData::GetStaleField() const
{
    return QString();
}

void TModelCacheData::RefreshByKey(const TModelArgs& AArgs, const QString& AArgName)
{
    // Unlike DoRefresh, the query is closed first, so every call rereads; a missing or empty key
    // leaves it closed and the model without rows.
    FCachedData->Close();
    const QString key = TModelParams::ParseArgsValue(AArgs, AArgName);
    if (key.isEmpty())
        return;
    PrepareCachedData();
    FCachedData->SetRecsSkip(0);
    FCachedData->SetRecsMax(-1);
    // The key binds by position to the first parameter of GetSQL's statement, whatever its name;
    // e.g. ProductID 123 fills :id_parent.
    FCachedData->Params()[0].SetValue(key);
    FCachedData->Open();
}

bool TModelCacheData::UpdateChangedFields(const TEntityBase* AEntity, const QString& ATableName,
                                          const QStringList& AFields, TUpdateBinding ABinding)
{
    // One UPDATE for all the listed fields the entity marks modified; e.g. with only title and
    // price modified two assignments are bound and the row of the entity's id is updated, and with
    // none modified false comes back and no SQL runs.
    if (!AEntity)
        return false;
    QStringList assignments;
    TFDParams params;
    for (const QString& name : AFields) {
        TEntityField* field = nullptr;
        if (name == KeyParam || !AEntity->FindModifiedField(name, field))
            continue;
        // The column name is quoted, but its parameter takes the bare field name.
        assignments.append(SQLiteQuoteIdentifier(name) + QStringLiteral(" = :") + name);
        params.Add(name).SetValue(ABinding == TUpdateBinding::AsText ? QVariant(field->AsString())
                                                                     : BoundValue(*field));
    }
    if (assignments.isEmpty())
        return false;
    params.Add(KeyParam).SetValue(AEntity->GetValueAsString(Tfn::Id));
    // The result is ExecSQL's: false when there is no connection or the statement fails.
    return ExecSQL(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = :%4")
                       .arg(SQLiteQuoteIdentifier(ATableName),
                            assignments.join(QStringLiteral(", ")), SQLiteQuoteIdentifier(Tfn::Id),
                            KeyParam),
                   params);
}

bool TModelCacheData::ExecSQL(const QString& ASQL, const TFDParams& AParams)
{
    // Writes go through the core's data connection; without one a warning is logged and nothing is
    // written.
    const std::shared_ptr<IDataConnection> connection = Core ? Core->GetDataConnection() : nullptr;
    if (!connection) {
        Log::w(QStringLiteral("TModelCacheData.ExecSQL: no data connection"));
        return false;
    }
    return connection->ExecSQL(ASQL, AParams);
}

void TModelCacheData::PrepareCachedData()
{
    // An open query is left alone; otherwise it is attached to the model's connection once, when
    // it has none, and its SQL is set only when it differs.
    if (FCachedData->Active())
        return;
    if (!FCachedData->Connection()) {
        if (const std::shared_ptr<IDataConnection> connection = GetDataConnection())
            connection->AttachDataSet(FCachedData.get());
    }
    const QString sql = GetSQL();
    if (FCachedData->SQL() != sql)
        FCachedData->SetSQL(sql);
}
