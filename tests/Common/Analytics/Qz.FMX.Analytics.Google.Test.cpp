#include "QtPrinters.h"
#include "Qz.FMX.Analytics.Google.h"
#include "Qz.FMX.Platform.h"
#include "Qz.Screen.h"
#include "Qz.SysUtils.Values.h"
#include "TestHttpListener.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

const QString ClientID = QStringLiteral("0123456789abcdef0123456789abcdef");
const QString Marker = QStringLiteral("v=1&marker");

// A tracker with its ids set; the property id comes from PropertyID when the
// tracker is created.
class TTestTracker : public TGoogleAnalyticTracker
{
public:
    static inline QString PropertyID = QStringLiteral("UA-12345678-01");

    // Queues a hit of its own behind everything sent so far.
    void PostMarker()
    {
        THitBuilder marker {QString(), QString(), QString()};
        marker.Append(QStringLiteral("&marker"));
        PostHit(marker);
    }

protected:
    void Init() override
    {
        TGoogleAnalyticTracker::Init();
        FTrackID = PropertyID;
        FClientID = ClientID;
        FAppID = QStringLiteral("kw_test");
    }
};

class TFakeScreens : public IQzScreenService
{
public:
    QList<TDisplay> Displays;
    bool MainForm = false;
    QSize FormSize;
    int FormDisplay = 0;

    int GetDisplayCount() const override { return int(Displays.size()); }
    TDisplay GetDisplay(int AIndex) const override { return Displays.value(AIndex); }
    bool HasMainForm() const override { return MainForm; }
    QSize GetMainFormSize() const override { return MainForm ? FormSize : QSize(); }
    TDisplay GetMainFormDisplay() const override
    {
        return MainForm ? Displays.value(FormDisplay) : TDisplay();
    }
};

TDisplay TrackerDisplay(int AIndex, bool APrimary, const QRectF& ABounds, const QRectF& AWorkarea)
{
    return {AIndex, APrimary, ABounds, AWorkarea};
}

class TrackerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TGoogleAnalyticsConfig::SetCollectURL(FListener.url());
        FTracker = CreateTracker();
    }

    void TearDown() override
    {
        FTracker.reset();
        TTestTracker::PropertyID = QStringLiteral("UA-12345678-01");
        TGoogleAnalyticsConfig::Reset();
        TPlatformServicesHelper::HRemovePlatformService(IQzScreenService::IID());
    }

    static std::unique_ptr<TTestTracker> CreateTracker()
    {
        std::unique_ptr<TGoogleAnalyticTracker> tracker
            = TGoogleAnalyticTracker::Create<TTestTracker>();
        return std::unique_ptr<TTestTracker>(static_cast<TTestTracker*>(tracker.release()));
    }

    std::shared_ptr<TFakeScreens> RegisterScreens()
    {
        auto screens = std::make_shared<TFakeScreens>();
        TPlatformServicesHelper::HReplacePlatformService<IQzScreenService>(IQzScreenService::IID(),
                                                                           screens);
        return screens;
    }

    // The hits the tracker has sent since the last call, each from its hit
    // type on and without the application part, after checking that part
    // and the identity every hit starts with.
    QStringList Sent()
    {
        FTracker->PostMarker();
        int awaited = int(FSeen) + 1;
        while (FListener.waitForRequests(awaited)
               && FListener.requests().value(awaited - 1).body != Marker.toUtf8())
            ++awaited;
        const QString language = UserLocaleName().toLower();
        const QString identity
            = QStringLiteral("v=1&tid=UA-12345678-01&cid=%1&uid=%1&ds=%1").arg(ClientID)
            + (language.isEmpty() ? QString() : QStringLiteral("&ul=") + language) + u'&';
        const QString application = QStringLiteral("&aid=kw_test&an=%1&av=%2")
                                        .arg(THitBuilder::Encode(TQzPath::AppFileNameOnly()),
                                             TVersion::OfApp().ToString());
        QStringList hits;
        const QList<TestHttpListener::Request> requests = FListener.requests();
        for (; FSeen < requests.size(); ++FSeen) {
            const QString body = QString::fromUtf8(requests[FSeen].body);
            if (body == Marker) {
                ++FSeen;
                break;
            }
            EXPECT_TRUE(body.startsWith(identity)) << body.toStdString();
            QString hit = body.mid(identity.size());
            const qsizetype at = hit.indexOf(application);
            EXPECT_TRUE(at > 0 && at == hit.indexOf(u'&')) << body.toStdString();
            hits.append(hit.remove(at, application.size()));
        }
        return hits;
    }

    TestHttpListener FListener;
    std::unique_ptr<TTestTracker> FTracker;
    qsizetype FSeen = 0;
};

