#pragma once

// What the tests of the list screens and their tabs share: the screen of
// class TScreen in a window over the fake store, with a real cache file, an
// image cache in a temporary folder, the styles module's tab icons, font and
// grid rows, and the application's settings in a temporary folder. Main
// thread only.

#include "FakeStore.h"
#include "Frame.Factory.h"
#include "Qz.Data.Model.h"
#include "Qz.FMX.Grid.Style.h"
#include "ScreensTestSupport.h"
#include "Shopify.Cache.Image.h"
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
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

template <class TScreen> class ListScreenTest : public ScreensTest
{
protected:
    static constexpr QSize CWindowSize {1320, 900};

    ListScreenTest()
    {
        EXPECT_TRUE(Store().isRunning()) << Store().startError().toStdString();
        Store().reset();
        FCore->SetDataConnection(FDatabase.App());
        FCore->SetDataStyles(FStyles);
        TAppSettings::ResetInstance(FSettingsDir.path());
        ImageCache().SetCacheDir(FSettingsDir.filePath(QStringLiteral("Images")));
        // The grids' rows as high as the application makes them.
        TStyledGrid::MinRowHeight = TdmStyles::CGridMinRowHeight;
    }

    ~ListScreenTest() override
    {
        // Nothing may still wait for the store when the screen goes.
        Store().release();
        EXPECT_TRUE(WaitForPoolIdle());
        FWindow.reset();
        ImageCache().SetCacheDir(FImageDir);
        TAppSettings::ResetInstance();
        FCore->SetDataStyles(nullptr);
        FStyles.reset();
        QApplication::setFont(FFont);
        TStyledGrid::MinRowHeight = FMinRowHeight;
    }

    static FakeStore& Store() { return FakeStore::shared(); }

    // The screen in a window, shown, its first page read. The active store
    // connection shows ids when AShowIDs is set.
    TScreen& Open(bool AShowIDs = false)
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
        Screen = TViewFactory::Create<TScreen>(FWindow.get());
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

    // The texts the grid lists in AColumn, in order.
    QStringList ColumnTexts(int AColumn) const
    {
        const QAbstractItemModel& model = *Screen->Grid()->model();
        QStringList texts;
        for (int row = 0; row < model.rowCount(); ++row)
            texts.append(model.index(row, AColumn).data().toString());
        return texts;
    }

    // A click on the row that shows AText in AColumn makes it the current
    // row, whose field AField then holds AText.
    void SelectRow(int AColumn, const QString& AField, const QString& AText) const
    {
        TStyledGrid& grid = *Screen->Grid();
        const int row = int(ColumnTexts(AColumn).indexOf(AText));
        ASSERT_GE(row, 0) << AText.toStdString();
        const QRect cell = grid.visualRect(grid.model()->index(row, AColumn));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_EQ(View().FieldByName(AField).AsString(), AText);
    }

    // The tab of the detail frame of that class becomes the active one.
    void ShowTab(const QString& AFrameClass) const
    {
        ShowDetailTab(*Screen->DetailsTabs(), AFrameClass);
    }

    // The window the screen lies in.
    QWidget& Window() const { return *FWindow; }

    // Closes the window, and the screen with it.
    void CloseWindow()
    {
        FWindow.reset();
        Screen = nullptr;
    }

    TScreen* Screen = nullptr;

private:
    QFont FFont = QApplication::font();
    int FMinRowHeight = TStyledGrid::MinRowHeight;
    QString FImageDir = ImageCache().GetCacheDir();
    TTestCoreScope FCore;
    TestStoreConnection FConnection;
    TestCacheDatabase FDatabase;
    // The tabs' icons; it makes its default font the application's.
    std::shared_ptr<TdmStyles> FStyles = std::make_shared<TdmStyles>();
    TestTempDir FSettingsDir;
    std::unique_ptr<QWidget> FWindow;
};
