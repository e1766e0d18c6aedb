/*
 * Gives the store's typed answer classes their behaviour. The field tables tell the JSON loader
 * and writer which members to read and write, and rename the array members to the API's keys
 * (edges, values, tags, rules, field, parameters, options). The explicit instantiations compile
 * the generic edge, connection and node-list classes for each element type the other classes hold.
 * A few derived values read loaded fields without changing them. The Assign overrides make deep
 * copies: sub-objects and lists go through AssignObject and AssignList, so a copy never shares an
 * owned object with its source.
 */
#include "Shopify.API.Types.h"

#include "Qz.Logs.h"
#include "Qz.SysUtils.h"

// ---------------------------------------------------------------------------
// Field tables

QZ_JSON_FIELDS(TShopifyApiObject)

QZ_JSON_FIELDS(TShopifyObjectID, QZ_FIELD(FID, JSONName(QStringLiteral("id"))))

QZ_JSON_FIELDS(TShopifyNode, QZ_FIELD(FHandle))

QZ_JSON_FIELDS(TShopifyPageInfo, QZ_FIELD(FHasNextPage), QZ_FIELD(FHasPreviousPage))

QZ_JSON_FIELDS(TShopifyStringEdge, QZ_FIELD(FCursor), QZ_FIELD(FNode))

QZ_JSON_FIELDS(TShopifyStringConnection, QZ_FIELD(FPageInfo),
               QZ_FIELD(FEdgesArray, JSONName(QStringLiteral("edges"))))

QZ_JSON_FIELDS(TShopifyShop, QZ_FIELD(FName), QZ_FIELD(FEmail), QZ_FIELD(FDescription),
               QZ_FIELD(FProductVendors), QZ_FIELD(FProductTags), QZ_FIELD(FProductTypes))

QZ_JSON_FIELDS(TShopifyMoneyV2, QZ_FIELD(FAmount), QZ_FIELD(FCurrencyCode))

QZ_JSON_FIELDS(TShopifyImage, QZ_FIELD(FAltText), QZ_FIELD(FHeight), QZ_FIELD(FWidth),
               QZ_FIELD(FOriginalSrc), QZ_FIELD(FTransformedSrc))

QZ_JSON_FIELDS(TShopifyLocationAddress, QZ_FIELD(FAddress1), QZ_FIELD(FAddress2), QZ_FIELD(FCity),
               QZ_FIELD(FCountry), QZ_FIELD(FCountryCode), QZ_FIELD(FFormatted),
               QZ_FIELD(FLatitude), QZ_FIELD(FLongitude), QZ_FIELD(FPhone), QZ_FIELD(FProvince),
               QZ_FIELD(FProvinceCode), QZ_FIELD(FZip))

QZ_JSON_FIELDS(TShopifyLocation, QZ_FIELD(FName), QZ_FIELD(FIsActive), QZ_FIELD(FActivatable),
               QZ_FIELD(FAddress), QZ_FIELD(FAddressVerified), QZ_FIELD(FDeactivatable),
               QZ_FIELD(FDeactivatedAt), QZ_FIELD(FDeletable), QZ_FIELD(FFulfillsOnlineOrders),
               QZ_FIELD(FHasActiveInventory), QZ_FIELD(FHasUnfulfilledOrders),
               QZ_FIELD(FLegacyResourceId), QZ_FIELD(FShipsInventory))

QZ_JSON_FIELDS(TShopifyInventoryLevel, QZ_FIELD(FAvailable), QZ_FIELD(FCanDeactivate),
               QZ_FIELD(FDeactivationAlert), QZ_FIELD(FIncoming), QZ_FIELD(FLocation),
               QZ_FIELD(FUpdatedAt))

QZ_JSON_FIELDS(TShopifyInventoryItem, QZ_FIELD(FSku), QZ_FIELD(FDuplicateSkuCount),
               QZ_FIELD(FLocationsCount), QZ_FIELD(FHarmonizedSystemCode),
               QZ_FIELD(FCountryCodeOfOrigin), QZ_FIELD(FProvinceCodeOfOrigin),
               QZ_FIELD(FRequiresShipping), QZ_FIELD(FTracked), QZ_FIELD(FUnitCost),
               QZ_FIELD(FCreatedAt), QZ_FIELD(FUpdatedAt), QZ_FIELD(FInventoryLevels))

