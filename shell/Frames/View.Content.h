#pragma once

// TViewContent, the base of the full-window content views that open over the
// main window (settings, release notes): lClient keeps 1 px from the left,
// right and bottom edges, which the view paints in its own background (the
// sheet's), so that it covers the whole of what it lies over; every show
// sends a statistics screen view under the view's class name. Main thread
// only.

#include "Frame.Base.h"

class TViewContent : public TFrameBase
{
    Q_OBJECT

public:
    explicit TViewContent(QWidget* AOwner = nullptr);

protected:
    // The inherited DoShow, then the screen view.
    void DoShow() override;
};
