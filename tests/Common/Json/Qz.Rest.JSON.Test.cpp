/*
 * Tests how TApiObject classes map to and from JSON through the field tables that QZ_JSON_OBJECT
 * and QZ_JSON_FIELDS declare. Each table names its base class, whose fields come first, and lists
 * the fields in the order they are written, with attributes for renaming, skipping, list twins,
 * kept nulls and enciphering. ToInputJson writes inputs and leaves out whatever is unset. AsJson
 * writes results, LoadFromString fills them, and both go through the same tables. The later tests
 * check the value writer, the parser, the Nullable wrapper and the pretty printer, including its
 * bounded form.
 */
#include "Qz.API.Types.h"
#include "Qz.Crypt.h"
#include "Qz.JSON.Crypt.h"
#include "Qz.JSON.h"
#include "Qz.Rest.JSON.h"

#include <QtCore/QLocale>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

enum class TSampleStatus
{
    Active,
    Archived,
    Draft,
    // Unset gets no name in the table below, so the input writer leaves out a status holding it,
    // as the nameless enumeration value case shows.
    Unset
};

} // namespace

// Names are given in declaration order, so Active reads and writes as "ACTIVE" and Draft as
// "DRAFT"; loading any other text, such as "UNKNOWN", raises an error that names the field.
QZ_JSON_ENUM(TSampleStatus, "ACTIVE", "ARCHIVED", "DRAFT");

namespace {

// An object with an id, the base of inputs and results alike.
class TSampleNode : public TApiObject
{
    // The base named here supplies the fields written ahead of this class's own; the base must
    // have a table of its own, or building this one is refused.
    QZ_JSON_OBJECT(TApiObject)

public:
    // Written as "id" through its JSONName; FHandle gets the derived name "handle", made by
    // dropping the leading F and lowering the first letter.
    QString FID;
    QString FHandle;

    // The id counts as blank after trimming, yet the top-level input writer still writes an id of
    // " ", as the blank id case shows.
    bool IsEmpty() const override { return FID.trimmed().isEmpty(); }
};

QZ_JSON_FIELDS(TSampleNode, QZ_FIELD(FID, JSONName("id")), QZ_FIELD(FHandle))

class TSampleSeoInput : public TApiObject
{
    QZ_JSON_OBJECT(TApiObject)

public:
    Nullable<QString> FTitle;
    Nullable<QString> FDescription;

    // Empty only while both optionals are null; such an object is left out when nested and writes
    // as "{}" on its own.
    bool IsEmpty() const override { return FTitle.IsNull() && FDescription.IsNull(); }
};

QZ_JSON_FIELDS(TSampleSeoInput, QZ_FIELD(FTitle), QZ_FIELD(FDescription))

class TSampleImageInput : public TApiObject
{
    QZ_JSON_OBJECT(TApiObject)

public:
    QString FAltText;
    QString FSrc;
};

// No IsEmpty override, so an image input with nothing set still appears as {} inside the images
// array.
QZ_JSON_FIELDS(TSampleImageInput, QZ_FIELD(FAltText), QZ_FIELD(FSrc))

// A mutation input with every kind of field the inputs use.
class TSampleProductInput : public TSampleNode
{
    // Deriving from TSampleNode puts "id" and "handle" before every field below in the written
    // input.
    QZ_JSON_OBJECT(TSampleNode)

public:
    Nullable<QString> FTitle;
    QString FCustomProductType;
    // -98789 is the marker for an unset integer: a field holding it is left out, while -98788 is
    // written; the 64-bit and floating fields use the same rule with their own markers.
    int FQuantity = -98789;
    qint64 FFileSize = -98789;
    double FWeight = -98765.56789;
    // Optionals are written whenever they are set, even to false, 0, empty text or the marker
    // value.
    Nullable<bool> FTaxable;
    Nullable<double> FCost;
    Nullable<int> FPosition;
    Nullable<qint64> FLegacyId;
    // A plain bool has no unset state, so it is always written, which is why Baseline holds
    // "published":false.
    bool FPublished = false;
    TSampleStatus FStatus = TSampleStatus::Unset;
    QStringList FTags;
    // JsonIsArray ties FTags to this flag: tags are written only while it is true, and then even
    // an empty list is written as [].
    bool FTagsSpecified = false;
    // Without a flag, a list is written once it has any entry, so a single empty text gives [""].
    QStringList FOptions;
    // Starts allocated; it is written only when it holds something, and a reset pointer is left
    // out as well.
    std::unique_ptr<TSampleSeoInput> FSeo = std::make_unique<TSampleSeoInput>();
    std::vector<std::unique_ptr<TSampleImageInput>> FImages;
    // JSONMarshalled(false) keeps this field out of every written input.
    QString FSecret;
};

// The order of QZ_FIELD entries is the order of members in the output, after the base's "id" and
// "handle".
QZ_JSON_FIELDS(TSampleProductInput, QZ_FIELD(FTitle), QZ_FIELD(FCustomProductType),
               QZ_FIELD(FQuantity), QZ_FIELD(FFileSize), QZ_FIELD(FWeight), QZ_FIELD(FTaxable),
               QZ_FIELD(FCost), QZ_FIELD(FPosition), QZ_FIELD(FLegacyId), QZ_FIELD(FPublished),
               QZ_FIELD(FStatus),
               QZ_FIELD(FTags, JsonIsArray(&TSampleProductInput::FTagsSpecified)),
               QZ_FIELD(FOptions), QZ_FIELD(FSeo), QZ_FIELD(FImages),
               QZ_FIELD(FSecret, JSONMarshalled(false)))

class TSampleImage : public TApiObject
{
    QZ_JSON_OBJECT(TApiObject)

public:
    QString FAltText;
    int FHeight = 0;

