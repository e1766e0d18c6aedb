/*
 * Loads the variants of one product into a view table on top of TViewModelCachedDetail. The base
 * drives the cache-first refresh and calls the overrides here for the view and cache tables, the
 * mutation model, the argument names and the store query. A store answer goes into the cache
 * through ReplaceCachedRows, its image-to-variant pairs are stored in variant_image, and the cache
 * is then copied to the view. A thumbnail provider for grid DataG is created after construction,
 * registered with the core's manager, refreshed at every EndLoad and removed in the destructor.
 */
#include "Shopify.ViewModel.Variants.h"

#include "Qz.DB.h"
#include "Qz.Data.Query.h"
#include "Qz.FireDAC.h"
#include "Qz.GraphQL.h"
#include "Shopify.API.Types.h"
#include "Shopify.Classes.h"
#include "Shopify.Constants.h"
#include "Shopify.Grid.Thumbs.Product.h"
#include "Shopify.Model.API.Variant.h"
#include "Shopify.Model.CacheData.Variant.h"

namespace {

// The variants grid the thumbnail provider is created for.
const QString GridName = QStringLiteral("DataG");
// SQLite's OR IGNORE skips a row that would break a uniqueness constraint instead of failing, so
// storing the same pair on a later load raises no error.
const QString VarImageSQL = QStringLiteral(
    "INSERT OR IGNORE INTO variant_image ( id, id_parent ) VALUES ( :id, :id_parent )");
// The page size of the variants connection; a product with more variants shows only its first 100.
constexpr int FirstVariants = 100;

} // namespace

TViewModelVariants::~TViewModelVariants()
{
    // The thumbnail provider's end waits for other threads, running the calls
    // waiting for the main thread, among them perhaps a store answer for
    // this view model.
    AbandonStoreQuery();
    // The manager is held weakly: if it is already gone, the removal is skipped, and lock keeps it
    // alive during RemoveItem.
    if (const std::shared_ptr<IGridThumbsManager> manager = FGridThumbsManager.lock())
        manager->RemoveItem(FGridThumbs);
}

void TViewModelVariants::AfterConstruction()
{
    TViewModelCachedDetail::AfterConstruction();
    // The provider is created even without a Core or a manager; it is then never registered, and
    // FGridThumbsManager stays empty, so the destructor removes nothing.
    FGridThumbs = TGridThumbsItem::Create<TVariantGridThumbs>(GridName);
    if (const std::shared_ptr<IGridThumbsManager> manager
        = Core ? Core->GetGridThumbsManager() : nullptr) {
        manager->AddItem(FGridThumbs);
        FGridThumbsManager = manager;
    }
}

QString TViewModelVariants::BuildQuery(const TShopifyID& AProductID)
{
    // An unnamed query whose product id is passed as a literal argument value, not as a declared
    // variable. Each variant node also asks for its image id and for its inventory item with unit
    // cost.
    return TGraphQLObject::Query(QString())
        .EnterField(QStringLiteral("product"))
        .AddArgument(QStringLiteral("id"), QString(AProductID))
        .AddField(QStringLiteral("id"))
        .EnterField(QStringLiteral("options"))
        .AddField({QStringLiteral("id"), QStringLiteral("name"), QStringLiteral("values")})
        .ExitField()
        .EnterField(QStringLiteral("variants"))
        .AddArgument(QStringLiteral("first"), FirstVariants)
        .EnterField(QStringLiteral("edges"))
        .AddField(QStringLiteral("cursor"))
        .EnterField(QStringLiteral("node"))
        .AddField({QStringLiteral("id"), QStringLiteral("sku"), QStringLiteral("title"),
                   QStringLiteral("barcode"), QStringLiteral("displayName"),
                   QStringLiteral("availableForSale"), QStringLiteral("inventoryQuantity"),
                   QStringLiteral("inventoryPolicy")})
        .EnterField(QStringLiteral("image"))
        .AddField(QStringLiteral("id"))
        .ExitField()
        .EnterField(QStringLiteral("inventoryItem"))
        .AddField({QStringLiteral("id"), QStringLiteral("requiresShipping"),
                   QStringLiteral("tracked"), QStringLiteral("countryCodeOfOrigin"),
                   QStringLiteral("provinceCodeOfOrigin"), QStringLiteral("harmonizedSystemCode")})
        .EnterField(QStringLiteral("unitCost"))
        .AddField(QStringLiteral("amount"))
        .ExitField()
        .ExitField()
        .AddField({QStringLiteral("price"), QStringLiteral("compareAtPrice"),
                   QStringLiteral("taxable"), QStringLiteral("taxCode"), QStringLiteral("weight"),
                   QStringLiteral("weightUnit"), QStringLiteral("createdAt"),
                   QStringLiteral("updatedAt"), QStringLiteral("position")})
        .ExitField()
        .ExitField()
        .ExitField()
        .ExitField()
        .ToString();
}