QZ_JSON_FIELDS(TShopifyVariant, QZ_FIELD(FSku), QZ_FIELD(FTitle), QZ_FIELD(FDisplayName),
               QZ_FIELD(FBarcode), QZ_FIELD(FAvailableForSale), QZ_FIELD(FInventoryQuantity),
               QZ_FIELD(FInventoryPolicy), QZ_FIELD(FImage), QZ_FIELD(FInventoryItem),
               QZ_FIELD(FPrice), QZ_FIELD(FCompareAtPrice), QZ_FIELD(FTaxable), QZ_FIELD(FTaxCode),
               QZ_FIELD(FWeight), QZ_FIELD(FWeightUnit), QZ_FIELD(FPosition), QZ_FIELD(FCreatedAt),
               QZ_FIELD(FUpdatedAt))

QZ_JSON_FIELDS(TShopifySeo, QZ_FIELD(FTitle), QZ_FIELD(FDescription))

QZ_JSON_FIELDS(TShopifyPriceRange, QZ_FIELD(FMaxVariantPrice), QZ_FIELD(FMinVariantPrice))

QZ_JSON_FIELDS(TShopifyOption, QZ_FIELD(FName), QZ_FIELD(FPosition),
               QZ_FIELD(FValuesArray, JSONName(QStringLiteral("values"))))

QZ_JSON_FIELDS(TShopifyMetafield, QZ_FIELD(FDescription))

QZ_JSON_FIELDS(TShopifyRules, QZ_FIELD(FColumn), QZ_FIELD(FRelation), QZ_FIELD(FCondition))

QZ_JSON_FIELDS(TShopifyRuleSet, QZ_FIELD(FAppliedDisjunctively),
               QZ_FIELD(FRulesArray, JSONName(QStringLiteral("rules"))))

QZ_JSON_FIELDS(TShopifyCollectionProduct, QZ_FIELD(FStatus), QZ_FIELD(FProductType),
               QZ_FIELD(FTitle), QZ_FIELD(FVendor), QZ_FIELD(FFeaturedImage))

QZ_JSON_FIELDS(TShopifyCollection, QZ_FIELD(FTitle), QZ_FIELD(FDescription),
               QZ_FIELD(FDescriptionHtml), QZ_FIELD(FImage), QZ_FIELD(FProductsCount),
               QZ_FIELD(FSortOrder), QZ_FIELD(FUpdatedAt), QZ_FIELD(FSeo), QZ_FIELD(FRuleSet),
               QZ_FIELD(FProducts))

QZ_JSON_FIELDS(TShopifyProduct, QZ_FIELD(FCollections), QZ_FIELD(FCreatedAt),
               QZ_FIELD(FDefaultCursor), QZ_FIELD(FDescription), QZ_FIELD(FDescriptionHtml),
               QZ_FIELD(FFeaturedImage), QZ_FIELD(FHasOnlyDefaultVariant),
               QZ_FIELD(FHasOutOfStockVariants), QZ_FIELD(FImages), QZ_FIELD(FInCollection),
               QZ_FIELD(FIsGiftCard), QZ_FIELD(FLegacyResourceId), QZ_FIELD(FMetafields),
               QZ_FIELD(FOnlineStorePreviewUrl),
               QZ_FIELD(FOptionsArray, JSONName(QStringLiteral("options"))), QZ_FIELD(FPriceRange),
               QZ_FIELD(FProductType), QZ_FIELD(FPublishedAt), QZ_FIELD(FSeo), QZ_FIELD(FStatus),
               QZ_FIELD(FStorefrontId), QZ_FIELD(FTagsArray, JSONName(QStringLiteral("tags"))),
               QZ_FIELD(FTitle), QZ_FIELD(FTotalInventory), QZ_FIELD(FTotalVariants),
               QZ_FIELD(FTracksInventory), QZ_FIELD(FUpdatedAt), QZ_FIELD(FVariants),
               QZ_FIELD(FVendor))

QZ_JSON_FIELDS(TShopifyUserErrors, QZ_FIELD(FMessage),
               QZ_FIELD(FFieldArray, JSONName(QStringLiteral("field"))))

