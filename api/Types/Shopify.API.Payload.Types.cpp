/*
 * Maps mutation names to the payload classes that read the store's answers, in one process-wide
 * registry guarded by a mutex, and holds the payloads' JSON field tables. registerPayloads fills
 * the registry with ten name and class pairs, and GetPayloadClass later finds the class for a
 * name. GetUserErrorsText joins the messages of the user errors an answer carried.
 */
#include "Shopify.API.Payload.Types.h"

#include <QtCore/QHash>
#include <QtCore/QStringList>

#include <mutex>

namespace {

// The one registry of the program. Mutation items look classes up from their
// pool threads, so every access takes the lock.
class TPayloadRegistry
{
public:
    static TPayloadRegistry& Instance()
    {
        // A function-local static is initialised once, thread-safely, on first use.
        static TPayloadRegistry registry;
        return registry;
    }

    TShopifyPayloadClass Find(const QString& AMutationName) const
    {
        const std::lock_guard lock(FLock);
        // QHash::value gives a default-constructed class for an unknown name, which is the empty
        // class callers test for.
        return FClasses.value(AMutationName);
    }

    void Register(const QString& AMutationName, const TShopifyPayloadClass& AClass)
    {
        const std::lock_guard lock(FLock);
        // QHash::insert replaces the class of a name registered before.
        FClasses.insert(AMutationName, AClass);
    }

private:
    mutable std::mutex FLock;
    QHash<QString, TShopifyPayloadClass> FClasses;
};

} // namespace

// The member is read from and written to the answer's "userErrors" key.
QZ_JSON_FIELDS(TShopifyPayload, QZ_FIELD(FUserErrorsArray, JSONName(QStringLiteral("userErrors"))))

QZ_JSON_FIELDS(TShopifyProductUpdatePayload, QZ_FIELD(FProduct))

QZ_JSON_FIELDS(TShopifyProductVariantUpdatePayload, QZ_FIELD(FProductVariant))

QZ_JSON_FIELDS(TShopifyStagedUploadsCreatePayload,
               QZ_FIELD(FStagedTargetsArray, JSONName(QStringLiteral("stagedTargets"))))

QZ_JSON_FIELDS(TShopifyProductImageUpdatePayload, QZ_FIELD(FImage))

QZ_JSON_FIELDS(TShopifyProductAppendImagesPayload,
               QZ_FIELD(FNewImagesArray, JSONName(QStringLiteral("newImages"))))

QZ_JSON_FIELDS(TShopifyProductDeleteImagesPayload,
               QZ_FIELD(FDeletedImageIdsArray, JSONName(QStringLiteral("deletedImageIds"))))

QZ_JSON_FIELDS(TShopifyInventoryItemUpdatePayload, QZ_FIELD(FInventoryItem))

QZ_JSON_FIELDS(TShopifyInventoryAdjustQuantityPayload, QZ_FIELD(FInventoryLevel))

QZ_JSON_FIELDS(TShopifyInventoryActivatePayload, QZ_FIELD(FInventoryLevel))

TShopifyPayloadClass TShopifyPayload::GetPayloadClass(const QString& AMutationName)
{
    return TPayloadRegistry::Instance().Find(AMutationName);
}

void TShopifyPayload::RegisterPayload(const QString& AMutationName,
                                      const TShopifyPayloadClass& AClass)
{
    TPayloadRegistry::Instance().Register(AMutationName, AClass);
}

QString TShopifyPayload::GetUserErrorsText() const
{
    QStringList messages;
    messages.reserve(qsizetype(FUserErrorsArray.size()));
    for (const std::unique_ptr<TShopifyUserErrors>& error : FUserErrorsArray) {
        // Null entries are skipped, so there may be fewer messages than errors.
        if (error)
            messages.append(error->FMessage);
    }
    // Two errors "A" and "B" give "A\r\nB"; no errors give an empty text.
    return messages.join(QStringLiteral("\r\n"));
}

void registerPayloads()
{
    const auto add = [](const char* AName, const TShopifyPayloadClass& AClass) {
        TShopifyPayload::RegisterPayload(QString::fromLatin1(AName), AClass);
    };
    add("productUpdate", TShopifyPayloadClass::Of<TShopifyProductUpdatePayload>());
    add("productVariantUpdate", TShopifyPayloadClass::Of<TShopifyProductVariantUpdatePayload>());
    add("productAppendImages", TShopifyPayloadClass::Of<TShopifyProductAppendImagesPayload>());
    add("productImageUpdate", TShopifyPayloadClass::Of<TShopifyProductImageUpdatePayload>());
    add("stagedUploadsCreate", TShopifyPayloadClass::Of<TShopifyStagedUploadsCreatePayload>());
    add("productDeleteImages", TShopifyPayloadClass::Of<TShopifyProductDeleteImagesPayload>());
    add("inventoryItemUpdate", TShopifyPayloadClass::Of<TShopifyInventoryItemUpdatePayload>());
    add("inventoryAdjustQuantity",
        TShopifyPayloadClass::Of<TShopifyInventoryAdjustQuantityPayload>());
    add("inventoryActivate", TShopifyPayloadClass::Of<TShopifyInventoryActivatePayload>());
    // This mutation's answer is read only for its user errors, so the base payload class is
    // registered.
    add("inventoryDeactivate", TShopifyPayloadClass::Of<TShopifyPayload>());
}
