#pragma once

// What the tests of the collections screen and its tabs share: the screen in
// a window over the fake store's collections, with a real cache file, an
// image cache in a temporary folder, the styles module's tab icons, font and
// grid rows, and the application's settings in a temporary folder. Main
// thread only.

#include "../Common/ScreensTestSupport.h"
#include "Child.Collections.h"
#include "FakeStore.h"
#include "Frame.Factory.h"
#include "Frame.Filter.Collections.h"
#include "Qz.Data.Model.h"
#include "Qz.FMX.Edit.h"
#include "Shopify.Cache.Image.h"
#include "Shopify.Data.Styles.h"
#include "Shopify.Settings.h"
#include "Shopify.ViewModel.Collection.Products.h"
#include "Shopify.ViewModel.h"
#include "TestCacheDatabase.h"
#include "TestCore.h"
#include "TestModels.h"
#include "TestTempDir.h"

#include <QtGui/QFont>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

class CollectionsScreenTest : public ScreensTest
{
protected:
    static constexpr QSize CWindowSize {1320, 900};
    static constexpr int CWaitMs = 10000;

    CollectionsScreenTest()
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

    ~CollectionsScreenTest() override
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
    TChildCollections& Open(bool AShowIDs = false)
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
        Screen = TViewFactory::Create<TChildCollections>(FWindow.get());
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

    // The list shows the collections whose title holds AText (the filter
    // drawer's text, applied).
    bool Filtered(const QString& AText)
    {
        return RefreshedBy([this, &AText] {
            Screen->Filter()->findChild<TQzEdit*>(QStringLiteral("edtFilter"))->setText(AText);
            QTest::mouseClick(Screen->Filter()->findChild<QPushButton*>(QStringLiteral("btnApply")),
                              Qt::LeftButton);
        });
    }

    // The view table the screen shows.
    TDataSet& View() const { return *Screen->BindSource()->DataSet(); }

    // The titles the grid lists, in order.
    QStringList Titles() const
    {
        const QAbstractItemModel& model = *Screen->Grid()->model();
        QStringList titles;
        for (int row = 0; row < model.rowCount(); ++row)
            titles.append(model.index(row, 1).data().toString());
        return titles;
    }

    // A click on the collection's title makes it the current row.
    void Select(const QString& ATitle) const
    {
        TStyledGrid& grid = *Screen->Grid();
        const int row = int(Titles().indexOf(ATitle));
        ASSERT_GE(row, 0) << ATitle.toStdString();
        const QRect cell = grid.visualRect(grid.model()->index(row, 1));
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
        ASSERT_EQ(View().FieldByName(QStringLiteral("title")).AsString(), ATitle);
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

    template <class T> T* Frame() const
    {
        return qobject_cast<T*>(
            Screen->DetailFrame(QString::fromLatin1(T::staticMetaObject.className())));
    }

    // The window the screen lies in.
    QWidget& Window() const { return *FWindow; }

    TChildCollections* Screen = nullptr;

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
