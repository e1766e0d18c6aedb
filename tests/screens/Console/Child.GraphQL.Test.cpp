// The GraphQL console over the fake store: what it prints for the shop,
// collections, products and nodes, the sample document it builds, what a
// failed request leaves, a large answer read while the window stays live and
// shown in part, and a picture of the console.

#include "../Common/ScreensTestSupport.h"
#include "Child.GraphQL.h"
#include "FakeStore.h"
#include "Frame.Factory.h"
#include "Frame.Progress.h"
#include "QtPrinters.h"
#include "Qz.FMX.CheckBox.h"
#include "Qz.FMX.Edit.h"
#include "Qz.Messaging.h"
#include "Qz.Threading.h"
#include "Shopify.Config.h"
#include "Shopify.Messaging.h"
#include "TestModels.h"
#include "TestShots.h"
#include "TestTempDir.h"
#include "TestWaits.h"

#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

using namespace Qt::StringLiterals;

namespace {

// The line of 45 dashes the console prints between the indented data and its readable summary;
// After takes the summary as the lines that follow it.
const QString CConsoleSeparator(45, u'-');

// Hosts a console made by the view factory in a window of fixed size, shown and exposed before the
// console's Show. Connection is the store connection the console sends through; the large-answer
// test points it at another store.
class ChildGraphQLTest : public ScreensTest
{
protected:
    ChildGraphQLTest()
    {
        // A store that failed to start is reported with its error.
        EXPECT_TRUE(Store().isRunning()) << Store().startError().toStdString();
        Store().reset();
        Window.setObjectName(u"Window"_s);
        Window.setStyleSheet(u"#Window { background: #F4F6F8; }"_s);
        Window.resize(1320, 900);
        auto* layout = new QVBoxLayout(&Window);
        layout->setContentsMargins(0, 0, 0, 0);
        Screen = TViewFactory::Create<TChildGraphQL>(&Window);
        layout->addWidget(Screen);
        Window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
        Screen->Show();
    }

    static FakeStore& Store() { return FakeStore::shared(); }

    // Finds a named child of the console. A missing one fails the test with its name and gives
    // nullptr.
    template <class T> T* Control(const QString& AName) const
    {
        T* control = Screen->findChild<T*>(AName);
        EXPECT_NE(control, nullptr) << AName.toStdString();
        return control;
    }

    // Sends ADocument with AVariables, as the user does, and waits until the
    // answer is shown.
    void Execute(const QString& ADocument, const QString& AVariables = QString()) const
    {
        // Both memos are always written, so variables of an earlier call never stay behind.
        Control<TQzMemo>(u"mQuery"_s)->setPlainText(ADocument);
        Control<TQzMemo>(u"mVariables"_s)->setPlainText(AVariables);
        ClickExecute();
        EXPECT_TRUE(WaitForAnswer());
    }
    void ClickExecute() const
    {
        QTest::mouseClick(Control<QPushButton>(u"btnExecQuery"_s), Qt::LeftButton);
    }
    // The execute button is back: the answer has been shown.
    bool WaitForAnswer() const
    {
        // The execute button is disabled while a request runs. Waits up to CTestSettleMs for it to
        // be enabled again and returns false on timeout.
        const auto* exec = Control<QPushButton>(u"btnExecQuery"_s);
        return QTest::qWaitFor([exec] { return exec->isEnabled(); }, CTestSettleMs);
    }
    // Busy means the progress frame is shown; the console must have one.
    bool Busy() const { return !Screen->findChild<TFrameProgress*>()->isHidden(); }
    void Build() const
    {
        QTest::mouseClick(Control<QPushButton>(u"btnBuildQuery"_s), Qt::LeftButton);
    }

    QStringList Lines() const
    {
        // Empty output still gives one line, an empty string.
        return Control<TQzMemo>(u"mResults"_s)->toPlainText().split(u'\n');
    }