using TOperation = std::function<void(TGoogleAnalyticTracker&)>;

struct TCase
{
    const char* Name;
    TOperation Operation;
    QStringList Hits;
};

} // namespace

TEST_F(TrackerTest, OperationsSendTheirHits)
{
    const TCase cases[] = {
        {"event of the application",
         [](auto& AT) { AT.SendEvent(QStringLiteral("Refresh"), QStringLiteral("Products")); },
         {"t=event&ec=" + THitBuilder::Encode(TQzPath::AppFileNameOnly())
          + "&ea=Refresh&el=Products&ev=1"}},
        {"event",
         [](auto& AT) {
             AT.SendEvent(QStringLiteral("ActivateMenuItem"), QStringLiteral("NavMenu"),
                          QStringLiteral("Products"));
         },
         {"t=event&ec=NavMenu&ea=ActivateMenuItem&el=Products&ev=1"}},
        {"event with a negative value",
         [](auto& AT) {
             AT.SendEvent(QStringLiteral("Load"), QStringLiteral("Grid"), QString(), -1);
         },
         {"t=event&ec=Grid&ea=Load"}},
        {"count",
         [](auto& AT) { AT.SendCountEvent(QStringLiteral("Connections"), 3); },
         {"t=event&ec=Connections&ea=Count&el=3&ev=1"}},
        {"count range",
         [](auto& AT) { AT.SendCountRangeEvent(QStringLiteral("Products in shop"), 250); },
         {"t=event&ec=Products+in+shop&ea=Count&el=100-500&ev=1"}},
        {"average",
         [](auto& AT) { AT.SendAverageEvent(QStringLiteral("Rows"), 42); },
         {"t=event&ec=" + THitBuilder::Encode(TQzPath::AppFileNameOnly())
          + "&ea=Average&el=Rows&ev=42"}},
        {"module",
         [](auto& AT) { AT.SendModuleInfo(QStringLiteral("Cache"), QStringLiteral("loaded")); },
         {"t=event&ec=Cache&ea=Module&el=loaded&ev=1"}},
        {"crash",
         [](auto& AT) { AT.SendCrash(QStringLiteral("Out of memory")); },
         {"t=exception&exd=Out+of+memory&exf=1"}},
        {"exception",
         [](auto& AT) { AT.SendException(QStringLiteral("Disk full")); },
         {"t=exception&exd=Disk+full&exf=0"}},
        {"execute",
         [](auto& AT) { AT.SendExecute(QStringLiteral("Export"), QStringLiteral("CSV")); },
         {"t=event&ec=Export&ea=Execute&el=CSV&ev=1"}},
        {"screen view",
         [](auto& AT) { AT.SendScreen(QStringLiteral("TFrameProducts")); },
         {"t=screenview&cd=TFrameProducts"}},
        {"click",
         [](auto& AT) {
             AT.SendClick(QStringLiteral("TFrameFilterProducts"), QStringLiteral("Apply"));
         },
         {"t=event&ec=TFrameFilterProducts&ea=Click&el=Apply&ev=1"}},
        {"start without a screen service",
         [](auto& AT) { AT.SendEvent(QStringLiteral("StartApp"), QStringLiteral("Crateline")); },
         {"t=event&ec=" + THitBuilder::Encode(TQzPath::AppFileNameOnly())
          + "&ea=StartApp&el=Crateline&ev=1&sc=start"}},
        {"close",
         [](auto& AT) { AT.SendEvent(QStringLiteral("CloseApp"), QString()); },
         {"t=event&ec=" + THitBuilder::Encode(TQzPath::AppFileNameOnly())
          + "&ea=CloseApp&ev=1&sc=end"}},
        {"device information without a screen service",
         [](auto& AT) { AT.SendScreenInfo(); },
         {"t=screenview"}},
        {"screen without a name", [](auto& AT) { AT.SendScreen(QString()); }, {}},
        {"click without a button",
         [](auto& AT) { AT.SendClick(QStringLiteral("TFrameFilterProducts"), QString()); },
         {}},
        {"click without a form",
         [](auto& AT) { AT.SendClick(QString(), QStringLiteral("Apply")); },
         {}},
        {"execute without a label",
         [](auto& AT) { AT.SendExecute(QStringLiteral("Export"), QString()); },
         {}},
    };
    for (const TCase& test : cases) {
        test.Operation(*FTracker);
        EXPECT_EQ(Sent(), test.Hits) << test.Name;
    }
}

