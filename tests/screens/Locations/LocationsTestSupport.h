#pragma once

// What the tests of the locations screen and its tabs share: the screen in a
// window over the fake store's locations, with a real cache file, the styles
// module's tab icons, font and grid rows, and the application's settings in a
// temporary folder. Main thread only.

#include "../Common/ScreensTestSupport.h"
#include "Child.Locations.h"
#include "FakeStore.h"
#include "Frame.Factory.h"
#include "Qz.Data.Model.h"
#include "Qz.FMX.VerticalGrid.h"
#include "Shopify.Data.Styles.h"
#include "Shopify.Settings.h"
#include "Shopify.ViewModel.h"
#include "TestCacheDatabase.h"
#include "TestCore.h"
#include "TestModels.h"
#include "TestTempDir.h"

#include <QtGui/QFont>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class LocationsScreenTest : public ScreensTest
{
protected:
    static constexpr QSize CWindowSize {1320, 900};

    LocationsScreenTest()
    {
        EXPECT_TRUE(Store().isRunning()) << Store().startError().toStdString();
        Store().reset();
        FCore->SetDataConnection(FDatabase.App());
        FCore->SetDataStyles(FStyles);
        TAppSettings::ResetInstance(FSettingsDir.path());
        // The grids' rows as high as the application makes them.
        TStyledGrid::MinRowHeight = TdmStyles::CGridMinRowHeight;
    }

    ~LocationsScreenTest() override
    {
        // Nothing may still wait for the store when the screen goes.
        Store().release();
        EXPECT_TRUE(WaitForPoolIdle());
        FWindow.reset();
        TAppSettings::ResetInstance();
        FCore->SetDataStyles(nullptr);
        FStyles.reset();
        QApplication::setFont(FFont);
        TStyledGrid::MinRowHeight = FMinRowHeight;
    }

    static FakeStore& Store() { return FakeStore::shared(); }

    // The screen in a window, shown, its first page read. The active store
    // connection shows ids when AShowIDs is set.
    TChildLocations& Open(bool AShowIDs = false)
    {
        AppSettings()->Clear();
        TConfigItem* config = AppSettings()->CreateItem();
        config->SetConfigName(QStringLiteral("Fake store"));
        config->SetStoreName(Store().storeName());
        config->SetShowIDs(AShowIDs);
        AppSettings()->Activate(config->ConfigName());

        FWindow = std::make_unique<QWidget>();
        FWindow->setObjectName(QStringLiteral("Window"));
        FWindow->setStyleSheet(QStringLiteral("#Window { background: #F4F6F8; }"));
        FWindow->resize(CWindowSize);
        auto* layout = new QVBoxLayout(FWindow.get());
        layout->setContentsMargins(0, 0, 0, 0);
        Screen = TViewFactory::Create<TChildLocations>(FWindow.get());
        layout->addWidget(Screen);
        FWindow->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(FWindow.get()));
        EXPECT_TRUE(RefreshedBy([this] { Screen->Show(); }));
        return *Screen;
    }

    // Runs AStep and waits (10 s at most) until the refresh it starts has
    // ended.
    bool RefreshedBy(const std::function<void()>& AStep)
    {
        TestListenerLog log(*Screen->GetViewModel());
        AStep();
        return log.WaitFor(TViewModelMessages::CViewDataChanged);
    }

    // The view table the screen shows.
    TDataSet& View() const { return *Screen->BindSource()->DataSet(); }

    // The names the grid lists, in order.
    QStringList Names() const
    {
        const QAbstractItemModel& model = *Screen->Grid()->model();
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names.append(model.index(row, 0).data().toString());
        return names;
    }

    // A click on the location's name makes it the current row.
    void Select(const QString& AName) const
    {
        TStyledGrid& grid = *Screen->Grid();
        const int row = int(Names().indexOf(AName));
        ASSERT_GE(row, 0) << AName.toStdString();
        const QRect cell = grid.visualRect(grid.model()->index(row, 0));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_EQ(View().FieldByName(QStringLiteral("name")).AsString(), AName);
    }

    // The tab of the detail frame of that class becomes the active one.
    void ShowTab(const QString& AFrameClass) const
    {
        QTabWidget& tabs = *Screen->DetailsTabs();
        for (int index = 0; index < tabs.count(); ++index) {
            if (tabs.tabBar()->tabData(index).toString() == AFrameClass)
                tabs.setCurrentIndex(index);
        }
        ASSERT_EQ(tabs.tabBar()->tabData(tabs.currentIndex()).toString(), AFrameClass);
    }

    // The property grid of the detail frame of that class.
    TQzKeyVerticalGrid& FrameGrid(const QString& AFrameClass) const
    {
        TFrameBase* frame = Screen->DetailFrame(AFrameClass);
        EXPECT_NE(frame, nullptr) << AFrameClass.toStdString();
        return *frame->findChild<TQzKeyVerticalGrid*>(QStringLiteral("vgData"));
    }

    // The window the screen lies in.
    QWidget& Window() const { return *FWindow; }

    TChildLocations* Screen = nullptr;

private:
    QFont FFont = QApplication::font();
    int FMinRowHeight = TStyledGrid::MinRowHeight;
    TTestCoreScope FCore;
    TestStoreConnection FConnection;
    TestCacheDatabase FDatabase;
    // The tabs' icons; it makes its default font the application's.
    std::shared_ptr<TdmStyles> FStyles = std::make_shared<TdmStyles>();
    TestTempDir FSettingsDir;
    std::unique_ptr<QWidget> FWindow;
};
