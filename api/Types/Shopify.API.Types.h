#pragma once

// The typed classes into which the program reads the store objects of Admin
// GraphQL answers: products, variants, options, images, collections with their
// rule sets and products, locations and addresses, inventory items and levels,
// the shop, mutation user errors and staged-upload targets, and the generic
// paged results (connections of edges, plain node lists).
//
// Loading follows the field tables (Qz.Rest.JSON.h). Sub-objects that are
// created with their owner exist even when an answer leaves them out; a member
// that an answer gives as null removes the sub-object, whether or not the owner
// created it (a hand-picked collection answers "ruleSet": null). Every object
// owns what it holds.
//
// Where the API answers with an array that the program reads as a list
// (options, tags, rules, edges, nodes, ...), the array field is the list's one
// owning storage and the list property reads it, so the list, AsJson and a copy
// always agree.

#include "Qz.API.Types.h"
#include "Qz.Rest.JSON.h"
#include "Shopify.Types.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

// Base of every result, input and payload class of the store's API.
class TShopifyApiObject : public TApiObject
{
    QZ_JSON_OBJECT(TApiObject)

protected:
    // Deep copies for Assign: an absent source object makes the target absent;
    // list entries are copied one by one, null entries kept.
    template <typename T> static std::unique_ptr<T> CloneOf(const T& ASource)
    {
        auto copy = std::make_unique<T>();
        copy->Assign(ASource);
        return copy;
    }
    template <typename T>
    static void AssignObject(std::unique_ptr<T>& ATarget, const std::unique_ptr<T>& ASource)
    {
        if (!ASource) {
            ATarget.reset();
        } else if (ATarget.get() != ASource.get()) {
            if (!ATarget)
                ATarget = std::make_unique<T>();
            ATarget->Assign(*ASource);
        }
    }
    template <typename T>
    static void AssignList(std::vector<std::unique_ptr<T>>& ATarget,
                           const std::vector<std::unique_ptr<T>>& ASource)
    {
        if (&ATarget == &ASource)
            return;
        ATarget.clear();
        ATarget.reserve(ASource.size());
        for (const std::unique_ptr<T>& item : ASource)
            ATarget.push_back(item ? CloneOf(*item) : nullptr);
    }

    // Raises EArgumentOutOfRangeException: AIndex is not in 0 .. ACount - 1.
    [[noreturn]] static void RaiseIndexError(qsizetype AIndex, qsizetype ACount);
};

// An object with an id.
class TShopifyObjectID : public TShopifyApiObject
{
    QZ_JSON_OBJECT(TShopifyApiObject)

public:
    TShopifyID FID;

    // True when the id is blank after trimming; the input writer leaves such
    // objects out.
    bool IsEmpty() const override;
    void Assign(const TApiObject& ASource) override;
};

// Whether a node of a store's answer can become a row, of the cache or of a
// list: a missing node and a node without an id are logged as warnings of
// AMethodName, with what they are and their position in the answer (from 1),
// and left out. Any thread.
bool IsRowNode(const TShopifyObjectID* ANode, qsizetype APosition, const QString& AWhat,
               const QString& AMethodName);

class TShopifyNode : public TShopifyObjectID
{
    QZ_JSON_OBJECT(TShopifyObjectID)

public:
    QString FHandle;

    void Assign(const TApiObject& ASource) override;
};

class TShopifyPageInfo : public TShopifyApiObject
{
    QZ_JSON_OBJECT(TShopifyApiObject)

public:
    bool FHasNextPage = false;
    bool FHasPreviousPage = false;

    bool HasPagination() const { return FHasNextPage || FHasPreviousPage; }
    void Assign(const TApiObject& ASource) override;
};

class TShopifyStringEdge : public TShopifyApiObject
{
    QZ_JSON_OBJECT(TShopifyApiObject)

public:
    QString FCursor;
    QString FNode;

    void Assign(const TApiObject& ASource) override;
};

// A paged list of texts (the shop's vendors, tags and product types).
class TShopifyStringConnection : public TShopifyApiObject
{
    QZ_JSON_OBJECT(TShopifyApiObject)

public:
    std::unique_ptr<TShopifyPageInfo> FPageInfo = std::make_unique<TShopifyPageInfo>();
    std::vector<std::unique_ptr<TShopifyStringEdge>> FEdgesArray;

