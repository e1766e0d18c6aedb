#pragma once

// Header-only: for test binaries that link ShopifyCache.

#include "Qz.Data.SQLite.h"
#include "Qz.FMX.Platform.h"
#include "Shopify.Data.App.h"
#include "TestTempDir.h"
#include "TestWaits.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

// The cache database module of a store the test names, and may switch to
// another as a store switch does: Reconnect then opens the other store's
// file. HOME is where the data folder lies when it reconnects.
class TestSwitchableDataApp
{
public:
    explicit TestSwitchableDataApp(const QString& AStoreName)
        : FStoreName(std::make_shared<QString>(AStoreName))
        , FApp(std::make_shared<TDataApp>([name = FStoreName] { return *name; }))
    {
    }

    const std::shared_ptr<TDataApp>& App() const { return FApp; }
    void SwitchStore(const QString& AStoreName)
    {
        *FStoreName = AStoreName;
        FApp->Reconnect();
    }
    // The rows of a statement in the file the database has open now, read
    // through a connection of its own.
    QList<QVariantList> OpenFileRows(const QString& ASQL) const
    {
        TSQLiteConnection file;
        file.Open(FApp->FileName());
        return file.Query(ASQL).Rows;
    }

private:
    // Read on the main thread, as the store connection's name is.
    const std::shared_ptr<QString> FStoreName;
    const std::shared_ptr<TDataApp> FApp;
};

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
        , FStore(AStoreName)
    {
        qputenv("HOME", FHome.path().toUtf8());
        FStore.App()->Reconnect();
        TPlatformServicesHelper::HAddPlatformService<IDataConnection>(IDataConnection::IID(),
                                                                      FStore.App());
        FFile.Open(FStore.App()->FileName());
    }

    ~TestCacheDatabase()
    {
        FFile.Close();
        TPlatformServicesHelper::HRemovePlatformService(IDataConnection::IID());
        qputenv("HOME", FSavedHome);
    }

    TestCacheDatabase(const TestCacheDatabase&) = delete;
    TestCacheDatabase& operator=(const TestCacheDatabase&) = delete;

    std::shared_ptr<TDataApp> App() const { return FStore.App(); }
    // The file seen from a connection of its own.
    TSQLiteConnection& File() { return FFile; }

    // The database opens the cache of another store; File() stays on the
    // file it opened first.
    void SwitchStore(const QString& AStoreName) { FStore.SwitchStore(AStoreName); }
    QList<QVariantList> OpenFileRows(const QString& ASQL) const
    {
        return FStore.OpenFileRows(ASQL);
    }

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
    TestSwitchableDataApp FStore;
    TSQLiteConnection FFile;
};

// The cache connection held in a transaction by a thread of its own, as a
// cache task writing a page holds it: from construction until Release, or
// until CTestSettleMs have passed without it. Code that waits for the
// connection on the calling thread meanwhile waits for that bound.
class TestConnectionHold
{
public:
    explicit TestConnectionHold(IDataConnection& AConnection)
        : FHolder([this, &AConnection] {
            TDataTransaction transaction(AConnection);
            std::unique_lock guard(FLock);
            FHeld = true;
            FChanged.notify_all();
            FReleasedInTime = FChanged.wait_for(guard, std::chrono::milliseconds(CTestSettleMs),
                                                [this] { return FReleased; });
            guard.unlock();
            transaction.Commit();
        })
    {
        std::unique_lock guard(FLock);
        FChanged.wait(guard, [this] { return FHeld; });
    }

    ~TestConnectionHold() { Release(); }

    TestConnectionHold(const TestConnectionHold&) = delete;
    TestConnectionHold& operator=(const TestConnectionHold&) = delete;

    // Lets the connection go once the transaction is committed; true when
    // this call let it go, false when the bound had passed before.
    bool Release()
    {
        if (FHolder.joinable()) {
            {
                const std::lock_guard guard(FLock);
                FReleased = true;
            }
            FChanged.notify_all();
            FHolder.join();
        }
        return FReleasedInTime;
    }

private:
    std::mutex FLock;
    std::condition_variable FChanged;
    bool FHeld = false;
    bool FReleased = false;
    bool FReleasedInTime = false;
    std::thread FHolder;
};
