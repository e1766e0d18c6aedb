/*
 * Maps the Admin GraphQL envelope onto its classes. Each QZ_JSON_FIELDS line names the JSON
 * members a class loads. The cost and throttle figures are stored as doubles, because the store
 * writes decimals, and are read back as whole points through WholePoints. After a load, the
 * response keeps the raw "data" object for later node-by-node loading, and Clear resets everything
 * between requests.
 */
#include "Shopify.API.GraphQL.Response.h"

#include <cmath>
#include <limits>

namespace {

// Whole points of a number the store writes as a decimal.
int WholePoints(double AValue)
{
    // NaN or an infinity counts as no points.
    if (!std::isfinite(AValue))
        return 0;
    // Rounds down before the bounds test, so 999.9 gives 999 and -0.5 gives -1.
    const double value = std::floor(AValue);
    // Clamps to the int limits, since converting a double outside the int range is undefined; 1e12
    // gives INT_MAX.
    if (value <= double(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    if (value >= double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return int(value);
}

} // namespace

QZ_JSON_FIELDS(TShopifyGQLErrorLocation, QZ_FIELD(FLine), QZ_FIELD(FColumn))

QZ_JSON_FIELDS(TShopifyGQLErrorExtensions, QZ_FIELD(FArgumentName), QZ_FIELD(FCode),
               QZ_FIELD(FName), QZ_FIELD(FTypeName))

QZ_JSON_FIELDS(TShopifyGQLResponseErrors, QZ_FIELD(FMessage),
               QZ_FIELD(FLocationsArray, JSONName(QStringLiteral("locations"))), QZ_FIELD(FPath),
               QZ_FIELD(FExtensions))

TShopifyGQLResponseErrors::TShopifyGQLResponseErrors()
    : FExtensions(std::make_unique<TShopifyGQLErrorExtensions>())
{
}

QZ_JSON_FIELDS(TShopifyGQLResponseThrottleStatus, QZ_FIELD(FMaximumAvailable),
               QZ_FIELD(FCurrentlyAvailable), QZ_FIELD(FRestoreRate))

int TShopifyGQLResponseThrottleStatus::GetMaximumAvailable() const
{
    return WholePoints(FMaximumAvailable);
}

int TShopifyGQLResponseThrottleStatus::GetCurrentlyAvailable() const
{
    return WholePoints(FCurrentlyAvailable);
}

int TShopifyGQLResponseThrottleStatus::GetRestoreRate() const
{
    return WholePoints(FRestoreRate);
}

QZ_JSON_FIELDS(TShopifyGQLResponseCost, QZ_FIELD(FActualQueryCost), QZ_FIELD(FRequestedQueryCost),
               QZ_FIELD(FThrottleStatus))

TShopifyGQLResponseCost::TShopifyGQLResponseCost()
    : FThrottleStatus(std::make_unique<TShopifyGQLResponseThrottleStatus>())
{
}

int TShopifyGQLResponseCost::GetActualQueryCost() const
{
    return WholePoints(FActualQueryCost);
}

int TShopifyGQLResponseCost::GetRequestedQueryCost() const
{
    return WholePoints(FRequestedQueryCost);
}

QZ_JSON_FIELDS(TShopifyGQLResponseExtensions, QZ_FIELD(FCost))

TShopifyGQLResponseExtensions::TShopifyGQLResponseExtensions()
    : FCost(std::make_unique<TShopifyGQLResponseCost>())
{
}

// No members are mapped for the data class; its content is captured whole in AfterLoadFromJson
// instead.
QZ_JSON_FIELDS(TShopifyGQLResponseData)

QZ_JSON_FIELDS(TShopifyGQLResponse, QZ_FIELD(FData, JSONName(QStringLiteral("data"))),
               QZ_FIELD(FErrorsArray, JSONName(QStringLiteral("errors"))), QZ_FIELD(FExtensions))

TShopifyGQLResponse::TShopifyGQLResponse()
    : FExtensions(std::make_unique<TShopifyGQLResponseExtensions>())
{
}

void TShopifyGQLResponse::AfterLoadFromJson(const QJsonObject& AJsonObject)
{
    // The base load runs first, since it decides whether FData exists.
    TApiObject::AfterLoadFromJson(AJsonObject);
    // Copies "data" only when the load produced a data object, so HasData and GetData agree.
    if (FData)
        FData->FDataJson = AJsonObject.value(QStringLiteral("data")).toObject();
}

void TShopifyGQLResponse::Clear()
{
    FData.reset();
    FErrorsArray.clear();
    // Throttle figures of an earlier answer must not pass for the next one's.
    FExtensions = std::make_unique<TShopifyGQLResponseExtensions>();
}

const QJsonObject* TShopifyGQLResponse::GetData() const
{
    return FData ? &FData->FDataJson : nullptr;
}

int TShopifyGQLResponse::GetCurrentlyAvailable() const
{
    // A missing link anywhere in the chain reads as 0 available points rather than dereferencing
    // null.
    if (!FExtensions || !FExtensions->FCost || !FExtensions->FCost->FThrottleStatus)
        return 0;
    return FExtensions->FCost->FThrottleStatus->GetCurrentlyAvailable();
}
