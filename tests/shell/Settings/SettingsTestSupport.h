#pragma once

// What the tests of the settings view and its pages share: the application's
// settings in a temporary folder, stores reached on the fake store, toasts
// recorded, and a host window of the main window's minimum size (the main
// form, so that the input dialogs lie over it) with the view filling it.
// Main thread only.

#include "../Frames/FrameTestSupport.h"
#include "FakeStore.h"
#include "Frame.Auth.h"
#include "Frame.Factory.h"
#include "Qz.FMX.Analytics.Google.h"
#include "Qz.FMX.Edit.h"
#include "Shopify.Config.h"
#include "Shopify.FMX.CredentialEdits.h"
#include "Shopify.Settings.h"
#include "Shopify.ViewModel.Settings.h"
#include "TestLogRecorder.h"
#include "TestTempDir.h"
#include "View.Settings.h"

#include <QtCore/QStringList>
#include <QtTest/QTest>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

class SettingsViewTest : public FakeStoreTest
{
protected:
    static constexpr QSize CHostSize {1300, 720};

    void SetUp() override
    {
        SKIP_PAINTING_UNDER_THREAD_SANITIZER();
        FakeStoreTest::SetUp();
        TShopifyConfig::Reset();
        TShopifyConfig::SetStoreDomain(store().domain());
        TAppSettings::ResetInstance(FDir.path());
        TPlatformServicesHelper::HAddPlatformService<IQzNotificationCenter>(
            IQzNotificationCenter::IID(), FToasts);
        FHost.setObjectName(QStringLiteral("main"));
        FHost.setStyleSheet(QStringLiteral("#main { background: #FFFFFF; }"));
        FHost.resize(CHostSize);
        auto* layout = new QVBoxLayout(&FHost);
        layout->setContentsMargins(0, 0, 0, 0);
        TApplicationHelper::HSetMainForm(&FHost);
        TTestLogRecorder::Shared()->Take();
    }

    void TearDown() override
    {
        if (IsSkipped())
            return;
        delete FView;
        TApplicationHelper::HSetMainForm(nullptr);
        TPlatformServicesHelper::HRemovePlatformService(IQzNotificationCenter::IID());
        TAppSettings::ResetInstance();
        TShopifyConfig::Reset();
        // The views' screen views made a tracker.
        FinalizeGoogleAnalyticTracker();
    }

    // A connection of the application's settings (not saved to the file).
    static TConfigItem* AddConnection(const QString& AName, const QString& AStoreName,
                                      const QString& AToken)
    {
        TConfigItem* item = AppSettings()->CreateItem();
        item->SetConfigName(AName);
        item->SetStoreName(AStoreName);
        item->SetApiPass(AToken);
        return item;
    }

    // The view made as the main window makes it, the mode set, then shown in
    // the shown host.
    void Open(TAppSettingsMode AMode)
    {
        if (!FView) {
            FView = TViewFactory::Create<TViewSettings>(&FHost);
            FHost.layout()->addWidget(FView);
        }
        FView->ViewModel().SetSettingsMode(AMode);
        FView->Show();
        if (!FHost.isVisible()) {
            FHost.show();
            FHost.activateWindow();
            ASSERT_TRUE(QTest::qWaitForWindowActive(&FHost));
        }
    }

    template <class T = QWidget> T* Child(const QString& AName) const
    {
        T* child = FView->findChild<T*>(AName);
        EXPECT_NE(child, nullptr) << AName.toStdString();
        return child;
    }
    QPushButton* Button(const QString& AName) const { return Child<QPushButton>(AName); }
    QComboBox* Combo() const { return Child<QComboBox>(QStringLiteral("cbConfigName")); }
    TEditWithSuffix* StoreEdit() const
    {
        return Child<TEditWithSuffix>(QStringLiteral("edtStore"));
    }
    TPasswordEdit* TokenEdit() const { return Child<TPasswordEdit>(QStringLiteral("edtPassword")); }
    QStringList ComboItems() const
    {
        QStringList items;
        for (int i = 0; i < Combo()->count(); ++i)
            items.append(Combo()->itemText(i));
        return items;
    }
    // The view's box, in pnlClient.
    QRect ViewData() const { return Child(QStringLiteral("lViewData"))->geometry(); }
    QRect ClientArea() const { return Child(QStringLiteral("pnlClient"))->contentsRect(); }

    // Replaces an edit's text as typed keys do: one keystroke per character.
    static void Type(QLineEdit* AEdit, const QString& AText)
    {
        AEdit->selectAll();
        QTest::keyClick(AEdit, Qt::Key_Delete);
        QTest::keyClicks(AEdit, AText);
        ASSERT_EQ(AEdit->text(), AText);
    }

    QStringList Toasts() const
    {
        QStringList texts;
        for (const TTestNotice& notice : std::as_const(FToasts->Notices)) {
            const char* kind = notice.Kind == TMsgDlgType::mtError ? "error: "
                : notice.Kind == TMsgDlgType::mtWarning            ? "warning: "
                : notice.Kind == TMsgDlgType::mtConfirmation       ? "success: "
                                                                   : "other: ";
            texts.append(QString::fromLatin1(kind) + notice.Text);
        }
        return texts;
    }

    TestTempDir FDir;
    const std::shared_ptr<TTestNotificationCenter> FToasts
        = std::make_shared<TTestNotificationCenter>();
    TestApplicationSheet FSheet;
    QWidget FHost;
    TViewSettings* FView = nullptr;
};
