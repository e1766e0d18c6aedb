#pragma once

// The store API's scalar types. The API sends them as text and the program
// keeps them as text: each is a QString with the few helpers its users need,
// so the JSON mapping reads and writes them as plain strings and they compare,
// hash and concatenate as strings do.

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <utility>

// Declares the constructors and assignments that let a string type stand
// wherever a QString is given or expected.
#define SHOPIFY_STRING_TYPE(Name)                                                                  \
public:                                                                                            \
    using QString::QString;                                                                        \
    using QString::operator=;                                                                      \
    Name() = default;                                                                              \
    Name(const QString& AValue)                                                                    \
        : QString(AValue)                                                                          \
    {                                                                                              \
    }                                                                                              \
    Name(QString&& AValue)                                                                         \
        : QString(std::move(AValue))                                                               \
    {                                                                                              \
    }

// A global object id, the opaque text the API gives ("gid://shopify/Product/1");
// never split or rebuilt.
class TShopifyID : public QString
{
    SHOPIFY_STRING_TYPE(TShopifyID)

    // Blank after trimming blanks and control characters.
    bool IsEmpty() const;
    // Ordinal, case-sensitive comparison.
    bool Equals(const QString& AValue) const;
};

// An ISO 8601 date-time text as the API writes it.
class TShopifyDateTime : public QString
{
    SHOPIFY_STRING_TYPE(TShopifyDateTime)

    bool IsEmpty() const;
    // The text read as ISO 8601 (UTC without a zone designator) in local time;
    // the null date-time when the text does not read.
    QDateTime ToLocal() const;
};

// A decimal amount in the invariant format ("12.5", full stop as separator).
class TShopifyMoney : public QString
{
    SHOPIFY_STRING_TYPE(TShopifyMoney)

    // The amount; 0 when the text does not read.
    double Value() const;
    // Stores the amount in its shortest invariant text ("1000000", "12.5").
    void SetValue(double AValue);
};

// An ISO 4217 currency code.
class TShopifyCurrencyCode : public QString
{
    SHOPIFY_STRING_TYPE(TShopifyCurrencyCode)
};

// "ACTIVE", "ARCHIVED" or "DRAFT". The tests upper-case the value first.
class TShopifyProductStatus : public QString
{
    SHOPIFY_STRING_TYPE(TShopifyProductStatus)

    // Trimmed and upper-cased.
    static TShopifyProductStatus Parse(const QString& AValue);
    // "Active", "Archived", "Draft": lower-cased, first letter capitalised.
    QString ToDisplayName() const;
    bool IsActive() const;
    bool IsArchived() const;
    bool IsDraft() const;
};

// "CONTINUE" (sell when out of stock) or "DENY". The tests compare exactly.
class TShopifyProductVariantInventoryPolicy : public QString
{
    SHOPIFY_STRING_TYPE(TShopifyProductVariantInventoryPolicy)

    // "CONTINUE" for true, "DENY" for false.
    static TShopifyProductVariantInventoryPolicy Parse(bool AValue);
    bool IsAllow() const;
    bool IsDeny() const;
};

class TShopifyProductVariantInventoryManagement : public QString
{
    SHOPIFY_STRING_TYPE(TShopifyProductVariantInventoryManagement)
};

class TShopifyWeightUnit : public QString
{
    SHOPIFY_STRING_TYPE(TShopifyWeightUnit)

    // Trimmed and upper-cased.
    static TShopifyWeightUnit Parse(const QString& AValue);
};

// "INTEGER", "JSON_STRING" or "STRING". The tests upper-case the value first.
class TShopifyPrivateMetafieldValueType : public QString
{
    SHOPIFY_STRING_TYPE(TShopifyPrivateMetafieldValueType)

    bool IsInteger() const;
    bool IsJsonString() const;
    bool IsString() const;
};

class TShopifyStagedUploadTargetGenerateUploadResource : public QString
{
    SHOPIFY_STRING_TYPE(TShopifyStagedUploadTargetGenerateUploadResource)
};

class TShopifyStagedUploadHttpMethodType : public QString
{
    SHOPIFY_STRING_TYPE(TShopifyStagedUploadHttpMethodType)
};

#undef SHOPIFY_STRING_TYPE

// A store connection's credentials. FStoreName is the first label of the
// store's admin host; FApiPass is the Admin API access token.
struct TShopifyCredentials
{
    QString FStoreName;
    QString FApiKey;
    QString FApiPass;

    static TShopifyCredentials Create(const QString& AStoreName, const QString& AApiKey,
                                      const QString& AApiPass);
    void Empty();
    void Assign(const TShopifyCredentials& ASource);
    // True when any of the three is blank after trimming.
    bool IsEmpty() const;

    // A store name becomes a host name and file names, so it is one label of
    // letters, digits and hyphens that does not begin with a hyphen.
    static bool IsValidStoreName(const QString& AStoreName);

    friend bool operator==(const TShopifyCredentials&, const TShopifyCredentials&) = default;
};
