#pragma once

// The application's message classes. They travel through the default message
// manager (TMessageManager::DefaultManager()), which hands a message to the
// subscribers of its exact class at once, in the sender's thread: a
// subscriber of TMessageCountChange hears nothing of TMessageProductCountChange.
// Subscribers that may hear from worker threads (row counts, throttle points)
// touch no user-interface object there.

#include "Qz.Messaging.h"
#include "Shopify.Classes.h"
#include "Shopify.Constants.h"

// The composition root's decision on how the application starts.
class TMessageRunApp : public TValueMessage<TAppRunMode>
{
public:
    using TValueMessage::TValueMessage;
};

// The store's currently available cost points, after every 2xx answer.
class TMessageThrottleSetNewValue : public TValueMessage<int>
{
public:
    using TValueMessage::TValueMessage;
};

// The throttle manager's points after a change.
class TMessageThrottleChanged : public TValueMessage<int>
{
public:
    using TValueMessage::TValueMessage;
};

// A newer release exists.
class TMessageIsNewVersion : public TMessage
{
};

// The user clicked the toast of that name.
class TMessageNotification : public TValueMessage<TNotificationName>
{
public:
    using TValueMessage::TValueMessage;
};

// New row count of a cache table.
class TMessageCountChange : public TValueMessage<int>
{
public:
    using TValueMessage::TValueMessage;
};

class TMessageProductCountChange : public TMessageCountChange
{
public:
    using TMessageCountChange::TMessageCountChange;
};

class TMessageCollectionCountChange : public TMessageCountChange
{
public:
    using TMessageCountChange::TMessageCountChange;
};

class TMessageLocationsCountChange : public TMessageCountChange
{
public:
    using TMessageCountChange::TMessageCountChange;
};

// A list's data should be read again.
class TMessageDataRefresh : public TMessage
{
};

class TMessageProductsRefresh : public TMessageDataRefresh
{
};

class TMessageProductDataRefresh : public TMessageDataRefresh
{
};

class TMessageCollectionsRefresh : public TMessageDataRefresh
{
};

class TMessageCollectionsManualRefresh : public TMessageDataRefresh
{
};

class TMessageLocationsRefresh : public TMessageDataRefresh
{
};

// An image cache task wrote a batch.
class TMessageCacheTask : public TMessage
{
};

class TMessageProductCacheTaskChange : public TMessageCacheTask
{
};

class TMessageVariantCacheTaskChange : public TMessageCacheTask
{
};

class TMessageCollectionCacheTaskChange : public TMessageCacheTask
{
};
