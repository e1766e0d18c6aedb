/*
 * Presents a dataset's records as the rows of a Qt table model and keeps the model's current row
 * in step with the dataset's cursor. TBindSourceDB only owns a data source whose dataset can be
 * swapped. Inside TDataSetModel, a private TLink receives the dataset's notifications and forwards
 * them to Reset, SyncCurrentRow, the insert and remove brackets and RowChanged. Reset settles the
 * shown columns, each column's field index and the row count, and index, data, flags and setData
 * read only those cached values. Date-time cells are written by a per-thread TCellDateTimeFormat
 * that is rebuilt only when the default locale changes.
 */
#include "Qz.Data.Model.h"

#include "Qz.Logs.h"
#include "Qz.SysUtils.Values.h"
#include "Qz.Variants.h"

#include <QtCore/QLocale>

#include <algorithm>
#include <optional>

// ---------------------------------------------------------------------------
// TBindSourceDB

TBindSourceDB::TBindSourceDB(QObject* AParent)
    : QObject(AParent)
    , FDataSource(new TDataSource(this))
{
}

TBindSourceDB::TBindSourceDB(TDataSet* ADataSet, QObject* AParent)
    : TBindSourceDB(AParent)
{
    // The delegated constructor has already made FDataSource, so the dataset can be handed to it
    // straight away.
    SetDataSet(ADataSet);
}

// ---------------------------------------------------------------------------
// TDataSetModel

class TDataSetModel::TLink : public TDataLink
{
public:
    // The link keeps a reference to the model that owns it through FLink, so it is destroyed
    // together with that model.
    explicit TLink(TDataSetModel& AModel)
        : FModel(AModel)
    {
    }

protected:
    // A change of the dataset as a whole rebuilds the columns, field indexes and row count through
    // Reset.
    void DataSetChanged() override { FModel.Reset(); }
    // Passing false makes a scroll signal currentRowChanged only when the row really differs from
    // FCurrentRow.
    void DataSetScrolled() override { FModel.SyncCurrentRow(false); }
    // Whichever field changed, the whole current row is signalled, so the changed field is not
    // needed.
    void RecordChanged(TField*) override { FModel.CurrentRecordChanged(); }
    void RowsAboutToBeInserted(int AFirst, int ALast) override
    {
        // FRowCount keeps its old value until RowsInserted, so between the two calls the view
        // still sees the old rows.
        FModel.BeginInsert(AFirst, ALast);
    }
    void RowsInserted() override { FModel.EndInsert(); }
    // Paired with RowsRemoved, which re-reads the row count only after the dataset has removed the
    // rows.
    void RowsAboutToBeRemoved(int AFirst, int ALast) override { FModel.BeginRemove(AFirst, ALast); }
    void RowsRemoved() override { FModel.EndRemove(); }
    void RowChanged(int ARow) override { FModel.RowChanged(ARow); }

private:
    TDataSetModel& FModel;
};

// The link exists before any data source is set, and SetDataSource relies on it.
TDataSetModel::TDataSetModel(QObject* AParent)
    : QAbstractTableModel(AParent)
    , FLink(std::make_unique<TLink>(*this))
{
}

TDataSetModel::TDataSetModel(TDataSource* ADataSource, QObject* AParent)
    : TDataSetModel(AParent)
{
    SetDataSource(ADataSource);
}

// Defaulted here, where TLink is a complete type, because the unique_ptr must be able to delete
// it.
TDataSetModel::~TDataSetModel() = default;

TDataSource* TDataSetModel::DataSource() const
{
    return FLink->DataSource();
}

void TDataSetModel::SetDataSource(TDataSource* ADataSource)
{
    FLink->SetDataSource(ADataSource);
}

TDataSet* TDataSetModel::DataSet() const
{
    return FLink->DataSet();
}

void TDataSetModel::SetColumns(const QList<TDataModelColumn>& AColumns)
{
    // The declared columns are kept apart from FColumns; an empty list makes Reset show one column
    // per field.
    FDeclaredColumns = AColumns;
    Reset();
}

TField* TDataSetModel::ColumnField(int AColumn) const
{
    const TDataSet* dataSet = DataSet();
    // FFieldIndexes was settled at the last Reset, and -1 marks a column whose field the dataset
    // lacks.
    if (!dataSet || AColumn < 0 || AColumn >= FFieldIndexes.size() || FFieldIndexes[AColumn] < 0)
        return nullptr;
    return &dataSet->Field(FFieldIndexes[AColumn]);
}

