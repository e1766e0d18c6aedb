/*
 * Checks that the store's mutations change what later queries answer, and covers staged uploads of
 * product images. readProduct reads product 1003 before and after each change. Scripted user
 * errors refuse one mutation and change nothing. For images the flow is: stagedUploadsCreate hands
 * out targets, upload posts the bytes to a target with libcurl, and productAppendImages attaches
 * images by the targets' keys. The store records keys whose upload never arrived.
 */
#include "FakeStore.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <curl/curl.h>
#include <memory>

namespace {

const QString ProductUpdate = QStringLiteral(
    "mutation productUpdate($input: ProductInput!) { productUpdate(input: $input) { product { id "
    "title tags updatedAt } userErrors { field message } } }");
const QString VariantUpdate = QStringLiteral(
    "mutation productVariantUpdate($input: ProductVariantInput!) { productVariantUpdate(input: "
    "$input) { productVariant { id price inventoryItem { harmonizedSystemCode } } userErrors { "
    "field message } } }");
// Reads the fields the update tests change: title, tags, updatedAt, collection membership and the
// first variant's price and code.
const QString ProductRead = QStringLiteral(
    "{ product(id: \"gid://shopify/Product/1003\") { title tags updatedAt inCollection(id: "
    "\"gid://shopify/Collection/5010\") variants(first: 1) { nodes { price inventoryItem { "
    "harmonizedSystemCode } } } } }");
const QString StagedUploads = QStringLiteral(
    "mutation stagedUploadsCreate($input: [StagedUploadInput!]!) { stagedUploadsCreate(input: "
    "$input) { stagedTargets { resourceUrl url parameters { name value } } userErrors { field "
    "message } } }");
const QString AppendImages = QStringLiteral(
    "mutation productAppendImages($input: ProductAppendImagesInput!) { productAppendImages(input: "
    "$input) { newImages { id width height originalSrc } userErrors { field message } } }");

class FakeStoreMutationTest : public FakeStoreTest
{
protected:
    static const QJsonObject readProduct()
    {
        return store().postGraphQL(ProductRead).json()["data"]["product"].toObject();
    }

    // Returns the value of the target's parameter named "key", or an empty string if there is
    // none. That key is later passed as an image src.
    static QString keyOf(const QJsonValue& ATarget)
    {
        for (const QJsonValue& parameter : ATarget["parameters"].toArray()) {
            if (parameter["name"].toString() == "key")
                return parameter["value"].toString();
        }
        return {};
    }

    // Uploads a file to a staged target with libcurl's multipart form: the
    // target's parameters in order, then the file part.
    static long upload(const QJsonValue& ATarget, const QByteArray& ABytes)
    {
        // form is declared after curl, so it is freed first, before the handle it was made from.
        const std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(),
                                                                       curl_easy_cleanup);
        const std::unique_ptr<curl_mime, decltype(&curl_mime_free)> form(curl_mime_init(curl.get()),
                                                                         curl_mime_free);
        for (const QJsonValue& parameter : ATarget["parameters"].toArray()) {
            curl_mimepart* part = curl_mime_addpart(form.get());
            // libcurl copies the name and the data, so the temporary UTF-8 buffers may go away
            // after each call.
            curl_mime_name(part, parameter["name"].toString().toUtf8().constData());
            curl_mime_data(part, parameter["value"].toString().toUtf8().constData(),
                           CURL_ZERO_TERMINATED);
        }
        curl_mimepart* file = curl_mime_addpart(form.get());
        curl_mime_name(file, "file");
        curl_mime_filename(file, "photo.png");
        curl_mime_type(file, "image/png");
        // Image bytes are binary, so they are given with an explicit length rather than read up to
        // a terminating zero.
        curl_mime_data(file, ABytes.constData(), size_t(ABytes.size()));

        const QByteArray url = ATarget["url"].toString().toUtf8();
        curl_easy_setopt(curl.get(), CURLOPT_URL, url.constData());
        // Bypasses any proxy so the request reaches the local store directly.
        curl_easy_setopt(curl.get(), CURLOPT_NOPROXY, "*");
        curl_easy_setopt(curl.get(), CURLOPT_MIMEPOST, form.get());
        curl_easy_setopt(curl.get(), CURLOPT_TIMEOUT_MS, 30000L);
        // Discards the response body by reporting every byte as handled. The unary plus turns the
        // lambda into the plain function pointer that the variadic setopt needs.
        curl_easy_setopt(
            curl.get(), CURLOPT_WRITEFUNCTION,
            +[](char*, size_t size, size_t count, void*) { return size * count; });
        long status = 0;
        if (curl_easy_perform(curl.get()) == CURLE_OK)
            curl_easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
        return status;
    }
};

