/*
 * Implements the frame protocol of TFrameBase and the frame dictionary keyed by name. Show and
 * Hide check the frame's own hidden flag and wrap DoShow and DoHide in log lines. DoShow rebinds
 * the controls on every show, and DoHide fires OnHide before hiding. View model messages become
 * ViewBeginUpdate, ViewEndUpdate or UpdateView calls, which forward to the protected Do hooks.
 * TDictionaryFrames keeps raw frame pointers and watches each frame's destroyed signal, so a frame
 * freed elsewhere drops out of the hash; FOwnsValues decides whether Remove and Clear free it.
 */
#include "Frame.Base.h"

#include "Qz.FMX.Platform.h"
#include "Qz.Notification.h"
#include "Shopify.Services.h"
#include "Shopify.ViewModel.h"

#include <QtWidgets/QVBoxLayout>

// --- TFrameBase -----------------------------------------------------------------

TFrameBase::TFrameBase(QWidget* AOwner)
    : QWidget(AOwner)
{
    resize(CDefaultSize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // lClient is the only widget in the frame's zero-margin layout, so it fills the frame, and its
    // own zero-spacing layout stacks the added controls with no gaps.
    lClient = new QWidget(this);
    lClient->setObjectName(QStringLiteral("lClient"));
    auto* clientLayout = new QVBoxLayout(lClient);
    clientLayout->setContentsMargins(0, 0, 0, 0);
    clientLayout->setSpacing(0);
    layout->addWidget(lClient);
    // Hidden on purpose, so that the first Show runs DoShow (a child that was
    // never hidden counts as shown and appears with its parent).
    hide();
}

TFrameBase::~TFrameBase()
{
    // Both are cleared before the children go, so code run while the children are freed finds no
    // view model and no OnHide handler on this frame.
    FParentViewModel = nullptr;
    FOnHide = nullptr;
    // FClassName is set only by AfterConstruction, so a frame the factory never finished logs
    // nothing here; in a destructor metaObject() would already name TFrameBase.
    if (!FClassName.isEmpty())
        TViewFactory::LogStep(FClassName, QStringLiteral("Destroy"));
    // The children go now, so that "Destroy complete" follows them.
    while (!children().isEmpty())
        delete children().constFirst();
    if (!FClassName.isEmpty())
        TViewFactory::LogStep(FClassName, QStringLiteral("Destroy complete"));
}

void TFrameBase::AfterConstruction()
{
    // Read here, where virtual dispatch still reaches the most-derived class; the style lookups
    // are set before InitControls runs.
    FClassName = QString::fromLatin1(metaObject()->className());
    InitStyleLookups();
    InitControls();
}

void TFrameBase::Show()
{
    // A second Show on a frame that is already shown neither logs nor rebinds.
    if (!isHidden())
        return;
    // Read at run time, so the log lines carry the descendant's class name, not TFrameBase.
    const QString className = QString::fromLatin1(metaObject()->className());
    TViewFactory::LogStep(className, QStringLiteral("DoShow"));
    DoShow();
    TViewFactory::LogStep(className, QStringLiteral("DoShow complete"));
}

void TFrameBase::Hide()
{
    if (isHidden())
        return;
    const QString className = QString::fromLatin1(metaObject()->className());
    TViewFactory::LogStep(className, QStringLiteral("DoHide"));
    DoHide();
    TViewFactory::LogStep(className, QStringLiteral("DoHide complete"));
}

void TFrameBase::DoShow()
{
    // The frame is visible before BindControls runs; raise puts it above the siblings that share
    // its parent.
    setVisible(true);
    raise();
    BindControls();
}

void TFrameBase::DoHide()
{
    // The handler runs while the frame is still visible.
    if (FOnHide)
        FOnHide(this);
    setVisible(false);
}

void TFrameBase::ViewBeginUpdate()
{
    DoViewBeginUpdate();
}

void TFrameBase::ViewEndUpdate()
{
    DoViewEndUpdate();
}

void TFrameBase::UpdateView()
{
    // Passes an empty argument set, so no reload flag reaches DoUpdateView.
    DoUpdateView({});
}

void TFrameBase::UpdateView(const TModelArgs& AArgs)
{
    DoUpdateView(AArgs);
}

void TFrameBase::DoUpdateView(const TModelArgs& /*AArgs*/) { }

std::shared_ptr<IDataStyles> TFrameBase::DataStyles()
{
    // Null whenever Core is null.
    return Core ? Core->GetDataStyles() : nullptr;
}

std::shared_ptr<IQzNotificationCenter> TFrameBase::NotificationCenter()
{
    std::shared_ptr<IQzNotificationCenter> center;
    // center stays an empty shared_ptr when the service is not found, so null is returned then.
    TPlatformServicesHelper::HSupportsPlatformService(IQzNotificationCenter::IID(), center);
    return center;
}

TFrameViewClass TFrameBase::GetFrameViewClass(const QString& AViewName)
{
    return TFrameViewClass::From(TViewFactory::FindClass(AViewName));
}

TViewModel* TFrameBase::GetViewModel() const
{
    return nullptr;
}

QString TFrameBase::GetTitle() const
{
    return {};
}

QString TFrameBase::GetImageName() const
{
    return {};
}

void TFrameBase::OnViewModelMessaging(TQzMessageID AMsgID, const TMessageBase* AData)
{
    switch (AMsgID) {
    case TViewModelMessages::CBeginRefresh:
        ViewBeginUpdate();
        break;
    case TViewModelMessages::CEndRefresh:
        ViewEndUpdate();
        break;
    case TViewModelMessages::CViewDataChanged:
        // Example: a TValueMessage<bool> holding true becomes UpdateView with ReloadData(true); a
        // null AData or any other message type falls back to the UpdateView without arguments.
        if (const auto* reload = dynamic_cast<const TValueMessage<bool>*>(AData))
            UpdateView({TModelParamsHelper::ReloadData(reload->Value())});
        else
            UpdateView();
        break;
    default:
        break;
    }
}

// --- TDictionaryFrames ----------------------------------------------------------

TDictionaryFrames::TDictionaryFrames(bool AOwnsValues)
    : FOwnsValues(AOwnsValues)
{
}

TDictionaryFrames::~TDictionaryFrames()
{
    Clear();
}

void TDictionaryFrames::Add(const QString& AKey, TFrameBase* AFrame)
{
    // The key check comes before the null check, so a null frame under a key that is present still
    // raises.
    if (FItems.contains(AKey))
        throw EListError(QStringLiteral("Duplicates not allowed"));
    if (!AFrame)
        return;
    FItems.insert(AKey, AFrame);
    // UniqueConnection keeps a single connection when the same frame is added under several keys.
    connect(AFrame, &QObject::destroyed, this, &TDictionaryFrames::FrameDestroyed,
            Qt::UniqueConnection);
}

bool TDictionaryFrames::TryGetValue(const QString& AKey, TFrameBase*& AFrame) const
{
    AFrame = FItems.value(AKey);
    return AFrame != nullptr;
}

void TDictionaryFrames::Remove(const QString& AKey)
{
    TFrameBase* frame = Extract(AKey);
    // If the same frame is also held under another key, FrameDestroyed removes that key while the
    // frame is deleted.
    if (frame && FOwnsValues)
        delete frame;
}

TFrameBase* TDictionaryFrames::Extract(const QString& AKey)
{
    // take gives null for an absent key, and then nothing is disconnected.
    TFrameBase* frame = FItems.take(AKey);
    if (frame)
        Forget(frame);
    return frame;
}

void TDictionaryFrames::Clear()
{
    // One at a time: freeing a frame may free others held here (its
    // children), which leave through FrameDestroyed before their turn.
    while (!FItems.isEmpty())
        Remove(FItems.constBegin().key());
}

void TDictionaryFrames::Forget(TFrameBase* AFrame)
{
    // The same frame may be held under another key too.
    for (const TFrameBase* frame : std::as_const(FItems))
        if (frame == AFrame)
            return;
    // The connection is dropped only once no key holds the frame, so a frame still under another
    // key leaves the dictionary when it is freed.
    disconnect(AFrame, &QObject::destroyed, this, &TDictionaryFrames::FrameDestroyed);
}

void TDictionaryFrames::FrameDestroyed(QObject* AFrame)
{
    // Only the QObject part is left: compare addresses, touch nothing else.
    for (auto it = FItems.begin(); it != FItems.end();) {
        // Every key holding the frame is erased, not just the first one.
        if (static_cast<QObject*>(it.value()) == AFrame)
            it = FItems.erase(it);
        else
            ++it;
    }
}