QZ_JSON_FIELDS(TShopifyParameter, QZ_FIELD(FName), QZ_FIELD(FValue))

QZ_JSON_FIELDS(TShopifyStagedTargets, QZ_FIELD(FUrl),
               QZ_FIELD(FParametersArray, JSONName(QStringLiteral("parameters"))))

// Every instance the program uses, compiled once here.
template class TShopifyEdge<TShopifyInventoryLevel>;
template class TShopifyEdge<TShopifyCollectionProduct>;
template class TShopifyEdge<TShopifyCollection>;
template class TShopifyEdge<TShopifyImage>;
template class TShopifyEdge<TShopifyMetafield>;
template class TShopifyEdge<TShopifyVariant>;
template class TShopifyEdge<TShopifyProduct>;
template class TShopifyEdge<TShopifyLocation>;
// Connections for the element types that other classes hold: inventory levels in an inventory
// item, collection products in a collection, and a product's collections, images, metafields and
// variants. Locations are included as well.
template class TShopifyConnectionObj<TShopifyInventoryLevel>;
template class TShopifyConnectionObj<TShopifyCollectionProduct>;
template class TShopifyConnectionObj<TShopifyCollection>;
template class TShopifyConnectionObj<TShopifyImage>;
template class TShopifyConnectionObj<TShopifyMetafield>;
template class TShopifyConnectionObj<TShopifyVariant>;
template class TShopifyConnectionObj<TShopifyProduct>;
template class TShopifyConnectionObj<TShopifyLocation>;
// Plain node lists, the answers of look-ups by ids, exist only for these three types.
template class TShopifyNodes<TShopifyProduct>;
template class TShopifyNodes<TShopifyCollection>;
template class TShopifyNodes<TShopifyLocation>;

// ---------------------------------------------------------------------------
// Derived values

void TShopifyApiObject::RaiseIndexError(qsizetype AIndex, qsizetype ACount)
{
    // For example, AIndex 5 with ACount 3 raises "Index 5 is out of range (count 3)". The function
    // always throws, which matches its [[noreturn]] declaration.
    throw EArgumentOutOfRangeException(
        QStringLiteral("Index %1 is out of range (count %2)").arg(AIndex).arg(ACount));
}

// Trimming first makes a whitespace-only id count as empty, the same as a missing one.
bool TShopifyObjectID::IsEmpty() const
{
    return TQzStringHelper::Trim(FID).isEmpty();
}

bool IsRowNode(const TShopifyObjectID* ANode, qsizetype APosition, const QString& AWhat,
               const QString& AMethodName)
{
    // Both checks are needed: a null ANode is a node the answer gave as null, and an empty FID is
    // a node that came without an id.
    if (ANode && !ANode->FID.IsEmpty())
        return true;
    // The first arg call fills %1 and %2 and the next fills %3. For example, method "Load", AWhat
    // "product", position 3 and a null node log "Load: product 3 of the answer has no node; it is
    // skipped".
    Log::w(QStringLiteral("%1: %2 %3 of the answer has %4; it is skipped")
               .arg(AMethodName, AWhat)
               .arg(APosition)
               .arg(ANode ? QStringLiteral("no id") : QStringLiteral("no node")));
    return false;
}

QString TShopifyStringConnection::GetEdgeNode(qsizetype AIndex) const
{
    // The check runs before indexing because vector operator[] does no bounds check; a negative
    // index would otherwise wrap to a huge size_t.
    if (AIndex < 0 || AIndex >= Count())
        RaiseIndexError(AIndex, Count());
    const std::unique_ptr<TShopifyStringEdge>& edge = FEdgesArray[std::size_t(AIndex)];
    // An edge entry can be null, since AssignList keeps null entries. Such an edge reads as an
    // empty text instead of being dereferenced.
    return edge ? edge->FNode : QString();
}

QString TShopifyOption::ValuesAsStr() const
{
    // For example, ["Red", "Blue"] gives "Red,Blue". An empty list gives an empty string, and
    // values that contain commas are not escaped.
    return FValuesArray.join(u',');
}

std::unique_ptr<TShopifyOption> TShopifyOption::Clone(const TShopifyOption& ASource)
{
    // CloneOf builds a fresh option and runs the whole Assign chain into it, so the id is copied
    // along with the name, position and values.
    return CloneOf(ASource);
}