TEST_F(FakeStoreMutationTest, ChangesWhatALaterQueryAnswers)
{
    const QJsonObject before = readProduct();
    const TestHttpReply update = store().postGraphQL(
        ProductUpdate,
        {{"input",
          QJsonObject {{"id", FakeCatalogue::productId(1003)},
                       {"title", "Renamed"},
                       {"tags", QJsonArray {"x", "y"}},
                       {"collectionsToJoin", QJsonArray {FakeCatalogue::collectionId(5010)}}}}});
    EXPECT_EQ(update.json()["data"]["productUpdate"]["userErrors"].toArray(), QJsonArray {})
        << update.body.constData();
    // A mutation costs 10 here.
    EXPECT_EQ(update.json()["extensions"]["cost"]["actualQueryCost"].toInt(), 10);

    const TestHttpReply variant
        = store().postGraphQL(VariantUpdate,
                              {{"input",
                                QJsonObject {{"id", FakeCatalogue::variantId(200301)},
                                             {"price", "12.5"},
                                             {"harmonizedSystemCode", QJsonValue::Null}}}});
    EXPECT_EQ(variant.json()["data"]["productVariantUpdate"]["userErrors"].toArray(), QJsonArray {})
        << variant.body.constData();

    const QJsonObject after = readProduct();
    EXPECT_EQ(after["title"].toString(), "Renamed");
    EXPECT_EQ(after["tags"].toArray(), (QJsonArray {"x", "y"}));
    EXPECT_TRUE(after["inCollection"].toBool());
    // updatedAt must move forward; it is compared as a string.
    EXPECT_GT(after["updatedAt"].toString(), before["updatedAt"].toString());
    const QJsonValue first = after["variants"]["nodes"][0];
    // The price sent as "12.5" is read back with two decimals.
    EXPECT_EQ(first["price"].toString(), "12.50");
    EXPECT_EQ(before["variants"]["nodes"][0]["inventoryItem"]["harmonizedSystemCode"].toString(),
              "442190");
    EXPECT_TRUE(first["inventoryItem"]["harmonizedSystemCode"].isNull());
}

// An input key that ProductInput does not define rejects the whole document with an error and no
// data.
TEST_F(FakeStoreMutationTest, RejectsAnInputKeyTheInputTypeDoesNotDefine)
{
    const TestHttpReply reply = store().postGraphQL(
        ProductUpdate,
        {{"input", QJsonObject {{"id", FakeCatalogue::productId(1003)}, {"bodyHtml", "x"}}}});
    ASSERT_EQ(reply.status, 200);
    EXPECT_FALSE(reply.json().contains("data"));
    EXPECT_EQ(reply.json()["errors"][0]["message"].toString(),
              "Variable $input of type ProductInput! was provided invalid value for bodyHtml "
              "(Field is not defined on ProductInput)");
}

TEST_F(FakeStoreMutationTest, AnswersScriptedUserErrorsWithoutChangingAnything)
{
    const QJsonArray errors {QJsonObject {{"field", QJsonArray {"title"}}, {"message", "No"}}};
    // The scripted errors answer only the next productUpdate: the first call is refused with
    // product null and the title unchanged, and the same call repeated then applies.
    store().scriptUserErrors("productUpdate", errors);
    const QJsonObject input {{"id", FakeCatalogue::productId(1003)}, {"title", "Refused"}};

    const QJsonObject refused = store()
                                    .postGraphQL(ProductUpdate, {{"input", input}})
                                    .json()["data"]["productUpdate"]
                                    .toObject();
    EXPECT_TRUE(refused["product"].isNull());
    EXPECT_EQ(refused["userErrors"].toArray(), errors);
    EXPECT_EQ(readProduct()["title"].toString(), "Birch Classic Crate");

    store().postGraphQL(ProductUpdate, {{"input", input}});
    EXPECT_EQ(readProduct()["title"].toString(), "Refused");
}

TEST_F(FakeStoreMutationTest, TakesStagedUploadsAndRecordsFilesThatNeverArrived)
{
    // The second target answers 403 and the first keeps the default answer, which the test expects
    // to be 201.
    store().configureUploads({{}, {403, false}});
    const QJsonArray files {QJsonObject {{"filename", "a.png"},
                                         {"httpMethod", "POST"},
                                         {"mimeType", "image/png"},
                                         {"resource", "PRODUCT_IMAGE"}},
                            QJsonObject {{"filename", "b.png"},
                                         {"httpMethod", "POST"},
                                         {"mimeType", "image/png"},
                                         {"resource", "PRODUCT_IMAGE"}}};
    const TestHttpReply staged = store().postGraphQL(StagedUploads, {{"input", files}});
    const QJsonArray targets
        = staged.json()["data"]["stagedUploadsCreate"]["stagedTargets"].toArray();
    ASSERT_EQ(targets.size(), 2) << staged.body.constData();

    // Takes a PNG from the store's file server as the bytes to upload.
    const QByteArray picture = testHttpRequest("GET", store().cdnUrl("upload-source.png")).body;
    EXPECT_EQ(upload(targets[0], picture), 201);
    EXPECT_EQ(upload(targets[1], picture), 403);

    const TestHttpReply appended = store().postGraphQL(
        AppendImages,
        {{"input",
          QJsonObject {{"id", FakeCatalogue::productId(1002)},
                       {"images",
                        QJsonArray {QJsonObject {{"src", keyOf(targets[0])}},
                                    QJsonObject {{"src", keyOf(targets[1])}}}}}}});
    const QJsonArray images = appended.json()["data"]["productAppendImages"]["newImages"].toArray();
    ASSERT_EQ(images.size(), 2) << appended.body.constData();
    EXPECT_EQ(images[0]["id"].toString(), FakeCatalogue::imageId(700001));
    EXPECT_EQ(images[0]["width"].toInt(), 16);
    // The first image's originalSrc serves the uploaded bytes unchanged.
    EXPECT_EQ(testHttpRequest("GET", images[0]["originalSrc"].toString()).body, picture);
    // Only the key whose upload was refused is reported as never uploaded, even though both keys
    // were appended.
    EXPECT_EQ(store().neverUploadedKeys(), QStringList {keyOf(targets[1])});

    const QJsonArray uploads = store().uploadsStatus()["uploads"].toArray();
    ASSERT_EQ(uploads.size(), 2);
    EXPECT_EQ(uploads[0]["problems"].toArray(), QJsonArray {});
}

} // namespace