    // The only way to read the private field, which the table below still maps.
    QString OriginalSrc() const { return FOriginalSrc; }

private:
    QString FOriginalSrc; // private fields map as well
};

// A default image still writes {"height":0}, because AsJson keeps zero numbers but drops empty
// texts.
QZ_JSON_FIELDS(TSampleImage, QZ_FIELD(FAltText), QZ_FIELD(FHeight), QZ_FIELD(FOriginalSrc))

template <typename T> class TSampleEdge : public TApiObject
{
    QZ_JSON_OBJECT(TApiObject)

public:
    QString FCursor;
    // Starts allocated, so an edge loaded without a "node" member still has a node to read.
    std::unique_ptr<T> FNode = std::make_unique<T>();
};

// A class template takes its table through the same macro, placed after the template header.
template <typename T>
QZ_JSON_FIELDS(TSampleEdge<T>, QZ_FIELD(FCursor), QZ_FIELD(FNode))

// A result class as answers fill it.
class TSampleResult : public TSampleNode
{
    QZ_JSON_OBJECT(TSampleNode)

public:
    QString FTitle;
    int FTotal = 0;
    bool FIsGiftCard = false;
    double FWeight = 0;
    // 64-bit ids arrive as JSON text such as "9007199254740993" and are read exactly; AsJson
    // writes them back as bare numbers.
    qint64 FInventoryId = 0;
    quint64 FLegacyResourceId = 0;
    // An offset in the text is turned into UTC, so 07:06:07+02:00 becomes 05:06:07Z; a text
    // without an offset is taken as UTC, and empty text leaves the date invalid.
    QDateTime FUpdatedAt;
    // A JSON null makes it null again, and a null note is left out of AsJson.
    Nullable<QString> FNote;
    TSampleStatus FStatus = TSampleStatus::Unset;
    // Filled on load from "field" but never written; FField below is its written twin, built by
    // BeforeToJson and never filled on load.
    QStringList FFieldArray;
    QStringList FField;
    // Starts allocated; a null "featuredImage" member resets the pointer rather than clearing
    // fields.
    std::unique_ptr<TSampleImage> FFeaturedImage = std::make_unique<TSampleImage>();
    // Null by default, which AsJson writes as "location":null; loading an object member allocates
    // it.
    std::unique_ptr<TSampleImage> FLocation;
    // Null entries in "images" are dropped on load, so three entries with one null give two
    // images.
    std::vector<std::unique_ptr<TSampleImage>> FImagesArray;
    std::vector<std::unique_ptr<TSampleEdge<TSampleImage>>> FEdgesArray;

    // The list twin is built from the array before writing.
    void BeforeToJson() override { FField = FFieldArray; }
};

// JSONName("field") on the not-marshalled array and the derived name of FField let one member name
// serve both loading and writing.
QZ_JSON_FIELDS(TSampleResult, QZ_FIELD(FTitle), QZ_FIELD(FTotal), QZ_FIELD(FIsGiftCard),
               QZ_FIELD(FWeight), QZ_FIELD(FInventoryId), QZ_FIELD(FLegacyResourceId),
               QZ_FIELD(FUpdatedAt), QZ_FIELD(FNote), QZ_FIELD(FStatus),
               QZ_FIELD(FFieldArray, JSONName("field"), JSONMarshalled(false)),
               QZ_FIELD(FField, JsonGenericListReflect()), QZ_FIELD(FFeaturedImage),
               QZ_FIELD(FLocation), QZ_FIELD(FImagesArray, JSONName("images")),
               QZ_FIELD(FEdgesArray, JSONName("edges")))

// A plain node list: a null entry stands for an id the store does not know.
class TSampleNodes : public TApiObject
{
    QZ_JSON_OBJECT(TApiObject)

public:
    std::vector<std::unique_ptr<TSampleImage>> FNodesArray;
};

// JsonKeepNulls keeps null entries in place on load, and AsJson writes them back as null.
QZ_JSON_FIELDS(TSampleNodes, QZ_FIELD(FNodesArray, JSONName("nodes"), JsonKeepNulls()))

// Which field a member fills when loading.
class TPrecedence : public TApiObject
{
    QZ_JSON_OBJECT(TApiObject)

public:
    QString FAlpha; // derived name only
    QString FBravo; // JSONName "charlie", not marshalled
    QString FCharlie; // its derived name is another field's JSONName
    QString FDelta; // JSONName "shared"
    QString FEcho; // JSONName "shared", declared later
    QString FFoxtrot; // JSONName "fox"
    QString FGolf; // not marshalled, no JSONName
    QStringList FHotelArray; // JSONName "hotel", not marshalled
    QStringList FHotel; // written twin of the array
    QStringList FIndia; // written twin with a JSONName of its own

    // Collects each field as text, joining lists with commas, and keeps only the non-empty ones,
    // so a test can compare exactly which fields a load filled.
    QMap<QString, QString> Filled() const
    {
        const QMap<QString, QString> all {
            {QStringLiteral("FAlpha"), FAlpha},
            {QStringLiteral("FBravo"), FBravo},
            {QStringLiteral("FCharlie"), FCharlie},
            {QStringLiteral("FDelta"), FDelta},
            {QStringLiteral("FEcho"), FEcho},
            {QStringLiteral("FFoxtrot"), FFoxtrot},
            {QStringLiteral("FGolf"), FGolf},
            {QStringLiteral("FHotelArray"), FHotelArray.join(u',')},
            {QStringLiteral("FHotel"), FHotel.join(u',')},
            {QStringLiteral("FIndia"), FIndia.join(u',')},
        };
        // A QMap iterates in key order, so two results with the same filled fields compare equal
        // whatever the table order.
        QMap<QString, QString> filled;
        for (auto it = all.begin(); it != all.end(); ++it) {
            if (!it.value().isEmpty())
                filled.insert(it.key(), it.value());
        }
        return filled;
    }
};

// The names clash on purpose; the LoadPrecedence cases show which field each member name reaches.
QZ_JSON_FIELDS(TPrecedence, QZ_FIELD(FAlpha),
               QZ_FIELD(FBravo, JSONName("charlie"), JSONMarshalled(false)), QZ_FIELD(FCharlie),
               QZ_FIELD(FDelta, JSONName("shared")), QZ_FIELD(FEcho, JSONName("shared")),
               QZ_FIELD(FFoxtrot, JSONName("fox")), QZ_FIELD(FGolf, JSONMarshalled(false)),
               QZ_FIELD(FHotelArray, JSONName("hotel"), JSONMarshalled(false)),
               QZ_FIELD(FHotel, JsonGenericListReflect()),
               QZ_FIELD(FIndia, JSONName("india"), JsonGenericListReflect()))

const QString Baseline = QStringLiteral(R"({"published":false})");

} // namespace