bool TDataSetModel::SetCurrentRow(int ARow)
{
    TDataSet* dataSet = DataSet();
    // Model rows are zero-based and RecNo is one-based, so row 0 is record 1 and the last row is
    // RecordCount() - 1.
    if (!dataSet || !dataSet->Active() || ARow < 0 || ARow >= dataSet->RecordCount())
        return false;
    try {
        // The cursor is moved only when the model's row or the dataset's cursor differs from the
        // target.
        if (ARow != FCurrentRow || dataSet->RecNo() != ARow + 1)
            dataSet->SetRecNo(ARow + 1);
    } catch (const std::exception& error) {
        // A failed move is logged and signalled but never rethrown, and the result below shows
        // whether the cursor arrived.
        ReportFailure(error);
    }
    // The dataset is silent while its controls are disabled.
    SyncCurrentRow(false);
    // True only if the cursor actually landed there; for example, when row 5 is asked for but the
    // move fails while the cursor is on row 3, the result is false.
    return FCurrentRow == ARow;
}

QModelIndex TDataSetModel::index(int ARow, int AColumn, const QModelIndex& AParent) const
{
    // Checks against the cached FRowCount and FColumns instead of asking rowCount and columnCount
    // through virtual calls.
    if (AParent.isValid() || ARow < 0 || AColumn < 0 || ARow >= FRowCount
        || AColumn >= FColumns.size())
        return QModelIndex();
    return createIndex(ARow, AColumn);
}

int TDataSetModel::rowCount(const QModelIndex& AParent) const
{
    // A flat table has no children, so a valid parent gets zero rows; the same holds for columns.
    return AParent.isValid() ? 0 : FRowCount;
}

int TDataSetModel::columnCount(const QModelIndex& AParent) const
{
    return AParent.isValid() ? 0 : int(FColumns.size());
}

namespace {

// How a cell writes a date and time: in local time, as the user's locale
// writes one, to the minute (the stored form's seconds and milliseconds only
// crowd the cell), or as ISO 8601 under the C locale, whose own form spells
// the month out.
//
// A grid asks for the text of every date cell at every paint, and asking the
// locale for its pattern and having it write each value costs several times
// the reading of the whole row. So the pattern is read once per locale and
// taken apart; a value is written field by field in the locale's own order
// and separators. A pattern with anything beyond numbers, separators and the
// day's half (names, quoted text, a time zone), or a locale that writes
// other digits, is left to the locale, value by value.
class TCellDateTimeFormat
{
public:
    // Under the C locale a fixed ISO pattern to the minute is used; every other locale supplies
    // its short date-time pattern.
    explicit TCellDateTimeFormat(const QLocale& ALocale)
        : FLocale(ALocale)
        , FPattern(ALocale.language() == QLocale::C ? QStringLiteral("yyyy-MM-dd HH:mm")
                                                    : ALocale.dateTimeFormat(QLocale::ShortFormat))
    {
        // Compile runs only for a locale with ASCII digits, so FParts stays empty when the locale
        // writes other digits.
        FFieldWise = ALocale.zeroDigit() == u"0" && Compile();
    }

    const QLocale& Locale() const { return FLocale; }

    QString Text(const QDateTime& AValue) const
    {
        // An empty date-time gives an empty cell.
        if (TDateTimeHelper::IsEmpty(AValue))
            return QString();
        QDate date;
        QTime time;
        TLocalTime::ToLocal(AValue, date, time);
        // WriteNumber writes at most four digits, so a year outside 0 to 9999 is left to the
        // locale.
        if (!FFieldWise || date.year() < 0 || date.year() > 9999)
            return FLocale.toString(QDateTime(date, time), FPattern);
        int year = 0;
        int month = 0;
        int day = 0;
        date.getDate(&year, &month, &day);
        // The buffer is sized to FMaxLength, the longest text the parts can write, and trimmed
        // afterwards to what was written.
        QString text(FMaxLength, Qt::Uninitialized);
        char16_t* const start = reinterpret_cast<char16_t*>(text.data());
        char16_t* out = start;
        for (const TPart& part : FParts) {
            switch (part.Kind) {
            case TKind::Literal:
                out = std::copy(part.Literal.utf16(), part.Literal.utf16() + part.Literal.size(),
                                out);
                break;
            case TKind::Year:
                // A two-letter year writes the last two digits, so 2024 gives 24; a four-letter
                // year writes 2024.
                out = WriteNumber(out, part.Width == 2 ? year % 100 : year, part.Width);
                break;
            case TKind::Month:
                out = WriteNumber(out, month, part.Width);
                break;
            case TKind::Day:
                out = WriteNumber(out, day, part.Width);
                break;
            case TKind::Hour:
                out = WriteNumber(out, time.hour(), part.Width);
                break;
            case TKind::HalfDayHour:
                // Twelve-hour clock: hour 0 gives 12, 13 gives 1, and 12 stays 12.
                out = WriteNumber(out, time.hour() % 12 == 0 ? 12 : time.hour() % 12, part.Width);
                break;
            case TKind::Minute:
                out = WriteNumber(out, time.minute(), part.Width);
                break;
            case TKind::Second:
                out = WriteNumber(out, time.second(), part.Width);
                break;
            case TKind::HalfDay: {
                // Before noon the morning text is used, from noon on the afternoon text.
                const QString& half = time.hour() < 12 ? part.Literal : part.Afternoon;
                out = std::copy(half.utf16(), half.utf16() + half.size(), out);
                break;
            }
            }
        }
        text.truncate(out - start);
        return text;
    }

private:
    enum class TKind
    {
        Literal,
        Year,
        Month,
        Day,
        Hour,
        HalfDayHour,
        Minute,
        Second,
        HalfDay,
    };