    // The lines after the first line that is AMarker; none when it is missing.
    QStringList After(const QString& AMarker) const
    {
        const QStringList lines = Lines();
        // indexOf finds the first match only. A missing marker gives -1, is reported, and yields
        // no lines.
        const qsizetype at = lines.indexOf(AMarker);
        EXPECT_GE(at, 0) << AMarker.toStdString();
        return at < 0 ? QStringList() : lines.mid(at + 1);
    }

    // The store's answer to ADocument, as the test reads it.
    static QJsonObject StoreData(const QString& ADocument, const QJsonObject& AVariables = {})
    {
        // The test's own request for the same document, which the printed lines are compared
        // against.
        return Store().postGraphQL(ADocument, AVariables).json()[u"data"_s].toObject();
    }

    // Members are destroyed in reverse order: Window, and the console inside it, go before
    // Connection.
    TestStoreConnection Connection;
    QWidget Window;
    TChildGraphQL* Screen = nullptr;
};

TEST_F(ChildGraphQLTest, MadeByNameWithoutAViewModel)
{
    const TChildViewClass console = TChildView::GetChildViewClass(u"TChildGraphQL"_s);
    ASSERT_FALSE(console.IsEmpty());
    // The created view is deleted at the end of the test; only its title is read.
    const std::unique_ptr<TChildView> made(console.Create());
    EXPECT_EQ(made->GetViewModel(), nullptr);
    EXPECT_EQ(made->findChild<QLabel*>(u"LabelTitle"_s)->text(), u"Custom GraphQL"_s);
}

TEST_F(ChildGraphQLTest, ShopPrintsItsFourLinesAfterTheSeparator)
{
    const QString document = u"{ shop { id name email description } }"_s;
    const QJsonObject shop = StoreData(document)[u"shop"_s].toObject();
    Execute(document);

    const QStringList lines = Lines();
    // The answer as it came, then its data indented, one member a line.
    EXPECT_TRUE(lines.value(0).startsWith(u"{\"data\":{\"shop\":{"_s))
        << lines.value(0).toStdString();
    EXPECT_EQ(lines.value(1), u"Response DataJson:"_s);
    EXPECT_EQ(lines.value(2), u"  {"_s);
    EXPECT_EQ(
        After(CConsoleSeparator),
        QStringList({u"ID: "_s + shop[u"id"_s].toString(), u"Name: "_s + shop[u"name"_s].toString(),
                     u"Email: "_s + shop[u"email"_s].toString(),
                     u"Description: "_s + shop[u"description"_s].toString()}));
    const qsizetype separator = lines.indexOf(CConsoleSeparator);
    EXPECT_EQ(lines.value(separator - 1), QString());
    EXPECT_EQ(lines.value(separator - 2), u"  }"_s) << "the data ends before the blank line";
}

TEST_F(ChildGraphQLTest, NodesCountAnUnknownIdAndPrintOnlyABlankLineForIt)
{
    const QString document
        = u"query($ids: [ID!]!) { nodes(ids: $ids) { ... on Product { id handle title } } }"_s;
    // The middle id is unknown to the store. Nodes.Count still counts it, and it prints only a
    // blank line.
    const QJsonArray ids {FakeCatalogue::productId(1001), u"gid://shopify/Product/999999"_s,
                          FakeCatalogue::productId(1002)};
    const QJsonObject variables {{u"ids"_s, ids}};
    const QJsonArray nodes = StoreData(document, variables)[u"nodes"_s].toArray();
    // The store answers null for the unknown id; the expectation below depends on that.
    ASSERT_TRUE(nodes.at(1).isNull());
    Execute(document, QString::fromUtf8(QJsonDocument(variables).toJson()));

    // Each node adds a blank line and, unless null, three lines. Then come a blank line, "Nodes
    // AsJSON" and a blank line.
    QStringList expected {u"Nodes.Count: 3"_s};
    for (const QJsonValue& node : nodes) {
        expected << QString();
        if (!node.isNull())
            expected << u"Product ID: "_s + node[u"id"_s].toString()
                     << u"Product Handle: "_s + node[u"handle"_s].toString()
                     << u"Product Title: "_s + node[u"title"_s].toString();
    }
    expected << QString() << u"Nodes AsJSON"_s << QString();
    const QStringList printed = After(CConsoleSeparator);
    EXPECT_EQ(printed.mid(0, expected.size()), expected);
    // Exactly one line follows the expected ones: the nodes' JSON.
    ASSERT_EQ(printed.size(), expected.size() + 1);
    EXPECT_TRUE(printed.last().startsWith(u"{\"nodes\":["_s)) << printed.last().toStdString();
}

TEST_F(ChildGraphQLTest, ShopComesBeforeProductsWhateverTheirOrderInTheAnswer)
{
    // Products come before shop in the document, yet the shop's lines must be printed first.
    const QString document
        = u"{ products(first: 2) { edges { cursor node { id handle title tags "
          "collections(first: 3) { edges { cursor node { id handle title } } } } } } "
          "shop { name } }"_s;
    const QJsonObject data = StoreData(document);
    Execute(document);

    const QStringList lines = Lines();
    const qsizetype shop = lines.indexOf(u"Name: "_s + data[u"shop"_s][u"name"_s].toString());
    const qsizetype products = lines.indexOf(u"Product Edges.Count: 2"_s);
    ASSERT_GE(shop, 0);
    ASSERT_GE(products, 0);
    EXPECT_LT(shop, products);

    QStringList expected {u"Product Edges.Count: 2"_s};
    for (const QJsonValue& edge : data[u"products"_s][u"edges"_s].toArray()) {
        const QJsonObject product = edge[u"node"_s].toObject();
        expected << QString() << u"Product Edge Cursor: "_s + edge[u"cursor"_s].toString()
                 << u"Product ID: "_s + product[u"id"_s].toString()
                 << u"Product Handle: "_s + product[u"handle"_s].toString()
                 << u"Product Title: "_s + product[u"title"_s].toString();
        for (const QJsonValue& collection : product[u"collections"_s][u"edges"_s].toArray())
            expected << QString()
                     << u"Product Collection Cursor: "_s + collection[u"cursor"_s].toString()
                     << u"Product Collection ID: "_s + collection[u"node"_s][u"id"_s].toString()
                     << u"Product Collection Handle: "_s
                    + collection[u"node"_s][u"handle"_s].toString()
                     << u"Product Collection Title: "_s
                    + collection[u"node"_s][u"title"_s].toString();
        const QJsonArray tags = product[u"tags"_s].toArray();
        // The tag line has a space before its colon, as the console prints it.
        expected << QString() << u"Product Tags Count: %1"_s.arg(tags.size());
        for (const QJsonValue& tag : tags)
            expected << u"Product Tag : "_s + tag.toString();
    }
    expected << QString() << u"Products AsJSON"_s;
    EXPECT_EQ(lines.mid(products, expected.size()), expected);
    // The products section ends with the JSON of the products, which starts with pageInfo.
    EXPECT_TRUE(lines.value(products + expected.size()).startsWith(u"{\"pageInfo\":"_s));
}

TEST_F(ChildGraphQLTest, CollectionsPrintEachEdgeAndTheDataJsonIsAscii)
{
    // Asks for up to 60 collections; the printed count must match however many the store has.
    const QString document
        = u"{ collections(first: 60) { edges { cursor node { id handle title } } } }"_s;
    const QJsonArray edges = StoreData(document)[u"collections"_s][u"edges"_s].toArray();
    Execute(document);

    const QStringList printed = After(CConsoleSeparator);
    ASSERT_FALSE(printed.isEmpty());
    EXPECT_EQ(printed.first(), u"Edges.Count: %1"_s.arg(edges.size()));
    QStringList expected;
    for (const QJsonValue& edge : edges) {
        const QJsonObject node = edge[u"node"_s].toObject();
        expected << QString() << u"Collection "_s + node[u"id"_s].toString()
                 << u"Edge Cursor: "_s + edge[u"cursor"_s].toString()
                 << u"ID: "_s + node[u"id"_s].toString()
                 << u"Handle: "_s + node[u"handle"_s].toString()
                 << u"Title: "_s + node[u"title"_s].toString();
    }
    EXPECT_EQ(printed.mid(1), expected);

    // The answer is shown as it came; its data in plain ASCII.
    const QStringList lines = Lines();
    // The raw first line keeps the non-ASCII title as it came.
    EXPECT_TRUE(lines.first().contains(u"Caf\u00e9 Essentials"_s));
    const qsizetype data = lines.indexOf(u"Response DataJson:"_s);
    const QStringList dataJson = lines.mid(data + 1, lines.indexOf(CConsoleSeparator) - data - 2);
    EXPECT_TRUE(dataJson.join(u'\n').contains(u"Caf\\u00E9 Essentials"_s, Qt::CaseInsensitive));
    for (const QString& line : dataJson)
        for (const QChar c : line)
            ASSERT_TRUE(c.unicode() >= 0x20 && c.unicode() < 0x80) << line.toStdString();
}

TEST_F(ChildGraphQLTest, ErrorsBesideTheDataNameTheFirstOne)
{
    Store().queueFault(FakeFault::errorsWithData(u"Access denied for description"_s));
    Execute(u"{ shop { name } }"_s);
    const QStringList lines = Lines();
    EXPECT_EQ(lines.value(1), u"Response Error Message: Access denied for description"_s);
    EXPECT_EQ(lines.value(2), u"Response DataJson:"_s);
}

TEST_F(ChildGraphQLTest, BuildAppendsTheSampleDocumentCompactOrOneFieldALine)
{
    const QString compact = u"{ collections(first: 5) { pageInfo { hasNextPage } edges { cursor "
                            "node { id handle title productsCount ruleSet { appliedDisjunctively } "
                            "} } } }"_s;
    const QStringList pretty {
        u"{"_s,
        u"  collections(first: 5) {"_s,
        u"    pageInfo {"_s,
        u"      hasNextPage"_s,
        u"    }"_s,
        u"    edges {"_s,
        u"      cursor"_s,
        u"      node {"_s,
        u"        id"_s,
        u"        handle"_s,
        u"        title"_s,
        u"        productsCount"_s,
        u"        ruleSet {"_s,
        u"          appliedDisjunctively"_s,
        u"        }"_s,
        u"      }"_s,
        u"    }"_s,
        u"  }"_s,
        u"}"_s,
    };
    auto* format = Control<TQzCheckBox>(u"cbFormatQuery"_s);
    auto* results = Control<TQzMemo>(u"mResults"_s);

    // Build appends the sample document; two clicks give two copies, not one.
    Build();
    Build();
    EXPECT_EQ(Lines(), QStringList({compact, compact}));

    // Cleared, so the formatted builds are compared alone. Checked, the box gives one field a line
    // with two-space indentation.
    results->clear();
    format->setChecked(true);
    Build();
    Build();
    EXPECT_EQ(Lines(), pretty + pretty);

    // The store takes the document as it is built.
    Execute(compact);
    // The built document asks for five collections, and the store answers with five edges.
    EXPECT_TRUE(Lines().contains(u"Edges.Count: 5"_s));
}

TEST_F(ChildGraphQLTest, AFailedRequestAddsItsReasonAndKeepsTheOutput)
{
    struct TCase
    {
        const char* Name;
        QJsonObject Fault;
        QString Reason; // empty: the transport's own message
        QString Variables = QString();
        bool Sent = true;
    };
    // A refused token goes last: nothing more is sent with it until a
    // connection test passes.
    const TCase cases[] = {
        {"500", FakeFault::status(500, "{\"errors\":\"Internal\"}"), u"Internal Server Error"_s},
        {"dropped connection", FakeFault::drop(), QString()},
        {"200 that is not JSON", FakeFault::nonJson(), QString()},
        // Nothing goes out: the store would only miss the variable.
        {"variables that are not JSON",
         {},
         u"The variables are not valid JSON: Invalid JSON at offset 15: object is missing after a "
         "comma"_s,
         u"{\"ids\": [\"a\", }"_s,
         false},
        {"401", FakeFault::status(401), u"Unauthorized"_s},
    };
    for (const TCase& failure : cases) {
        SCOPED_TRACE(failure.Name);
        // Earlier output must survive a failure. The console adds just one line: the reason.
        Control<TQzMemo>(u"mResults"_s)->setPlainText(u"earlier output"_s);
        if (!failure.Fault.isEmpty())
            Store().queueFault(failure.Fault);
        // The invalid variables send nothing; every other case sends exactly one request.
        const qsizetype requests = Store().requestLog().size();
        Execute(u"{ shop { name } }"_s, failure.Variables);
        EXPECT_EQ(Store().requestLog().size(), requests + (failure.Sent ? 1 : 0));
        const QStringList lines = Lines();
        ASSERT_EQ(lines.size(), 2) << lines.join(u'|').toStdString();
        EXPECT_EQ(lines.first(), u"earlier output"_s);
        // An empty Reason means only that the line is not empty, since the transport's message is
        // not fixed here.
        if (failure.Reason.isEmpty())
            EXPECT_FALSE(lines.last().isEmpty());
        else
            EXPECT_EQ(lines.last(), failure.Reason);
    }
    // A connection test after the refused token must pass.
    EXPECT_TRUE(Connection.Connection().TestConnection());
}

// Holds the thread that reads the console's answer, once the answer is
// parsed, until a timer of the main thread has seen that: the window then
// went on working while the answer was read.
class TAnswerReadGate
{
public:
    // Parsed runs on whichever thread sends the throttle message and checks which one that is.
    TAnswerReadGate()
        : FId(TMessageManager::DefaultManager().SubscribeToMessage<TMessageThrottleSetNewValue>(
            [this](const TMessageThrottleSetNewValue&) { Parsed(); }))
    {
    }
    ~TAnswerReadGate()
    {
        // No message after the gate is gone reaches its handler.
        TMessageManager::DefaultManager().Unsubscribe<TMessageThrottleSetNewValue>(FId);
    }