// Covers escaping, surrogate pairs, 64-bit exactness, optionals holding false or 0, list entries
// that are empty text, nested objects, arrays of objects and a field that is never written, all in
// one exact string.
TEST(JsonMappingTest, RichInputSerialisesToExactBytes)
{
    TSampleProductInput input;
    input.FID = QStringLiteral("gid://shopify/Product/1");
    input.FHandle = QStringLiteral("caf\u00E9-mug");
    input.FTitle = QStringLiteral("Caf\u00E9 \U0001F600");
    // A single blank is not empty text, so it is written.
    input.FCustomProductType = QStringLiteral(" ");
    input.FQuantity = -98788;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold; the exact digits show the value
    // never passes through a double.
    input.FFileSize = 9007199254740993LL;
    input.FWeight = 1.5;
    input.FTaxable = false;
    input.FCost = 0.0;
    input.FPosition = -98789; // the marker does not apply to optional values
    input.FPublished = true;
    input.FStatus = TSampleStatus::Draft;
    // An empty text inside a set list is kept and written as "".
    input.FTags = {QStringLiteral("a"), QString()};
    input.FTagsSpecified = true;
    input.FOptions = {QString()};
    // The quote and the backslash must come out escaped as \" and \\.
    input.FSeo->FTitle = QStringLiteral("T\"q\\");
    input.FImages.push_back(std::make_unique<TSampleImageInput>());
    input.FImages.back()->FAltText = QStringLiteral("A");
    input.FImages.back()->FSrc = QStringLiteral("s");
    // This second image has nothing set and is written as {}.
    input.FImages.push_back(std::make_unique<TSampleImageInput>());
    input.FSecret = QStringLiteral("never written");

    // Member order follows the table, with the base's fields first and the nested seo object
    // reduced to its one set optional.
    EXPECT_EQ(
        input.ToInputJson(),
        QStringLiteral(R"({"id":"gid://shopify/Product/1","handle":"caf\u00E9-mug",)"
                       R"("title":"Caf\u00E9 \uD83D\uDE00","customProductType":" ",)"
                       R"("quantity":-98788,"fileSize":9007199254740993,"weight":1.5,)"
                       R"("taxable":false,"cost":0,"position":-98789,"published":true,)"
                       R"("status":"DRAFT","tags":["a",""],"options":[""],)"
                       R"("seo":{"title":"T\"q\\"},"images":[{"altText":"A","src":"s"},{}]})"));
}

TEST(JsonMappingTest, InputLeavesOutWhatWasNotSet)
{
    // The next double from the marker toward zero; it must be written, so the marker check is an
    // exact comparison, and the expected text uses the shortest form that reads back to the same
    // double.
    const double nextToMarker = std::nextafter(-98765.56789, 0.0);
    struct Case
    {
        const char* name;
        std::function<void(TSampleProductInput&)> change;
        QString expected;
    };
    // Each change starts from a default input, whose only written member is "published".
    const Case cases[] = {
        {"nothing set", [](auto&) {}, Baseline},
        {"integer marker", [](auto& AI) { AI.FQuantity = -98789; }, Baseline},
        {"integer next to marker", [](auto& AI) { AI.FQuantity = -98788; },
         QStringLiteral(R"({"quantity":-98788,"published":false})")},
        {"64-bit marker", [](auto& AI) { AI.FFileSize = -98789; }, Baseline},
        {"64-bit zero", [](auto& AI) { AI.FFileSize = 0; },
         QStringLiteral(R"({"fileSize":0,"published":false})")},
        {"float marker", [](auto& AI) { AI.FWeight = -98765.56789; }, Baseline},
        {"float next to marker", [=](auto& AI) { AI.FWeight = nextToMarker; },
         QStringLiteral(R"({"weight":%1,"published":false})")
             .arg(QString::number(nextToMarker, 'g', QLocale::FloatingPointShortest))},
        {"empty text", [](auto& AI) { AI.FCustomProductType = QString(); }, Baseline},
        {"empty-text marker",
         [](auto& AI) { AI.FCustomProductType = QStringLiteral("|EMPTY_STR|"); }, Baseline},
        {"marker with a blank",
         [](auto& AI) { AI.FCustomProductType = QStringLiteral("|EMPTY_STR| "); },
         QStringLiteral(R"({"customProductType":"|EMPTY_STR| ","published":false})")},
        {"blank id", [](auto& AI) { AI.FID = QStringLiteral(" "); },
         QStringLiteral(R"({"id":" ","published":false})")},
        {"optional text set empty", [](auto& AI) { AI.FTitle = QString(); },
         QStringLiteral(R"({"title":"","published":false})")},
        {"optional text cleared",
         [](auto& AI) {
             // Setting and then clearing leaves the optional null, so nothing is written.
             AI.FTitle = QStringLiteral("x");
             AI.FTitle.Clear();
         },
         Baseline},
        {"optional Boolean false", [](auto& AI) { AI.FTaxable = false; },
         QStringLiteral(R"({"taxable":false,"published":false})")},
        {"optional from null pointer",
         [](auto& AI) { AI.FLegacyId = static_cast<const qint64*>(nullptr); }, Baseline},
        {"tags flag clear with tags", [](auto& AI) { AI.FTags = {QStringLiteral("a")}; }, Baseline},
        {"tags flag set, no tags", [](auto& AI) { AI.FTagsSpecified = true; },
         QStringLiteral(R"({"published":false,"tags":[]})")},
        {"tags flag set with tags",
         [](auto& AI) {
             // The flag and the list can be set in either order; only the flag decides whether
             // "tags" is written.
             AI.FTagsSpecified = true;
             AI.FTags = {QStringLiteral("b")};
         },
         QStringLiteral(R"({"published":false,"tags":["b"]})")},
        {"empty list", [](auto& AI) { AI.FOptions.clear(); }, Baseline},
        {"empty nested object", [](auto& AI) { AI.FSeo->FDescription.Clear(); }, Baseline},
        {"absent nested object", [](auto& AI) { AI.FSeo.reset(); }, Baseline},
        {"nested object set", [](auto& AI) { AI.FSeo->FDescription = QStringLiteral("d"); },
         QStringLiteral(R"({"published":false,"seo":{"description":"d"}})")},
        {"nameless enumeration value", [](auto& AI) { AI.FStatus = TSampleStatus::Unset; },
         Baseline},
        {"enumeration value", [](auto& AI) { AI.FStatus = TSampleStatus::Active; },
         QStringLiteral(R"({"published":false,"status":"ACTIVE"})")},
        {"not marshalled", [](auto& AI) { AI.FSecret = QStringLiteral("s"); }, Baseline},
    };
    // A fresh input per case keeps one change from leaking into the next.
    for (const Case& c : cases) {
        TSampleProductInput input;
        c.change(input);
        EXPECT_EQ(input.ToInputJson(), c.expected) << c.name;
    }

    TSampleSeoInput allUnset;
    // With both optionals null the converter writes an empty object instead of omitting it.
    EXPECT_EQ(TQzJsonConverter::ObjectToJson(&allUnset), QStringLiteral("{}"));
}

