/*
 * Exercises the Shopify value types that wrap text: IDs, money, product status, weight unit,
 * inventory policy, metafield value type, date-time and credentials. A small mapped holder is
 * loaded from JSON and written back through TJsonMarshaller. This checks that the types round-trip
 * as plain strings and still work as QHash keys and in concatenation. The other tests drive each
 * type's helpers with tables of inputs. Some switch the default QLocale to show that parsing and
 * formatting ignore it, restoring the saved locale themselves.
 */
#include "Qz.Rest.JSON.h"
#include "Shopify.Types.h"

#include <QtCore/QHash>
#include <QtCore/QLocale>
#include <QtCore/QTimeZone>

#include <gtest/gtest.h>

namespace {

// A mapped class holding the string types, as the result classes do.
class TTypesHolder : public TJsonMappedObject
{
    QZ_JSON_OBJECT(TJsonMappedObject)

public:
    TShopifyID FId;
    TShopifyMoney FPrice;
    TShopifyProductStatus FStatus;
};

} // namespace

// Maps FId to the JSON key "id" explicitly; FPrice and FStatus use default names, which the load
// below expects to be "price" and "status".
QZ_JSON_FIELDS(TTypesHolder, QZ_FIELD(FId, JSONName(QStringLiteral("id"))), QZ_FIELD(FPrice),
               QZ_FIELD(FStatus))

