/*
 * Drives TMutationController against the fake store. Items built by the fixture are queued with
 * AddMutation, sent one at a time with their error handlers called off the main thread, and report
 * through error, terminate and finish handlers that the fixture records with their thread and
 * time. Each test then checks the order of event kinds per product, the productUpdate requests the
 * store logged, and the log lines written. SetUp starts a fresh core scope, which StartCore can
 * replace with one of a shorter shutdown wait. FEvents is appended from more than one thread, so
 * every access takes FLock, and each Record wakes TMainThread waiters so a pending WaitFor
 * re-checks its condition.
 */
#include "FakeStore.h"
#include "QtPrinters.h"
#include "Shopify.API.Payload.Types.h"
#include "Shopify.MutationController.h"
#include "TestCore.h"
#include "TestHttpListener.h"
#include "TestLogRecorder.h"
#include "TestWatchdog.h"
#include "TestWorker.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QJsonArray>
#include <QtCore/QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>

namespace {

// A productUpdate payload that counts the instances alive.
class TCountedPayload : public TShopifyProductUpdatePayload
{
    QZ_JSON_OBJECT(TShopifyProductUpdatePayload)

public:
    // Alive is read by a finish handler and by the test's WaitFor while the controller builds and
    // frees payloads, so it is atomic.
    TCountedPayload() { ++Alive; }
    ~TCountedPayload() override { --Alive; }

    static inline std::atomic<int> Alive {0};
};

// An empty subclass, enough to tell by typeid whether CreateMutation builds the class it was asked
// for.
class TTestItem : public TMutationItem
{
};

} // namespace

QZ_JSON_FIELDS(TCountedPayload)

namespace {

// Upper bound in ms for every wait on a finish; the watchdog in the full-queue test allows twice
// this.
constexpr int MutationWaitMs = 30000;

// The finish handler reads back the product's title from the answer, so the title sent in the
// variables becomes the finish event's text.
const QString UpdateDocument
    = QStringLiteral("mutation productUpdate($input: ProductInput!) { productUpdate(input: $input) "
                     "{ product { id title } userErrors { field message } } }");

// One event as a handler saw it.
struct TEvent
{
    QString Id; // the item's id
    QString Kind; // "error", "controller error", "terminate" or "finish"
    QString Text; // the message; for "finish" the product's title or "<no product>"
    bool OnMainThread = false;
    qint64 AtMs = 0; // when the handler returned, ms since the epoch
};

class MutationControllerTest : public FakeStoreTest
{
protected:
    void SetUp() override
    {
        FakeStoreTest::SetUp();
        // Take empties the shared recorder, so lines logged before this test don't count in its
        // LogLines checks.
        TTestLogRecorder::Shared()->Take();
        // Starts with the controller's own shutdown wait; the abort test restarts the core with
        // 300 ms.
        StartCore(TMutationController::CShutdownWaitMs);
    }

    void TearDown() override
    {
        // The scope is dropped before the base teardown, so the controller and its connection end
        // while the fake store still exists.
        FScope.reset();
        registerPayloads();
        FakeStoreTest::TearDown();
    }

    void StartCore(int AShutdownWaitMs)
    {
        // Resetting before building the new scope means two cores never exist at once.
        FScope.reset();
        FScope = std::make_unique<TTestCoreScope>(
            std::make_shared<TTestCore>(store(), AShutdownWaitMs));
        // The controller-level handler records under the item's id, so a product's event list
        // interleaves item and controller events in call order.
        Controller().SetOnError([this](TShopifyMutation& ASender, const QString& AMessage) {
            Record(ASender.ID(), QStringLiteral("controller error"), AMessage);
        });
    }

    TMutationController& Controller() const { return (*FScope)->MutationController(); }
    TShopifyConnection& Connection() const { return (*FScope)->Connection(); }