TEST(JsonMappingTest, ConverterToleratesNullArguments)
{
    TSampleSeoInput seo;
    seo.FTitle = QStringLiteral("t");
    TJsonValue target = TJsonValue::Object();
    // A null source leaves the target untouched, and a null target is ignored without raising.
    TQzJsonConverter::ObjectToJson(nullptr, &target);
    TQzJsonConverter::ObjectToJson(&seo, nullptr);
    EXPECT_EQ(target.Count(), 0);
    EXPECT_EQ(TQzJsonConverter::ObjectToJson(nullptr), QStringLiteral("{}"));

    // Members are added after those already present.
    target.Add(QStringLiteral("first"), 1);
    // Members are appended after "first" in insertion order, not merged or sorted.
    TQzJsonConverter::ObjectToJson(&seo, &target);
    EXPECT_EQ(target.ToJsonString(), QStringLiteral(R"({"first":1,"title":"t"})"));
}

TEST(JsonMappingTest, LoadPrecedence)
{
    struct Case
    {
        const char* member;
        const char* field; // empty: no field is filled
    };
    // An empty field text means the member fills nothing, so Filled must come back empty.
    const Case cases[] = {
        {"alpha", "FAlpha"},
        {"Alpha", ""}, // names match exactly
        {"charlie", "FBravo"}, // JSONName first, also when not marshalled
        {"bravo", ""}, // a field with a JSONName is not filled by its derived name
        {"shared", "FEcho"}, // the last declared of two fields with that JSONName
        {"delta", ""},
        {"fox", "FFoxtrot"},
        {"foxtrot", ""},
        {"golf", ""}, // not marshalled and no JSONName
        {"hotel", "FHotelArray"},
        {"hotelArray", ""},
        {"india", ""}, // list twins are never filled
    };
    for (const Case& c : cases) {
        const QString member = QString::fromLatin1(c.member);
        // The hotel members and india name list fields, so they get an array value; every other
        // member gets a string.
        const bool list = member.startsWith(u"hotel") || member == u"india";
        TPrecedence object;
        object.LoadFromString(
            QStringLiteral("{\"%1\":%2}")
                .arg(member, list ? QStringLiteral("[\"v\"]") : QStringLiteral("\"v\"")));
        QMap<QString, QString> expected;
        // The first character tells an empty field text from a field name.
        if (*c.field)
            expected.insert(QString::fromLatin1(c.field), QStringLiteral("v"));
        EXPECT_EQ(object.Filled(), expected) << c.member;
    }
}

// A default result drops empty texts, empty lists, the null note, the invalid date and the
// nameless status, but writes zero numbers, false, the allocated image and the null location.
TEST(JsonMappingTest, AsJsonLeavesOutEmptyTextsAndArrays)
{
    TSampleResult result;
    EXPECT_EQ(
        result.AsJson(),
        QStringLiteral(R"({"total":0,"isGiftCard":false,"weight":0,"inventoryId":0,)"
                       R"("legacyResourceId":0,"featuredImage":{"height":0},"location":null})"));
}