std::unique_ptr<TEntityBase> TViewModelVariants::CreateActiveEntity() const
{
    return std::make_unique<TEntityVariant>();
}

void TViewModelVariants::AddVariantFields(TFDMemTable& ATable)
{
    struct TVariantField
    {
        const char* Name;
        TFieldType Type;
        int Size;
    };
    // The table's column order for every field ATable does not have yet.
    static constexpr TVariantField fields[] = {
        {"id", TFieldType::WideString, 64},
        {"sku", TFieldType::WideString, 64},
        {"title", TFieldType::WideString, 255},
        {"barcode", TFieldType::WideString, 0},
        {"displayName", TFieldType::WideString, 255},
        {"availableForSale", TFieldType::Integer, 0},
        {"inventoryQuantity", TFieldType::Integer, 0},
        {"inventoryPolicy", TFieldType::WideString, 32},
        {"inventory_item_id", TFieldType::WideString, 64},
        {"requiresShipping", TFieldType::Boolean, 0},
        {"tracked", TFieldType::Boolean, 0},
        {"countryCodeOfOrigin", TFieldType::WideString, 0},
        {"provinceCodeOfOrigin", TFieldType::WideString, 0},
        {"harmonizedSystemCode", TFieldType::WideString, 0},
        {"unitCost", TFieldType::Float, 0},
        {"price", TFieldType::Float, 0},
        {"compareAtPrice", TFieldType::Float, 0},
        {"taxable", TFieldType::Boolean, 0},
        {"taxCode", TFieldType::WideString, 0},
        {"weight", TFieldType::Float, 0},
        {"weightUnit", TFieldType::WideString, 0},
        {"createdAt", TFieldType::DateTime, 0},
        {"updatedAt", TFieldType::DateTime, 0},
        {"position", TFieldType::Integer, 0},
    };
    for (const TVariantField& field : fields) {
        const QString name = QString::fromLatin1(field.Name);
        // A field that already exists keeps its own type and size, so the view's image column
        // survives and a second call adds nothing.
        if (!ATable.FindField(name))
            TQzDataSetHelper::HCreateField(ATable, name, field.Type, field.Size);
    }
}

std::unique_ptr<TFDMemTable> TViewModelVariants::CreateViewData() const
{
    auto table = std::make_unique<TFDMemTable>();
    // image is created before the variant fields, so it becomes the first column.
    TQzDataSetHelper::HCreateField(*table, QStringLiteral("image"), TFieldType::WideString, 64);
    AddVariantFields(*table);
    return table;
}

std::unique_ptr<TModelCacheData> TViewModelVariants::CreateCacheData() const
{
    return std::make_unique<TModelCacheDataVariants>();
}

std::unique_ptr<TModelApiMutation> TViewModelVariants::CreateApiMutation() const
{
    return std::make_unique<TModelVariantApiData>();
}

QString TViewModelVariants::GetRecordArgName() const
{
    // The record and the cache are keyed by the same product id argument.
    return TModelArgNames::ProductID;
}

QString TViewModelVariants::GetCacheArgName() const
{
    return TModelArgNames::ProductID;
}

