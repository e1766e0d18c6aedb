#pragma once

// Header-only: for test binaries that link QzCommon. A notification centre
// that shows nothing and records the notices it is asked for, to put in the
// platform services in place of the toasts. Main thread only.

#include "Qz.Notification.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <memory>
#include <ostream>

// A notice asked of the centre: its kind, text and caption.
struct TTestNotice
{
    TMsgDlgType Kind;
    QString Text;
    QString Caption;

    friend bool operator==(const TTestNotice&, const TTestNotice&) = default;
};

inline void PrintTo(const TTestNotice& ANotice, std::ostream* AOs)
{
    *AOs << int(ANotice.Kind) << " \"" << ANotice.Text.toStdString() << "\" \""
         << ANotice.Caption.toStdString() << '"';
}

class TTestNotificationCenter : public IQzNotificationCenter
{
public:
    QList<TTestNotice> Notices;

    std::unique_ptr<TQzNotification> CreateNotification() const override
    {
        return std::make_unique<TQzNotification>();
    }
    void Show(TQzNotification* /*ANotification*/) override { }
    void Cancel(const QString& /*AName*/) override { }
    void CancelAll() override { }
    void ShowAlert(TMsgDlgType AKind, const QString& AText, const QString& ACaption,
                   const QString& /*AName*/, const QString& /*AImageName*/,
                   bool /*AEnableSound*/) override
    {
        Notices.append({AKind, AText, ACaption});
    }
    void ShowError(const QString& AText, const QString& ACaption, const QString& AName,
                   const QString& AImageName) override
    {
        ShowAlert(TMsgDlgType::mtError, AText, ACaption, AName, AImageName, true);
    }
    void ShowInfo(const QString& AText, const QString& ACaption, const QString& AName,
                  const QString& AImageName) override
    {
        ShowAlert(TMsgDlgType::mtInformation, AText, ACaption, AName, AImageName, true);
    }
    void ShowWarning(const QString& AText, const QString& ACaption, const QString& AName,
                     const QString& AImageName) override
    {
        ShowAlert(TMsgDlgType::mtWarning, AText, ACaption, AName, AImageName, true);
    }
    void ShowSuccess(const QString& AText, const QString& ACaption, const QString& AName,
                     const QString& AImageName) override
    {
        ShowAlert(TMsgDlgType::mtConfirmation, AText, ACaption, AName, AImageName, true);
    }
};