TEST(JsonMappingTest, LoadsEveryKindAndWritesItBackInDeclarationOrder)
{
    // The ids come as text, the date carries an offset, one image entry is null and an unknown
    // member must be ignored without an error.
    const QString answer = QStringLiteral(R"({
        "id": "gid://shopify/Product/7", "handle": "mug", "title": "Mug \u00E9",
        "total": 12, "isGiftCard": true, "weight": 0.25,
        "inventoryId": "9007199254740993", "legacyResourceId": "7712345678901",
        "updatedAt": "2022-03-04T07:06:07+02:00", "note": "n", "status": "ARCHIVED",
        "field": ["input", "title"],
        "featuredImage": {"altText": "alt", "height": 480, "originalSrc": "https://x/a.png"},
        "location": {"height": 3},
        "images": [{"altText": "one"}, null, {"altText": "two"}],
        "edges": [{"cursor": "c1", "node": {"height": 1}}],
        "unknownMember": {"ignored": true}
    })");
    TSampleResult result;
    result.LoadFromString(answer);

    EXPECT_EQ(result.FID, QStringLiteral("gid://shopify/Product/7"));
    EXPECT_EQ(result.FTitle, QStringLiteral("Mug \u00E9"));
    EXPECT_EQ(result.FTotal, 12);
    EXPECT_TRUE(result.FIsGiftCard);
    EXPECT_DOUBLE_EQ(result.FWeight, 0.25);
    EXPECT_EQ(result.FInventoryId, 9007199254740993LL);
    EXPECT_EQ(result.FLegacyResourceId, 7712345678901u);
    // The +02:00 offset is folded into the time, so 07:06:07 becomes 05:06:07 in UTC.
    EXPECT_EQ(result.FUpdatedAt, QDateTime(QDate(2022, 3, 4), QTime(5, 6, 7), Qt::UTC));
    EXPECT_EQ(result.FUpdatedAt.timeSpec(), Qt::UTC);
    EXPECT_EQ(result.FNote.Value(), QStringLiteral("n"));
    EXPECT_EQ(result.FStatus, TSampleStatus::Archived);
    EXPECT_EQ(result.FFieldArray, QStringList({QStringLiteral("input"), QStringLiteral("title")}));
    // The list twin stays empty on load; only FFieldArray takes "field".
    EXPECT_TRUE(result.FField.isEmpty());
    EXPECT_EQ(result.FFeaturedImage->FHeight, 480);
    ASSERT_TRUE(result.FLocation);
    EXPECT_EQ(result.FLocation->FHeight, 3);
    // Three entries with one null give two images, so the second kept image is "two".
    ASSERT_EQ(result.FImagesArray.size(), 2u);
    EXPECT_EQ(result.FImagesArray[1]->FAltText, QStringLiteral("two"));
    ASSERT_EQ(result.FEdgesArray.size(), 1u);
    EXPECT_EQ(result.FEdgesArray[0]->FNode->FHeight, 1);

    // The written text has the ids as bare numbers, the date in UTC with milliseconds and Z, and
    // each image with its zero height.
    const QString written = result.AsJson();
    EXPECT_EQ(
        written,
        QStringLiteral(
            R"({"id":"gid://shopify/Product/7","handle":"mug","title":"Mug \u00E9",)"
            R"("total":12,"isGiftCard":true,"weight":0.25,"inventoryId":9007199254740993,)"
            R"("legacyResourceId":7712345678901,"updatedAt":"2022-03-04T05:06:07.000Z",)"
            R"("note":"n","status":"ARCHIVED","field":["input","title"],)"
            R"("featuredImage":{"altText":"alt","height":480,"originalSrc":"https://x/a.png"},)"
            R"("location":{"height":3},"images":[{"altText":"one","height":0},)"
            R"({"altText":"two","height":0}],"edges":[{"cursor":"c1","node":{"height":1}}]})"));

    // What AsJson wrote reads back into the same object (the cache stores it so).
    TSampleResult reread;
    // Loading the written text and writing again must give the same bytes, so AsJson output is a
    // valid load input.
    reread.LoadFromString(written);
    EXPECT_EQ(reread.AsJson(), written);
}

TEST(JsonMappingTest, LoadingNullsAndMissingMembers)
{
    TSampleResult result;
    // Values set beforehand show which members a load changes and which it leaves alone.
    result.FTitle = QStringLiteral("kept");
    result.FLocation = std::make_unique<TSampleImage>();
    result.FNote = QStringLiteral("note");
    result.LoadFromString(QStringLiteral(
        R"({"featuredImage": null, "location": null, "note": null, "field": null, "total": null})"));
    EXPECT_EQ(result.FTitle, QStringLiteral("kept")); // no member: the value stays
    EXPECT_FALSE(result.FFeaturedImage); // null: the object is gone
    EXPECT_FALSE(result.FLocation);
    EXPECT_TRUE(result.FNote.IsNull());
    // A null for a plain integer raises no error and the total reads 0.
    EXPECT_EQ(result.FTotal, 0);

    // Dates without an offset are taken as UTC; an empty date text is no date.
    result.LoadFromString(QStringLiteral(R"({"updatedAt": "2022-03-04T05:06:07"})"));
    EXPECT_EQ(result.FUpdatedAt, QDateTime(QDate(2022, 3, 4), QTime(5, 6, 7), Qt::UTC));
    result.LoadFromString(QStringLiteral(R"({"updatedAt": ""})"));
    EXPECT_FALSE(result.FUpdatedAt.isValid());

    // 64-bit numbers arrive as text; the full unsigned range reads exactly.
    result.LoadFromString(QStringLiteral(R"({"legacyResourceId": "18446744073709551615",)"
                                         R"( "inventoryId": "-9223372036854775808"})"));
    EXPECT_EQ(result.FLegacyResourceId, std::numeric_limits<quint64>::max());
    EXPECT_EQ(result.FInventoryId, std::numeric_limits<qint64>::min());
}

TEST(JsonMappingTest, ValueThatDoesNotFitNamesItsField)
{
    struct Case
    {
        QString json;
        QString field;
    };
    const Case cases[] = {
        {QStringLiteral(R"({"total": "abc"})"), QStringLiteral("FTotal")},
        {QStringLiteral(R"({"total": 3000000000})"), QStringLiteral("FTotal")},
        {QStringLiteral(R"({"total": 1.5})"), QStringLiteral("FTotal")},
        {QStringLiteral(R"({"total": 1e20})"), QStringLiteral("FTotal")},
        {QStringLiteral(R"({"isGiftCard": "yes"})"), QStringLiteral("FIsGiftCard")},
        {QStringLiteral(R"({"isGiftCard": 0.5})"), QStringLiteral("FIsGiftCard")},
        {QStringLiteral(R"({"isGiftCard": "-1"})"), QStringLiteral("FIsGiftCard")},
        {QStringLiteral(R"({"title": {}})"), QStringLiteral("FTitle")},
        {QStringLiteral(R"({"status": "UNKNOWN"})"), QStringLiteral("FStatus")},
        {QStringLiteral(R"({"updatedAt": "yesterday"})"), QStringLiteral("FUpdatedAt")},
        {QStringLiteral(R"({"images": {}})"), QStringLiteral("FImagesArray")},
        {QStringLiteral(R"({"featuredImage": {"height": "x"}})"), QStringLiteral("FHeight")},
    };
    for (const Case& c : cases) {
        TSampleResult result;
        try {
            result.LoadFromString(c.json);
            // Reaching this line means the load raised nothing for a bad value.
            ADD_FAILURE() << "no error for " << c.json.toStdString();
        } catch (const EJSONException& e) {
            // The message is checked for the C++ member name, not the JSON member name.
            EXPECT_THAT(e.Message().toStdString(), testing::HasSubstr(c.field.toStdString()))
                << c.json.toStdString();
        }
    }
}

