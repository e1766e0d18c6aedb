#include "Qz.Data.Model.h"

#include "Qz.Logs.h"
#include "Qz.Variants.h"

// ---------------------------------------------------------------------------
// TBindSourceDB

TBindSourceDB::TBindSourceDB(QObject* parent)
    : QObject(parent)
    , FDataSource(new TDataSource(this))
{
}

TBindSourceDB::TBindSourceDB(TDataSet* dataSet, QObject* parent)
    : TBindSourceDB(parent)
{
    SetDataSet(dataSet);
}

// ---------------------------------------------------------------------------
// TDataSetModel

class TDataSetModel::TLink : public TDataLink
{
public:
    explicit TLink(TDataSetModel& model)
        : FModel(model)
    {
    }

protected:
    void DataSetChanged() override { FModel.Reset(); }
    void DataSetScrolled() override { FModel.SyncCurrentRow(false); }
    void RecordChanged(TField*) override { FModel.CurrentRecordChanged(); }
    void RowsAboutToBeInserted(int first, int last) override { FModel.BeginInsert(first, last); }
    void RowsInserted() override { FModel.EndInsert(); }
    void RowsAboutToBeRemoved(int first, int last) override { FModel.BeginRemove(first, last); }
    void RowsRemoved() override { FModel.EndRemove(); }

private:
    TDataSetModel& FModel;
};

TDataSetModel::TDataSetModel(QObject* parent)
    : QAbstractTableModel(parent)
    , FLink(std::make_unique<TLink>(*this))
{
}

TDataSetModel::TDataSetModel(TDataSource* dataSource, QObject* parent)
    : TDataSetModel(parent)
{
    SetDataSource(dataSource);
}

TDataSetModel::~TDataSetModel() = default;

TDataSource* TDataSetModel::DataSource() const
{
    return FLink->DataSource();
}

void TDataSetModel::SetDataSource(TDataSource* dataSource)
{
    FLink->SetDataSource(dataSource);
}

TDataSet* TDataSetModel::DataSet() const
{
    return FLink->DataSet();
}

void TDataSetModel::SetColumns(const QList<TDataModelColumn>& columns)
{
    FDeclaredColumns = columns;
    Reset();
}

TField* TDataSetModel::ColumnField(int column) const
{
    const TDataSet* dataSet = DataSet();
    if (!dataSet || column < 0 || column >= FFieldIndexes.size() || FFieldIndexes[column] < 0)
        return nullptr;
    return &dataSet->Field(FFieldIndexes[column]);
}

bool TDataSetModel::SetCurrentRow(int row)
{
    TDataSet* dataSet = DataSet();
    if (!dataSet || !dataSet->Active() || row < 0 || row >= dataSet->RecordCount())
        return false;
    try {
        if (row != FCurrentRow || dataSet->RecNo() != row + 1)
            dataSet->SetRecNo(row + 1);
    } catch (const std::exception& error) {
        ReportFailure(error);
    }
    // The dataset is silent while its controls are disabled.
    SyncCurrentRow(false);
    return FCurrentRow == row;
}

int TDataSetModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FRowCount;
}

int TDataSetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TDataSetModel::data(const QModelIndex& index, int role) const
{
    const TDataSet* dataSet = DataSet();
    if (!index.isValid() || !dataSet || !dataSet->Active() || index.row() >= FRowCount
        || index.column() >= FColumns.size() || FFieldIndexes[index.column()] < 0)
        return QVariant();
    const TDataModelColumn& column = FColumns[index.column()];
    const QVariant value = dataSet->RecordValue(index.row(), FFieldIndexes[index.column()]);
    switch (role) {
    case Qt::DisplayRole:
        return column.CheckBox ? QVariant() : TField::ValueToText(value);
    case Qt::EditRole:
        return VarIsNull(value) ? QVariant() : value;
    case Qt::CheckStateRole:
        if (!column.CheckBox)
            return QVariant();
        return VarToBoolDef(value, false) ? Qt::Checked : Qt::Unchecked;
    default:
        return QVariant();
    }
}

