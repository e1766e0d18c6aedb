#pragma once

// TFrameBase, the base of every frame of the application (store screens and
// their detail frames, filter drawers and bars, settings pages, the
// navigation menu, the progress frame, the full-window content views), and
// TDictionaryFrames, the frames of a window by name.
//
// The frame protocol. A frame is made by TViewFactory (Frame.Factory.h),
// which logs "Create" and runs AfterConstruction: InitStyleLookups, then
// InitControls. A frame starts hidden, 515 x 417. Show, on a hidden frame
// only, runs DoShow (shows, raises, BindControls: on every show); Hide, on a
// shown frame only, runs DoHide (fires OnHide, then hides); both are logged.
// "Hidden" is the frame's own flag (isHidden()), not whether it is on screen:
// a frame shown inside a window that is not shown yet is shown once, and not
// again with the window. Showing or hiding the widget directly (show(),
// setVisible()) runs no protocol step. Destruction logs "Destroy", frees the
// frame's children and logs "Destroy complete". Every line is
// "\"<Class>\" <Step>" under the frame's most-derived class name.
//
// A frame follows its view model's numbered messages through
// OnViewModelMessaging: CBeginRefresh begins an update, CEndRefresh ends it,
// CViewDataChanged updates the view (with "ReloadData" when the message
// carries a Boolean).
//
// Descendants place their controls in lClient, which fills the frame and
// lays them out top to bottom.
//
// Main thread only. The Qt parent owns a frame; TDictionaryFrames may own the
// frames it holds.

#include "Frame.Factory.h"
#include "Qz.Messaging.h"
#include "Qz.Model.h"

#include <QtCore/QHash>
#include <QtCore/QObject>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <functional>
#include <memory>

class IDataStyles;
class IQzNotificationCenter;
class TFrameBase;
class TViewModel;

// A class that descends from TFrameBase, as the registry finds it by name.
using TFrameViewClass = TViewClassOf<TFrameBase>;

class TFrameBase : public QWidget
{
    Q_OBJECT

public:
    using TNotifyEvent = std::function<void(TFrameBase* ASender)>;

    static constexpr QSize CDefaultSize {515, 417};

    explicit TFrameBase(QWidget* AOwner = nullptr);
    ~TFrameBase() override;

    // The second construction step, run once by the factory: InitStyleLookups,
    // then InitControls. An override calls the inherited one.
    virtual void AfterConstruction();

    // DoShow when the frame is hidden; nothing when it is shown.
    void Show();
    // DoHide when the frame is shown; nothing when it is hidden.
    void Hide();

    void ViewBeginUpdate();
    void ViewEndUpdate();
    // DoUpdateView without arguments, or with AArgs.
    void UpdateView();
    void UpdateView(const TModelArgs& AArgs);

    // The view model (GetViewModel) as I; null when there is none or it is no I.
    template <class I> I* CastViewModelAs() const { return dynamic_cast<I*>(GetViewModel()); }

    // The view model of the screen that hosts this frame; not owned.
    TViewModel* ParentViewModel() const { return FParentViewModel; }
    void SetParentViewModel(TViewModel* AValue) { FParentViewModel = AValue; }

    // Fired by DoHide, before the frame is hidden, with the frame.
    const TNotifyEvent& OnHide() const { return FOnHide; }
    void SetOnHide(TNotifyEvent AValue) { FOnHide = std::move(AValue); }

    // A name the frame's host gives it (the key under which the main window
    // keeps a screen) and flag bits for its host.
    QString TagString() const { return FTagString; }
    void SetTagString(const QString& AValue) { FTagString = AValue; }
    int Tag() const { return FTag; }
    void SetTag(int AValue) { FTag = AValue; }

    // The styles module and the notification centre among the platform
    // services; null when they are not registered.
    static std::shared_ptr<IDataStyles> DataStyles();
    static std::shared_ptr<IQzNotificationCenter> NotificationCenter();

    // The class registered under AViewName when it descends from TFrameBase;
    // empty otherwise. Raises nothing.
    static TFrameViewClass GetFrameViewClass(const QString& AViewName);

    // The frame's view model; null here.
    virtual TViewModel* GetViewModel() const;
    // The frame's caption (a screen's title, a detail frame's tab); empty here.
    virtual QString GetTitle() const;
    // The name of the frame's icon; empty here.
    virtual QString GetImageName() const;
    // The view model's messages: CBeginRefresh ViewBeginUpdate, CEndRefresh
    // ViewEndUpdate, CViewDataChanged UpdateView (with "ReloadData" when AData
    // is a TValueMessage<bool>); nothing for the others.
    virtual void OnViewModelMessaging(TQzMessageID AMsgID, const TMessageBase* AData);

protected:
    // Shows the frame, brings it to the front, then BindControls.
    virtual void DoShow();
    // Fires OnHide, then hides the frame.
    virtual void DoHide();
    // Descendants set the style lookups of their controls.
    virtual void InitStyleLookups() { }
    // Descendants set icons, make their sub-frames and bind their data.
    virtual void InitControls() { }
    // Descendants declare grid columns and bindings; runs on every show.
    virtual void BindControls() { }
    virtual void DoViewBeginUpdate() { }
    virtual void DoViewEndUpdate() { }
    // The data shown must be brought up to date; AArgs may be empty.
    virtual void DoUpdateView(const TModelArgs& AArgs);

    // Fills the frame; its layout stacks the descendants' controls.
    QWidget* lClient = nullptr;

private:
    // The most-derived class name, kept for the destructor's log lines.
    QString FClassName;
    TNotifyEvent FOnHide;
    TViewModel* FParentViewModel = nullptr;
    QString FTagString;
    int FTag = 0;
};

// Frames by name. An owning dictionary frees the frames that leave it; a
// frame freed elsewhere leaves the dictionary at once, whatever name it was
// added under, and is never freed again.
class TDictionaryFrames : public QObject
{
    Q_OBJECT

public:
    explicit TDictionaryFrames(bool AOwnsValues);
    // Clear.
    ~TDictionaryFrames() override;
    TDictionaryFrames(const TDictionaryFrames&) = delete;
    TDictionaryFrames& operator=(const TDictionaryFrames&) = delete;

    bool OwnsValues() const { return FOwnsValues; }

    // Raises EListError when AKey is present already; a null frame is not
    // added.
    void Add(const QString& AKey, TFrameBase* AFrame);
    bool ContainsKey(const QString& AKey) const { return FItems.contains(AKey); }
    // The frame under AKey; null when there is none.
    TFrameBase* Value(const QString& AKey) const { return FItems.value(AKey); }
    bool TryGetValue(const QString& AKey, TFrameBase*& AFrame) const;
    int Count() const { return int(FItems.size()); }
    QStringList Keys() const { return FItems.keys(); }
    QList<TFrameBase*> Values() const { return FItems.values(); }

    // Takes the frame under AKey out and frees it when the dictionary owns it.
    void Remove(const QString& AKey);
    // Takes the frame under AKey out without freeing it; null when absent.
    TFrameBase* Extract(const QString& AKey);
    // Removes every frame, freeing them when the dictionary owns them; a frame
    // freed with another (its child) is freed once.
    void Clear();

private:
    void Forget(TFrameBase* AFrame);
    void FrameDestroyed(QObject* AFrame);

    bool FOwnsValues;
    QHash<QString, TFrameBase*> FItems;
};
