#pragma once

// The payloads of the mutations the program sends: what the store answers
// under the mutation's name, the changed object (or objects) and the user
// errors, the store's objections to the input.
//
// A registry maps each mutation name to the payload class that reads its
// answer; the mutation controller looks the class up by the name of the
// mutation it sends, creates a payload and lets the store connection fill it:
//
//     const TShopifyPayloadClass payloadClass = TShopifyPayload::GetPayloadClass(name);
//     if (!payloadClass.IsEmpty()) {
//         std::unique_ptr<TShopifyPayload> payload = payloadClass.Create();
//         connection->PostQuery(document, name, *payload, variables, &error);
//     }
//
// registerPayloads() fills the registry with the ten mutations the program
// sends; the composition root calls it at start-up.
//
// As with the result classes, each array read from an answer is the one
// owning storage of its list: the list accessors read it, and a written
// payload carries the same objects.

#include "Qz.API.Types.h"
#include "Shopify.API.Types.h"
#include "Shopify.Types.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <vector>

class TShopifyPayload;

using TShopifyPayloadClass = TClassOf<TShopifyPayload>;

// A payload with nothing but the user errors.
class TShopifyPayload : public TShopifyApiObject
{
    QZ_JSON_OBJECT(TShopifyApiObject)

public:
    using TUserErrors = std::vector<std::unique_ptr<TShopifyUserErrors>>;

    // The class registered for the mutation name (exact text, letter case
    // counts); empty when the name is not registered. Safe from any thread.
    static TShopifyPayloadClass GetPayloadClass(const QString& AMutationName);
    // Registers the pair; a name registered before gets the new class.
    static void RegisterPayload(const QString& AMutationName, const TShopifyPayloadClass& AClass);

    // The user errors, in the order of the answer.
    const TUserErrors& GetUserErrors() const { return FUserErrorsArray; }
    bool HasUserErrors() const { return !FUserErrorsArray.empty(); }
    // The message of every user error, in order, joined by CR LF; the field
    // paths are not part of it. Empty when there is none.
    QString GetUserErrorsText() const;

    TUserErrors FUserErrorsArray;
};

class TShopifyProductUpdatePayload : public TShopifyPayload
{
    QZ_JSON_OBJECT(TShopifyPayload)

public:
    // Filled only when the mutation's document selects the product; null
    // when the answer gave "product": null.
    std::unique_ptr<TShopifyProduct> FProduct = std::make_unique<TShopifyProduct>();
};

class TShopifyProductVariantUpdatePayload : public TShopifyProductUpdatePayload
{
    QZ_JSON_OBJECT(TShopifyProductUpdatePayload)

public:
    std::unique_ptr<TShopifyVariant> FProductVariant = std::make_unique<TShopifyVariant>();
};

class TShopifyStagedUploadsCreatePayload : public TShopifyPayload
{
    QZ_JSON_OBJECT(TShopifyPayload)

public:
    using TStagedTargets = std::vector<std::unique_ptr<TShopifyStagedTargets>>;

    const TStagedTargets& GetStagedTargets() const { return FStagedTargetsArray; }
    // True when the answer holds no staged target.
    bool IsEmpty() const override { return FStagedTargetsArray.empty(); }

    TStagedTargets FStagedTargetsArray;
};

class TShopifyProductImageUpdatePayload : public TShopifyPayload
{
    QZ_JSON_OBJECT(TShopifyPayload)

public:
    std::unique_ptr<TShopifyImage> FImage = std::make_unique<TShopifyImage>();
};

class TShopifyProductAppendImagesPayload : public TShopifyProductUpdatePayload
{
    QZ_JSON_OBJECT(TShopifyProductUpdatePayload)

public:
    using TImages = std::vector<std::unique_ptr<TShopifyImage>>;

    const TImages& GetNewImages() const { return FNewImagesArray; }

    TImages FNewImagesArray;
};

class TShopifyProductDeleteImagesPayload : public TShopifyProductUpdatePayload
{
    QZ_JSON_OBJECT(TShopifyProductUpdatePayload)

public:
    const QList<TShopifyID>& GetDeletedImageIds() const { return FDeletedImageIdsArray; }

    QList<TShopifyID> FDeletedImageIdsArray;
};

class TShopifyInventoryItemUpdatePayload : public TShopifyPayload
{
    QZ_JSON_OBJECT(TShopifyPayload)

public:
    // Only when the answer carried it.
    std::unique_ptr<TShopifyInventoryItem> FInventoryItem;
};

class TShopifyInventoryAdjustQuantityPayload : public TShopifyPayload
{
    QZ_JSON_OBJECT(TShopifyPayload)

public:
    // Only when the answer carried it.
    std::unique_ptr<TShopifyInventoryLevel> FInventoryLevel;
};

class TShopifyInventoryActivatePayload : public TShopifyPayload
{
    QZ_JSON_OBJECT(TShopifyPayload)

public:
    // Only when the answer carried it.
    std::unique_ptr<TShopifyInventoryLevel> FInventoryLevel;
};

// Registers the payload class of each of the ten mutations the program sends.
// Called once at start-up, before any mutation is queued; calling it again
// changes nothing.
void registerPayloads();
