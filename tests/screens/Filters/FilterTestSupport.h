#pragma once

// What the tests of the filter panels share: a window as large as a screen
// with a filter drawer made as the list screens make theirs, the panel's
// controls by name, and a count of the messages of one class that the
// default message manager delivers. Main thread only.

#include "Frame.Factory.h"
#include "Frame.Filter.h"
#include "Qz.FMX.Controls.h"
#include "Qz.Messaging.h"
#include "Shopify.FMX.MultiView.h"

#include <QtGui/QColor>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

// A 1200 x 700 window, shown, with a right-hand filter drawer 350 wide, its
// shadow FF23384A at 24 %, style "multi.view.filter".
class TestDrawerHost
{
public:
    TestDrawerHost()
        : Drawer(new TQzMultiView(&Screen))
    {
        Screen.setObjectName(QStringLiteral("Screen"));
        Screen.setStyleSheet(QStringLiteral("#Screen { background: #F4F6F8; }"));
        Screen.resize(1200, 700);
        Drawer->SetMode(TSlidingMode::OverlapDetailView);
        Drawer->SetPlacement(TPanelPlacement::Right);
        Drawer->SetShadowColor(QColor::fromRgba(0xFF23384A));
        Drawer->SetShadowOpacity(0.24);
        Drawer->SetDrawerWidth(350);
        TControlHelper::HSetStyleLookup(Drawer, QStringLiteral("multi.view.filter"));
        Screen.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Screen));
    }
    TestDrawerHost(const TestDrawerHost&) = delete;
    TestDrawerHost& operator=(const TestDrawerHost&) = delete;

    // A panel of class T in the drawer, given ACriteria.
    template <class T> T* MakePanel(TShopifyFilterCriteria* ACriteria)
    {
        T* panel = TViewFactory::Create<T>(Drawer);
        panel->SetCriteria(ACriteria);
        return panel;
    }

    // Slides the drawer in; true once it is all the way in (within 5 s).
    bool Open() { return Slide(&TQzMultiView::ShowMaster, &TQzMultiView::shown); }
    // Slides the drawer out; true once it is all the way out.
    bool Close() { return Slide(&TQzMultiView::HideMaster, &TQzMultiView::hidden); }
    // A click on the panel's button, then true once the drawer is out.
    bool ClickAndWaitClosed(const TFrameFilter& APanel, const QString& AButton)
    {
        QSignalSpy hidden(Drawer, &TQzMultiView::hidden);
        QTest::mouseClick(Control<QAbstractButton>(APanel, AButton), Qt::LeftButton);
        return QTest::qWaitFor([&hidden] { return !hidden.isEmpty(); }, 5000);
    }

    // A click on the box itself, as the user checks or unchecks it.
    static void Check(QAbstractButton* ABox)
    {
        QTest::mouseClick(ABox, Qt::LeftButton, Qt::NoModifier, QPoint(7, ABox->height() / 2));
    }

    // The panel's control of that name; a missing one fails the test.
    template <class T> static T* Control(const TFrameFilter& APanel, const QString& AName)
    {
        T* control = APanel.findChild<T*>(AName);
        EXPECT_NE(control, nullptr) << qPrintable(AName);
        return control;
    }

    QWidget Screen;
    TQzMultiView* Drawer;

private:
    bool Slide(void (TQzMultiView::*AStart)(), void (TQzMultiView::*ASignal)())
    {
        QSignalSpy done(Drawer, ASignal);
        (Drawer->*AStart)();
        return QTest::qWaitFor([&done] { return !done.isEmpty(); }, 5000);
    }
};

// The messages of class TMsg that the default message manager delivers while
// it lives.
template <class TMsg> class TestMessageCount
{
public:
    TestMessageCount()
        : FID(TMessageManager::DefaultManager().SubscribeToMessage<TMsg>(
            [this](const TMsg&) { ++FCount; }))
    {
    }
    ~TestMessageCount() { TMessageManager::DefaultManager().Unsubscribe<TMsg>(FID); }
    TestMessageCount(const TestMessageCount&) = delete;
    TestMessageCount& operator=(const TestMessageCount&) = delete;

    int Count() const { return FCount; }

private:
    int FCount = 0;
    TMessageManager::TSubscriptionID FID;
};