QString TShopifyCollectionProduct::FeaturedImageFileName() const
{
    // The featured image is null when the answer gave it as null or a copy removed it. Only the
    // transformed address is returned, never FOriginalSrc.
    return FFeaturedImage ? FFeaturedImage->FTransformedSrc : QString();
}

QString TShopifyProduct::TagsAsStr() const
{
    // For example, ["sale", "new"] gives "sale,new". No tags give an empty string.
    return FTagsArray.join(u',');
}

QString TShopifyProduct::FeaturedImageFileName() const
{
    return FFeaturedImage ? FFeaturedImage->FTransformedSrc : QString();
}

QString TShopifyStagedTargets::ImageUrl() const
{
    // Parameters are scanned in answer order and the first match wins. Null entries are skipped,
    // and a name of "Key" does not match.
    for (const std::unique_ptr<TShopifyParameter>& parameter : FParametersArray) {
        if (parameter && parameter->FName == u"key")
            return parameter->FValue;
    }
    return QString();
}

// ---------------------------------------------------------------------------
// Copies: each class copies its own fields after its base's. A source of
// another class copies what the nearest common base copies.

void TShopifyObjectID::Assign(const TApiObject& ASource)
{
    // The base copy runs first. The dynamic_cast yields null for a source that is not an id
    // object, such as page info, and then only the base's part is copied.
    TShopifyApiObject::Assign(ASource);
    if (const auto* source = dynamic_cast<const TShopifyObjectID*>(&ASource))
        FID = source->FID;
}

void TShopifyNode::Assign(const TApiObject& ASource)
{
    // The id comes through TShopifyObjectID::Assign. The handle is copied only when the source is
    // also a node.
    TShopifyObjectID::Assign(ASource);
    if (const auto* source = dynamic_cast<const TShopifyNode*>(&ASource))
        FHandle = source->FHandle;
}

void TShopifyPageInfo::Assign(const TApiObject& ASource)
{
    // Page info has no id, so only the two flags are copied from a page-info source.
    TShopifyApiObject::Assign(ASource);
    if (const auto* source = dynamic_cast<const TShopifyPageInfo*>(&ASource)) {
        FHasNextPage = source->FHasNextPage;
        FHasPreviousPage = source->FHasPreviousPage;
    }
}

void TShopifyStringEdge::Assign(const TApiObject& ASource)
{
    // Both members are plain texts, so a value copy is already a full copy.
    TShopifyApiObject::Assign(ASource);
    if (const auto* source = dynamic_cast<const TShopifyStringEdge*>(&ASource)) {
        FCursor = source->FCursor;
        FNode = source->FNode;
    }
}

void TShopifyStringConnection::Assign(const TApiObject& ASource)
{
    TShopifyApiObject::Assign(ASource);
    if (const auto* source = dynamic_cast<const TShopifyStringConnection*>(&ASource)) {
        // AssignObject copies into the existing page info, creates it when the target has none,
        // and resets it when the source's is null.
        AssignObject(FPageInfo, source->FPageInfo);
        // AssignList clears the edges and clones each source edge, keeping null entries so
        // positions still match. When a connection assigns itself, the same-vector check returns
        // early, so the edges are not cleared before they are cloned.
        AssignList(FEdgesArray, source->FEdgesArray);
    }
}

void TShopifyShop::Assign(const TApiObject& ASource)
{
    // A shop is an id object, so the id is copied before the shop's own fields.
    TShopifyObjectID::Assign(ASource);
    if (const auto* source = dynamic_cast<const TShopifyShop*>(&ASource)) {
        FName = source->FName;
        FEmail = source->FEmail;
        FDescription = source->FDescription;
        // Each of the three text connections is copied deeply, and one that is null in the source
        // becomes null in the target.
        AssignObject(FProductVendors, source->FProductVendors);
        AssignObject(FProductTags, source->FProductTags);
        AssignObject(FProductTypes, source->FProductTypes);
    }
}

void TShopifyMoneyV2::Assign(const TApiObject& ASource)
{
    TShopifyApiObject::Assign(ASource);
    // The amount and currency are value members, copied as they are.
    if (const auto* source = dynamic_cast<const TShopifyMoneyV2*>(&ASource)) {
        FAmount = source->FAmount;
        FCurrencyCode = source->FCurrencyCode;
    }
}