TEST(ShopifyTypesTest, StringTypesBehaveAsTextInMappingAndContainers)
{
    TTypesHolder holder;
    TJsonMarshaller::Load(
        holder,
        QJsonObject {{"id", "gid://shopify/Product/7"}, {"price", "12.50"}, {"status", "DRAFT"}});
    EXPECT_EQ(holder.FId, QStringLiteral("gid://shopify/Product/7"));
    EXPECT_EQ(holder.FPrice.Value(), 12.5);
    EXPECT_TRUE(holder.FStatus.IsDraft());
    // Price comes back as "12.50", not "12.5", so the loaded text is written out as it was read
    // rather than reformatted from Value().
    EXPECT_EQ(TJsonMarshaller::ToJson(holder).ToJsonString(),
              R"({"id":"gid://shopify/Product/7","price":"12.50","status":"DRAFT"})");

    QHash<QString, int> byId;
    byId.insert(holder.FId, 1);
    // The lookup builds a fresh TShopifyID from the same text, so hashing and equality must depend
    // on the text alone.
    EXPECT_EQ(byId.value(TShopifyID("gid://shopify/Product/7")), 1);
    const QString joined = holder.FId + QStringLiteral("|") + holder.FStatus;
    EXPECT_EQ(joined, QStringLiteral("gid://shopify/Product/7|DRAFT"));
}

TEST(ShopifyTypesTest, IdIsEmptyAfterTrimmingAndComparesExactly)
{
    EXPECT_TRUE(TShopifyID().IsEmpty());
    // Whitespace-only text counts as empty, yet Equals does no trimming or case folding, as the
    // checks after it show.
    EXPECT_TRUE(TShopifyID(" \t\r\n").IsEmpty());
    EXPECT_FALSE(TShopifyID(" gid://shopify/Product/1 ").IsEmpty());
    EXPECT_TRUE(TShopifyID("gid://shopify/Product/1").Equals("gid://shopify/Product/1"));
    EXPECT_FALSE(TShopifyID("gid://shopify/Product/1").Equals("gid://shopify/product/1"));
    EXPECT_FALSE(TShopifyID("gid://shopify/Product/1").Equals("gid://shopify/Product/1 "));
}

TEST(ShopifyTypesTest, ProductStatusHelpers)
{
    struct Case
    {
        const char* value;
        const char* parsed;
        const char* displayName;
        bool active, archived, draft;
    };
    const Case cases[] = {
        {"ACTIVE", "ACTIVE", "Active", true, false, false},
        {"ARCHIVED", "ARCHIVED", "Archived", false, true, false},
        {"DRAFT", "DRAFT", "Draft", false, false, true},
        {"active", "ACTIVE", "Active", true, false, false},
        {"  Draft \t", "DRAFT", "  draft \t", false, false, false},
        {"", "", "", false, false, false},
        {"UNLISTED", "UNLISTED", "Unlisted", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        const TShopifyProductStatus status(QString::fromUtf8(c.value));
        EXPECT_EQ(TShopifyProductStatus::Parse(status), QString::fromUtf8(c.parsed));
        EXPECT_EQ(status.ToDisplayName(), QString::fromUtf8(c.displayName));
        EXPECT_EQ(status.IsActive(), c.active);
        EXPECT_EQ(status.IsArchived(), c.archived);
        EXPECT_EQ(status.IsDraft(), c.draft);
    }
}

TEST(ShopifyTypesTest, UpperCasingDoesNotFollowTheUserLocale)
{
    const QLocale saved;
    // Under Turkish rules a plain i upper-cases to a dotted capital I, so locale-aware
    // upper-casing would turn archived and kilograms into text that no longer matches.
    QLocale::setDefault(QLocale(QLocale::Turkish, QLocale::Turkey));
    const bool archived = TShopifyProductStatus("archived").IsArchived();
    const QString unit = TShopifyWeightUnit::Parse(QStringLiteral("kilograms"));
    // Restored before the checks run so the Turkish default cannot leak into later tests.
    QLocale::setDefault(saved);
    EXPECT_TRUE(archived);
    EXPECT_EQ(unit, QStringLiteral("KILOGRAMS"));
}

TEST(ShopifyTypesTest, InventoryPolicyComparesExactlyWhileOtherTestsUpperCase)
{
    // Parse maps the bool to the API words: true gives CONTINUE, false gives DENY.
    EXPECT_EQ(TShopifyProductVariantInventoryPolicy::Parse(true), QStringLiteral("CONTINUE"));
    EXPECT_EQ(TShopifyProductVariantInventoryPolicy::Parse(false), QStringLiteral("DENY"));
    EXPECT_TRUE(TShopifyProductVariantInventoryPolicy("CONTINUE").IsAllow());
    // Lower-case input fails here, unlike the status and weight unit helpers, because the policy
    // checks compare case-sensitively.
    EXPECT_FALSE(TShopifyProductVariantInventoryPolicy("continue").IsAllow());
    EXPECT_TRUE(TShopifyProductVariantInventoryPolicy("DENY").IsDeny());
    EXPECT_FALSE(TShopifyProductVariantInventoryPolicy("deny").IsDeny());

    EXPECT_EQ(TShopifyWeightUnit::Parse(QStringLiteral(" grams\n")), QStringLiteral("GRAMS"));

    EXPECT_TRUE(TShopifyPrivateMetafieldValueType("integer").IsInteger());
    // Metafield type checks ignore case, and IsString must not match JSON_STRING.
    EXPECT_TRUE(TShopifyPrivateMetafieldValueType("Json_String").IsJsonString());
    EXPECT_TRUE(TShopifyPrivateMetafieldValueType("STRING").IsString());
    EXPECT_FALSE(TShopifyPrivateMetafieldValueType("JSON_STRING").IsString());
}

TEST(ShopifyTypesTest, MoneyReadsAndWritesTheInvariantFormat)
{
    struct ReadCase
    {
        const char* text;
        double value;
    };
    const ReadCase reads[] = {
        {"12.5", 12.5}, {"0.99", 0.99}, {"1000000", 1000000}, {"-3.25", -3.25},
        {"12,5", 0},    {"", 0},        {"abc", 0},           {" 7.1 ", 7.1},
    };
    for (const ReadCase& c : reads) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TShopifyMoney(QString::fromUtf8(c.text)).Value(), c.value);
    }

    struct WriteCase
    {
        double value;
        const char* text;
    };
    const WriteCase writes[] = {
        {12.5, "12.5"}, {1000000, "1000000"}, {0.1, "0.1"}, {19.99, "19.99"}, {0, "0"},
    };
    const QLocale saved;
    // German uses a comma as decimal separator; the writes below must still produce a dot, in the
    // shortest form, such as 12.5 rather than 12.50.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    for (const WriteCase& c : writes) {
        SCOPED_TRACE(c.text);
        TShopifyMoney money;
        money.SetValue(c.value);
        EXPECT_EQ(money, QString::fromUtf8(c.text));
        // Reading back must give the same double, so for example 19.99 must survive the text round
        // trip exactly.
        EXPECT_EQ(money.Value(), c.value);
    }
    QLocale::setDefault(saved);
}

