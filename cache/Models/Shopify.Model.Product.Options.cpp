/*
 * Loads the options of one product (id, name, position, values) into an in-memory table and
 * reports each change through FOnChangeData. DoRefresh records the product id and starts a
 * Synchronize-delivered request. Its callback fills the table when an answer arrived, then queues
 * the FOnChangeData call in either case. ClearRecord cancels the request, refills the table from
 * an empty product and calls FOnChangeData at once. GetValues looks up an option's values by its
 * name.
 */
#include "Shopify.Model.Product.Options.h"

#include "Qz.DB.h"
#include "Qz.GraphQL.h"
#include "Shopify.API.Types.h"

namespace {

const QString OptionIdField = QStringLiteral("id");
const QString NameField = QStringLiteral("name");
const QString PositionField = QStringLiteral("position");
const QString ValuesField = QStringLiteral("values");

} // namespace

TModelProductOptions::TModelProductOptions()
    : FViewData(std::make_unique<TFDMemTable>())
{
    TQzDataSetHelper::HCreateField(*FViewData, OptionIdField, TFieldType::WideString, 64);
    TQzDataSetHelper::HCreateField(*FViewData, NameField, TFieldType::WideString, 255);
    TQzDataSetHelper::HCreateField(*FViewData, PositionField, TFieldType::Integer);
    TQzDataSetHelper::HCreateField(*FViewData, ValuesField, TFieldType::WideString, 512);
    FViewData->Open();
}

TModelProductOptions::~TModelProductOptions() = default;

// Reads the rows by index with RecordValue, so the table's current record does not move. It
// returns the first row whose name matches exactly, case included, or an empty string when none
// does.
QString TModelProductOptions::GetValues(const QString& AName) const
{
    const int name = FViewData->FieldByName(NameField).Index();
    const int values = FViewData->FieldByName(ValuesField).Index();
    for (int row = 0; row < FViewData->RecordCount(); ++row) {
        if (FViewData->RecordValue(row, name).toString() == AName)
            return FViewData->RecordValue(row, values).toString();
    }
    return QString();
}

QString TModelProductOptions::BuildQuery(const TShopifyID& AProductID)
{
    // Asks for the product's id and, for each option, its id, name, position and values.
    return TGraphQLObject::Query(QString())
        .EnterField(QStringLiteral("product"))
        .AddArgument(QStringLiteral("id"), QString(AProductID))
        .AddField(OptionIdField)
        .EnterField(QStringLiteral("options"))
        .AddField({OptionIdField, NameField, PositionField, ValuesField})
        .ExitField()
        .ExitField()
        .ToString();
}

void TModelProductOptions::DoRefresh(const TModelArgs& AArgs)
{
    const QString productID = TModelParams::ParseArgsValue(AArgs, QStringLiteral("ProductID"));
    // An empty or missing ProductID leaves the product, the table and any running request
    // unchanged.
    if (productID.isEmpty())
        return;
    FProductID = productID;
    FQuery.Start<TShopifyProduct>(
        ClassName(), GetApiConnection(), BuildQuery(FProductID), QStringLiteral("product"),
        TModelStoreQuery::TDelivery::Synchronize, [this](const TShopifyProduct* AProduct) {
            if (AProduct)
                Fill(*AProduct);
            // FOnChangeData is checked when the queued call runs, so a handler set or cleared in
            // the meantime is respected. The call comes even when AProduct is null.
            FQuery.Queue([this] {
                if (FOnChangeData)
                    FOnChangeData(*this);
            });
        });
}

void TModelProductOptions::ClearRecord()
{
    FProductID = TShopifyID();
    // Cancelling before refilling means a late answer for the previous product cannot overwrite
    // the cleared table.
    FQuery.Cancel();
    Fill(TShopifyProduct());
    if (FOnChangeData)
        FOnChangeData(*this);
}

void TModelProductOptions::Fill(const TShopifyProduct& AProduct)
{
    // Closing and reopening inside the batch drops the old rows. EndBatch runs on both the normal
    // and the exception path.
    FViewData->BeginBatch();
    try {
        FViewData->Close();
        FViewData->Open();
        // Null options are skipped. Each remaining option becomes one row, in the order the
        // product gives them.
        for (const std::unique_ptr<TShopifyOption>& option : AProduct.Options()) {
            if (!option)
                continue;
            FViewData->Append();
            FViewData->FieldByName(OptionIdField).SetValue(QString(option->FID));
            FViewData->FieldByName(NameField).SetValue(option->FName);
            FViewData->FieldByName(PositionField).SetValue(option->FPosition);
            // The option's values are stored as one string in a field of at most 512 characters.
            FViewData->FieldByName(ValuesField).SetValue(option->ValuesAsStr());
            FViewData->Post();
        }
    } catch (...) {
        FViewData->EndBatch();
        throw;
    }
    FViewData->EndBatch();
}