    qsizetype Count() const { return qsizetype(FEdgesArray.size()); }
    bool HasData() const { return Count() > 0; }
    // The node text of edge AIndex; raises EArgumentOutOfRangeException outside
    // 0 .. Count() - 1.
    QString GetEdgeNode(qsizetype AIndex) const;
    void Assign(const TApiObject& ASource) override;
};

// One entry of a connection: a cursor and one node.
template <typename T> class TShopifyEdge : public TShopifyApiObject
{
    QZ_JSON_OBJECT(TShopifyApiObject)

public:
    QString FCursor;
    std::unique_ptr<T> FNode = std::make_unique<T>();

    static std::unique_ptr<TShopifyEdge> Clone(const TShopifyEdge& ASource)
    {
        return CloneOf(ASource);
    }
    void Assign(const TApiObject& ASource) override
    {
        TShopifyApiObject::Assign(ASource);
        if (const auto* source = dynamic_cast<const TShopifyEdge*>(&ASource)) {
            FCursor = source->FCursor;
            AssignObject(FNode, source->FNode);
        }
    }
};

template <typename T>
QZ_JSON_FIELDS(TShopifyEdge<T>, QZ_FIELD(FCursor), QZ_FIELD(FNode))

// The API's cursor-paged list: page information and edges.
template <typename T>
class TShopifyConnectionObj : public TShopifyApiObject
{
    QZ_JSON_OBJECT(TShopifyApiObject)

public:
    using TEdge = TShopifyEdge<T>;

    std::unique_ptr<TShopifyPageInfo> FPageInfo = std::make_unique<TShopifyPageInfo>();
    std::vector<std::unique_ptr<TEdge>> FEdgesArray;

    // Null when the answer gave "pageInfo": null.
    TShopifyPageInfo* PageInfo() const { return FPageInfo.get(); }
    const std::vector<std::unique_ptr<TEdge>>& Edges() const { return FEdgesArray; }
    qsizetype Count() const { return qsizetype(FEdgesArray.size()); }
    bool HasData() const { return Count() > 0; }
    // The node of edge AIndex (null when the answer gave "node": null); raises
    // EArgumentOutOfRangeException outside 0 .. Count() - 1.
    T* GetEdgeNode(qsizetype AIndex) const
    {
        if (AIndex < 0 || AIndex >= Count())
            RaiseIndexError(AIndex, Count());
        const std::unique_ptr<TEdge>& edge = FEdgesArray[std::size_t(AIndex)];
        return edge ? edge->FNode.get() : nullptr;
    }
    // Frees every edge.
    void Clear() { FEdgesArray.clear(); }

    void Assign(const TApiObject& ASource) override
    {
        TShopifyApiObject::Assign(ASource);
        if (const auto* source = dynamic_cast<const TShopifyConnectionObj*>(&ASource)) {
            AssignObject(FPageInfo, source->FPageInfo);
            AssignList(FEdgesArray, source->FEdgesArray);
        }
    }
};

template <typename T>
QZ_JSON_FIELDS(TShopifyConnectionObj<T>, QZ_FIELD(FPageInfo),
               QZ_FIELD(FEdgesArray, JSONName("edges")))

// The API's plain "nodes" list, the answer of a look-up by ids. An id the store
// does not know answers null: such entries are kept, so positions match the ids
// asked, and count; readers skip them.
template <typename T>
class TShopifyNodes : public TShopifyApiObject
{
    QZ_JSON_OBJECT(TShopifyApiObject)

public:
    std::vector<std::unique_ptr<T>> FNodesArray;

    const std::vector<std::unique_ptr<T>>& Nodes() const { return FNodesArray; }
    qsizetype Count() const { return qsizetype(FNodesArray.size()); }
    bool HasData() const { return Count() > 0; }

    void Assign(const TApiObject& ASource) override
    {
        TShopifyApiObject::Assign(ASource);
        if (const auto* source = dynamic_cast<const TShopifyNodes*>(&ASource))
            AssignList(FNodesArray, source->FNodesArray);
    }
};