    struct TPart
    {
        TKind Kind = TKind::Literal;
        int Width = 0;
        // The text of a literal; the morning's text of the day's half.
        QString Literal;
        QString Afternoon;
    };

    // AValue (0 to 9999) with at least AWidth digits; returns the end.
    static char16_t* WriteNumber(char16_t* AOut, int AValue, int AWidth)
    {
        // Digits are collected least significant first, at most four, and then written in reverse
        // after the padding.
        char16_t digits[4];
        int count = 0;
        do {
            // For example, 7 with width 2 collects the digit 7 and writes one padding zero, giving
            // "07".
            digits[count++] = char16_t(u'0' + AValue % 10);
            AValue /= 10;
        } while (AValue > 0 && count < 4);
        for (int pad = count; pad < AWidth; ++pad)
            *AOut++ = u'0';
        while (count > 0)
            *AOut++ = digits[--count];
        return AOut;
    }

    // False for a pattern the locale must write itself.
    bool Compile()
    {
        // If the pattern shows the day's half anywhere, "h" is written as a twelve-hour count;
        // otherwise it is written like "H".
        const bool halfDay = FPattern.contains(u'a', Qt::CaseInsensitive);
        // The pattern is walked in runs of one repeated character, so "dd.MM.yyyy HH:mm" splits
        // into dd . MM . yyyy, a space, HH : mm.
        for (qsizetype at = 0; at < FPattern.size();) {
            const QChar c = FPattern.at(at);
            qsizetype run = 1;
            while (at + run < FPattern.size() && FPattern.at(at + run) == c)
                ++run;
            TPart part;
            part.Width = int(run);
            switch (c.unicode()) {
            case u'y':
                // Only two-letter or four-letter years are written field by field.
                if (run != 2 && run != 4)
                    return false;
                part.Kind = TKind::Year;
                break;
            case u'M':
            case u'd':
            case u'H':
            case u'h':
            case u'm':
            case u's':
                // Three or more letters (such as "MMM" for a month name) are words, not numbers,
                // so the locale writes them.
                if (run > 2)
                    return false;
                part.Kind = c == u'M' ? TKind::Month
                    : c == u'd'       ? TKind::Day
                    : c == u'H'       ? TKind::Hour
                    : c == u'h'       ? (halfDay ? TKind::HalfDayHour : TKind::Hour)
                    : c == u'm'       ? TKind::Minute
                                      : TKind::Second;
                break;
            case u'a':
            case u'A': {
                // "AP", "ap", "A" or "a", as the locale writes each.
                run = at + 1 < FPattern.size() && FPattern.at(at + 1).toLower() == u'p' ? 2 : 1;
                const QString token = FPattern.mid(at, run);
                part.Kind = TKind::HalfDay;
                // The locale's own morning and afternoon texts are taken once, by writing 1:00 and
                // 13:00 with the same token.
                part.Literal = FLocale.toString(QTime(1, 0), token);
                part.Afternoon = FLocale.toString(QTime(13, 0), token);
                break;
            }
            case u'\'':
            case u'z':
            case u't':
                // Quoted text, milliseconds ("z") and a time zone ("t") are left to the locale.
                return false;
            default:
                // Any other run, such as a separator, is copied as it stands.
                part.Literal = FPattern.mid(at, run);
                break;
            }
            // Each part adds its longest output: a literal adds its length, the day's half adds
            // the longer of its two texts, and a number adds at least two, so "d" adds 2 and
            // "yyyy" adds 4.
            FMaxLength += part.Kind == TKind::Literal ? int(part.Literal.size())
                : part.Kind == TKind::HalfDay
                ? int(std::max(part.Literal.size(), part.Afternoon.size()))
                : std::max(part.Width, 2);
            FParts.append(part);
            at += run;
        }
        return true;
    }

