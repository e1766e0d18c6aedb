/*
 * Turns application events into hits built from fields that Init sets once, and queues each hit's
 * text on a sender that the tracker owns. Every Send operation first asks CanSend. NewHit then
 * starts the hit with the fixed parameters and the hit type, the operation appends its own
 * parameters, and PostHit passes the text on. A process-wide state holds the registered factory
 * and the single instance. The accessor builds the instance lazily, and finalizing frees it
 * together with its sender thread.
 */
#include "Qz.FMX.Analytics.Google.h"

#include "Qz.Screen.h"
#include "Qz.SysUtils.Values.h"

#include <QtCore/QtMath>

namespace {

const QString HitEvent = QStringLiteral("event");
const QString HitScreenView = QStringLiteral("screenview");
const QString HitException = QStringLiteral("exception");

QString SizeText(const QSizeF& ASize)
{
    // Each side is rounded to the nearest integer: 1920.4 by 1080.6 gives "1920x1081".
    return QStringLiteral("%1x%2").arg(qRound(ASize.width())).arg(qRound(ASize.height()));
}

} // namespace

// --- TGoogleAnalyticTracker -------------------------------------------------

TGoogleAnalyticTracker::~TGoogleAnalyticTracker() = default;

void TGoogleAnalyticTracker::AfterConstruction()
{
    // Init runs here, after the most-derived constructor has finished, because a virtual call made
    // inside the base constructor would reach only the base Init.
    Init();
    // The sender is built with its default arguments, so it takes the collect address current at
    // this moment; a later SetCollectURL does not reach it.
    FSendThread = std::make_unique<TGoogleAnalyticsSender>();
}

void TGoogleAnalyticTracker::Init()
{
    FTrackID.clear();
    FClientID.clear();
    FAppID.clear();
    FAppName = TQzPath::AppFileNameOnly();
    FAppVersion = TVersion::OfApp().ToString();
    // The lowered locale name becomes the "ul" parameter of every hit.
    FLocaleCode = UserLocaleName().toLower();
    FSendStatistic = true;
}

bool TGoogleAnalyticTracker::CanSend(const TGAEventAction& AAction) const
{
    if (FTrackID.isEmpty())
        return false;
    // Example: with FTrackID set and FSendStatistic false, CanSend("AppState") is true and
    // CanSend("Click") is false; with FTrackID empty, both are false.
    return AAction == TGAEventActions::AppState || FSendStatistic;
}

THitBuilder TGoogleAnalyticTracker::NewHit(const QString& AHitType) const
{
    THitBuilder hit(FTrackID, FClientID, FLocaleCode);
    // Every hit starts in the same order: v, tid, cid, uid, ds, ul, then t, aid, an, av. Empty
    // values, such as FAppID after Init, are left out.
    hit.AppendHitType(AHitType).AppendAppInfo(FAppID, FAppName, FAppVersion);
    return hit;
}

void TGoogleAnalyticTracker::PostHit(THitBuilder& ABuilder)
{
    // With no sender the hit is discarded, and its text is not taken from the builder.
    if (FSendThread)
        FSendThread->AddData(ABuilder.GetURLAndFree());
}

void TGoogleAnalyticTracker::AppendMainFormSizes(THitBuilder& AHit)
{
    const std::shared_ptr<IQzScreenService> screens = TScreenServiceHelper::HScreenService();
    // Without a screen service or a main form nothing is appended, but the caller still posts the
    // hit, without sizes.
    if (!screens || !screens->HasMainForm())
        return;
    // "sr" here is the full bounds of the display that shows the main form, while SendScreenInfo
    // reports the primary display's work area; the two can differ.
    const QRectF bounds = screens->GetMainFormDisplay().Bounds;
    const QSize form = screens->GetMainFormSize();
    AHit.AppendScreenResolution(qRound(bounds.width()), qRound(bounds.height()))
        .AppendViewportSize(form.width(), form.height());
}

void TGoogleAnalyticTracker::SendEvent(const TGAEventAction& AAction, const QString& AEventLabel)
{
    SendEvent(AAction, FAppName, AEventLabel, 1);
}

void TGoogleAnalyticTracker::SendEvent(const TGAEventAction& AAction,
                                       const TGA_CategoryName& AEventCategory,
                                       const QString& AEventLabel)
{
    SendEvent(AAction, AEventCategory, AEventLabel, 1);
}

void TGoogleAnalyticTracker::SendEvent(const TGAEventAction& AAction,
                                       const TGA_CategoryName& AEventCategory,
                                       const QString& AEventLabel, int AValue)
{
    if (!CanSend(AAction))
        return;
    // Example: "StartApp" in category "App" with an empty label and value 1 gives
    // "...&t=event&...&ec=App&ea=StartApp&ev=1&sc=start", then "sr" and "vp" when there is a main
    // form.
    THitBuilder hit = NewHit(HitEvent);
    hit.AppendEvent(AEventCategory, AAction, AEventLabel, AValue);
    // Actions are compared as exact strings, so any other spelling falls through to a plain event.
    if (AAction == TGAEventActions::StartApp) {
        hit.AppendSessionControl(true);
        AppendMainFormSizes(hit);
    } else if (AAction == TGAEventActions::CloseApp) {
        hit.AppendSessionControl(false);
    } else if (AAction == TGAEventActions::DeviceInfo) {
        AppendMainFormSizes(hit);
    }
    PostHit(hit);
}

void TGoogleAnalyticTracker::SendCountEvent(const QString& ACountName, int AValue)
{
    // The count travels as the label text, and the event value is fixed at 1.
    SendEvent(TGAEventActions::Count, ACountName, QString::number(AValue), 1);
}