void TShopifyImage::Assign(const TApiObject& ASource)
{
    // An image derives from a node, so the chain copies its id and handle before the size and
    // addresses.
    TShopifyNode::Assign(ASource);
    if (const auto* source = dynamic_cast<const TShopifyImage*>(&ASource)) {
        FAltText = source->FAltText;
        FHeight = source->FHeight;
        FWidth = source->FWidth;
        FOriginalSrc = source->FOriginalSrc;
        FTransformedSrc = source->FTransformedSrc;
    }
}

void TShopifyLocationAddress::Assign(const TApiObject& ASource)
{
    // An address has no id, so it copies only its own fields after the base.
    TShopifyApiObject::Assign(ASource);
    if (const auto* source = dynamic_cast<const TShopifyLocationAddress*>(&ASource)) {
        FAddress1 = source->FAddress1;
        FAddress2 = source->FAddress2;
        FCity = source->FCity;
        FCountry = source->FCountry;
        FCountryCode = source->FCountryCode;
        FFormatted = source->FFormatted;
        // Latitude and longitude keep 0 when the answer left them out, and the copy carries that 0
        // as well.
        FLatitude = source->FLatitude;
        FLongitude = source->FLongitude;
        FPhone = source->FPhone;
        FProvince = source->FProvince;
        FProvinceCode = source->FProvinceCode;
        FZip = source->FZip;
    }
}

void TShopifyLocation::Assign(const TApiObject& ASource)
{
    TShopifyObjectID::Assign(ASource);
    if (const auto* source = dynamic_cast<const TShopifyLocation*>(&ASource)) {
        FName = source->FName;
        FIsActive = source->FIsActive;
        FActivatable = source->FActivatable;
        // The address is copied deeply. A null source address removes the target's address, even
        // though a new location creates one.
        AssignObject(FAddress, source->FAddress);
        FAddressVerified = source->FAddressVerified;
        FDeactivatable = source->FDeactivatable;
        FDeactivatedAt = source->FDeactivatedAt;
        FDeletable = source->FDeletable;
        FFulfillsOnlineOrders = source->FFulfillsOnlineOrders;
        FHasActiveInventory = source->FHasActiveInventory;
        FHasUnfulfilledOrders = source->FHasUnfulfilledOrders;
        FLegacyResourceId = source->FLegacyResourceId;
        FShipsInventory = source->FShipsInventory;
    }
}

void TShopifyInventoryLevel::Assign(const TApiObject& ASource)
{
    // The level's id comes from the base before the counts.
    TShopifyObjectID::Assign(ASource);
    if (const auto* source = dynamic_cast<const TShopifyInventoryLevel*>(&ASource)) {
        FAvailable = source->FAvailable;
        FCanDeactivate = source->FCanDeactivate;
        FDeactivationAlert = source->FDeactivationAlert;
        FIncoming = source->FIncoming;
        // FLocation starts absent. AssignObject creates it only when the source carries a
        // location.
        AssignObject(FLocation, source->FLocation);
        FUpdatedAt = source->FUpdatedAt;
    }
}

void TShopifyInventoryItem::Assign(const TApiObject& ASource)
{
    TShopifyObjectID::Assign(ASource);
    if (const auto* source = dynamic_cast<const TShopifyInventoryItem*>(&ASource)) {
        FSku = source->FSku;
        FDuplicateSkuCount = source->FDuplicateSkuCount;
        FLocationsCount = source->FLocationsCount;
        FHarmonizedSystemCode = source->FHarmonizedSystemCode;
        FCountryCodeOfOrigin = source->FCountryCodeOfOrigin;
        FProvinceCodeOfOrigin = source->FProvinceCodeOfOrigin;
        FRequiresShipping = source->FRequiresShipping;
        FTracked = source->FTracked;
        // The unit cost is copied deeply; a null cost in the source leaves the target without one.
        AssignObject(FUnitCost, source->FUnitCost);
        FCreatedAt = source->FCreatedAt;
        FUpdatedAt = source->FUpdatedAt;
        // The inventory levels start absent; a copy creates them only when the source has them and
        // clones every edge.
        AssignObject(FInventoryLevels, source->FInventoryLevels);
    }
}