    QLocale FLocale;
    QString FPattern;
    QList<TPart> FParts;
    // The longest text the parts write.
    int FMaxLength = 0;
    // Set only in the constructor; false sends every value through QLocale with FPattern.
    bool FFieldWise = false;
};

// The text a cell shows: a date and time as TCellDateTimeFormat writes it
// under the user's locale of now, any other value as its field's text.
QString DataModelCellText(const QVariant& AValue)
{
    // Any value other than a date-time is written as its field's text.
    if (AValue.typeId() != QMetaType::QDateTime)
        return TField::ValueToText(AValue);
    // Grids live on the main thread; the pattern is taken apart again only
    // when the locale changes.
    thread_local std::optional<TCellDateTimeFormat> format;
    // The cache is compared against the default locale at each call and rebuilt whenever that
    // locale has changed.
    if (const QLocale locale; !format || format->Locale() != locale)
        format.emplace(locale);
    // The type was checked above, so the stored QDateTime is read without converting or copying
    // the variant.
    return format->Text(*static_cast<const QDateTime*>(AValue.constData()));
}

} // namespace

QVariant TDataSetModel::data(const QModelIndex& AIndex, int ARole) const
{
    const TDataSet* dataSet = DataSet();
    // Besides the view's checks, rows are bounded by FRowCount, and a column whose field is
    // missing shows nothing.
    if (!AIndex.isValid() || !dataSet || !dataSet->Active() || AIndex.row() >= FRowCount
        || AIndex.column() >= FColumns.size() || FFieldIndexes[AIndex.column()] < 0)
        return QVariant();
    const TDataModelColumn& column = FColumns[AIndex.column()];
    // The value is read by row and by the field index settled at Reset, without moving the
    // dataset's cursor.
    const QVariant& value = dataSet->RecordValue(AIndex.row(), FFieldIndexes[AIndex.column()]);
    switch (ARole) {
    case Qt::DisplayRole:
        // A check-box column shows only a check state, never text.
        if (column.CheckBox)
            return QVariant();
        // A text is shown as it is held, without a copy made on the way.
        if (value.typeId() == QMetaType::QString)
            return value;
        return DataModelCellText(value);
    case Qt::EditRole:
        // A null value becomes an invalid QVariant, so the editor opens empty.
        return VarIsNull(value) ? QVariant() : value;
    case Qt::CheckStateRole:
        if (!column.CheckBox)
            return QVariant();
        // A value that reads as true is Checked; null or anything that does not convert falls back
        // to false and is Unchecked.
        return VarToBoolDef(value, false) ? Qt::Checked : Qt::Unchecked;
    default:
        return QVariant();
    }
}