void TGoogleAnalyticTracker::SendCountRangeEvent(const QString& ACountName, int AValue)
{
    // Example: 750 gives the label "500-1000".
    SendEvent(TGAEventActions::Count, ACountName, CountRangeName(AValue), 1);
}

void TGoogleAnalyticTracker::SendAverageEvent(const QString& AValueName, int AValue)
{
    // Here AValue becomes "ev", so a negative AValue leaves "ev" out.
    SendEvent(TGAEventActions::Average, FAppName, AValueName, AValue);
}

void TGoogleAnalyticTracker::SendModuleInfo(const QString& AModuleName, const QString& AEventLabel)
{
    SendEvent(TGAEventActions::Module, AModuleName, AEventLabel, 1);
}

void TGoogleAnalyticTracker::SendCrash(const QString& AMessage)
{
    // Both exception hits are gated through the "Exception" action, so they follow the statistics
    // switch.
    if (!CanSend(TGAEventActions::Exception))
        return;
    THitBuilder hit = NewHit(HitException);
    hit.AppendException(AMessage, true);
    PostHit(hit);
}

void TGoogleAnalyticTracker::SendException(const QString& AMessage)
{
    if (!CanSend(TGAEventActions::Exception))
        return;
    THitBuilder hit = NewHit(HitException);
    hit.AppendException(AMessage, false);
    PostHit(hit);
}

void TGoogleAnalyticTracker::SendExecute(const QString& AEventName, const QString& AEventLabel)
{
    // The name check runs before CanSend, so an incomplete call builds nothing.
    if (!AEventName.isEmpty() && !AEventLabel.isEmpty())
        SendEvent(TGAEventActions::Execute, AEventName, AEventLabel, 1);
}

void TGoogleAnalyticTracker::SendScreen(const QString& AScreenName)
{
    // Screen views are gated through the "Open" action and so follow the statistics switch.
    if (!CanSend(TGAEventActions::Open) || AScreenName.isEmpty())
        return;
    THitBuilder hit = NewHit(HitScreenView);
    hit.AppendScreenView(AScreenName);
    PostHit(hit);
}

void TGoogleAnalyticTracker::SendClick(const QString& AFormName, const QString& AButtonName)
{
    if (!AFormName.isEmpty() && !AButtonName.isEmpty())
        SendEvent(TGAEventActions::Click, AFormName, AButtonName, 1);
}

void TGoogleAnalyticTracker::SendScreenInfo()
{
    if (!CanSend(TGAEventActions::DeviceInfo))
        return;
    const std::shared_ptr<IQzScreenService> screens = TScreenServiceHelper::HScreenService();
    THitBuilder hit = NewHit(HitScreenView);
    // primary stays default-constructed without a service; the return below keeps its empty Bounds
    // from being reported.
    TDisplay primary;
    if (screens) {
        primary = TScreenServiceHelper::HPrimaryDisplay(*screens);
        hit.AppendScreenResolution(qRound(primary.Workarea.width()),
                                   qRound(primary.Workarea.height()));
        if (screens->HasMainForm()) {
            const QSize form = screens->GetMainFormSize();
            hit.AppendViewportSize(form.width(), form.height());
        }
    }
    PostHit(hit);

    if (!screens)
        return;
    SendEvent(TGAEventActions::DeviceInfo, TGA_Categories::ScreenResolution,
              SizeText(primary.Bounds.size()));
    SendEvent(TGAEventActions::DeviceInfo, TGA_Categories::Displays,
              QString::number(screens->GetDisplayCount()));
}

QString TGoogleAnalyticTracker::CountRangeName(int AValue)
{
    struct TRange
    {
        int Below;
        const char16_t* Name;
    };
    // Each Below is an exclusive upper bound, and the bounds are tried in ascending order.
    // Example: 99 gives "0-100", 100 gives "100-500", 99999 gives "50000-100000", and 100000
    // reaches the fallback. A negative value is below 100 and also gets "0-100".
    static constexpr TRange Ranges[] = {
        {100, u"0-100"},         {500, u"100-500"},       {1000, u"500-1000"},
        {2000, u"1000-2000"},    {5000, u"2000-5000"},    {10000, u"5000-10000"},
        {25000, u"10000-25000"}, {50000, u"25000-50000"}, {100000, u"50000-100000"},
    };
    for (const TRange& range : Ranges) {
        if (AValue < range.Below)
            return QString::fromUtf16(range.Name);
    }
    return QStringLiteral("100000-And_More");
}

// --- The process-wide tracker -----------------------------------------------

namespace {

struct TTrackerState
{
    TGoogleAnalyticTrackerFactory Factory;
    std::unique_ptr<TGoogleAnalyticTracker> Instance;
};

TTrackerState& TrackerState()
{
    // Built on the first call, so registering and accessing do not depend on the order in which
    // globals are initialised.
    static TTrackerState state;
    return state;
}

} // namespace

void RegisterGoogleAnalyticTracker(TGoogleAnalyticTrackerFactory AFactory)
{
    // A tracker that already exists is untouched; the new factory is used only after
    // FinalizeGoogleAnalyticTracker.
    TrackerState().Factory = std::move(AFactory);
}

TGoogleAnalyticTracker& GoogleAnalyticTracker()
{
    TTrackerState& state = TrackerState();
    // Without a factory the base class is built through Create, so Init and the sender start
    // happen either way.
    if (!state.Instance)
        state.Instance = state.Factory ? state.Factory()
                                       : TGoogleAnalyticTracker::Create<TGoogleAnalyticTracker>();
    return *state.Instance;
}

void FinalizeGoogleAnalyticTracker()
{
    // The tracker's destructor destroys its sender, whose destructor stops and joins the sender
    // thread before this call returns.
    TrackerState().Instance.reset();
}
