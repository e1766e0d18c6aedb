/*
 * Builds the locations view table, names the cache data, message and filter classes for locations,
 * and turns store answers into rows. PopulateFromResponse hands a "locations" connection to
 * PopulateLocationsData. That function checks each edge with IsRowNode, writes the accepted ones
 * through PopulateLocation and then records the page with AddPageRecord. DoInitialize takes the
 * item count from the cached "locations" table. DoActivateView makes the collection tasks the
 * cache manager's active group.
 */
#include "Shopify.ViewModel.Locations.h"

#include "Qz.DB.h"
#include "Qz.FMX.Platform.h"
#include "Shopify.API.Types.h"
#include "Shopify.Data.Connection.h"
#include "Shopify.FilterCriteria.Locations.h"
#include "Shopify.Messaging.h"
#include "Shopify.Model.CacheData.Locations.h"
#include "Shopify.Services.h"

#include <QtCore/QDateTime>

std::unique_ptr<TFDMemTable> TViewModelLocations::CreateViewData() const
{
    // One column description: name, field type and size, where the size is 0 for every non-string
    // type.
    struct TFieldDef
    {
        const char16_t* Name;
        TFieldType Type;
        int Size;
    };
    // The order of this array is the column order of the view table, so moving an entry moves its
    // column.
    static constexpr TFieldDef Fields[] = {
        {u"id", TFieldType::WideString, 128},
        {u"name", TFieldType::WideString, 255},
        {u"isActive", TFieldType::Boolean, 0},
        {u"activatable", TFieldType::Boolean, 0},
        {u"addressVerified", TFieldType::Boolean, 0},
        {u"deactivatable", TFieldType::Boolean, 0},
        {u"deactivatedAt", TFieldType::DateTime, 0},
        {u"deletable", TFieldType::Boolean, 0},
        {u"fulfillsOnlineOrders", TFieldType::Boolean, 0},
        {u"hasActiveInventory", TFieldType::Boolean, 0},
        {u"hasUnfulfilledOrders", TFieldType::Boolean, 0},
        {u"shipsInventory", TFieldType::Boolean, 0},
        {u"legacyResourceId", TFieldType::LargeInt, 0},
        {u"address1", TFieldType::WideString, 255},
        {u"address2", TFieldType::WideString, 255},
        {u"city", TFieldType::WideString, 128},
        {u"country", TFieldType::WideString, 128},
        {u"countryCode", TFieldType::WideString, 128},
        {u"latitude", TFieldType::Float, 0},
        {u"longitude", TFieldType::Float, 0},
        {u"phone", TFieldType::WideString, 128},
        {u"zip", TFieldType::WideString, 128},
        {u"province", TFieldType::WideString, 128},
        {u"provinceCode", TFieldType::WideString, 128},
        {u"formatted", TFieldType::WideString, 255},
    };
    // Fields are created in array order on a fresh, empty table owned by the caller.
    auto table = std::make_unique<TFDMemTable>();
    for (const TFieldDef& field : Fields)
        TQzDataSetHelper::HCreateField(*table, QString::fromUtf16(field.Name), field.Type,
                                       field.Size);
    return table;
}

TClassOf<TModelCacheData> TViewModelLocations::GetCacheDataClass() const
{
    return TClassOf<TModelCacheData>::Of<TModelCacheDataLocations>();
}

std::type_index TViewModelLocations::GetCountChangeMessageClass() const
{
    return typeid(TMessageLocationsCountChange);
}

std::type_index TViewModelLocations::GetDataRefreshMessageClass() const
{
    return typeid(TMessageLocationsRefresh);
}

TClassOf<TShopifyFilterCriteria> TViewModelLocations::GetFilterCriteriaClass() const
{
    return TClassOf<TShopifyFilterCriteria>::Of<TFilterCriteriaLocations>();
}

void TViewModelLocations::DoInitialize()
{
    TViewModelChild::DoInitialize();
    std::shared_ptr<IDataConnection> connection;
    // The connection is only filled when the service is registered; without it the item count is
    // left as it was.
    if (TPlatformServicesHelper::HSupportsPlatformService(IDataConnection::IID(), connection))
        SetItemsCount(connection->GetCountTableRows(QStringLiteral("locations")));
}

void TViewModelLocations::DoActivateView()
{
    TViewModelChild::DoActivateView();
    // Locations have no cache task of their own.
    std::shared_ptr<ICacheManager> manager;
    if (TPlatformServicesHelper::HSupportsPlatformService(ICacheManager::IID(), manager))
        manager->SetActiveGroup(TCacheTaskGroups::Collections);
}

// Any key other than "locations", "nodes" included, writes nothing and records no page.
void TViewModelLocations::PopulateFromResponse(const QJsonObject& AData, TDataSet& ATarget)
{
    // The locations filter always asks for a page, never for nodes by id.
    if (AData.contains(QStringLiteral("locations")))
        PopulateLocationsData(AData[QStringLiteral("locations")].toObject(), ATarget);
}

