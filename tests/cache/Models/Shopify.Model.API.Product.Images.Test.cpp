/*
 * Tests the product images model against the fake store. Removing sends productDeleteImages with
 * the ids. Adding stages upload targets, uploads each file to its target, then sends
 * productAppendImages with the keys that arrived. The fixture gives each test a fresh core whose
 * mutation controller records the messages the user would see, and records the ids the finish and
 * deleted events report. Send drains the controller so every queued mutation has run before the
 * checks.
 */
#include "FakeStore.h"
#include "QtPrinters.h"
#include "Shopify.Config.h"
#include "Shopify.Model.API.Product.Images.h"
#include "TestCore.h"
#include "TestHttpListener.h"
#include "TestTempDir.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// The product every add test attaches images to.
const QString ImagesProduct = FakeCatalogue::productId(1002);

// What the store saw of one add: the staged-upload inputs, the uploads and
// the appended sources.
struct TAddTrace
{
    QJsonArray StagedInputs;
    // Only keys of uploads the store answered with 201.
    QStringList UploadedKeys;
    QStringList AppendedSources;
};

// The images model against the fake store, with a real mutation controller
// whose error handler records what the user would be shown.
class ProductImagesApiDataTest : public FakeStoreTest
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        NewCore();
        // Each finish event adds one list of new image ids, which is empty when the append was
        // refused.
        FModel->SetOnComlate([this](TShopifyProductAppendImagesPayload& APayload) {
            QStringList ids;
            for (const auto& image : APayload.GetNewImages())
                ids.append(image->FID);
            FAdded.append(ids);
        });
        // Each deletion event adds the ids the store reports as deleted.
        FModel->SetOnImagesDeleted([this](TShopifyMutation&, const QList<TShopifyID>& AIDs) {
            FDeleted.append(QStringList(AIDs.cbegin(), AIDs.cend()));
        });
    }

    // A picture the fake store can read, written as a local file.
    QString ImageFile(const QString& AName)
    {
        // Read once from the fake store's CDN, so every file the tests write holds a picture the
        // store accepts.
        static const QByteArray picture
            = testHttpRequest("GET", store().cdnUrl("upload-source.png")).body;
        return FFiles.write(AName, picture);
    }

    // A fresh core and mutation controller whose errors are recorded.
    void NewCore()
    {
        // The old scope is released before the new one is made, so two cores never exist at once.
        FCore.reset();
        FCore = std::make_unique<TTestCoreScope>();
        (*FCore)->MutationController().SetOnError(
            [this](TShopifyMutation&, const QString& AMessage) {
                // The handler and Errors() may run on different threads, so both take the same
                // lock.
                const std::lock_guard lock(FErrorsLock);
                FErrors.append(AMessage);
            });
    }

    // Sends what is queued; waits until every event has run.
    void Send() { (*FCore)->ShutDownMutationController(); }

    QStringList Errors()
    {
        const std::lock_guard lock(FErrorsLock);
        return FErrors;
    }

    // Every logged request with the given operation name, in the order the store saw them.
    static QList<QJsonObject> Requests(const QString& AOperation)
    {
        QList<QJsonObject> found;
        for (const QJsonObject& entry : store().requestLog()) {
            if (entry["operationName"].toString() == AOperation)
                found.append(entry);
        }
        return found;
    }

    static TAddTrace Trace()
    {
        TAddTrace trace;
        // The staged inputs of all stagedUploadsCreate requests, flattened in order.
        for (const QJsonObject& entry : Requests("stagedUploadsCreate")) {
            for (const QJsonValue& input : entry["variables"]["input"].toArray())
                trace.StagedInputs.append(input);
        }
        const QJsonObject uploads = store().uploadsStatus();
        // Only uploads the store answered with 201 count as arrived.
        for (const QJsonValue& upload : uploads["uploads"].toArray()) {
            if (upload["status"].toInt() == 201)
                trace.UploadedKeys.append(upload["key"].toString());
        }
        // The src of each image in every append request, in order.
        for (const QJsonObject& entry : Requests("productAppendImages")) {
            for (const QJsonValue& image : entry["variables"]["input"]["images"].toArray())
                trace.AppendedSources.append(image["src"].toString());
        }
        return trace;
    }

    // The store's answer to the next staging: one target, at AUrl. It waits
    // for release("staging"), so that a test can set limits meanwhile that
    // the staging itself is not held to.
    static QJsonObject StagedAt(const QString& AUrl)
    {
        // The one target's upload URL and resource URL both point at AUrl, and its key parameter
        // is tmp/a.png.
        const QJsonObject target {
            {"url", AUrl},
            {"resourceUrl", AUrl + "tmp/a.png"},
            {"parameters", QJsonArray {QJsonObject {{"name", "key"}, {"value", "tmp/a.png"}}}}};
        const QJsonObject staged {{"stagedTargets", QJsonArray {target}},
                                  {"userErrors", QJsonArray {}}};
        QJsonObject fault = FakeFault::status(
            200,
            QJsonDocument(QJsonObject {{"data", QJsonObject {{"stagedUploadsCreate", staged}}}})
                .toJson(QJsonDocument::Compact),
            "application/json");
        // This hold makes the answer wait until the test releases "staging".
        fault.insert("hold", "staging");
        return FakeFault::on("stagedUploadsCreate", fault);
    }

    // The key the i-th target (from 1, counted since the reset) was given.
    static QString Key(int ANumber, const QString& AFileName)
    {
        // For example, Key(2, "side.jpg") gives tmp/55001/products/2/side.jpg. The number keeps
        // counting across files and batches until the store is reset.
        return QStringLiteral("tmp/55001/products/%1/%2").arg(ANumber).arg(AFileName);
    }

    std::unique_ptr<TTestCoreScope> FCore;
    TestTempDir FFiles;
    std::unique_ptr<TModelProductImagesApiData> FModel
        = std::make_unique<TModelProductImagesApiData>();
    QList<QStringList> FAdded;
    QList<QStringList> FDeleted;
    std::mutex FErrorsLock;
    QStringList FErrors;
};

} // namespace

