#pragma once

// The envelope of an Admin GraphQL answer: "data", "errors" and "extensions"
// with the query cost and the throttle status. The typed result classes are
// loaded later, node by node, from the copy of "data" that the envelope keeps.

#include "Qz.API.Types.h"
#include "Qz.Rest.JSON.h"

#include <QtCore/QJsonObject>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

class TShopifyGQLErrorLocation : public TJsonMappedObject
{
    QZ_JSON_OBJECT(TJsonMappedObject)

public:
    int FLine = 0;
    int FColumn = 0;
};

class TShopifyGQLErrorExtensions : public TJsonMappedObject
{
    QZ_JSON_OBJECT(TJsonMappedObject)

public:
    QString FArgumentName;
    QString FCode;
    QString FName;
    QString FTypeName;
};

class TShopifyGQLResponseErrors : public TJsonMappedObject
{
    QZ_JSON_OBJECT(TJsonMappedObject)

public:
    TShopifyGQLResponseErrors();

    // The locations, as loaded.
    const std::vector<std::unique_ptr<TShopifyGQLErrorLocation>>& GetLocations() const
    {
        return FLocationsArray;
    }

    QString FMessage;
    std::vector<std::unique_ptr<TShopifyGQLErrorLocation>> FLocationsArray;
    // Path members as text; list indices keep their digits.
    QStringList FPath;
    std::unique_ptr<TShopifyGQLErrorExtensions> FExtensions;
};

class TShopifyGQLResponseThrottleStatus : public TJsonMappedObject
{
    QZ_JSON_OBJECT(TJsonMappedObject)

public:
    // Whole points, rounded down. The store writes these as decimals
    // ("maximumAvailable": 1000.0), so they are read as numbers.
    int GetMaximumAvailable() const;
    int GetCurrentlyAvailable() const;
    int GetRestoreRate() const;

    double FMaximumAvailable = 0;
    double FCurrentlyAvailable = 0;
    double FRestoreRate = 0;
};

class TShopifyGQLResponseCost : public TJsonMappedObject
{
    QZ_JSON_OBJECT(TJsonMappedObject)

public:
    TShopifyGQLResponseCost();

    // 0 where the store gives none (a throttled query has no actual cost).
    int GetActualQueryCost() const;
    int GetRequestedQueryCost() const;

    double FActualQueryCost = 0;
    double FRequestedQueryCost = 0;
    std::unique_ptr<TShopifyGQLResponseThrottleStatus> FThrottleStatus;
};

class TShopifyGQLResponseExtensions : public TJsonMappedObject
{
    QZ_JSON_OBJECT(TJsonMappedObject)

public:
    TShopifyGQLResponseExtensions();

    std::unique_ptr<TShopifyGQLResponseCost> FCost;
};

class TShopifyGQLResponseData : public TApiObject
{
    QZ_JSON_OBJECT(TApiObject)

public:
    // A copy of the whole "data" object.
    QJsonObject FDataJson;
};

class TShopifyGQLResponse : public TApiObject
{
    QZ_JSON_OBJECT(TApiObject)

public:
    using TErrors = std::vector<std::unique_ptr<TShopifyGQLResponseErrors>>;

    TShopifyGQLResponse();

    // Keeps a copy of the "data" object when the answer has one.
    void AfterLoadFromJson(const QJsonObject& AJsonObject) override;

    // Drops the data and the errors, and empties the extensions.
    void Clear();
    // The "data" object, or null when the answer has none.
    const QJsonObject* GetData() const;
    const TErrors& GetErrors() const { return FErrorsArray; }
    bool HasData() const { return FData != nullptr; }
    bool HasErrors() const { return !FErrorsArray.empty(); }
    // The store's currently available cost points; 0 when the answer carries
    // no throttle status.
    int GetCurrentlyAvailable() const;

    std::unique_ptr<TShopifyGQLResponseData> FData;
    TErrors FErrorsArray;
    std::unique_ptr<TShopifyGQLResponseExtensions> FExtensions;
};