void TViewModelLocations::PopulateLocationsData(const QJsonObject& AConnection, TDataSet& ATarget)
{
    // The parsed page is local, so nothing of one answer survives into the next.
    TShopifyConnectionObj<TShopifyLocation> page;
    page.LoadFromJson(AConnection);
    const auto& edges = page.Edges();
    for (std::size_t i = 0; i < edges.size(); ++i) {
        // A null edge passes a null node on, and IsRowNode decides whether the row is skipped; its
        // row number is 1-based, so the third edge reports 3.
        const TShopifyLocation* location = edges[i] ? edges[i]->FNode.get() : nullptr;
        if (IsRowNode(location, qsizetype(i) + 1, QStringLiteral("location"),
                      QStringLiteral("TViewModelLocations.PopulateLocationsData")))
            PopulateLocation(ATarget, *location);
    }
    const TShopifyPageInfo* pageInfo = page.PageInfo();
    // The cursor is the last edge's cursor, or empty when the page reports no data or its last
    // edge is null.
    const QString lastCursor
        = page.HasData() && page.Edges().back() ? page.Edges().back()->FCursor : QString();
    // A missing pageInfo counts as neither a next nor a previous page.
    AddPageRecord(TPaginationPage(pageInfo && pageInfo->FHasNextPage,
                                  pageInfo && pageInfo->FHasPreviousPage, lastCursor));
}

// Nothing here catches an exception, so a failed write leaves this function and ends the caller's
// loop. The rows posted before it remain.
void TViewModelLocations::PopulateLocation(TDataSet& ATarget, const TShopifyLocation& ANode)
{
    // Field names are looked up ignoring letter case: the cache table spells
    // several of them with a capital ("Activatable", "DeactivatedAt").
    const auto field = [&ATarget](const char16_t* AName) -> TField& {
        return ATarget.FieldByName(QString::fromUtf16(AName));
    };
    // An existing row for the id is edited in place, otherwise a row is appended. Unlike products,
    // no updatedAt check is made, so every location of an answer is rewritten.
    if (ATarget.Locate(QStringLiteral("id"), QString(ANode.FID)))
        ATarget.Edit();
    else
        ATarget.Append();
    field(u"id").SetValue(QString(ANode.FID));
    field(u"name").SetValue(ANode.FName);
    field(u"isActive").SetValue(ANode.FIsActive);
    field(u"activatable").SetValue(ANode.FActivatable);
    field(u"addressVerified").SetValue(ANode.FAddressVerified);
    field(u"deactivatable").SetValue(ANode.FDeactivatable);
    // An empty deactivatedAt gives an invalid QDateTime, and the field is then cleared to null. A
    // reused row of a reactivated location therefore does not keep its old date.
    const QDateTime deactivatedAt
        = ANode.FDeactivatedAt.IsEmpty() ? QDateTime() : ANode.FDeactivatedAt.ToLocal();
    if (deactivatedAt.isValid())
        field(u"deactivatedAt").SetValue(deactivatedAt);
    else
        field(u"deactivatedAt").Clear();
    field(u"deletable").SetValue(ANode.FDeletable);
    field(u"fulfillsOnlineOrders").SetValue(ANode.FFulfillsOnlineOrders);
    field(u"hasActiveInventory").SetValue(ANode.FHasActiveInventory);
    field(u"hasUnfulfilledOrders").SetValue(ANode.FHasUnfulfilledOrders);
    // The cast matches the LargeInt column of the view table.
    field(u"legacyResourceId").SetValue(static_cast<qint64>(ANode.FLegacyResourceId));
    field(u"shipsInventory").SetValue(ANode.FShipsInventory);

    // A location without an address is written from this default-constructed address. The address
    // columns of a reused row are overwritten rather than left with old values.
    static const TShopifyLocationAddress NoAddress;
    const TShopifyLocationAddress& address = ANode.FAddress ? *ANode.FAddress : NoAddress;
    field(u"address1").SetValue(address.FAddress1);
    field(u"address2").SetValue(address.FAddress2);
    field(u"city").SetValue(address.FCity);
    field(u"country").SetValue(address.FCountry);
    field(u"countryCode").SetValue(address.FCountryCode);
    field(u"latitude").SetValue(address.FLatitude);
    field(u"longitude").SetValue(address.FLongitude);
    field(u"phone").SetValue(address.FPhone);
    field(u"zip").SetValue(address.FZip);
    field(u"province").SetValue(address.FProvince);
    field(u"provinceCode").SetValue(address.FProvinceCode);
    // For example, the lines "1 Main St" and "Springfield" become "1 Main St, Springfield"; no
    // lines give an empty string.
    field(u"formatted").SetValue(address.FFormatted.join(QStringLiteral(", ")));
    // Post commits the row, whether it was edited or appended.
    ATarget.Post();
}