// Pins the exact GraphQL texts sent, spacing included, such as the double space before one closing
// brace.
TEST_F(ProductImagesApiDataTest, DocumentsAsTheStoreIsAsked)
{
    EXPECT_EQ(TModelProductImagesApiData::GetDeleteDocument(),
              "mutation productDeleteImages($id: ID!, $imageIds: [ID!]!) { productDeleteImages(id: "
              "$id, imageIds: $imageIds) { deletedImageIds product { ...ProductData } userErrors { "
              "field message } } }\nfragment ProductData on Product { id title status productType "
              "vendor images(first: 20) { edges { node { id altText width height originalSrc "
              "transformedSrc(maxWidth: 300, maxHeight: 300)  } } } createdAt updatedAt "
              "publishedAt }");
    EXPECT_EQ(TProductAppendImagesMutation::GetStagedUploadsDocument(),
              "mutation stagedUploadsCreate($input: [StagedUploadInput!]!) { "
              "stagedUploadsCreate(input: $input) { stagedTargets { resourceUrl url parameters { "
              "name value } } userErrors { field message } } }");
    EXPECT_EQ(TProductAppendImagesMutation::GetAppendImagesDocument(),
              "mutation productAppendImages($input: ProductAppendImagesInput!) { "
              "productAppendImages(input: $input) { newImages { id altText width height "
              "originalSrc } userErrors { field message } } }");
}

TEST_F(ProductImagesApiDataTest, ImageTypesByExtension)
{
    // Case is ignored and only the last extension counts. a.b.jpeg is JPEG, while archive.png.zip
    // and a bare "png" have no type; an unknown extension gives an empty string.
    const QList<QPair<QString, QString>> cases {
        {"/photos/crate.png", "image/png"},
        {"Crate.JPG", "image/jpeg"},
        {"a.b.jpeg", "image/jpeg"},
        {"spin.gif", "image/gif"},
        {"x.webp", "image/webp"},
        {"phone.heic", "image/heic"},
        {"photo.xyz9", ""},
        {"notes.txt", ""},
        {"png", ""},
        {"archive.png.zip", ""},
    };
    for (const auto& [file, type] : cases)
        EXPECT_EQ(TProductAppendImagesMutation::ImageMimeType(file), type) << file.toStdString();
}

