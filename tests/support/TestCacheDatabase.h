#pragma once

// Header-only: for test binaries that link ShopifyCache.

#include "Qz.FMX.Platform.h"
#include "Shopify.Data.App.h"
#include "TestTempDir.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <memory>

// A store's cache database on a real file: HOME points at a temporary folder
// (so the data folder lies inside it) while the database lives, and the
// database is registered as the IDataConnection platform service, where the
// models find it. Give it to a test core too (SetDataConnection) for the code
// that reaches it through the core. A second connection on the same file
// looks at the rows the way another program would.
class TestCacheDatabase
{
public:
    explicit TestCacheDatabase(const QString& AStoreName = QStringLiteral("cache-test"))
        : FSavedHome(qgetenv("HOME"))
    {
        qputenv("HOME", FHome.path().toUtf8());
        FApp = std::make_shared<TDataApp>([AStoreName] { return AStoreName; });
        FApp->Reconnect();
        TPlatformServicesHelper::HAddPlatformService<IDataConnection>(IDataConnection::IID(), FApp);
        FFile.Open(FApp->FileName());
    }

    ~TestCacheDatabase()
    {
        FFile.Close();
        TPlatformServicesHelper::HRemovePlatformService(IDataConnection::IID());
        FApp.reset();
        qputenv("HOME", FSavedHome);
    }

    TestCacheDatabase(const TestCacheDatabase&) = delete;
    TestCacheDatabase& operator=(const TestCacheDatabase&) = delete;

    std::shared_ptr<TDataApp> App() const { return FApp; }
    // The file seen from a connection of its own.
    TSQLiteConnection& File() { return FFile; }

    void Exec(const QString& ASQL, const TFDParams& AParams = TFDParams())
    {
        FFile.ExecSQL(ASQL, AParams);
    }
    QList<QVariantList> Rows(const QString& ASQL) { return FFile.Query(ASQL).Rows; }
    QVariant Value(const QString& ASQL)
    {
        const QList<QVariantList> rows = Rows(ASQL);
        return rows.isEmpty() ? QVariant() : rows.first().value(0);
    }

private:
    TestTempDir FHome;
    QByteArray FSavedHome;
    std::shared_ptr<TDataApp> FApp;
    TSQLiteConnection FFile;
};