void TShopifyVariant::Assign(const TApiObject& ASource)
{
    TShopifyObjectID::Assign(ASource);
    if (const auto* source = dynamic_cast<const TShopifyVariant*>(&ASource)) {
        FSku = source->FSku;
        FTitle = source->FTitle;
        FDisplayName = source->FDisplayName;
        FBarcode = source->FBarcode;
        FAvailableForSale = source->FAvailableForSale;
        FInventoryQuantity = source->FInventoryQuantity;
        FInventoryPolicy = source->FInventoryPolicy;
        // The image and the inventory item are copied deeply. A copied variant never points at its
        // source's sub-objects, so freeing the source leaves the copy intact.
        AssignObject(FImage, source->FImage);
        AssignObject(FInventoryItem, source->FInventoryItem);
        FPrice = source->FPrice;
        FCompareAtPrice = source->FCompareAtPrice;
        FTaxable = source->FTaxable;
        FTaxCode = source->FTaxCode;
        FWeight = source->FWeight;
        FWeightUnit = source->FWeightUnit;
        FPosition = source->FPosition;
        FCreatedAt = source->FCreatedAt;
        FUpdatedAt = source->FUpdatedAt;
    }
}

void TShopifySeo::Assign(const TApiObject& ASource)
{
    TShopifyApiObject::Assign(ASource);
    // Title and description are plain texts.
    if (const auto* source = dynamic_cast<const TShopifySeo*>(&ASource)) {
        FTitle = source->FTitle;
        FDescription = source->FDescription;
    }
}

void TShopifyPriceRange::Assign(const TApiObject& ASource)
{
    TShopifyApiObject::Assign(ASource);
    if (const auto* source = dynamic_cast<const TShopifyPriceRange*>(&ASource)) {
        // Both prices are copied deeply, and a null price in the source becomes null in the
        // target.
        AssignObject(FMaxVariantPrice, source->FMaxVariantPrice);
        AssignObject(FMinVariantPrice, source->FMinVariantPrice);
    }
}

void TShopifyOption::Assign(const TApiObject& ASource)
{
    TShopifyObjectID::Assign(ASource);
    if (const auto* source = dynamic_cast<const TShopifyOption*>(&ASource)) {
        FName = source->FName;
        FPosition = source->FPosition;
        // A QStringList value copy is a complete copy for plain strings.
        FValuesArray = source->FValuesArray;
    }
}

void TShopifyMetafield::Assign(const TApiObject& ASource)
{
    // A metafield is a node, so its id and handle come through the chain.
    TShopifyNode::Assign(ASource);
    if (const auto* source = dynamic_cast<const TShopifyMetafield*>(&ASource))
        FDescription = source->FDescription;
}

void TShopifyRules::Assign(const TApiObject& ASource)
{
    TShopifyApiObject::Assign(ASource);
    // The three parts of one condition are copied as texts.
    if (const auto* source = dynamic_cast<const TShopifyRules*>(&ASource)) {
        FColumn = source->FColumn;
        FRelation = source->FRelation;
        FCondition = source->FCondition;
    }
}

void TShopifyRuleSet::Assign(const TApiObject& ASource)
{
    TShopifyApiObject::Assign(ASource);
    if (const auto* source = dynamic_cast<const TShopifyRuleSet*>(&ASource)) {
        FAppliedDisjunctively = source->FAppliedDisjunctively;
        // The rules are cloned one by one. An empty source list empties the target's rules.
        AssignList(FRulesArray, source->FRulesArray);
    }
}

void TShopifyCollectionProduct::Assign(const TApiObject& ASource)
{
    // A collection product is a node, so its id and handle come through the chain.
    TShopifyNode::Assign(ASource);
    if (const auto* source = dynamic_cast<const TShopifyCollectionProduct*>(&ASource)) {
        FStatus = source->FStatus;
        FProductType = source->FProductType;
        FTitle = source->FTitle;
        FVendor = source->FVendor;
        // The featured image is copied deeply; a null source image makes FeaturedImageFileName of
        // the copy return empty.
        AssignObject(FFeaturedImage, source->FFeaturedImage);
    }
}