TEST(JsonMappingTest, LoadingTakesWhatStoresSend)
{
    struct Case
    {
        const char* json;
        int total;
        bool isGiftCard;
    };
    const Case cases[] = {
        {R"({"total": 12.0, "isGiftCard": true})", 12, true},
        {R"({"total": -3.0, "isGiftCard": 1})", -3, true},
        {R"({"total": 2e3, "isGiftCard": 0})", 2000, false},
        // A flag that arrives as an id is set unless the id is 0.
        {R"({"isGiftCard": "7712345678901"})", 0, true},
        {R"({"isGiftCard": "0"})", 0, false},
    };
    for (const Case& c : cases) {
        TSampleResult result;
        result.LoadFromString(QString::fromUtf8(c.json));
        EXPECT_EQ(result.FTotal, c.total) << c.json;
        EXPECT_EQ(result.FIsGiftCard, c.isGiftCard) << c.json;
    }

    // Lists of objects drop null entries unless they keep them; kept ones are
    // written back as null.
    TSampleResult result;
    // The leading null is dropped, leaving the one image.
    result.LoadFromString(QStringLiteral(R"({"images": [null, {"altText": "one"}]})"));
    EXPECT_EQ(result.FImagesArray.size(), 1u);
    TSampleNodes nodes;
    // The same shape kept by JsonKeepNulls leaves a null pointer at index 1.
    nodes.LoadFromString(QStringLiteral(R"({"nodes": [{"altText": "one"}, null]})"));
    ASSERT_EQ(nodes.FNodesArray.size(), 2u);
    EXPECT_EQ(nodes.FNodesArray[1], nullptr);
    EXPECT_EQ(nodes.AsJson(), QStringLiteral(R"({"nodes":[{"altText":"one","height":0},null]})"));
}

TEST(JsonMappingTest, TextThatIsNotAJsonObjectRaises)
{
    TSampleResult result;
    // A cut-off text, a top-level array and an empty text all fail before any field is touched.
    EXPECT_THROW(result.LoadFromString(QStringLiteral("{\"title\":")), EJSONParseException);
    EXPECT_THROW(result.LoadFromString(QStringLiteral("[1]")), EJSONParseException);
    EXPECT_THROW(result.LoadFromString(QString()), EJSONParseException);
}

namespace {

// A derived class that forgot to declare its own table would lose its fields.
class TForgetful : public TSampleImage
{
public:
    QString FExtra;
};

// Listing the same field twice in one table is refused when the table is built.
class TMappedTwice : public TApiObject
{
    QZ_JSON_OBJECT(TApiObject)

public:
    QString FName;
};

QZ_JSON_FIELDS(TMappedTwice, QZ_FIELD(FName), QZ_FIELD(FName))

// The base named in QZ_JSON_OBJECT has no table of its own.
class TOnForgetful : public TForgetful
{
    QZ_JSON_OBJECT(TForgetful)

public:
    QString FMore;
};

QZ_JSON_FIELDS(TOnForgetful, QZ_FIELD(FMore))

} // namespace

TEST(JsonMappingTest, MisdeclaredTablesAreRefused)
{
    TForgetful forgetful;
    // Both writing and loading refuse a class that has no table of its own.
    EXPECT_THROW(forgetful.AsJson(), EJSONException);
    EXPECT_THROW(forgetful.LoadFromString(QStringLiteral("{}")), EJSONException);
    // ClassJsonFields builds the table, so the refusal shows there without any object.
    EXPECT_THROW(TMappedTwice::ClassJsonFields(), EJSONException);
    EXPECT_THROW(TOnForgetful::ClassJsonFields(), EJSONException);
}

namespace {

// Counts the calls to GetCryptor so the test can prove a cryptor is fetched for every enciphered
// field each time.
int CryptorRequests = 0;

// Both directions call TCrypt with the same two fixed texts, so what EncryptString writes
// DecryptString reads back.
class TSampleCryptor : public ICryptor
{
public:
    QString EncryptString(const QString& AValue) override
    {
        return TCrypt::Encrypt(AValue, QStringLiteral("12345678"),
                               QStringLiteral("abcdefghijklmnop"));
    }
    QString DecryptString(const QString& AValue) override
    {
        return TCrypt::Decrypt(AValue, QStringLiteral("12345678"),
                               QStringLiteral("abcdefghijklmnop"));
    }
};

class TSampleCryptInterceptor : public JSONCryptFieldInterceptor
{
public:
    // Hands out a new cryptor on every call and counts the call.
    std::shared_ptr<ICryptor> GetCryptor() const override
    {
        ++CryptorRequests;
        return std::make_shared<TSampleCryptor>();
    }
};

// Shaped like a stored store connection.
class TSampleConfig : public TApiObject
{
    QZ_JSON_OBJECT(TApiObject)

public:
    QString FConfigName;
    QString FApiKey;
    QString FApiPass;
    bool FShowIDs = false;
};

// JSONCryptAttribute routes both fields through the interceptor on every write and every load.
QZ_JSON_FIELDS(TSampleConfig, QZ_FIELD(FConfigName),
               QZ_FIELD(FApiKey, JSONCryptAttribute<TSampleCryptInterceptor>()),
               QZ_FIELD(FApiPass, JSONCryptAttribute<TSampleCryptInterceptor>()),
               QZ_FIELD(FShowIDs))

} // namespace