template <typename T>
QZ_JSON_FIELDS(TShopifyNodes<T>, QZ_FIELD(FNodesArray, JSONName("nodes"), JsonKeepNulls()))

class TShopifyShop : public TShopifyObjectID
{
    QZ_JSON_OBJECT(TShopifyObjectID)

public:
    QString FName;
    QString FEmail;
    QString FDescription;
    std::unique_ptr<TShopifyStringConnection> FProductVendors
        = std::make_unique<TShopifyStringConnection>();
    std::unique_ptr<TShopifyStringConnection> FProductTags
        = std::make_unique<TShopifyStringConnection>();
    std::unique_ptr<TShopifyStringConnection> FProductTypes
        = std::make_unique<TShopifyStringConnection>();

    void Assign(const TApiObject& ASource) override;
};

class TShopifyMoneyV2 : public TShopifyApiObject
{
    QZ_JSON_OBJECT(TShopifyApiObject)

public:
    TShopifyMoney FAmount;
    TShopifyCurrencyCode FCurrencyCode;

    void Assign(const TApiObject& ASource) override;
};

class TShopifyImage : public TShopifyNode
{
    QZ_JSON_OBJECT(TShopifyNode)

public:
    QString FAltText;
    int FHeight = 0;
    int FWidth = 0;
    QString FOriginalSrc;
    QString FTransformedSrc;

    void Assign(const TApiObject& ASource) override;
};

class TShopifyLocationAddress : public TShopifyApiObject
{
    QZ_JSON_OBJECT(TShopifyApiObject)

public:
    QString FAddress1;
    QString FAddress2;
    QString FCity;
    QString FCountry;
    QString FCountryCode;
    QStringList FFormatted;
    double FLatitude = 0;
    double FLongitude = 0;
    QString FPhone;
    QString FProvince;
    QString FProvinceCode;
    QString FZip;

    void Assign(const TApiObject& ASource) override;
};

class TShopifyLocation : public TShopifyObjectID
{
    QZ_JSON_OBJECT(TShopifyObjectID)

public:
    QString FName;
    bool FIsActive = false;
    bool FActivatable = false;
    std::unique_ptr<TShopifyLocationAddress> FAddress = std::make_unique<TShopifyLocationAddress>();
    bool FAddressVerified = false;
    bool FDeactivatable = false;
    TShopifyDateTime FDeactivatedAt;
    bool FDeletable = false;
    bool FFulfillsOnlineOrders = false;
    bool FHasActiveInventory = false;
    bool FHasUnfulfilledOrders = false;
    quint64 FLegacyResourceId = 0;
    bool FShipsInventory = false;

    void Assign(const TApiObject& ASource) override;
};

class TShopifyInventoryLevel : public TShopifyObjectID
{
    QZ_JSON_OBJECT(TShopifyObjectID)

public:
    int FAvailable = 0;
    bool FCanDeactivate = false;
    bool FDeactivationAlert = false;
    int FIncoming = 0;
    // Only when the answer carried it.
    std::unique_ptr<TShopifyLocation> FLocation;
    QDateTime FUpdatedAt;

    void Assign(const TApiObject& ASource) override;
};

class TShopifyInventoryItem : public TShopifyObjectID
{
    QZ_JSON_OBJECT(TShopifyObjectID)

public:
    QString FSku;
    int FDuplicateSkuCount = 0;
    int FLocationsCount = 0;
    QString FHarmonizedSystemCode;
    QString FCountryCodeOfOrigin;
    QString FProvinceCodeOfOrigin;
    bool FRequiresShipping = false;
    bool FTracked = false;
    std::unique_ptr<TShopifyMoneyV2> FUnitCost = std::make_unique<TShopifyMoneyV2>();
    QDateTime FCreatedAt;
    QDateTime FUpdatedAt;
    // Only when the answer carried it.
    std::unique_ptr<TShopifyConnectionObj<TShopifyInventoryLevel>> FInventoryLevels;

    void Assign(const TApiObject& ASource) override;
};