TEST_F(TrackerTest, SizesComeFromTheMainFormAndItsDisplay)
{
    const std::shared_ptr<TFakeScreens> screens = RegisterScreens();
    // The main form is on the first display; the second, with fractions in
    // its sizes, is the primary one.
    screens->Displays = {
        TrackerDisplay(0, false, QRectF(0, 0, 1920, 1080), QRectF(0, 0, 1920, 1040)),
        TrackerDisplay(1, true, QRectF(1920, 0, 2560.4, 1439.6), QRectF(1920, 25, 2559.6, 1399.7)),
    };
    const QString app = THitBuilder::Encode(TQzPath::AppFileNameOnly());

    const TCase withoutForm[] = {
        {"start",
         [](auto& AT) { AT.SendEvent(QStringLiteral("StartApp"), QString()); },
         {"t=event&ec=" + app + "&ea=StartApp&ev=1&sc=start"}},
        {"device information",
         [](auto& AT) { AT.SendScreenInfo(); },
         {"t=screenview&sr=2560x1400",
          "t=event&ec=Screen+Resolution&ea=DeviceInfo&el=2560x1440&ev=1",
          "t=event&ec=Displays&ea=DeviceInfo&el=2&ev=1"}},
    };
    for (const TCase& test : withoutForm) {
        test.Operation(*FTracker);
        EXPECT_EQ(Sent(), test.Hits) << test.Name << " without a main form";
    }

    screens->MainForm = true;
    screens->FormSize = QSize(1280, 800);
    const QString sizes = QStringLiteral("&sr=1920x1080&vp=1280x800");
    const TCase withForm[] = {
        {"start",
         [](auto& AT) { AT.SendEvent(QStringLiteral("StartApp"), QString()); },
         {"t=event&ec=" + app + "&ea=StartApp&ev=1&sc=start" + sizes}},
        {"close",
         [](auto& AT) { AT.SendEvent(QStringLiteral("CloseApp"), QString()); },
         {"t=event&ec=" + app + "&ea=CloseApp&ev=1&sc=end"}},
        {"device information event",
         [](auto& AT) {
             AT.SendEvent(QStringLiteral("DeviceInfo"), QStringLiteral("Memory"),
                          QStringLiteral("8 GB"));
         },
         {"t=event&ec=Memory&ea=DeviceInfo&el=8+GB&ev=1" + sizes}},
        {"other events carry no sizes",
         [](auto& AT) { AT.SendEvent(QStringLiteral("Open"), QStringLiteral("x")); },
         {"t=event&ec=" + app + "&ea=Open&el=x&ev=1"}},
        {"device information",
         [](auto& AT) { AT.SendScreenInfo(); },
         {"t=screenview&sr=2560x1400&vp=1280x800",
          "t=event&ec=Screen+Resolution&ea=DeviceInfo&el=2560x1440&ev=1" + sizes,
          "t=event&ec=Displays&ea=DeviceInfo&el=2&ev=1" + sizes}},
    };
    for (const TCase& test : withForm) {
        test.Operation(*FTracker);
        EXPECT_EQ(Sent(), test.Hits) << test.Name << " with a main form";
    }
}