    // A productUpdate of product ANumber that records every event; AOnFinish
    // runs at the end of the finish handler.
    std::unique_ptr<TMutationItem> Item(int ANumber, const QString& ATitle,
                                        std::function<void()> AOnFinish = {})
    {
        const QString id = FakeCatalogue::productId(ANumber);
        std::unique_ptr<TMutationItem> item = Controller().CreateMutation();
        item->SetMutationName(QStringLiteral("productUpdate"));
        item->SetID(TShopifyID(id));
        item->SetInputQuery(UpdateDocument);
        // The id and title go into the JSON text unescaped, so titles given here must not hold
        // quotes or backslashes.
        item->SetInputVariable(
            QStringLiteral(R"({"input":{"id":"%1","title":"%2"}})").arg(id, ATitle));
        item->SetOnError([this](TShopifyMutation& ASender, const QString& AMessage) {
            Record(ASender.ID(), QStringLiteral("error"), AMessage);
        });
        item->SetOnTerminate([this](TMutationItem& ASender) {
            Record(ASender.ID(), QStringLiteral("terminate"), QString());
        });
        // AOnFinish runs before Record, so a count taken there still sees the payload alive, and
        // an add made there happens before WaitForFinish can see this item's finish.
        item->SetOnFinish([this, AOnFinish](TShopifyMutation& ASender, TShopifyPayload& APayload) {
            // A payload of another class or a null FProduct gives "<no product>"; the user-errors
            // answer leaves FProduct null.
            const auto* payload = dynamic_cast<TShopifyProductUpdatePayload*>(&APayload);
            const bool hasProduct = payload && payload->FProduct;
            if (AOnFinish)
                AOnFinish();
            Record(ASender.ID(), QStringLiteral("finish"),
                   hasProduct ? payload->FProduct->FTitle : QStringLiteral("<no product>"));
        });
        return item;
    }

    void Record(const QString& AId, const QString& AKind, const QString& AText)
    {
        const std::lock_guard lock(FLock);
        FEvents.append(
            {AId, AKind, AText, TMainThread::IsMainThread(), QDateTime::currentMSecsSinceEpoch()});
        // Wakes any TMainThread::WaitFor, so it re-evaluates its condition after each new event.
        TMainThread::WakeWaiters();
    }

    // Copies the matching events under the lock, giving callers a snapshot while handlers keep
    // appending.
    QList<TEvent> EventsOf(int ANumber) const
    {
        const QString id = FakeCatalogue::productId(ANumber);
        const std::lock_guard lock(FLock);
        QList<TEvent> events;
        for (const TEvent& event : FEvents) {
            if (event.Id == id)
                events.append(event);
        }
        return events;
    }

    QStringList KindsOf(int ANumber) const
    {
        QStringList kinds;
        for (const TEvent& event : EventsOf(ANumber))
            kinds.append(event.Kind);
        return kinds;
    }

    // In every test finish is the last event of an item, so seeing it means the item is done.
    bool Finished(int ANumber) const { return KindsOf(ANumber).contains(QStringLiteral("finish")); }

    bool WaitForFinish(int ANumber) const
    {
        // Returns false after MutationWaitMs if the finish never comes, which the ASSERTs turn
        // into a failure rather than a hang.
        return TMainThread::WaitFor([this, ANumber] { return Finished(ANumber); }, MutationWaitMs);
    }

    // The product ids of the productUpdate requests the store received, in order.
    QStringList RequestedIds()
    {
        QStringList ids;
        // Reads variables.input.id of each logged request; an entry without it yields an empty
        // string.
        for (const QJsonObject& entry : store().requestLog())
            ids.append(entry["variables"]["input"]["id"].toString());
        return ids;
    }

    static QList<TTestLogRecorder::TEntry> LogLines(TLogLevel ALevel)
    {
        QList<TTestLogRecorder::TEntry> lines;
        // Take drains the recorder, so a second LogLines call sees only lines logged after the
        // first.
        for (const TTestLogRecorder::TEntry& entry : TTestLogRecorder::Shared()->Take()) {
            if (entry.first == ALevel)
                lines.append(entry);
        }
        return lines;
    }