TEST_F(ProductImagesApiDataTest, RemovingSendsTheIdsAndReportsWhatTheStoreDeleted)
{
    // An empty or blank product id, or an empty id list, sends nothing; only the last two calls
    // reach the store.
    FModel->RemoveImage(TShopifyID(), {FakeCatalogue::imageId(600101)});
    FModel->RemoveImage(TShopifyID(" "), {FakeCatalogue::imageId(600101)});
    FModel->RemoveImage(FakeCatalogue::productId(1001), {});
    // The store refuses the first deletion: the event still comes, with no ids.
    store().scriptUserErrors("productDeleteImages",
                             {QJsonObject {{"field", QJsonArray {"imageIds"}}, {"message", "No"}}});
    // The scripted user error applies to this first request that reaches the store.
    FModel->RemoveImage(FakeCatalogue::productId(1001), {FakeCatalogue::imageId(600102)});
    FModel->RemoveImage(FakeCatalogue::productId(1001),
                        {FakeCatalogue::imageId(600103), FakeCatalogue::imageId(600101)});
    Send();

    const QList<QJsonObject> sent = Requests("productDeleteImages");
    ASSERT_EQ(sent.size(), 2);
    // The second request's variables carry the product id and the image ids in the order given.
    EXPECT_EQ(QJsonDocument::fromJson(sent[1]["body"].toString().toUtf8())["variables"].toObject(),
              (QJsonObject {
                  {"id", FakeCatalogue::productId(1001)},
                  {"imageIds",
                   QJsonArray {FakeCatalogue::imageId(600103), FakeCatalogue::imageId(600101)}}}));
    // The refused deletion still fires the event, with an empty list; the second reports both ids.
    EXPECT_EQ(FDeleted,
              (QList<QStringList> {
                  {}, {FakeCatalogue::imageId(600103), FakeCatalogue::imageId(600101)}}));
    // The user error's message is what the error handler receives.
    EXPECT_EQ(Errors(), QStringList {"No"});
}

TEST_F(ProductImagesApiDataTest, TwoFilesAreUploadedInOrderAndBothAppended)
{
    FModel->AddImages(ImagesProduct, {ImageFile("front.png"), ImageFile("side.jpg")});
    Send();

    const TAddTrace trace = Trace();
    // Each file is staged with its name, POST, the type from its extension and the product image
    // resource; no file size is sent.
    EXPECT_EQ(trace.StagedInputs,
              (QJsonArray {QJsonObject {{"filename", "front.png"},
                                        {"httpMethod", "POST"},
                                        {"mimeType", "image/png"},
                                        {"resource", "PRODUCT_IMAGE"}},
                           QJsonObject {{"filename", "side.jpg"},
                                        {"httpMethod", "POST"},
                                        {"mimeType", "image/jpeg"},
                                        {"resource", "PRODUCT_IMAGE"}}}))
        << "no fileSize";
    // Keys are numbered in the order the files were given, and both the uploads and the append
    // keep that order.
    const QStringList keys {Key(1, "front.png"), Key(2, "side.jpg")};
    EXPECT_EQ(trace.UploadedKeys, keys);
    EXPECT_EQ(trace.AppendedSources, keys);
    EXPECT_TRUE(store().neverUploadedKeys().isEmpty());
    // One finish event for the batch, with both new image ids.
    EXPECT_EQ(
        FAdded,
        (QList<QStringList> {{FakeCatalogue::imageId(700001), FakeCatalogue::imageId(700002)}}));
    EXPECT_TRUE(Errors().isEmpty()) << Errors().join('\n').toStdString();

    // The uploads go to the staged targets without the store's credentials.
    int uploads = 0;
    // Requests on the staged-uploads path are the file uploads; none may carry the store's token
    // in a header or in its body.
    for (const QJsonObject& entry : store().requestLog()) {
        if (entry["path"].toString() != "/staged-uploads/")
            continue;
        ++uploads;
        EXPECT_FALSE(entry["headers"].toObject().contains("x-shopify-access-token"));
        EXPECT_FALSE(entry["headers"].toObject().contains("authorization"));
        EXPECT_FALSE(entry["body"].toString().contains(store().token()));
    }
    EXPECT_EQ(uploads, 2);
    for (const QJsonValue& upload : store().uploadsStatus()["uploads"].toArray())
        EXPECT_EQ(upload["problems"].toArray(), QJsonArray {});
}

