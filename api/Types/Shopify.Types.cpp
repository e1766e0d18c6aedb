/*
 * Implements the helpers of the store API's string-typed scalars and of the credentials. The
 * enum-like types test a value after trimming and upper-casing it. Parse normalises input the same
 * way, so parsed and received text match the same tests. Money and date-time text is trimmed and
 * converted by the invariant and ISO 8601 helpers, and a failed conversion gives 0 or a null
 * date-time rather than an error.
 */
#include "Shopify.Types.h"

#include "Qz.SysUtils.Values.h"

#include <QtCore/QRegularExpression>

namespace {

// Shared by the status, weight-unit and metafield-type code, so that "active" or " Active" still
// counts as "ACTIVE".
QString Upper(const QString& AValue)
{
    return TQzStringHelper::UpperCase(AValue);
}

} // namespace

bool TShopifyID::IsEmpty() const
{
    return TQzStringHelper::IsNullOrWhiteSpace(*this);
}

bool TShopifyID::Equals(const QString& AValue) const
{
    return compare(AValue, Qt::CaseSensitive) == 0;
}

bool TShopifyDateTime::IsEmpty() const
{
    return TQzStringHelper::IsNullOrWhiteSpace(*this);
}

QDateTime TShopifyDateTime::ToLocal() const
{
    QDateTime value;
    // Surrounding blanks are trimmed first so they cannot make the parse fail; on failure the
    // default QDateTime, which is null, is returned.
    if (!TDateTimeHelper::TryParseISO8601(TQzStringHelper::Trim(*this), value, false))
        return {};
    return value;
}

double TShopifyMoney::Value() const
{
    double value = 0;
    // Returns a literal 0 on failure instead of whatever the failed conversion left in value.
    if (!TInvariantConvertion::TryStrToFloat(TQzStringHelper::Trim(*this), value))
        return 0;
    return value;
}

void TShopifyMoney::SetValue(double AValue)
{
    *this = TInvariantConvertion::FloatToStr(AValue);
}

TShopifyProductStatus TShopifyProductStatus::Parse(const QString& AValue)
{
    // The QString result becomes a status through the converting constructor; " draft " gives
    // "DRAFT".
    return Upper(TQzStringHelper::Trim(AValue));
}

QString TShopifyProductStatus::ToDisplayName() const
{
    QString name = TQzStringHelper::LowerCase(*this);
    // An empty status has no first character, so indexing it would be out of range.
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    return name;
}

bool TShopifyProductStatus::IsActive() const
{
    return Upper(*this) == u"ACTIVE";
}

bool TShopifyProductStatus::IsArchived() const
{
    return Upper(*this) == u"ARCHIVED";
}

bool TShopifyProductStatus::IsDraft() const
{
    return Upper(*this) == u"DRAFT";
}

TShopifyProductVariantInventoryPolicy TShopifyProductVariantInventoryPolicy::Parse(bool AValue)
{
    // Gives exactly the text IsAllow and IsDeny compare against, so a parsed policy always passes
    // one of them.
    return AValue ? QStringLiteral("CONTINUE") : QStringLiteral("DENY");
}

bool TShopifyProductVariantInventoryPolicy::IsAllow() const
{
    // Exact comparison: "continue" in lower case counts as neither allow nor deny.
    return *this == u"CONTINUE";
}

bool TShopifyProductVariantInventoryPolicy::IsDeny() const
{
    return *this == u"DENY";
}

TShopifyWeightUnit TShopifyWeightUnit::Parse(const QString& AValue)
{
    return Upper(TQzStringHelper::Trim(AValue));
}

bool TShopifyPrivateMetafieldValueType::IsInteger() const
{
    return Upper(*this) == u"INTEGER";
}

bool TShopifyPrivateMetafieldValueType::IsJsonString() const
{
    return Upper(*this) == u"JSON_STRING";
}

bool TShopifyPrivateMetafieldValueType::IsString() const
{
    return Upper(*this) == u"STRING";
}

TShopifyCredentials TShopifyCredentials::Create(const QString& AStoreName, const QString& AApiKey,
                                                const QString& AApiPass)
{
    // Aggregate initialisation in member order: store name, then key, then pass.
    return {AStoreName, AApiKey, AApiPass};
}

void TShopifyCredentials::Empty()
{
    FStoreName.clear();
    FApiKey.clear();
    FApiPass.clear();
}

void TShopifyCredentials::Assign(const TShopifyCredentials& ASource)
{
    *this = ASource;
}

bool TShopifyCredentials::IsEmpty() const
{
    return TQzStringHelper::IsNullOrWhiteSpace(FStoreName)
        || TQzStringHelper::IsNullOrWhiteSpace(FApiKey)
        || TQzStringHelper::IsNullOrWhiteSpace(FApiPass);
}

bool TShopifyCredentials::IsValidStoreName(const QString& AStoreName)
{
    // Built once on first call; anchoredPattern makes the whole name match, so "my-store" passes
    // while "-store", "my.store" and the empty string fail.
    static const QRegularExpression pattern(
        QRegularExpression::anchoredPattern(QStringLiteral("[A-Za-z0-9][A-Za-z0-9-]*")));
    return pattern.match(AStoreName).hasMatch();
}
