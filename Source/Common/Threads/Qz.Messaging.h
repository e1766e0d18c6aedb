#pragma once

// Messages inside the process, delivered at once in the sender's thread.
//
// TQzMessageListener broadcasts numbered messages, optionally with a data
// object, to the methods subscribed to it; models and view models are
// listeners, screens and frames subscribe. It takes no lock: subscribing and
// sending happen on one thread at a time.
//
// TMessageManager is the application-wide publish-and-subscribe hub: messages
// are objects of classes derived from TMessageBase, and a subscriber hears the
// messages of exactly one class. It may be used from any thread.

#include "Qz.System.h"

#include <QtCore/QList>

#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

// Base of every message object.
class TMessageBase
{
public:
    TMessageBase() = default;
    TMessageBase(const TMessageBase&) = default;
    TMessageBase& operator=(const TMessageBase&) = default;
    virtual ~TMessageBase() = default;
};

// A message that carries nothing but its class.
class TMessage : public TMessageBase
{
};

// A message that carries one value.
template <typename T> class TValueMessage : public TMessage
{
public:
    explicit TValueMessage(T AValue)
        : FValue(std::move(AValue))
    {
    }

    const T& Value() const { return FValue; }

private:
    T FValue;
};

// --- Numbered messages ------------------------------------------------------

using TQzMessageID = qint32;

// A method of an object that hears numbered messages: (AMsgID, AData), AData
// null when the message carries none. Two events are equal when object and
// method are the same.
class TQzMessageListenerEvent
{
public:
    TQzMessageListenerEvent() = default;

    template <typename TObject, typename TClass>
    TQzMessageListenerEvent(TObject* AObject,
                            void (TClass::*AMethod)(TQzMessageID, const TMessageBase*))
    {
        TClass* object = AObject;
        if (object && AMethod)
            FHandler = std::make_shared<const TMethodHandler<TClass>>(object, AMethod);
    }

    // False for an event without object or method.
    bool IsAssigned() const { return FHandler != nullptr; }

    void operator()(TQzMessageID AMsgID, const TMessageBase* AData) const
    {
        if (FHandler)
            FHandler->Call(AMsgID, AData);
    }

    bool operator==(const TQzMessageListenerEvent& AOther) const
    {
        if (!FHandler || !AOther.FHandler)
            return FHandler == AOther.FHandler;
        return FHandler->Equals(*AOther.FHandler);
    }

private:
    class THandler
    {
    public:
        virtual ~THandler() = default;
        virtual void Call(TQzMessageID AMsgID, const TMessageBase* AData) const = 0;
        virtual bool Equals(const THandler& AOther) const = 0;
    };

    template <typename TClass> class TMethodHandler final : public THandler
    {
    public:
        using TMethod = void (TClass::*)(TQzMessageID, const TMessageBase*);

        TMethodHandler(TClass* AObject, TMethod AMethod)
            : FObject(AObject)
            , FMethod(AMethod)
        {
        }

        void Call(TQzMessageID AMsgID, const TMessageBase* AData) const override
        {
            (FObject->*FMethod)(AMsgID, AData);
        }

        bool Equals(const THandler& AOther) const override
        {
            const auto* other = dynamic_cast<const TMethodHandler*>(&AOther);
            return other && other->FObject == FObject && other->FMethod == FMethod;
        }

    private:
        TClass* FObject;
        TMethod FMethod;
    };

    std::shared_ptr<const THandler> FHandler;
};

class IQzMessageListener : public virtual IInterface
{
    QZ_INTERFACE(IQzMessageListener, "{BC491969-1D6E-49C8-9865-A00073B4576B}")

public:
    // Appends AListener unless it is unassigned or already subscribed.
    virtual void Subscribe(const TQzMessageListenerEvent& AListener) = 0;
    // Removes AListener when it is subscribed.
    virtual void UnSubscribe(const TQzMessageListenerEvent& AListener) = 0;
    // A message without data.
    virtual void SendMessage(TQzMessageID AMsgID) = 0;
    // A message whose data the listener frees after delivery.
    virtual void SendMessage(TQzMessageID AMsgID, std::unique_ptr<TMessageBase> AData) = 0;
    // Delivers AData to every subscriber and frees it afterwards when
    // ADisposeData is set, also when a subscriber raises (the exception then
    // reaches the caller, and the subscribers after the raising one are not called).
    virtual void SendMessage(TQzMessageID AMsgID, const TMessageBase* AData, bool ADisposeData) = 0;
};

