#include "View.Content.h"

#include "Qz.FMX.Analytics.Google.h"

#include <QtWidgets/QLayout>

TViewContent::TViewContent(QWidget* AOwner)
    : TFrameBase(AOwner)
{
    layout()->setContentsMargins(1, 0, 1, 1);
    // The view paints its margins too: nothing of what it lies over shows
    // through them.
    setAttribute(Qt::WA_StyledBackground);
}

void TViewContent::DoShow()
{
    TFrameBase::DoShow();
    GoogleAnalyticTracker().SendScreen(QString::fromLatin1(metaObject()->className()));
}