    // From the main thread's timer.
    void Look()
    {
        // Under the lock, seen is set only once parsing has finished, and the waiting reader is
        // woken.
        const std::lock_guard lock(FLock);
        if (FParsed && !FSeen) {
            FSeen = true;
            FSeenChanged.notify_all();
        }
    }
    bool SeenWhileReading()
    {
        const std::lock_guard lock(FLock);
        return FSeen;
    }

private:
    void Parsed()
    {
        // The reader marks the answer parsed and waits up to CTestSettleMs for a main-thread tick
        // to see it. The lock is held from the set to the wait, so no Look falls in between, and
        // the predicate covers spurious wakeups. If the time runs out, SeenWhileReading stays
        // false.
        std::unique_lock lock(FLock);
        FParsed = true;
        // Parsed on the main thread, the answer can be seen by no timer.
        if (!TMainThread::IsMainThread())
            FSeenChanged.wait_for(lock, std::chrono::milliseconds(CTestSettleMs),
                                  [this] { return FSeen; });
    }

    std::mutex FLock;
    std::condition_variable FSeenChanged;
    bool FParsed = false;
    bool FSeen = false;
    TMessageManager::TSubscriptionID FId;
};

// A store of AProducts products whose descriptions make about ABytes
// together (each with a character beyond ASCII).
QByteArray LargeDescriptionsFixture(qsizetype ABytes, int AProducts)
{
    const QByteArray words = "<p>Stackable oak crate.</p>";
    const QByteArray description
        = "Caf\xC3\xA9 " + words.repeated(ABytes / AProducts / words.size());
    QByteArray fixture;
    // Room for the descriptions plus about 64 bytes of JSON around each product.
    fixture.reserve(ABytes + AProducts * 64);
    fixture
        += R"({"shop": {"id": "gid://shopify/Shop/9", "name": "Large", "email": "me@example.com",
        "url": "https://{{store}}.example.com", "currencyCode": "EUR", "domains": []}, "products": [)";
    for (int product = 1; product <= AProducts; ++product) {
        // A comma before every product but the first.
        if (product > 1)
            fixture += ',';
        fixture += R"({"id": )";
        fixture += QByteArray::number(product);
        fixture += R"(, "descriptionHtml": ")";
        fixture += description;
        fixture += "\"}";
    }
    return fixture + "]}";
}