TEST(JsonMappingTest, EncipheredFieldsAskForTheCryptorEachTime)
{
    // AsDeclared keeps the member's own case after the F, giving "ConfigName" instead of
    // "configName".
    const TJsonMarshalOptions settingsFile {TJsonNameCase::AsDeclared, true};
    TSampleConfig config;
    config.FConfigName = QStringLiteral("My Store Configuration");
    config.FApiKey = QStringLiteral("hello");
    config.FShowIDs = true;

    CryptorRequests = 0;
    // With these options the empty ApiPass is still written, enciphered, beside the enciphered
    // ApiKey.
    const QString written = TJsonMarshaller::ToJson(config, settingsFile).ToJsonString();
    EXPECT_EQ(written,
              QStringLiteral(R"({"ConfigName":"My Store Configuration",)"
                             R"("ApiKey":"M/BdBzCXiiNaIG6lUVNvKA==",)"
                             R"("ApiPass":"RNIh+g6w5N6G3TtO2G0oRQ==","ShowIDs":true})"));
    // One request per enciphered field, so two for this write.
    EXPECT_EQ(CryptorRequests, 2);

    TSampleConfig reread;
    TJsonMarshaller::Load(reread, QzParseJsonObject(written.toUtf8()), settingsFile);
    EXPECT_EQ(reread.FConfigName, config.FConfigName);
    EXPECT_EQ(reread.FApiKey, QStringLiteral("hello"));
    // The enciphered empty text reads back as empty.
    EXPECT_EQ(reread.FApiPass, QString());
    EXPECT_TRUE(reread.FShowIDs);
    // The load asks twice more, once per enciphered field; no cryptor is kept between calls.
    EXPECT_EQ(CryptorRequests, 4);

    // The input writer never sends a secret in the clear either.
    EXPECT_EQ(config.ToInputJson(),
              QStringLiteral(R"({"configName":"My Store Configuration",)"
                             R"("apiKey":"M/BdBzCXiiNaIG6lUVNvKA==","showIDs":true})"));
}

TEST(JsonMappingTest, NumbersIgnoreTheUserLocale)
{
    // Saves the default locale so it can be restored.
    const QLocale saved;
    // German uses a comma as the decimal sign, so a locale-dependent reader would misread "1.5"
    // and a writer would put out "1,5".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TSampleResult result;
    result.LoadFromString(QStringLiteral(R"({"weight": "1.5"})"));
    const QString written = result.AsJson();
    // The locale is restored before the checks so later tests run under the saved one.
    QLocale::setDefault(saved);
    EXPECT_DOUBLE_EQ(result.FWeight, 1.5);
    EXPECT_THAT(written.toStdString(), testing::HasSubstr("\"weight\":1.5"));
}

TEST(JsonMappingTest, NullableValues)
{
    Nullable<QString> text;
    EXPECT_TRUE(text.IsNull());
    EXPECT_EQ(text.ValueOrDefault(), QString());
    EXPECT_EQ(text.ValueOrDefault(QStringLiteral("d")), QStringLiteral("d"));
    try {
        // Converting a null Nullable raises EInvalidOperation instead of giving a default.
        const QString value = text;
        ADD_FAILURE() << value.toStdString();
    } catch (const EInvalidOperation& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Invalid NULL variant operation"));
    }
    text.SetValue(QStringLiteral("v"));
    EXPECT_EQ(QString(text), QStringLiteral("v"));

    const int zero = 0;
    int one = 1;
    // A non-null pointer gives a set value even when it points to 0; a null pointer gives null.
    EXPECT_FALSE(Nullable<int>(&zero).IsNull());
    EXPECT_EQ(Nullable<int>(&one).Value(), 1);
    EXPECT_TRUE(Nullable<int>(static_cast<const int*>(nullptr)).IsNull());
    EXPECT_THROW(Nullable<bool>().Value(), EInvalidOperation);
    EXPECT_EQ(Nullable<double>::Create(2.5).Value(), 2.5);
}

TEST(JsonWriterTest, KeepsInsertionOrderAndWritesPlainAscii)
{
    TJsonValue object = TJsonValue::Object();
    // The forward slash is written unescaped.
    object.Add(QStringLiteral("zeta"), QStringLiteral("a\"b\\c/d"));
    object.Add(QStringLiteral("alpha"),
               QString(QChar(0x01)) + QStringLiteral("\n\t") + QChar(0x7F)
                   + QStringLiteral("\u00E9\U0001F600"));
    // Member names are escaped the same way as values.
    object.Add(QStringLiteral("k\u00E9y"), true);
    TJsonValue numbers = TJsonValue::Array();
    // The 64-bit extremes must be written digit for digit.
    numbers.Append(std::numeric_limits<qint64>::min());
    numbers.Append(std::numeric_limits<quint64>::max());
    // 1e20 is written in full digits without an exponent, and -1.5e-7 as -0.00000015.
    numbers.Append(1e20);
    numbers.Append(1000000.0);
    numbers.Append(-1.5e-7);
    numbers.Append(-0.1);
    // NaN has no JSON form and is written as null.
    numbers.Append(std::nan(""));
    // Adding a named member to an array raises instead of turning it into an object.
    EXPECT_THROW(numbers.Add(QStringLiteral("x"), 1), EJSONException);
    object.Add(QStringLiteral("numbers"), std::move(numbers));
    // A default TJsonValue is null.
    object.Add(QStringLiteral("none"), TJsonValue());
    object.Add(QStringLiteral("empty"), TJsonValue::Object());

    EXPECT_EQ(
        object.ToJsonString(),
        QStringLiteral(R"({"zeta":"a\"b\\c/d","alpha":"\u0001\u000A\u0009)") + QChar(0x7F)
            + QStringLiteral(
                R"(\u00E9\uD83D\uDE00","k\u00E9y":true,)"
                R"("numbers":[-9223372036854775808,18446744073709551615,100000000000000000000,1000000,)"
                R"(-0.00000015,-0.1,null],)"
                R"("none":null,"empty":{}})"));
}

TEST(JsonWriterTest, ParsedValuesKeepExactIntegers)
{
    // The parser keeps 9007199254740993 exact, and the lowercase escape comes back written in
    // uppercase hex.
    const QJsonValue parsed = QzParseJson(R"({"big": 9007199254740993, "f": 2.5, "s": "\u00e9"})");
    EXPECT_EQ(TJSONAncestorHelper::HToJsonString(parsed),
              QStringLiteral(R"({"big":9007199254740993,"f":2.5,"s":"\u00E9"})"));
    // A bare scalar is accepted at the top level.
    EXPECT_EQ(QzParseJson("true"), QJsonValue(true));
    // Text left after the first value is refused.
    EXPECT_THROW(QzParseJson("1, 2"), EJSONParseException);
    // QzParseJsonObject accepts only an object at the top level.
    EXPECT_THROW(QzParseJsonObject("[]"), EJSONParseException);
}