    std::unique_ptr<TTestCoreScope> FScope;
    // Mutable so that const members such as EventsOf can lock it.
    mutable std::mutex FLock;
    QList<TEvent> FEvents;
};

TEST_F(MutationControllerTest, CreatesItemsOfTheClassAsked)
{
    // Without a class CreateMutation builds a plain TMutationItem, with TMutationItemClass::Of it
    // builds that subclass, and AddMutation refuses null by returning false.
    EXPECT_EQ(typeid(*Controller().CreateMutation()), typeid(TMutationItem));
    EXPECT_EQ(typeid(*Controller().CreateMutation(TMutationItemClass::Of<TTestItem>())),
              typeid(TTestItem));
    EXPECT_FALSE(Controller().AddMutation(nullptr));
}

TEST_F(MutationControllerTest, SendsItemsInOrderWithAPauseAfterEachFinish)
{
    ASSERT_TRUE(Controller().AddMutation(Item(1001, QStringLiteral("First"))));
    ASSERT_TRUE(Controller().AddMutation(Item(1002, QStringLiteral("Second"))));
    ASSERT_TRUE(WaitForFinish(1002));

    for (const int number : {1001, 1002}) {
        SCOPED_TRACE(number);
        // The terminate notice is posted before the finish call; both run on the main thread.
        EXPECT_EQ(KindsOf(number), QStringList({"terminate", "finish"}));
        for (const TEvent& event : EventsOf(number))
            EXPECT_TRUE(event.OnMainThread) << qPrintable(event.Kind);
    }
    EXPECT_EQ(EventsOf(1001).last().Text, QStringLiteral("First"));

    const QList<QJsonObject> log = store().requestLog();
    ASSERT_EQ(RequestedIds(),
              QStringList({FakeCatalogue::productId(1001), FakeCatalogue::productId(1002)}));
    // receivedAt is the store's ISO time with ms for the second request; comparing it with when
    // 1001's finish handler returned shows the controller waited about 100 ms before sending the
    // next item.
    const qint64 secondArrived
        = QDateTime::fromString(log[1]["receivedAt"].toString(), Qt::ISODateWithMs)
              .toMSecsSinceEpoch();
    // Both clocks are read in whole milliseconds, hence 99.
    EXPECT_GE(secondArrived - EventsOf(1001).last().AtMs, 99);
}

TEST_F(MutationControllerTest, AnItemGoesToTheStoreThatWasActiveWhenItWasQueued)
{
    // The hold keeps the first request open until release, so the second item is still queued when
    // the credentials change.
    store().queueFault(FakeFault::hold(QStringLiteral("first")));
    ASSERT_TRUE(Controller().AddMutation(Item(1001, QStringLiteral("First"))));
    ASSERT_TRUE(Controller().AddMutation(Item(1002, QStringLiteral("Second"))));
    ASSERT_TRUE(store().waitForHold(QStringLiteral("first")));
    // Another store becomes active while the second waits.
    Connection().SetCredentials(
        TShopifyCredentials::Create(QStringLiteral("other-store"), "key", "shpat_other"));
    store().release(QStringLiteral("first"));
    ASSERT_TRUE(WaitForFinish(1002));

    // Every request, including the one queued before the switch, went to the original store's host
    // with its token and succeeded.
    const QString host = store().storeName() + ".localhost:" + QString::number(store().port());
    for (const QJsonObject& request : store().requestLog()) {
        EXPECT_EQ(request["headers"]["host"].toString(), host);
        EXPECT_EQ(request["headers"]["x-shopify-access-token"].toString(), store().token());
        EXPECT_EQ(request["status"].toInt(), 200);
    }
    EXPECT_EQ(RequestedIds(),
              QStringList({FakeCatalogue::productId(1001), FakeCatalogue::productId(1002)}));
    EXPECT_EQ(KindsOf(1002), QStringList({"terminate", "finish"}));
}

TEST_F(MutationControllerTest, ReportsARefusedMutationOnceThenFinishes)
{
    struct TCase
    {
        const char* Name;
        std::function<void()> Arrange;
        std::function<void(const QString&)> CheckMessage;
        QString FinishText;
    };
    // Three refusals: user errors in the answer, an HTTP 500, and an answer without the
    // productUpdate node. Each is reported to both error handlers, and terminate and finish still
    // follow.
    const TCase cases[] = {
        {"user errors",
         [] {
             // The two user-error messages are joined by CRLF in the order given, as the check
             // shows.
             store().scriptUserErrors(
                 QStringLiteral("productUpdate"),
                 QJsonArray {
                     QJsonObject {{"field", QJsonArray {"input", "title"}}, {"message", "a"}},
                     QJsonObject {{"field", QJsonArray {"input", "id"}}, {"message", "b"}}});
         },
         [](const QString& AMessage) { EXPECT_EQ(AMessage, QStringLiteral("a\r\nb")); },
         QStringLiteral("<no product>")},
        {"status 500", [] { store().queueFault(FakeFault::status(500)); },
         [](const QString& AMessage) {
             EXPECT_EQ(AMessage,
                       QStringLiteral("StatusCode: 500; StatusText: Internal Server Error"));
         },
         QString()},
        {"missing node", [] { store().queueFault(FakeFault::missingNode("productUpdate")); },
         [](const QString& AMessage) {
             EXPECT_TRUE(AMessage.startsWith(QStringLiteral("Response error contetn: {")))
                 << qPrintable(AMessage);
             EXPECT_TRUE(AMessage.contains(QStringLiteral("\"data\""))) << qPrintable(AMessage);
         },
         QString()},
    };
    // The number goes up per case because FEvents is never cleared between cases; a fresh id keeps
    // each case's events apart.
    int number = 1001;
    for (const TCase& testCase : cases) {
        SCOPED_TRACE(testCase.Name);
        testCase.Arrange();
        ASSERT_TRUE(Controller().AddMutation(Item(number, QStringLiteral("Refused"))));
        ASSERT_TRUE(WaitForFinish(number));

        const QList<TEvent> events = EventsOf(number);
        ASSERT_EQ(KindsOf(number),
                  QStringList({"error", "controller error", "terminate", "finish"}));
        // The item's and the controller's error handlers both run off the main thread and receive
        // the same message.
        for (const TEvent& error : {events[0], events[1]}) {
            EXPECT_FALSE(error.OnMainThread);
            testCase.CheckMessage(error.Text);
        }
        // The payload as the answer left it.
        EXPECT_EQ(events[3].Text, testCase.FinishText);
        ++number;
    }
}

TEST_F(MutationControllerTest, FailuresAreLoggedAndTheQueueGoesOn)
{
    // With TCountedPayload registered for productUpdate, the controller builds counted payloads,
    // so the test can see how many are alive during the last finish.
    TShopifyPayload::RegisterPayload(QStringLiteral("productUpdate"),
                                     TShopifyPayloadClass::Of<TCountedPayload>());
    // The first item goes to a store whose port refuses the connection.
    auto closed = std::make_shared<TShopifyConnection>();
    closed->SetStoreDomain(QStringLiteral("localhost:%1").arg(ClosedPort()));
    closed->SetCredentials(Connection().GetCredentials());
    auto refused = Item(1001, QStringLiteral("Refused"));
    // SetConnection gives this item its own connection in place of the controller's.
    refused->SetConnection(closed);
    // The second item's own error handler raises.
    store().scriptUserErrors(
        QStringLiteral("productUpdate"),
        QJsonArray {QJsonObject {{"field", QJsonArray {"id"}}, {"message", "x"}}});
    auto raising = Item(1002, QStringLiteral("Raising"));
    raising->SetOnError([this](TShopifyMutation& ASender, const QString& AMessage) {
        Record(ASender.ID(), QStringLiteral("error"), AMessage);
        // The throw escapes the item's error handler; the checks below show the item then gets no
        // controller error and no terminate, only its finish.
        throw Exception(QStringLiteral("error handler failed"));
    });
    int alive = -1;
    // alive starts at -1, so the later check also proves that 1003's finish callback ran.
    auto last = Item(1003, QStringLiteral("Last"), [&alive] { alive = TCountedPayload::Alive; });

    ASSERT_TRUE(Controller().AddMutation(std::move(refused)));
    ASSERT_TRUE(Controller().AddMutation(std::move(raising)));
    ASSERT_TRUE(Controller().AddMutation(std::move(last)));
    ASSERT_TRUE(WaitForFinish(1003));

    // What raised ends the item's work: no terminate event, but the finish
    // event. A request without an answer is reported as an error first, so
    // that the user hears of the change that did not reach the store.
    EXPECT_EQ(KindsOf(1001), QStringList({"error", "controller error", "finish"}));
    EXPECT_FALSE(EventsOf(1001).first().Text.isEmpty());
    EXPECT_EQ(KindsOf(1002), QStringList({"error", "finish"}));
    EXPECT_EQ(KindsOf(1003), QStringList({"terminate", "finish"}));
    EXPECT_EQ(EventsOf(1003).last().Text, QStringLiteral("Last"));
    // 1001 never reached the store, so only 1002 and 1003 appear in its log.
    EXPECT_EQ(RequestedIds(),
              QStringList({FakeCatalogue::productId(1002), FakeCatalogue::productId(1003)}));

    // Two exception lines, in order: the failed connection of 1001 and the throw from 1002's error
    // handler.
    const QList<TTestLogRecorder::TEntry> exceptions = LogLines(TTestLogRecorder::Exception);
    ASSERT_EQ(exceptions.size(), 2);
    EXPECT_TRUE(
        exceptions[0].second.startsWith(QStringLiteral("Exception ENetHTTPClientException")))
        << qPrintable(exceptions[0].second);
    EXPECT_EQ(exceptions[1].second,
              QStringLiteral("Exception Exception message: error handler failed (in "
                             "TMutationController.ExecProc.LItem.Execute)"));

    // One payload at a time, each freed after its finish handler.
    EXPECT_EQ(alive, 1);
    // The payload is freed after its handler returns, so the count reaches zero some time after
    // 1003's finish; WaitFor polls instead of checking once.
    EXPECT_TRUE(TMainThread::WaitFor([] { return TCountedPayload::Alive == 0; }, MutationWaitMs));
}

// A mutation whose request cannot even be made (here a store name no
// address can be built from) is reported as an error before it finishes,
// like one without an answer: it does not count as taken, and the user
// hears of it.
TEST_F(MutationControllerTest, AMutationThatCouldNotBeSentIsReportedThenFinishes)
{
    // A connection with the store's domain but a store name holding a blank and a slash, from
    // which no request address can be built.
    auto unsendable = std::make_shared<TShopifyConnection>();
    unsendable->SetStoreDomain(Connection().GetStoreDomain());
    TShopifyCredentials credentials = Connection().GetCredentials();
    credentials.FStoreName = QStringLiteral("no store/");
    unsendable->SetCredentials(credentials);
    auto unsent = Item(1001, QStringLiteral("Unsent"));
    unsent->SetConnection(unsendable);

    ASSERT_TRUE(Controller().AddMutation(std::move(unsent)));
    ASSERT_TRUE(Controller().AddMutation(Item(1002, QStringLiteral("Next"))));
    ASSERT_TRUE(WaitForFinish(1002));

    const QList<TEvent> events = EventsOf(1001);
    ASSERT_EQ(KindsOf(1001), QStringList({"error", "controller error", "finish"}));
    for (const TEvent& error : {events[0], events[1]})
        EXPECT_EQ(error.Text, QStringLiteral("Invalid store name \"no store/\""));
    // Only the second item reached the store; the first failed before any request was made.
    EXPECT_EQ(RequestedIds(), QStringList({FakeCatalogue::productId(1002)}));
}

TEST_F(MutationControllerTest, NameWithoutPayloadRaisesNoEvent)
{
    auto unknown = Item(1001, QStringLiteral("Unknown"));
    // No payload is registered under this name, so the item is dropped with one debug line and no
    // handler call, and the queue moves on.
    unknown->SetMutationName(QStringLiteral("productFrobnicate"));
    ASSERT_TRUE(Controller().AddMutation(std::move(unknown)));
    ASSERT_TRUE(Controller().AddMutation(Item(1002, QStringLiteral("Known"))));
    ASSERT_TRUE(WaitForFinish(1002));

    EXPECT_TRUE(EventsOf(1001).isEmpty());
    EXPECT_EQ(RequestedIds(), QStringList({FakeCatalogue::productId(1002)}));
    const QList<TTestLogRecorder::TEntry> debug = LogLines(TTestLogRecorder::Debug);
    // Counts the exact level and text pair, so the line is logged once and not repeated.
    EXPECT_EQ(debug.count({TTestLogRecorder::Debug,
                           QStringLiteral("No payload registered for mutation productFrobnicate")}),
              1);
}

TEST_F(MutationControllerTest, EleventhAddOnTheMainThreadLetsTheRunningItemFinish)
{
    // 1001 is held so that it stays running while ten more items fill the queue.
    store().queueFault(FakeFault::hold(QStringLiteral("first")));
    ASSERT_TRUE(Controller().AddMutation(Item(1001, QStringLiteral("Held"))));
    ASSERT_TRUE(store().waitForHold(QStringLiteral("first")));
    // One item runs, held by the store; ten more fill the queue.
    for (int number = 1002; number <= 1011; ++number)
        ASSERT_TRUE(Controller().AddMutation(Item(number, QStringLiteral("Queued"))));

    // The held answer arrives while the main thread waits in AddMutation; the
    // running item then needs the main thread for its finish event.
    constexpr int HeldMs = 300;
    QElapsedTimer blocked;
    blocked.start();
    // The store answers only after HeldMs, while the main thread sits in the eleventh AddMutation.
    TWorker releaser([] {
        QThread::msleep(HeldMs);
        store().release(QStringLiteral("first"));
    });
    // This add returns only once room is made, which takes at least HeldMs; by then 1001 has
    // finished, its finish having run on the main thread during the wait.
    EXPECT_TRUE(Controller().AddMutation(Item(1012, QStringLiteral("Eleventh"))));
    EXPECT_GE(blocked.elapsed(), HeldMs);
    ASSERT_TRUE(Finished(1001));
    EXPECT_TRUE(EventsOf(1001).last().OnMainThread);
    EXPECT_TRUE(releaser.Join());

    // All twelve items were sent in the order they were added.
    ASSERT_TRUE(WaitForFinish(1012));
    QStringList expected;
    for (int number = 1001; number <= 1012; ++number)
        expected.append(FakeCatalogue::productId(number));
    EXPECT_EQ(RequestedIds(), expected);
}

TEST_F(MutationControllerTest, AnAddFromTheRunningItemsHandlersIsTakenPastAFullQueue)
{
    // The executor waits for the running item's handlers, so an add made
    // there while ten items are queued would wait for room for ever.
    const TTestWatchdog watchdog("adding from the handlers of a full queue's running item",
                                 std::chrono::milliseconds(2 * MutationWaitMs));
    store().queueFault(FakeFault::hold(QStringLiteral("first")));
    // User errors make 1001 call its error handler, which adds 1012 from the pool thread while ten
    // items wait.
    store().scriptUserErrors(
        QStringLiteral("productUpdate"),
        QJsonArray {QJsonObject {{"field", QJsonArray {"id"}}, {"message", "x"}}});
    // Its finish handler adds on the main thread, its error handler on the pool thread.
    auto held = Item(1001, QStringLiteral("Held"), [this] {
        // 1013 is added from the finish handler on the main thread, after the error handler has
        // added 1012.
        EXPECT_TRUE(Controller().AddMutation(Item(1013, QStringLiteral("From finish"))));
    });
    held->SetOnError([this](TShopifyMutation& ASender, const QString& AMessage) {
        Record(ASender.ID(), QStringLiteral("error"), AMessage);
        EXPECT_TRUE(Controller().AddMutation(Item(1012, QStringLiteral("From error"))));
    });
    ASSERT_TRUE(Controller().AddMutation(std::move(held)));
    ASSERT_TRUE(store().waitForHold(QStringLiteral("first")));
    for (int number = 1002; number <= 1011; ++number)
        ASSERT_TRUE(Controller().AddMutation(Item(number, QStringLiteral("Queued"))));

    store().release(QStringLiteral("first"));
    // Waiting for 1013 covers 1012 too, since items are sent in order; thirteen requests in number
    // order show both adds went to the end of the full queue.
    ASSERT_TRUE(WaitForFinish(1013));
    QStringList expected;
    for (int number = 1001; number <= 1013; ++number)
        expected.append(FakeCatalogue::productId(number));
    EXPECT_EQ(RequestedIds(), expected);
    // Despite the adds made in its handlers, 1001 still reports to the controller, terminates and
    // finishes.
    EXPECT_EQ(KindsOf(1001), QStringList({"error", "controller error", "terminate", "finish"}));
}

TEST_F(MutationControllerTest, ShutdownSendsWhatIsQueued)
{
    for (int number = 1001; number <= 1003; ++number)
        ASSERT_TRUE(Controller().AddMutation(Item(number, QStringLiteral("Pending"))));
    (*FScope)->ShutDownMutationController();

    // The checks run right after shutdown without waiting, so ShutDownMutationController returns
    // only once each queued item was sent and finished.
    for (int number = 1001; number <= 1003; ++number)
        EXPECT_TRUE(Finished(number)) << number;
    EXPECT_EQ(RequestedIds().size(), 3);
    // No error lines, since nothing was left unsent.
    EXPECT_TRUE(LogLines(TTestLogRecorder::Error).isEmpty());
}

TEST_F(MutationControllerTest, ShutdownAbortsAHeldItemAndLogsWhatItCouldNotSend)
{
    // A 300 ms shutdown wait makes the controller give up on the held request soon.
    StartCore(300);
    store().queueFault(FakeFault::hold(QStringLiteral("shutdown")));
    for (int number = 1001; number <= 1003; ++number)
        ASSERT_TRUE(Controller().AddMutation(Item(number, QStringLiteral("Pending"))));
    ASSERT_TRUE(store().waitForHold(QStringLiteral("shutdown")));

    // Should the request not be aborted, the store answers after 20 s at the
    // latest, so the test ends either way.
    constexpr int HoldMs = 20000;
    std::atomic<bool> testDone {false};
    // Polling testDone lets the releaser stop as soon as shutdown returns, instead of sleeping out
    // the whole hold.
    TWorker releaser([&testDone] {
        QElapsedTimer held;
        held.start();
        while (!testDone && held.elapsed() < HoldMs)
            QThread::msleep(50);
        // Released after shutdown, the held request can still be answered; the event checks below
        // show no handler runs.
        store().release(QStringLiteral("shutdown"));
    });
    QElapsedTimer shutdown;
    shutdown.start();
    (*FScope)->ShutDownMutationController();
    const qint64 shutdownMs = shutdown.elapsed();
    testDone = true;
    EXPECT_TRUE(releaser.Join());

    // Well below HoldMs, so shutdown did not wait for the store's answer.
    EXPECT_LT(shutdownMs, 5000);
    // The aborted item raises no event, not even once its answer could arrive.
    TMainThread::WaitFor([] { return false; }, 200);
    for (int number = 1001; number <= 1003; ++number)
        EXPECT_TRUE(EventsOf(number).isEmpty()) << number;
    // Only 1001 was sent; 1002 and 1003 never left the queue.
    EXPECT_EQ(RequestedIds(), QStringList({FakeCatalogue::productId(1001)}));

    QStringList errors;
    // Shutdown reports its losses as error lines, never as exceptions.
    for (const TTestLogRecorder::TEntry& entry : TTestLogRecorder::Shared()->Take()) {
        EXPECT_NE(entry.first, TTestLogRecorder::Exception) << qPrintable(entry.second);
        if (entry.first == TTestLogRecorder::Error)
            errors.append(entry.second);
    }
    // One line for the aborted item, then one for each unsent item in queue order.
    QStringList expected {QStringLiteral("Mutation productUpdate (id %1) was stopped at shutdown "
                                         "without an answer; the store may or may not have "
                                         "applied it")
                              .arg(FakeCatalogue::productId(1001))};
    for (int number = 1002; number <= 1003; ++number)
        expected.append(
            QStringLiteral("Mutation productUpdate (id %1) was not sent before shutdown")
                .arg(FakeCatalogue::productId(number)));
    EXPECT_EQ(errors, expected);
}

} // namespace