TEST_F(TrackerTest, WithoutPropertyIdNothingIsSent)
{
    RegisterScreens()->MainForm = true;
    TTestTracker::PropertyID.clear();
    FTracker = CreateTracker();

    FTracker->SendEvent(QStringLiteral("AppState"), QStringLiteral("Running"));
    FTracker->SendEvent(QStringLiteral("StartApp"), QStringLiteral("Crateline"));
    FTracker->SendEvent(QStringLiteral("CloseApp"), QStringLiteral("x"), QStringLiteral("y"), 5);
    FTracker->SendCountEvent(QStringLiteral("Connections"), 1);
    FTracker->SendCountRangeEvent(QStringLiteral("Products in shop"), 1);
    FTracker->SendAverageEvent(QStringLiteral("Rows"), 1);
    FTracker->SendModuleInfo(QStringLiteral("Cache"), QStringLiteral("x"));
    FTracker->SendCrash(QStringLiteral("x"));
    FTracker->SendException(QStringLiteral("x"));
    FTracker->SendExecute(QStringLiteral("Export"), QStringLiteral("CSV"));
    FTracker->SendScreen(QStringLiteral("TFrameProducts"));
    FTracker->SendClick(QStringLiteral("TFrameFilterProducts"), QStringLiteral("Apply"));
    FTracker->SendScreenInfo();

    EXPECT_EQ(Sent(), QStringList());
    EXPECT_EQ(FListener.count(), 1); // the marker alone
}

TEST(GoogleAnalyticTracker, CountRangesMeetAtTheirBounds)
{
    const struct
    {
        int Value;
        const char* Range;
    } cases[] = {
        {-5, "0-100"},
        {0, "0-100"},
        {99, "0-100"},
        {100, "100-500"},
        {499, "100-500"},
        {500, "500-1000"},
        {1999, "1000-2000"},
        {2000, "2000-5000"},
        {4999, "2000-5000"},
        {5000, "5000-10000"},
        {10000, "10000-25000"},
        {25000, "25000-50000"},
        {99999, "50000-100000"},
        {100000, "100000-And_More"},
        {2147483647, "100000-And_More"},
    };
    for (const auto& test : cases)
        EXPECT_EQ(TGoogleAnalyticTracker::CountRangeName(test.Value), test.Range) << test.Value;
}

TEST(GoogleAnalyticTracker, AccessorCreatesTheRegisteredClassOnce)
{
    TGoogleAnalyticsConfig::SetCollectURL(QStringLiteral("http://127.0.0.1:9/collect"));
    FinalizeGoogleAnalyticTracker();
    RegisterGoogleAnalyticTracker(nullptr);
    // Before any registration: the plain tracker, which has no property id.
    EXPECT_EQ(typeid(GoogleAnalyticTracker()), typeid(TGoogleAnalyticTracker));
    FinalizeGoogleAnalyticTracker();

    RegisterGoogleAnalyticTracker<TTestTracker>();
    TGoogleAnalyticTracker* first = &GoogleAnalyticTracker();
    EXPECT_EQ(typeid(*first), typeid(TTestTracker));
    EXPECT_EQ(&GoogleAnalyticTracker(), first);

    FinalizeGoogleAnalyticTracker();
    RegisterGoogleAnalyticTracker(nullptr);
    TGoogleAnalyticsConfig::Reset();
}
