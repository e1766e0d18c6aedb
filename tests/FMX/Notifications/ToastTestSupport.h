#pragma once

// What the toast tests share: the application's own style sheet, so that
// toasts look and measure as the application shows them, notices to show,
// and the parts of a toast window. Main thread only.

#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Form.Notification.h"
#include "Qz.FMX.Style.Shapes.h"
#include "Qz.Notification.Internal.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace ToastTest {

// A silent notice that stays a minute unless a test says otherwise.
inline std::unique_ptr<TQzNotificationInternal>
Notice(const QString& AText, const QString& AName = {},
       TMsgDlgType AKind = TMsgDlgType::mtInformation, int ATimeout = 60000)
{
    auto notice = std::make_unique<TQzNotificationInternal>();
    notice->SetKind(AKind);
    notice->SetName(AName);
    notice->SetTitle(TMsgDlgTypeHelper::ToString(AKind));
    notice->SetText(AText);
    notice->SetEnableSound(false);
    notice->SetShowTimeout(ATimeout);
    return notice;
}

inline TQzStyledControl& Client(const TFormNotification& AWindow)
{
    return *AWindow.findChild<TQzStyledControl*>(QStringLiteral("paClient"));
}

template <class T = QWidget> T* Part(const TFormNotification& AWindow, const QString& AName)
{
    return Client(AWindow).FindStyleResource<T>(AName);
}

inline QLabel& TextLabel(const TFormNotification& AWindow)
{
    return *AWindow.findChild<QLabel*>(QStringLiteral("lbText"));
}

} // namespace ToastTest