TEST(ShopifyTypesTest, DateTimeToLocal)
{
    EXPECT_TRUE(TShopifyDateTime(" \n").IsEmpty());
    EXPECT_FALSE(TShopifyDateTime("2022-07-01T10:00:00Z").IsEmpty());

    const QDateTime local = TShopifyDateTime("2022-07-01T10:30:15Z").ToLocal();
    ASSERT_TRUE(local.isValid());
    // The result is in local time; comparing in UTC keeps the check independent of the machine's
    // time zone.
    EXPECT_EQ(local.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(local.toUTC(), QDateTime(QDate(2022, 7, 1), QTime(10, 30, 15), Qt::UTC));

    // With a +02:00 offset, 12:30:15 there is 10:30:15 UTC, the same instant as above.
    const QDateTime offset = TShopifyDateTime("2022-07-01T12:30:15+02:00").ToLocal();
    EXPECT_EQ(offset.toUTC(), QDateTime(QDate(2022, 7, 1), QTime(10, 30, 15), Qt::UTC));

    // Empty and unparsable text both give an invalid QDateTime rather than some fallback value.
    EXPECT_FALSE(TShopifyDateTime("").ToLocal().isValid());
    EXPECT_FALSE(TShopifyDateTime("yesterday").ToLocal().isValid());
}

TEST(ShopifyTypesTest, CredentialsAreEmptyWhenAnyPartIsBlank)
{
    TShopifyCredentials credentials = TShopifyCredentials::Create("my-store", "key", "shpat_token");
    EXPECT_FALSE(credentials.IsEmpty());
    EXPECT_EQ(credentials.FStoreName, QStringLiteral("my-store"));
    EXPECT_EQ(credentials.FApiKey, QStringLiteral("key"));
    EXPECT_EQ(credentials.FApiPass, QStringLiteral("shpat_token"));

    // Any one part being blank or whitespace-only makes the whole set empty.
    EXPECT_TRUE(TShopifyCredentials::Create("my-store", "key", " ").IsEmpty());
    EXPECT_TRUE(TShopifyCredentials::Create("my-store", "", "shpat_token").IsEmpty());
    EXPECT_TRUE(TShopifyCredentials::Create("\t", "key", "shpat_token").IsEmpty());

    TShopifyCredentials copy;
    copy.Assign(credentials);
    EXPECT_EQ(copy, credentials);
    // Empty must clear all three fields, which the next check reads directly.
    copy.Empty();
    EXPECT_TRUE(copy.FStoreName.isEmpty() && copy.FApiKey.isEmpty() && copy.FApiPass.isEmpty());
}

TEST(ShopifyTypesTest, StoreNamesAreOneHostLabel)
{
    // A leading digit and a trailing hyphen are accepted, while a leading hyphen is rejected
    // below.
    for (const char* name : {"a", "my-store", "Store42", "0shop", "a-b-c-"})
        EXPECT_TRUE(TShopifyCredentials::IsValidStoreName(QString::fromUtf8(name))) << name;
    // Spaces, dots, slashes, control characters, ports, non-ASCII letters and @ are all rejected,
    // so the name cannot reach past a single host label.
    for (const char* name : {"", "-shop", "my store", "shop.evil.com", "shop/x", "shop\n", "..",
                             "shop:80", "café", "shop@host"})
        EXPECT_FALSE(TShopifyCredentials::IsValidStoreName(QString::fromUtf8(name))) << name;
}