class TShopifyVariant : public TShopifyObjectID
{
    QZ_JSON_OBJECT(TShopifyObjectID)

public:
    QString FSku;
    QString FTitle;
    QString FDisplayName;
    QString FBarcode;
    bool FAvailableForSale = false;
    int FInventoryQuantity = 0;
    TShopifyProductVariantInventoryPolicy FInventoryPolicy;
    std::unique_ptr<TShopifyImage> FImage = std::make_unique<TShopifyImage>();
    std::unique_ptr<TShopifyInventoryItem> FInventoryItem
        = std::make_unique<TShopifyInventoryItem>();
    TShopifyMoney FPrice;
    TShopifyMoney FCompareAtPrice;
    bool FTaxable = false;
    QString FTaxCode;
    double FWeight = 0;
    QString FWeightUnit;
    int FPosition = 0;
    QDateTime FCreatedAt;
    QDateTime FUpdatedAt;

    void Assign(const TApiObject& ASource) override;
};

class TShopifySeo : public TShopifyApiObject
{
    QZ_JSON_OBJECT(TShopifyApiObject)

public:
    QString FTitle;
    QString FDescription;

    void Assign(const TApiObject& ASource) override;
};

class TShopifyPriceRange : public TShopifyApiObject
{
    QZ_JSON_OBJECT(TShopifyApiObject)

public:
    std::unique_ptr<TShopifyMoneyV2> FMaxVariantPrice = std::make_unique<TShopifyMoneyV2>();
    std::unique_ptr<TShopifyMoneyV2> FMinVariantPrice = std::make_unique<TShopifyMoneyV2>();

    void Assign(const TApiObject& ASource) override;
};

class TShopifyOption : public TShopifyObjectID
{
    QZ_JSON_OBJECT(TShopifyObjectID)

public:
    QString FName;
    int FPosition = 0;
    QStringList FValuesArray;

    const QStringList& Values() const { return FValuesArray; }
    qsizetype Count() const { return FValuesArray.size(); }
    bool HasValues() const { return Count() > 0; }
    // The values joined with "," and no blank.
    QString ValuesAsStr() const;

    static std::unique_ptr<TShopifyOption> Clone(const TShopifyOption& ASource);
    void Assign(const TApiObject& ASource) override;
};

class TShopifyMetafield : public TShopifyNode
{
    QZ_JSON_OBJECT(TShopifyNode)

public:
    QString FDescription;

    void Assign(const TApiObject& ASource) override;
};

// One condition of a rule-based collection.
class TShopifyRules : public TShopifyApiObject
{
    QZ_JSON_OBJECT(TShopifyApiObject)

public:
    QString FColumn;
    QString FRelation;
    QString FCondition;

    void Assign(const TApiObject& ASource) override;
};

class TShopifyRuleSet : public TShopifyApiObject
{
    QZ_JSON_OBJECT(TShopifyApiObject)

public:
    bool FAppliedDisjunctively = false;
    std::vector<std::unique_ptr<TShopifyRules>> FRulesArray;

    const std::vector<std::unique_ptr<TShopifyRules>>& Rules() const { return FRulesArray; }
    qsizetype Count() const { return qsizetype(FRulesArray.size()); }
    bool HasRules() const { return Count() > 0; }
    // Frees every rule.
    void Clear() { FRulesArray.clear(); }

    void Assign(const TApiObject& ASource) override;
};

// A product as a collection lists it.
class TShopifyCollectionProduct : public TShopifyNode
{
    QZ_JSON_OBJECT(TShopifyNode)

public:
    QString FStatus;
    QString FProductType;
    QString FTitle;
    QString FVendor;
    std::unique_ptr<TShopifyImage> FFeaturedImage = std::make_unique<TShopifyImage>();

    // The featured image's transformedSrc; empty without a featured image.
    QString FeaturedImageFileName() const;
    void Assign(const TApiObject& ASource) override;
};

class TShopifyCollection : public TShopifyNode
{
    QZ_JSON_OBJECT(TShopifyNode)

public:
    QString FTitle;
    QString FDescription;
    QString FDescriptionHtml;
    std::unique_ptr<TShopifyImage> FImage = std::make_unique<TShopifyImage>();
    int FProductsCount = 0;
    QString FSortOrder;
    TShopifyDateTime FUpdatedAt;
    std::unique_ptr<TShopifySeo> FSeo = std::make_unique<TShopifySeo>();
    std::unique_ptr<TShopifyRuleSet> FRuleSet = std::make_unique<TShopifyRuleSet>();
    std::unique_ptr<TShopifyConnectionObj<TShopifyCollectionProduct>> FProducts
        = std::make_unique<TShopifyConnectionObj<TShopifyCollectionProduct>>();