// Each case lists the expected lines: two blanks before the top level, two more per level, no
// blank after the colon, and a newline after every line.
TEST(JsonWriterTest, PrettyPrint)
{
    struct Case
    {
        QString json;
        QStringList lines;
    };
    const Case cases[] = {
        {QStringLiteral(R"({"a":1,"b":{"c":2}})"),
         {QStringLiteral("  {"), QStringLiteral(R"(    "a":1,)"), QStringLiteral(R"(    "b":{)"),
          QStringLiteral(R"(      "c":2)"), QStringLiteral("    }"), QStringLiteral("  }")}},
        {QStringLiteral(R"({"a":[1,{"b":true}],"c":"x\u00e9"})"),
         {QStringLiteral("  {"), QStringLiteral(R"(    "a":[)"), QStringLiteral("      1,"),
          QStringLiteral("      {"), QStringLiteral(R"(        "b":true)"),
          QStringLiteral("      }"), QStringLiteral("    ],"),
          QStringLiteral(R"(    "c":"x\u00E9")"), QStringLiteral("  }")}},
        // The closing bracket stands two blanks left of the opening one.
        {QStringLiteral("[1,2]"),
         {QStringLiteral("    ["), QStringLiteral("    1,"), QStringLiteral("    2"),
          QStringLiteral("  ]")}},
        {QStringLiteral("{}"), {QStringLiteral("  {"), QStringLiteral("  }")}},
        // An answer as the store sent it: members unsorted, repeated keys and number texts kept.
        {QStringLiteral(
             R"({"shop":{"name":"Crate","id":"1"},"price":10.50,"big":1e20,"a":1,"a":-0})"),
         {QStringLiteral("  {"), QStringLiteral(R"(    "shop":{)"),
          QStringLiteral(R"(      "name":"Crate",)"), QStringLiteral(R"(      "id":"1")"),
          QStringLiteral("    },"), QStringLiteral(R"(    "price":10.50,)"),
          QStringLiteral(R"(    "big":1e20,)"), QStringLiteral(R"(    "a":1,)"),
          QStringLiteral(R"(    "a":-0)"), QStringLiteral("  }")}},
        {QStringLiteral("null"), {QStringLiteral("  null")}},
    };
    // Joins the expected lines, each followed by a newline, including the last one.
    for (const Case& c : cases) {
        QString expected;
        for (const QString& line : c.lines)
            expected += line + u'\n';
        EXPECT_EQ(TJSONAncestorHelper::PrettyPrintJSON(c.json), expected) << c.json.toStdString();
    }
    // Text that does not parse gives empty text instead of an error, and so does empty input.
    EXPECT_EQ(TJSONAncestorHelper::PrettyPrintJSON(QStringLiteral("{\"a\":")), QString());
    EXPECT_EQ(TJSONAncestorHelper::PrettyPrintJSON(QString()), QString());
    // Qt's parser decides what is JSON; texts it accepts loosely still read whole.
    EXPECT_EQ(TJSONAncestorHelper::PrettyPrintJSON(QStringLiteral("{\"a\":1}x")), QString());
    // The number text .5 is kept as written, and the unknown escape \x reads as a plain x.
    EXPECT_EQ(TJsonValue::Parse(QStringLiteral(" [\"\\x\\u00e9\\\"\", .5] ")).ToJsonString(),
              QStringLiteral(R"(["x\u00E9\"",.5])"));
    // Trailing text after a value raises here, unlike PrettyPrintJSON, which returns empty text.
    EXPECT_THROW(TJsonValue::Parse(QStringLiteral("1, 2")), EJSONParseException);
}

TEST(JsonWriterTest, PrettyPrintOfAMemberWithinABound)
{
    // The first "data" in the order written, found past strings that hold
    // brackets, quotes and escapes.
    const QByteArray answer = R"({"x":"}{\"data\"","d\u0061ta":{"s":"\ud83d\ude00 caf)"
                              "\xC3\xA9"
                              R"(","n":[1,-2.5e3,null]},"data":0})";
    const QByteArrayView data = TJSONAncestorHelper::HMemberText(answer, u"data");
    EXPECT_EQ(data,
              QByteArrayView(R"({"s":"\ud83d\ude00 caf)"
                             "\xC3\xA9"
                             R"(","n":[1,-2.5e3,null]})"));
    // A missing member and a top-level array both give a null view.
    EXPECT_TRUE(TJSONAncestorHelper::HMemberText(answer, u"missing").isNull());
    EXPECT_TRUE(TJSONAncestorHelper::HMemberText("[1]", u"data").isNull());

    // The full pretty-printed text serves as the reference for every bound below.
    const QString whole = TJSONAncestorHelper::PrettyPrintJSON(QString::fromUtf8(data));
    EXPECT_EQ(whole,
              QStringLiteral("  {\n    \"s\":\"\\uD83D\\uDE00 caf\\u00E9\",\n    \"n\":[\n      "
                             "1,\n      -2.5e3,\n      null\n    ]\n  }\n"));
    // Cut anywhere, the kept text begins the whole and the count makes up the rest.
    for (const qsizetype bound : {qsizetype(0), qsizetype(5), qsizetype(13), whole.size()}) {
        TBoundedText out(bound);
        TJSONAncestorHelper::HPrettyPrintJSON(data, out);
        EXPECT_TRUE(whole.startsWith(out.Text())) << bound;
        // The kept length and the LeftOut count together account for the full text, so no
        // character is counted twice or dropped silently.
        EXPECT_EQ(out.Text().size() + out.LeftOut() + 1, whole.size()) << bound;
        EXPECT_LE(out.Text().size(), bound);
    }
    // A surrogate pair is not cut in two.
    TBoundedText pair(1);
    // The emoji is two UTF-16 units; with room for one, neither is kept, both are counted as left
    // out, and the buffer reports full.
    pair.Append(u"\U0001F600");
    EXPECT_EQ(pair.Text(), QString());
    EXPECT_EQ(pair.LeftOut(), 2);
    EXPECT_TRUE(pair.IsFull());
}