TEST_F(ChildGraphQLTest, ALargeAnswerIsReadWhileTheWindowWorksAndShownInPart)
{
    // The sanitizers read a large answer many times slower: there, an answer
    // still many times what a part shows, read in good time on a loaded machine.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    constexpr qsizetype CAnswerBytes = 8 * 1024 * 1024;
#else
    // Otherwise 60 MiB, far more than a shown part.
    constexpr qsizetype CAnswerBytes = 60 * 1024 * 1024;
#endif
    constexpr int CProducts = 250;
    TestTempDir dir;
    FakeStore::Options options;
    options.fixtureFile
        = dir.write(u"fixture.json"_s, LargeDescriptionsFixture(CAnswerBytes, CProducts));
    // A second store serving the fixture, apart from the shared one; the console's connection is
    // pointed at it.
    FakeStore large(options);
    ASSERT_TRUE(large.isRunning()) << large.startError().toStdString();
    Connection.Connection().SetStoreDomain(large.domain());
    Connection.Connection().SetCredentials(
        TShopifyCredentials::Create(large.storeName(), u"api-key"_s, large.token()));
    // The store keeps the next request until release is called with the same name.
    large.queueFault(FakeFault::hold(u"large"_s));
    // Subscribed before the click, so the parse message cannot come before the gate listens.
    TAnswerReadGate gate;

    // The click returns while the store holds the request.
    Control<TQzMemo>(u"mQuery"_s)
        ->setPlainText(
            u"{ products(first: 250) { edges { cursor node { id handle title descriptionHtml } } } }"_s);
    Control<TQzMemo>(u"mVariables"_s)->clear();
    ClickExecute();
    // Waiting until the store holds the request proves the click returned while it runs.
    ASSERT_TRUE(large.waitForHold(u"large"_s));
    ASSERT_TRUE(Busy());
    TestShots::Write(Window, u"screens_graphql_console_busy"_s);
    // A second execute is refused while the first runs.
    ClickExecute();

    // The timer's first tick lets the answer go; later ones look for it being read.
    int ticks = 0;
    QTimer timer;
    // The first tick releases the answer. Every tick calls Look, so the reader waiting in Parsed
    // is let go only by a tick that ran on the main thread while it waited.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (++ticks == 1)
            large.release(u"large"_s);
        gate.Look();
    });
    timer.start(10);
    ASSERT_TRUE(WaitForAnswer());
    timer.stop();
    // True only if the main thread's timer ticked while the reader waited after parsing, that is,
    // if the window kept working.
    EXPECT_TRUE(gate.SeenWhileReading());
    EXPECT_FALSE(Busy());
    // One request: the second click sent nothing.
    EXPECT_EQ(large.requestLog().size(), 1);

    // Each part shows its first characters and how many more it left out.
    const QString output = Control<TQzMemo>(u"mResults"_s)->toPlainText();
    EXPECT_LT(output.size(), 4 * TChildGraphQL::CShownPartLength);
    const QStringList lines = output.split(u'\n');
    EXPECT_TRUE(lines.first().startsWith(u"{\"data\":{\"products\":{\"edges\":[{"_s));
    EXPECT_TRUE(lines.contains(u"Product Edges.Count: %1"_s.arg(CProducts)));
    // Exactly three cut parts: the raw answer, the data and the products.
    EXPECT_EQ(lines.filter(QRegularExpression(u"^\\[\\d+ more characters not shown\\]$"_s)).size(),
              3)
        << "the answer, its data and the products";
}