void TShopifyCollection::Assign(const TApiObject& ASource)
{
    // The collection's id and handle are copied first, through the node chain.
    TShopifyNode::Assign(ASource);
    if (const auto* source = dynamic_cast<const TShopifyCollection*>(&ASource)) {
        FTitle = source->FTitle;
        FDescription = source->FDescription;
        FDescriptionHtml = source->FDescriptionHtml;
        AssignObject(FImage, source->FImage);
        FProductsCount = source->FProductsCount;
        FSortOrder = source->FSortOrder;
        FUpdatedAt = source->FUpdatedAt;
        AssignObject(FSeo, source->FSeo);
        // A null source rule set resets the target's, so the copy of a hand-picked collection also
        // answers IsCustom true.
        AssignObject(FRuleSet, source->FRuleSet);
        // The collection's products connection is cloned with its page info and every edge.
        AssignObject(FProducts, source->FProducts);
    }
}

void TShopifyProduct::Assign(const TApiObject& ASource)
{
    // The product's id and handle come first, through the node chain.
    TShopifyNode::Assign(ASource);
    if (const auto* source = dynamic_cast<const TShopifyProduct*>(&ASource)) {
        // The product's collections connection is copied deeply: each collection is cloned with
        // its own image, rule set and products.
        AssignObject(FCollections, source->FCollections);
        FCreatedAt = source->FCreatedAt;
        FDefaultCursor = source->FDefaultCursor;
        FDescription = source->FDescription;
        FDescriptionHtml = source->FDescriptionHtml;
        AssignObject(FFeaturedImage, source->FFeaturedImage);
        FHasOnlyDefaultVariant = source->FHasOnlyDefaultVariant;
        FHasOutOfStockVariants = source->FHasOutOfStockVariants;
        AssignObject(FImages, source->FImages);
        FInCollection = source->FInCollection;
        FIsGiftCard = source->FIsGiftCard;
        // FLegacyResourceId is a flag on products, so this copies a flag, not a number.
        FLegacyResourceId = source->FLegacyResourceId;
        AssignObject(FMetafields, source->FMetafields);
        FOnlineStorePreviewUrl = source->FOnlineStorePreviewUrl;
        // The options are clones made with the options' own Assign, so an option keeps its id.
        AssignList(FOptionsArray, source->FOptionsArray);
        AssignObject(FPriceRange, source->FPriceRange);
        FProductType = source->FProductType;
        FPublishedAt = source->FPublishedAt;
        AssignObject(FSeo, source->FSeo);
        FStatus = source->FStatus;
        FStorefrontId = source->FStorefrontId;
        // Unlike the options, the tags are plain texts and are copied by value.
        FTagsArray = source->FTagsArray;
        FTitle = source->FTitle;
        FTotalInventory = source->FTotalInventory;
        FTotalVariants = source->FTotalVariants;
        FTracksInventory = source->FTracksInventory;
        FUpdatedAt = source->FUpdatedAt;
        // The variants are cloned edge by edge, each with its own image and inventory item.
        AssignObject(FVariants, source->FVariants);
        FVendor = source->FVendor;
    }
}

void TShopifyUserErrors::Assign(const TApiObject& ASource)
{
    TShopifyApiObject::Assign(ASource);
    // An error has no id; the message and field path are its whole content.
    if (const auto* source = dynamic_cast<const TShopifyUserErrors*>(&ASource)) {
        FMessage = source->FMessage;
        // The field path is copied whole, with its segments in order.
        FFieldArray = source->FFieldArray;
    }
}

void TShopifyParameter::Assign(const TApiObject& ASource)
{
    TShopifyApiObject::Assign(ASource);
    // A parameter's name and value are plain texts.
    if (const auto* source = dynamic_cast<const TShopifyParameter*>(&ASource)) {
        FName = source->FName;
        FValue = source->FValue;
    }
}

void TShopifyStagedTargets::Assign(const TApiObject& ASource)
{
    TShopifyApiObject::Assign(ASource);
    // The upload address is copied by value, and the parameters are cloned in order, so ImageUrl
    // on the copy finds the same first "key" entry.
    if (const auto* source = dynamic_cast<const TShopifyStagedTargets*>(&ASource)) {
        FUrl = source->FUrl;
        AssignList(FParametersArray, source->FParametersArray);
    }
}