    // A hand-picked collection: it has no rule set (the answer gave "ruleSet": null).
    bool IsCustom() const { return !FRuleSet; }
    void Assign(const TApiObject& ASource) override;
};

class TShopifyProduct : public TShopifyNode
{
    QZ_JSON_OBJECT(TShopifyNode)

public:
    std::unique_ptr<TShopifyConnectionObj<TShopifyCollection>> FCollections
        = std::make_unique<TShopifyConnectionObj<TShopifyCollection>>();
    TShopifyDateTime FCreatedAt;
    QString FDefaultCursor;
    QString FDescription;
    QString FDescriptionHtml;
    std::unique_ptr<TShopifyImage> FFeaturedImage = std::make_unique<TShopifyImage>();
    bool FHasOnlyDefaultVariant = false;
    bool FHasOutOfStockVariants = false;
    std::unique_ptr<TShopifyConnectionObj<TShopifyImage>> FImages
        = std::make_unique<TShopifyConnectionObj<TShopifyImage>>();
    bool FInCollection = false;
    bool FIsGiftCard = false;
    // A flag here, unlike a location's number: an id that arrives reads as true.
    bool FLegacyResourceId = false;
    std::unique_ptr<TShopifyConnectionObj<TShopifyMetafield>> FMetafields
        = std::make_unique<TShopifyConnectionObj<TShopifyMetafield>>();
    QString FOnlineStorePreviewUrl;
    std::vector<std::unique_ptr<TShopifyOption>> FOptionsArray;
    std::unique_ptr<TShopifyPriceRange> FPriceRange = std::make_unique<TShopifyPriceRange>();
    QString FProductType;
    TShopifyDateTime FPublishedAt;
    std::unique_ptr<TShopifySeo> FSeo = std::make_unique<TShopifySeo>();
    QString FStatus;
    QString FStorefrontId;
    QStringList FTagsArray;
    QString FTitle;
    int FTotalInventory = 0;
    int FTotalVariants = 0;
    bool FTracksInventory = false;
    TShopifyDateTime FUpdatedAt;
    std::unique_ptr<TShopifyConnectionObj<TShopifyVariant>> FVariants
        = std::make_unique<TShopifyConnectionObj<TShopifyVariant>>();
    QString FVendor;

    const std::vector<std::unique_ptr<TShopifyOption>>& Options() const { return FOptionsArray; }
    const QStringList& Tags() const { return FTagsArray; }
    // The tags joined with "," and no blank.
    QString TagsAsStr() const;
    // The featured image's transformedSrc; empty without a featured image.
    QString FeaturedImageFileName() const;
    void Assign(const TApiObject& ASource) override;
};

// One error of a mutation's answer.
class TShopifyUserErrors : public TShopifyApiObject
{
    QZ_JSON_OBJECT(TShopifyApiObject)

public:
    QString FMessage;
    QStringList FFieldArray;

    // The path of the input field the error is about, segment by segment.
    const QStringList& Field() const { return FFieldArray; }
    void Assign(const TApiObject& ASource) override;
};

class TShopifyParameter : public TShopifyApiObject
{
    QZ_JSON_OBJECT(TShopifyApiObject)

public:
    QString FName;
    QString FValue;

    void Assign(const TApiObject& ASource) override;
};

// Where and how to upload one file before it is attached to a product.
class TShopifyStagedTargets : public TShopifyApiObject
{
    QZ_JSON_OBJECT(TShopifyApiObject)

public:
    QString FUrl;
    std::vector<std::unique_ptr<TShopifyParameter>> FParametersArray;

    const std::vector<std::unique_ptr<TShopifyParameter>>& Parameters() const
    {
        return FParametersArray;
    }
    // The value of the first parameter named exactly "key" (letter case
    // counts); empty when there is none.
    QString ImageUrl() const;
    void Assign(const TApiObject& ASource) override;
};