TEST_F(ProductImagesApiDataTest, OnlyTheFilesThatArrivedAreAppended)
{
    struct TCase
    {
        const char* Name;
        QList<FakeUploadTarget> Targets;
        int MaxTargets;
        QStringList Appended; // file names of the appended keys, by target number
        QString ReportedFile; // named in the report of what was not uploaded
    };
    // Each case changes how the store's upload targets behave. It gives the keys expected in the
    // append and the file named in the single error.
    const QList<TCase> cases {
        {"the second upload refused", {{}, {403, false}}, -1, {"1:a.png"}, "b.png (403 Forbidden)"},
        {"the first target without a URL", {{201, true}, {}}, -1, {"2:b.png"}, "a.png"},
        {"one target for two files", {}, 1, {"1:a.png"}, "b.png"},
        {"every upload refused", {{403, false}, {500, false}}, -1, {}, "a.png (403 Forbidden)"},
    };
    for (const TCase& test : cases) {
        SCOPED_TRACE(test.Name);
        // Each case starts from a reset store, a cleared record and a fresh core, so key numbers
        // begin again at 1.
        store().reset();
        FAdded.clear();
        {
            const std::lock_guard lock(FErrorsLock);
            FErrors.clear();
        }
        NewCore();
        store().configureUploads(test.Targets, test.MaxTargets);

        FModel->AddImages(ImagesProduct, {ImageFile("a.png"), ImageFile("b.png")});
        Send();

        QStringList expected;
        for (const QString& entry : test.Appended)
            expected.append(Key(entry.section(':', 0, 0).toInt(), entry.section(':', 1)));
        EXPECT_EQ(Trace().AppendedSources, expected);
        EXPECT_TRUE(store().neverUploadedKeys().isEmpty());
        // The finish event follows only an append, so there is none when no file arrived.
        EXPECT_EQ(FAdded.size(), expected.isEmpty() ? 0 : 1)
            << "the finish event follows an append";
        ASSERT_EQ(Errors().size(), 1) << Errors().join('\n').toStdString();
        EXPECT_TRUE(Errors().first().startsWith("Not uploaded: "));
        // A refused upload is named with its status, for example "b.png (403 Forbidden)".
        EXPECT_TRUE(Errors().first().contains(test.ReportedFile)) << Errors().first().toStdString();
    }
}

TEST_F(ProductImagesApiDataTest, AFileOfUnknownTypeIsLeftOutAndNamed)
{
    // The first batch keeps crate.png and drops notes.xyz9. The second has no file of a known
    // type, so it is never staged.
    FModel->AddImages(ImagesProduct, {ImageFile("notes.xyz9"), ImageFile("crate.png")});
    FModel->AddImages(ImagesProduct, {ImageFile("a.txt"), ImageFile("b")});
    Send();

    const TAddTrace trace = Trace();
    ASSERT_EQ(trace.StagedInputs.size(), 1) << "a batch with nothing to send asks nothing";
    EXPECT_EQ(trace.StagedInputs[0]["filename"].toString(), "crate.png");
    EXPECT_EQ(trace.AppendedSources, QStringList {Key(1, "crate.png")});
    EXPECT_EQ(FAdded.size(), 1);
    // Each batch names its dropped files in one message, joined with ", ".
    EXPECT_EQ(Errors(),
              (QStringList {"Not uploaded, not a PNG, JPEG, GIF, WebP or HEIC image: notes.xyz9",
                            "Not uploaded, not a PNG, JPEG, GIF, WebP or HEIC image: a.txt, b"}));
}

TEST_F(ProductImagesApiDataTest, AFileThatCannotBeReadIsNamed)
{
    // gone.png is never written, yet it still takes target 1, so here.png is appended under key 2.
    FModel->AddImages(ImagesProduct, {FFiles.filePath("gone.png"), ImageFile("here.png")});
    Send();

    EXPECT_EQ(Trace().AppendedSources, QStringList {Key(2, "here.png")});
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors().first().startsWith("Not uploaded: gone.png ("))
        << Errors().first().toStdString();
}

TEST_F(ProductImagesApiDataTest, ARefusedAppendIsReportedAndStillFinishes)
{
    store().scriptUserErrors(
        "productAppendImages",
        {QJsonObject {{"field", QJsonArray {"images"}}, {"message", "Image URL is invalid"}}});
    FModel->AddImages(ImagesProduct, {ImageFile("a.png")});
    Send();

    // The refused append still fires the finish event, with no new image.
    EXPECT_EQ(FAdded, QList<QStringList> {{}}) << "the finish event carries no new image";
    EXPECT_EQ(Errors(),
              QStringList {"The uploaded images could not be added to the product: "
                           "Image URL is invalid"});
}