// An interface pointer to a listener does not own it; its owner frees it.
class TQzMessageListener : public IQzMessageListener
{
public:
    TQzMessageListener() = default;
    TQzMessageListener(const TQzMessageListener&) = delete;
    TQzMessageListener& operator=(const TQzMessageListener&) = delete;
    ~TQzMessageListener() override = default;

    void Subscribe(const TQzMessageListenerEvent& AListener) override;
    void UnSubscribe(const TQzMessageListenerEvent& AListener) override;
    void SendMessage(TQzMessageID AMsgID) override;
    void SendMessage(TQzMessageID AMsgID, std::unique_ptr<TMessageBase> AData) override;
    void SendMessage(TQzMessageID AMsgID, const TMessageBase* AData, bool ADisposeData) override;

private:
    QList<TQzMessageListenerEvent> FListeners;
};

// --- Message classes --------------------------------------------------------

// Delivers a message to the subscribers of its exact class (a subscriber of a
// base class hears nothing of a derived one), one after the other, in the
// sender's thread, before SendMessage returns; an exception of a subscriber
// reaches the sender and the subscribers after it are not called. Subscribe
// and unsubscribe from any thread; Unsubscribe does not return while the
// subscriber runs on another thread, so that its owner may free it then (a
// wait on the main thread runs pending main-thread calls meanwhile). A
// subscriber that waits for the main thread (Synchronize) must therefore not
// be unsubscribed by the very main-thread call it waits for: the two would
// wait for each other. Queue such a removal instead.
//
// A delivery running further up the unsubscribing thread's own stack cannot
// be waited for (a subscriber that waits, running pending main-thread calls,
// one of which unsubscribes it). A subscriber that can be freed that way is
// subscribed with its owner, a std::shared_ptr: each delivery holds the owner
// while the subscriber runs, so its last other owner letting it go only puts
// off its destruction to the end of that delivery.
class TMessageManager
{
public:
    using TSubscriptionID = int;
    using TListener = std::function<void(const TMessageBase&)>;

    TMessageManager() = default;
    TMessageManager(const TMessageManager&) = delete;
    TMessageManager& operator=(const TMessageManager&) = delete;

    // The process-wide manager through which the application's messages travel.
    static TMessageManager& DefaultManager();

    // Subscribes AListener to the class AMessageClass; the result identifies
    // the subscription for Unsubscribe. An empty listener is refused with 0.
    TSubscriptionID SubscribeToMessage(std::type_index AMessageClass, TListener AListener);

    // The same for a subscriber owned by AOwner: every delivery holds AOwner
    // until the listener has returned; once AOwner is gone, the listener is
    // not called any more. The subscription refers to AOwner weakly.
    TSubscriptionID SubscribeToMessage(std::type_index AMessageClass,
                                       std::weak_ptr<const void> AOwner, TListener AListener);

    // The same for a listener that takes the message class itself.
    template <typename TMsg, typename TFunc> TSubscriptionID SubscribeToMessage(TFunc&& AListener)
    {
        return SubscribeToMessage(typeid(TMsg), Typed<TMsg>(std::forward<TFunc>(AListener)));
    }

    template <typename TMsg, typename TOwner, typename TFunc>
    TSubscriptionID SubscribeToMessage(const std::shared_ptr<TOwner>& AOwner, TFunc&& AListener)
    {
        return SubscribeToMessage(typeid(TMsg), std::weak_ptr<const void>(AOwner),
                                  Typed<TMsg>(std::forward<TFunc>(AListener)));
    }

    // Removes the subscription; an unknown one is ignored.
    void Unsubscribe(std::type_index AMessageClass, TSubscriptionID AId);

    template <typename TMsg> void Unsubscribe(TSubscriptionID AId)
    {
        Unsubscribe(typeid(TMsg), AId);
    }

    // Delivers AMessage to the subscribers of its most-derived class.
    void SendMessage(const TMessageBase& AMessage);

private:
    struct TSubscription;
    class TDelivery;

    template <typename TMsg, typename TFunc> static TListener Typed(TFunc&& AListener)
    {
        static_assert(std::is_base_of_v<TMessageBase, TMsg>, "messages derive from TMessageBase");
        return [listener = std::forward<TFunc>(AListener)](const TMessageBase& AMessage) {
            listener(static_cast<const TMsg&>(AMessage));
        };
    }
    TSubscriptionID Add(std::type_index AMessageClass,
                        std::shared_ptr<TSubscription> ASubscription);

    std::mutex FMutex;
    std::unordered_map<std::type_index, std::vector<std::shared_ptr<TSubscription>>> FSubscriptions;
    TSubscriptionID FLastID = 0;
};
