#include "View.Content.h"

#include "Qz.FMX.Analytics.Google.h"

#include <QtWidgets/QLayout>

TViewContent::TViewContent(QWidget* AOwner)
    : TFrameBase(AOwner)
{
    layout()->setContentsMargins(1, 0, 1, 1);
}

void TViewContent::DoShow()
{
    TFrameBase::DoShow();
    GoogleAnalyticTracker().SendScreen(QString::fromLatin1(metaObject()->className()));
}