TEST_F(ChildGraphQLTest, ALongListIsPrintedOnlyAsFarAsItsPartShows)
{
    constexpr int CNodes = 20000;
    // Twenty thousand nodes built by hand.
    QByteArray answer = R"({"data":{"nodes":[)";
    for (int node = 1; node <= CNodes; ++node) {
        if (node > 1)
            answer += ',';
        answer += R"({"id":"gid://shopify/Product/)" + QByteArray::number(node)
            + R"(","handle":"crate","title":"Crate"})";
    }
    answer += "]}}";
    // Served with status 200 as the answer to the next request, whatever its document asks.
    Store().queueFault(FakeFault::status(200, answer));
    Execute(u"{ shop { name } }"_s);

    const QStringList printed = After(CConsoleSeparator);
    ASSERT_FALSE(printed.isEmpty());
    // The count is the full count, even though printing stops early; the AsJSON section is never
    // reached.
    EXPECT_EQ(printed.first(), u"Nodes.Count: %1"_s.arg(CNodes));
    EXPECT_TRUE(QRegularExpression(u"^\\[\\d+ more characters and \\d+ more nodes not shown\\]$"_s)
                    .match(printed.last())
                    .hasMatch())
        << printed.last().toStdString();
    EXPECT_FALSE(printed.contains(u"Nodes AsJSON"_s));
    EXPECT_LT(Control<TQzMemo>(u"mResults"_s)->toPlainText().size(),
              4 * TChildGraphQL::CShownPartLength);
}

