#pragma once

// Header-only: for test binaries that link ShopifyCache.
//
// TTestCacheStore sets up what the cache tasks and the thumbnail providers
// reach through the platform services: the store connection to the fake
// store (IShopifyConnection) and the fake store's cache database
// (IDataConnection), in a home folder of its own, so that the database file
// and the image cache lie in a temporary folder. It undoes all of it when it
// goes.

#include "FakeStore.h"
#include "Qz.Data.SQLite.h"
#include "Qz.FMX.Platform.h"
#include "Shopify.API.GraphQL.Client.h"
#include "Shopify.Data.App.h"
#include "TestCacheDatabase.h"
#include "TestTempDir.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

class TTestCacheStore
{
public:
    explicit TTestCacheStore(const FakeStore& AStore = FakeStore::shared())
        : FSavedHome(qgetenv("HOME"))
        , FStore(AStore.storeName())
    {
        qputenv("HOME", FHome.path().toUtf8());
        auto connection = std::make_shared<TShopifyConnection>();
        connection->SetStoreDomain(AStore.domain());
        connection->SetCredentials(TShopifyCredentials::Create(
            AStore.storeName(), QStringLiteral("api-key"), AStore.token()));
        TPlatformServicesHelper::HAddPlatformService<IShopifyConnection>(IShopifyConnection::IID(),
                                                                         connection);
        FStore.App()->Reconnect();
        TPlatformServicesHelper::HAddPlatformService<IDataConnection>(IDataConnection::IID(),
                                                                      FStore.App());
        FReader.Open(FStore.App()->FileName());
    }

    ~TTestCacheStore()
    {
        FReader.Close();
        TPlatformServicesHelper::HRemovePlatformService(IDataConnection::IID());
        TPlatformServicesHelper::HRemovePlatformService(IShopifyConnection::IID());
        qputenv("HOME", FSavedHome);
    }

    TTestCacheStore(const TTestCacheStore&) = delete;
    TTestCacheStore& operator=(const TTestCacheStore&) = delete;

    TDataApp& Database() const { return *FStore.App(); }
    QString HomePath() const { return FHome.path(); }

    // The database opens the cache of another store; Rows and Value stay on
    // the file it opened first.
    void SwitchStore(const QString& AStoreName) { FStore.SwitchStore(AStoreName); }
    QList<QVariantList> OpenFileRows(const QString& ASQL) const
    {
        return FStore.OpenFileRows(ASQL);
    }

    // The rows of a statement, read through a connection of its own.
    QList<QVariantList> Rows(const QString& ASQL, const TFDParams& AParams = TFDParams())
    {
        return FReader.Query(ASQL, AParams).Rows;
    }
    // The first column of the first row; invalid when there is none.
    QVariant Value(const QString& ASQL, const TFDParams& AParams = TFDParams())
    {
        const QList<QVariantList> rows = Rows(ASQL, AParams);
        return rows.isEmpty() ? QVariant() : rows.first().value(0);
    }
    void Exec(const QString& ASQL) { FReader.ExecSQL(ASQL); }

private:
    TestTempDir FHome;
    QByteArray FSavedHome;
    TestSwitchableDataApp FStore;
    TSQLiteConnection FReader;
};
