#pragma once

// Header-only, for shell tests that read the statistics hits the application
// sends: the application's tracker with one more hit of its own, queued behind
// everything it has sent, so that a test knows when all before it has arrived.
// Main thread only.

#include "Shopify.GoogleAnalytics.h"

class TProbeTracker : public TShopifyGoogleAnalyticTracker
{
public:
    void PostMarker()
    {
        THitBuilder marker {QString(), QString(), QString()};
        marker.Append(QStringLiteral("&marker"));
        PostHit(marker);
    }
};