TEST_F(ProductImagesApiDataTest, ARefusedStagingIsReportedAndSendsNothingElse)
{
    // Staging fails with status 500, so no upload or append follows.
    store().queueFault(FakeFault::status(500));
    FModel->AddImages(ImagesProduct, {ImageFile("a.png")});
    Send();

    EXPECT_EQ(Requests("stagedUploadsCreate").size(), 1);
    EXPECT_TRUE(Requests("productAppendImages").isEmpty());
    EXPECT_TRUE(store().uploadsStatus()["uploads"].toArray().isEmpty());
    EXPECT_TRUE(FAdded.isEmpty());
    EXPECT_EQ(Errors(),
              QStringList {"The store gave no upload targets, no image was uploaded: "
                           "StatusCode: 500; StatusText: Internal Server Error"});
}

TEST_F(ProductImagesApiDataTest, EventsAfterTheModelIsGoneDoNothing)
{
    int calls = 0;
    // These handlers count any event that still arrives after the model is gone.
    FModel->SetOnComlate([&calls](TShopifyProductAppendImagesPayload&) { ++calls; });
    FModel->SetOnImagesDeleted([&calls](TShopifyMutation&, const QList<TShopifyID>&) { ++calls; });
    // Holding the staging answer keeps the add in flight while the model is destroyed.
    store().queueFault(FakeFault::hold("staging"));
    FModel->AddImages(ImagesProduct, {ImageFile("a.png")});
    FModel->RemoveImage(FakeCatalogue::productId(1001), {FakeCatalogue::imageId(600101)});
    ASSERT_TRUE(store().waitForHold("staging"));

    // After the model is gone, release lets the work finish; the requests still go out, but
    // neither handler may run.
    FModel.reset();
    store().release("staging");
    Send();

    EXPECT_EQ(calls, 0);
    EXPECT_EQ(Requests("productAppendImages").size(), 1) << "the work itself goes on";
    EXPECT_EQ(Requests("productDeleteImages").size(), 1);
}

// An upload target comes in the store's answer: it is held to the addresses
// an image may be downloaded from (public ones and the store's own), its
// answer to the answer size limit and the whole upload to the request time
// limit. A refused target is named with why, and nothing is appended.
TEST_F(ProductImagesApiDataTest, AnUploadTargetIsHeldToTheRuleAndLimitsOfTheStoresAnswers)
{
    // A listener on another local address that is neither public nor the store's, so no file byte
    // may reach it.
    TestHttpListener otherHost("127.0.0.2");
    TestHttpListener large;
    large.setStatus(201);
    // One byte past the 4096-byte answer limit set below.
    large.setBody(QByteArray(4097, 'x'));
    TestHttpListener silent;
    // Never answers, so only the 200 ms time limit ends the upload.
    silent.hold();
    const struct
    {
        const char* Name;
        TestHttpListener* Target;
        int TimeoutMs;
        const char* Reason;
    } cases[] = {
        {"an address neither public nor the store's", &otherHost,
         TShopifyConfig::DefaultRequestTimeoutMs,
         "Not connected to 127.0.0.2: the address is not public"},
        {"an answer past the size limit", &large, TShopifyConfig::DefaultRequestTimeoutMs,
         "The upload target's answer is larger than 4 KB"},
        {"an answer that never comes", &silent, 200, "timed out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        store().reset();
        NewCore();
        {
            const std::lock_guard lock(FErrorsLock);
            FErrors.clear();
        }
        store().queueFault(StagedAt(c.Target->url(QStringLiteral("/upload/"))));
        FModel->AddImages(ImagesProduct, {ImageFile("a.png")});
        ASSERT_TRUE(store().waitForHold("staging"));
        // The limits are set while staging is held, so they bind the upload but not the staging
        // answer itself.
        TShopifyConfig::SetMaxAnswerSize(4096);
        TShopifyConfig::SetRequestTimeoutMs(c.TimeoutMs);
        store().release("staging");
        Send();
        // Defaults are restored before the checks, so a failed assertion does not carry the limits
        // into the next case or test.
        TShopifyConfig::Reset();

        EXPECT_EQ(otherHost.count(), 0) << "nothing of the file is sent";
        EXPECT_TRUE(Requests("productAppendImages").isEmpty());
        EXPECT_TRUE(FAdded.isEmpty());
        ASSERT_EQ(Errors().size(), 1) << Errors().join('\n').toStdString();
        EXPECT_TRUE(Errors().first().startsWith("Not uploaded: a.png ("))
            << Errors().first().toStdString();
        EXPECT_TRUE(Errors().first().contains(c.Reason)) << Errors().first().toStdString();
    }
}
