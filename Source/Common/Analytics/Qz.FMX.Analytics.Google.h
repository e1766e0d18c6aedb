#pragma once

// The usage-statistics tracker: turns the application's events (start and
// close, screen views, menu choices, clicks, counts) into hits and hands them
// to its own sender thread (Qz.Analytics.Google).
//
// The application registers its own tracker class once at start-up
// (RegisterGoogleAnalyticTracker<T>) and reaches the one instance through
// GoogleAnalyticTracker(), which creates it on first use. While the tracker's
// property id is empty, no operation sends anything.
//
// Threads: the operations may be called from any thread; they read fields
// set once by Init and queue a hit. The start, close and device-information
// events and SendScreenInfo read the main form and the displays through the
// platform screen service (IQzScreenService) and are called on the main
// thread only. The first call of the accessor comes from the main thread, and
// FinalizeGoogleAnalyticTracker runs there at the end of the program, after
// the last statistics call.

#include "Qz.Analytics.Google.h"
#include "Qz.Classes.h"

#include <QtCore/QString>

#include <functional>
#include <memory>

using TGA_CategoryName = QString;
using TGAEventAction = QString;

// Category names the tracker itself sends.
struct TGA_Categories
{
    TGA_Categories() = delete;

    static inline const TGA_CategoryName ScreenResolution = QStringLiteral("Screen Resolution");
    static inline const TGA_CategoryName Displays = QStringLiteral("Displays");
};

// Actions the tracker itself sends or treats apart.
struct TGAEventActions
{
    TGAEventActions() = delete;

    static inline const TGAEventAction StartApp = QStringLiteral("StartApp");
    static inline const TGAEventAction CloseApp = QStringLiteral("CloseApp");
    static inline const TGAEventAction DeviceInfo = QStringLiteral("DeviceInfo");
    static inline const TGAEventAction Count = QStringLiteral("Count");
    static inline const TGAEventAction Average = QStringLiteral("Average");
    static inline const TGAEventAction Module = QStringLiteral("Module");
    static inline const TGAEventAction Exception = QStringLiteral("Exception");
    static inline const TGAEventAction Execute = QStringLiteral("Execute");
    static inline const TGAEventAction Open = QStringLiteral("Open");
    static inline const TGAEventAction Click = QStringLiteral("Click");
    // Sent whenever a property id is set, whatever the statistics switch says.
    static inline const TGAEventAction AppState = QStringLiteral("AppState");
};

class TGoogleAnalyticTracker : public TQzObject
{
public:
    // A tracker of class T (a descendant with a public default constructor):
    // constructed, Init run, then the sender started.
    template <class T> static std::unique_ptr<TGoogleAnalyticTracker> Create()
    {
        std::unique_ptr<TGoogleAnalyticTracker> tracker(new T());
        tracker->AfterConstruction();
        return tracker;
    }

    // Stops the sender; hits still queued are lost.
    ~TGoogleAnalyticTracker() override;
    TGoogleAnalyticTracker(const TGoogleAnalyticTracker&) = delete;
    TGoogleAnalyticTracker& operator=(const TGoogleAnalyticTracker&) = delete;

    // Category: the application's name; value 1.
    void SendEvent(const TGAEventAction& AAction, const QString& AEventLabel);
    // Value 1.
    void SendEvent(const TGAEventAction& AAction, const TGA_CategoryName& AEventCategory,
                   const QString& AEventLabel);
    // An "event" hit; a negative AValue is left out. "StartApp" adds the
    // session start and, with a main form, the size of the display that shows
    // it and the form's size; "CloseApp" adds the session end only;
    // "DeviceInfo" adds the display and form sizes as "StartApp" does.
    void SendEvent(const TGAEventAction& AAction, const TGA_CategoryName& AEventCategory,
                   const QString& AEventLabel, int AValue);

    // "Count" of ACountName, labelled with AValue in decimal.
    void SendCountEvent(const QString& ACountName, int AValue);
    // "Count" of ACountName, labelled with the range AValue falls in.
    void SendCountRangeEvent(const QString& ACountName, int AValue);
    // "Average" of the application, labelled AValueName, with AValue as value.
    void SendAverageEvent(const QString& AValueName, int AValue);
    void SendModuleInfo(const QString& AModuleName, const QString& AEventLabel);
    // "exception" hits, fatal and not fatal.
    void SendCrash(const QString& AMessage);
    void SendException(const QString& AMessage);
    // Nothing unless both names are given.
    void SendExecute(const QString& AEventName, const QString& AEventLabel);
    // A "screenview" hit; nothing for an empty name.
    void SendScreen(const QString& AScreenName);
    // Nothing unless both names are given.
    void SendClick(const QString& AFormName, const QString& AButtonName);
    // A "screenview" hit with the primary display's work area and the main
    // form's size, then the events "Screen Resolution" (the primary display's
    // size) and "Displays" (their number). Without a screen service the
    // hit goes out without sizes and the two events are not sent.
    void SendScreenInfo();

    // "0-100", "100-500", ... "100000-And_More": the range AValue falls in.
    static QString CountRangeName(int AValue);

protected:
    TGoogleAnalyticTracker() = default;

    // Fills the fields: no property, client or application id; the
    // executable's name; the application's version; the user's language in
    // lower case; statistics on. Descendants call it first, then set the ids.
    virtual void Init();

    // Hands the hit's text to the sender.
    void PostHit(THitBuilder& ABuilder);

    QString FTrackID;
    QString FClientID;
    QString FAppID;
    QString FAppName;
    QString FAppVersion;
    QString FLocaleCode;
    bool FSendStatistic = false;

private:
    void AfterConstruction();
    bool CanSend(const TGAEventAction& AAction) const;
    THitBuilder NewHit(const QString& AHitType) const;
    // The size of the display that shows the main form and the form's size,
    // when there is a main form.
    static void AppendMainFormSizes(THitBuilder& AHit);

    std::unique_ptr<TGoogleAnalyticsSender> FSendThread;
};

using TGoogleAnalyticTrackerFactory = std::function<std::unique_ptr<TGoogleAnalyticTracker>()>;

// The class the accessor creates; registering again replaces it for the next
// instance.
void RegisterGoogleAnalyticTracker(TGoogleAnalyticTrackerFactory AFactory);

template <class T> void RegisterGoogleAnalyticTracker()
{
    RegisterGoogleAnalyticTracker([] { return TGoogleAnalyticTracker::Create<T>(); });
}

// The tracker, created on the first call from the registered class. Before
// any registration it is a plain TGoogleAnalyticTracker, which has no
// property id and so sends nothing.
TGoogleAnalyticTracker& GoogleAnalyticTracker();

// Frees the tracker, if one was created; hits still queued are lost. A later
// call of the accessor creates a new one.
void FinalizeGoogleAnalyticTracker();