bool TDataSetModel::setData(const QModelIndex& AIndex, const QVariant& AValue, int ARole)
{
    // Going through flags keeps setData to exactly the cells that flags offers as editable or
    // checkable.
    const Qt::ItemFlags itemFlags = flags(AIndex);
    const bool edit = ARole == Qt::EditRole && itemFlags.testFlag(Qt::ItemIsEditable);
    const bool check = ARole == Qt::CheckStateRole && itemFlags.testFlag(Qt::ItemIsUserCheckable);
    if (!edit && !check)
        return false;
    // The cursor has to be on the row before its field can be written; an out-of-range row or a
    // failed move ends the edit here.
    if (!SetCurrentRow(AIndex.row()))
        return false;
    TDataSet& dataSet = *DataSet();
    TField& field = dataSet.Field(FFieldIndexes[AIndex.column()]);
    // An invalid value, as a cleared editor gives, writes null.
    QVariant newValue = VarNull();
    if (check)
        newValue = AValue.toInt() == Qt::Checked;
    else if (AValue.isValid())
        newValue = AValue;
    try {
        // Closing an editor without a change starts no edit.
        if (VarIsSame(TField::ConvertValue(newValue, field.DataType()), field.Value()))
            return true;
        const TDataSetState state = dataSet.State();
        // Edit is entered only when the record is not already being edited, so a pending insert
        // stays an insert.
        if (state != TDataSetState::Edit && state != TDataSetState::Insert)
            dataSet.Edit();
        field.SetValue(newValue);
    } catch (const std::exception& error) {
        // A conversion or edit failure is reported, and false tells the view the value was not
        // taken.
        ReportFailure(error);
        return false;
    }
    return true;
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& AIndex) const
{
    // An index outside the cached rows or columns has no flags at all.
    if (!AIndex.isValid() || AIndex.row() >= FRowCount || AIndex.column() >= FColumns.size())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TDataModelColumn& column = FColumns[AIndex.column()];
    // A cell is only selectable when its column is read-only, its field is missing, or the dataset
    // cannot modify that field.
    if (column.ReadOnly || FFieldIndexes[AIndex.column()] < 0
        || !DataSet()->Field(FFieldIndexes[AIndex.column()]).CanModify())
        return result;
    // Check-box columns become checkable; all other columns become editable.
    return result | (column.CheckBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

QVariant TDataSetModel::headerData(int ASection, Qt::Orientation AOrientation, int ARole) const
{
    // Only horizontal display captions come from the columns; everything else goes to the base
    // class.
    if (AOrientation == Qt::Horizontal && ARole == Qt::DisplayRole && ASection >= 0
        && ASection < FColumns.size())
        return FColumns[ASection].Caption;
    return QAbstractTableModel::headerData(ASection, AOrientation, ARole);
}

void TDataSetModel::ReportFailure(const std::exception& AError)
{
    const QString message = QString::fromUtf8(AError.what());
    // Every failure is logged as well as signalled, so it is recorded even when no view is
    // connected.
    Log::e(QStringLiteral("TDataSetModel: %1").arg(message));
    emit editFailed(message);
}

void TDataSetModel::Reset()
{
    // Everything cached is rebuilt inside one reset bracket, so the view re-reads the model whole.
    beginResetModel();
    FColumns.clear();
    FFieldIndexes.clear();
    FRowCount = 0;
    if (const TDataSet* dataSet = DataSet()) {
        // Without declared columns, each field gets a column whose name and caption are the field
        // name, shown as a check box when the field is Boolean.
        if (FDeclaredColumns.isEmpty()) {
            for (const TField* field : dataSet->Fields())
                FColumns.append(TDataModelColumn {field->FieldName(), field->FieldName(),
                                                  field->DataType() == TFieldType::Boolean, false});
        } else {
            FColumns = FDeclaredColumns;
        }
        // Fields are matched by name, and each column stores its field's index or -1.
        for (const TDataModelColumn& column : std::as_const(FColumns)) {
            const TField* field = dataSet->FindField(column.FieldName);
            FFieldIndexes.append(field ? field->Index() : -1);
        }
        // An inactive dataset keeps its columns but shows zero rows.
        if (dataSet->Active())
            FRowCount = dataSet->RecordCount();
    } else {
        FColumns = FDeclaredColumns;
        // Without a dataset the declared columns still give headers, and every field index is -1.
        FFieldIndexes.fill(-1, FColumns.size());
    }
    endResetModel();
    // Passing true signals currentRowChanged after every reset, even when the row number is the
    // same.
    SyncCurrentRow(true);
}

void TDataSetModel::SyncCurrentRow(bool AAlways)
{
    const TDataSet* dataSet = DataSet();
    // The row is RecNo - 1, so RecNo 1 gives row 0; it is -1 when there is no dataset or it is
    // inactive.
    const int current = dataSet && dataSet->Active() ? dataSet->RecNo() - 1 : -1;
    if (current == FCurrentRow && !AAlways)
        return;
    const int previous = FCurrentRow;
    FCurrentRow = current;
    emit currentRowChanged(current, previous);
}

void TDataSetModel::CurrentRecordChanged()
{
    const TDataSet* dataSet = DataSet();
    // Turns the changed record into its row; -1 is dropped by RowChanged.
    RowChanged(dataSet && dataSet->Active() ? dataSet->RecNo() - 1 : -1);
}

void TDataSetModel::RowChanged(int ARow)
{
    // Rows the view does not yet know and tables with no columns signal nothing.
    if (ARow < 0 || ARow >= FRowCount || FColumns.isEmpty())
        return;
    // One signal covers the whole row, from the first column to the last.
    emit dataChanged(index(ARow, 0), index(ARow, int(FColumns.size()) - 1));
}

void TDataSetModel::BeginInsert(int AFirst, int ALast)
{
    beginInsertRows(QModelIndex(), AFirst, ALast);
}

void TDataSetModel::EndInsert()
{
    // The row count is re-read from the dataset before endInsertRows, so the view's count changes
    // only inside the bracket.
    FRowCount = DataSet()->RecordCount();
    endInsertRows();
}

void TDataSetModel::BeginRemove(int AFirst, int ALast)
{
    beginRemoveRows(QModelIndex(), AFirst, ALast);
}

void TDataSetModel::EndRemove()
{
    // Same as EndInsert: the count is taken from the dataset before the bracket closes.
    FRowCount = DataSet()->RecordCount();
    endRemoveRows();
}