TEST_F(ChildGraphQLTest, ARequestStopsWithItsConsole)
{
    // Without the stop, the request would outlast the wait below.
    TShopifyConfig::SetRequestTimeoutMs(4 * CTestSettleMs);
    // The store keeps the request, so the console is deleted while it runs.
    Store().queueFault(FakeFault::hold(u"gone"_s));
    ClickExecute();
    ASSERT_TRUE(Store().waitForHold(u"gone"_s));
    ASSERT_TRUE(Busy());

    // The pool must finish within CTestSettleMs, less than the 4 * CTestSettleMs timeout, so it
    // can only finish in time if deleting the console stopped the request.
    delete Screen;
    Screen = nullptr;
    EXPECT_TRUE(TQzThreadPool::Global().WaitForDone(CTestSettleMs));
    // The default timeout is put back for later tests.
    TShopifyConfig::SetRequestTimeoutMs(TShopifyConfig::DefaultRequestTimeoutMs);
    // Its answer, had one come, finds no console to show it in.
    QCoreApplication::processEvents();
}

TEST_F(ChildGraphQLTest, ConsolePictured)
{
    // The header from the right: execute, build, format.
    const auto* exec = Control<QPushButton>(u"btnExecQuery"_s);
    const auto* build = Control<QPushButton>(u"btnBuildQuery"_s);
    const auto* format = Control<TQzCheckBox>(u"cbFormatQuery"_s);
    // Each header control has its fixed size, and each one lies left of the one before it.
    EXPECT_EQ(exec->size(), QSize(TChildGraphQL::CExecWidth, 32));
    EXPECT_EQ(build->size(), QSize(129, 32));
    EXPECT_EQ(format->size(), QSize(120, 32));
    EXPECT_EQ(exec->text(), u"btnExecQuery"_s);
    EXPECT_LT(build->geometry().right(), exec->geometry().left());
    EXPECT_LT(format->geometry().right(), build->geometry().left());
    EXPECT_EQ(Control<QWidget>(u"lQuery"_s)->width(), TChildGraphQL::CQueryWidth);
    EXPECT_EQ(Control<TQzMemo>(u"mVariables"_s)->height(), TChildGraphQL::CVariablesHeight);

    // The sample document asks for three products by id.
    ClickExecute();
    // The memos are untouched, so execute sends the sample document already in the query memo.
    ASSERT_TRUE(WaitForAnswer());
    EXPECT_TRUE(Lines().contains(u"Nodes.Count: 3"_s));
    for (const int product : {1001, 1002, 1003})
        EXPECT_TRUE(Lines().contains(u"Product ID: "_s + FakeCatalogue::productId(product)));
    // The layout work the output's new lines queued is done before the
    // picture, as the event loop does before it paints.
    QCoreApplication::processEvents();
    const QImage shot = TestShots::Write(Window, u"screens_graphql_console"_s);
    // A pixel inside the execute button, mapped into window coordinates, must be exactly this
    // opaque ARGB value.
    EXPECT_EQ(TestShots::ColorAt(shot, exec->mapTo(&Window, QPoint(6, 16))), 0xFF27AB63u);
}

} // namespace