bool TDataSetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const Qt::ItemFlags itemFlags = flags(index);
    const bool edit = role == Qt::EditRole && itemFlags.testFlag(Qt::ItemIsEditable);
    const bool check = role == Qt::CheckStateRole && itemFlags.testFlag(Qt::ItemIsUserCheckable);
    if (!edit && !check)
        return false;
    if (!SetCurrentRow(index.row()))
        return false;
    TDataSet& dataSet = *DataSet();
    TField& field = dataSet.Field(FFieldIndexes[index.column()]);
    QVariant newValue = VarNull();
    if (check)
        newValue = value.toInt() == Qt::Checked;
    else if (value.isValid())
        newValue = value;
    try {
        // Closing an editor without a change starts no edit.
        if (VarIsSame(TField::ConvertValue(newValue, field.DataType()), field.Value()))
            return true;
        const TDataSetState state = dataSet.State();
        if (state != TDataSetState::Edit && state != TDataSetState::Insert)
            dataSet.Edit();
        field.SetValue(newValue);
    } catch (const std::exception& error) {
        ReportFailure(error);
        return false;
    }
    return true;
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || index.row() >= FRowCount || index.column() >= FColumns.size())
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const TDataModelColumn& column = FColumns[index.column()];
    if (column.ReadOnly || FFieldIndexes[index.column()] < 0
        || !DataSet()->Field(FFieldIndexes[index.column()]).CanModify())
        return result;
    return result | (column.CheckBox ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable);
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0
        && section < FColumns.size())
        return FColumns[section].Caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

void TDataSetModel::ReportFailure(const std::exception& error)
{
    const QString message = QString::fromUtf8(error.what());
    Log::e(QStringLiteral("TDataSetModel: %1").arg(message));
    emit editFailed(message);
}

void TDataSetModel::Reset()
{
    beginResetModel();
    FColumns.clear();
    FFieldIndexes.clear();
    FRowCount = 0;
    if (const TDataSet* dataSet = DataSet()) {
        if (FDeclaredColumns.isEmpty()) {
            for (const TField* field : dataSet->Fields())
                FColumns.append(TDataModelColumn {field->FieldName(), field->FieldName(),
                                                  field->DataType() == TFieldType::Boolean, false});
        } else {
            FColumns = FDeclaredColumns;
        }
        for (const TDataModelColumn& column : std::as_const(FColumns)) {
            const TField* field = dataSet->FindField(column.FieldName);
            FFieldIndexes.append(field ? field->Index() : -1);
        }
        if (dataSet->Active())
            FRowCount = dataSet->RecordCount();
    } else {
        FColumns = FDeclaredColumns;
        FFieldIndexes.fill(-1, FColumns.size());
    }
    endResetModel();
    SyncCurrentRow(true);
}

void TDataSetModel::SyncCurrentRow(bool always)
{
    const TDataSet* dataSet = DataSet();
    const int current = dataSet && dataSet->Active() ? dataSet->RecNo() - 1 : -1;
    if (current == FCurrentRow && !always)
        return;
    const int previous = FCurrentRow;
    FCurrentRow = current;
    emit currentRowChanged(current, previous);
}

void TDataSetModel::CurrentRecordChanged()
{
    const TDataSet* dataSet = DataSet();
    const int row = dataSet && dataSet->Active() ? dataSet->RecNo() - 1 : -1;
    if (row < 0 || row >= FRowCount || FColumns.isEmpty())
        return;
    emit dataChanged(index(row, 0), index(row, int(FColumns.size()) - 1));
}

void TDataSetModel::BeginInsert(int first, int last)
{
    beginInsertRows(QModelIndex(), first, last);
}

void TDataSetModel::EndInsert()
{
    FRowCount = DataSet()->RecordCount();
    endInsertRows();
}

void TDataSetModel::BeginRemove(int first, int last)
{
    beginRemoveRows(QModelIndex(), first, last);
}

void TDataSetModel::EndRemove()
{
    FRowCount = DataSet()->RecordCount();
    endRemoveRows();
}
