#pragma once

// What the tests of the filter panels and bars that run over the products
// list share: the products list view model over the fake store and a real
// cache file with the services it looks for, the documents of the products
// pages the store was asked for, and the texts of a combo's items. Main
// thread only.

#include "FakeStore.h"
#include "Shopify.Grid.Thumbs.h"
#include "Shopify.Model.h"
#include "Shopify.ViewModel.Products.h"
#include "TestCacheDatabase.h"
#include "TestCore.h"
#include "TestModels.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QStringList>
#include <QtWidgets/QComboBox>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

// The texts of a combo's items.
inline QStringList ComboItems(const QComboBox& ACombo)
{
    QStringList items;
    for (int index = 0; index < ACombo.count(); ++index)
        items.append(ACombo.itemText(index));
    return items;
}

// The shared fake store, reset, and a core, store connection, cache file
// and thumbnail manager for the products list view model, which Make
// creates. At the end nothing may still wait for the store, the view model
// goes and so do the shared models it asked for.
class TestProductsList
{
public:
    TestProductsList()
    {
        EXPECT_TRUE(Store().isRunning()) << Store().startError().toStdString();
        Store().reset();
        FCore->SetDataConnection(FDatabase.App());
        FCore->SetGridThumbsManager(FThumbsManager);
    }
    ~TestProductsList()
    {
        Store().release();
        EXPECT_TRUE(WaitForPoolIdle());
        FViewModel.reset();
        FreeModelFactory();
    }
    TestProductsList(const TestProductsList&) = delete;
    TestProductsList& operator=(const TestProductsList&) = delete;

    static FakeStore& Store() { return FakeStore::shared(); }

    TViewModelProducts& Make()
    {
        FViewModel = TViewModel::Create<TViewModelProducts>();
        return *FViewModel;
    }
    // The view model Make created.
    TViewModelProducts& ViewModel() const { return *FViewModel; }

    // Runs AStep and waits until the refresh it starts has ended.
    bool RefreshedBy(const std::function<void()>& AStep)
    {
        TestListenerLog log(*FViewModel);
        AStep();
        return log.WaitFor(TViewModelMessages::CViewDataChanged);
    }

    // The documents of the products pages asked of the store so far.
    static QStringList PageQueries()
    {
        QStringList queries;
        for (const QJsonObject& entry : Store().requestLog()) {
            const QString query = QJsonDocument::fromJson(entry["body"].toString().toUtf8())
                                      .object()["query"]
                                      .toString();
            if (query.contains(QStringLiteral("products(")))
                queries.append(query);
        }
        return queries;
    }

private:
    TTestCoreScope FCore;
    TestStoreConnection FConnection;
    TestCacheDatabase FDatabase;
    std::shared_ptr<TGridThumbsManager> FThumbsManager = std::make_shared<TGridThumbsManager>();
    std::unique_ptr<TViewModelProducts> FViewModel;
};