void TViewModelVariants::StartStoreQuery(const TShopifyID& ARecordID)
{
    // The answer's "product" node is parsed into a TShopifyProduct and handed to PopulateData
    // together with the product id.
    RunStoreQuery<TShopifyProduct>(
        BuildQuery(ARecordID), QStringLiteral("product"),
        [this](const TShopifyID& AProductID, const TShopifyProduct& AProduct) {
            PopulateData(AProductID, AProduct);
        });
}

QString TViewModelVariants::GetDroppedAnswerLog() const
{
    // The prefix the base puts before the id of a dropped answer in its log line.
    return QStringLiteral("TViewModelChild.PopulateData: ");
}

void TViewModelVariants::EndLoad()
{
    // After the base's EndLoad, the thumbnails are refreshed for the current product, or with an
    // empty list when none is shown, so the grid keeps no thumbnails of a cleared product.
    TViewModelCachedDetail::EndLoad();
    FGridThumbs->Refresh(GetProductID().IsEmpty() ? QList<TShopifyID>()
                                                  : QList<TShopifyID> {GetProductID()});
    SendMessage(TViewModelMessages::CViewDataChanged);
}

void TViewModelVariants::PopulateData(const TShopifyID& AProductID, const TShopifyProduct& AProduct)
{
    // ReplaceCachedRows calls this with the cache rows. A product without a variants connection
    // adds nothing, and null edges or nodes are skipped.
    const auto appendVariants = [&AProduct, &AProductID](TDataSet& ARows) {
        if (!AProduct.FVariants)
            return;
        for (const auto& edge : AProduct.FVariants->Edges()) {
            if (edge && edge->FNode)
                AppendVariant(ARows, AProductID, *edge->FNode);
        }
    };
    // A false result skips both the image pairs and the copy to the view.
    if (!ReplaceCachedRows(appendVariants))
        return;
    PopulateVarImage(AProduct);
    CopyCacheToView();
}

void TViewModelVariants::PopulateVarImage(const TShopifyProduct& AProduct)
{
    const std::shared_ptr<IDataConnection> connection = GetCacheData().GetDataConnection();
    // Nothing is stored without a cache connection or without variants.
    if (!connection || !AProduct.FVariants)
        return;
    TFDCommand command;
    connection->AttachDataSet(&command);
    command.SetCommandText(VarImageSQL);
    TFDParam& id = TFDParamHelper::SetProperties(command.ParamByName(QStringLiteral("id")),
                                                 TFieldType::WideString, 64);
    TFDParam& idParent = TFDParamHelper::SetProperties(
        command.ParamByName(QStringLiteral("id_parent")), TFieldType::WideString, 64);

    // The pairs stored before an error are kept.
    connection->StartTransaction();
    try {
        for (const auto& edge : AProduct.FVariants->Edges()) {
            const TShopifyVariant* variant = edge ? edge->FNode.get() : nullptr;
            if (!variant || !variant->FImage || variant->FImage->FID.IsEmpty())
                continue;
            // The per-pair try logs a failed insert and goes on with the next variant; variants
            // without an image id are not stored at all.
            try {
                id.SetValue(QString(variant->FImage->FID));
                idParent.SetValue(QString(variant->FID));
                command.Execute();
            } catch (const std::exception& E) {
                TUtils::ExceptionLog(*this, E, QStringLiteral("PopulateVarImage"));
            }
        }
    } catch (...) {
        // Only errors outside the per-pair try reach this catch; the commit closes the transaction
        // before the error is rethrown.
        connection->Commit();
        throw;
    }
    connection->Commit();
}

void TViewModelVariants::AppendVariant(TDataSet& ARows, const TShopifyID& AProductID,
                                       const TShopifyVariant& AVariant)
{
    ARows.Append();
    ARows.FieldByName(Tfn::IdParent).SetValue(QString(AProductID));
    ARows.FieldByName(Tfn::Id).SetValue(QString(AVariant.FID));
    // Parent and id are set here; RowValues supplies the other fields by name, and each key must
    // name a field of ARows.
    const QHash<QString, QVariant> values = TModelVariantApiData::RowValues(AVariant);
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        ARows.FieldByName(value.key()).SetValue(value.value());
    ARows.Post();
}
