/*
 * Finds the process's cache connection in the platform service registry and checks whether the
 * file it has open is the one a TStoreCache captured. TDataTransaction starts a transaction in its
 * constructor and rolls it back in its destructor unless Commit or Rollback ran first.
 */
#include "Shopify.Data.Connection.h"

#include "Qz.FMX.Platform.h"
#include "Qz.Logs.h"

#include <QtCore/QDir>

namespace {

std::shared_ptr<IDataConnection> RegisteredCache()
{
    std::shared_ptr<IDataConnection> connection;
    // Leaves the result null when no IDataConnection service is registered. The registry is asked
    // again on each call.
    TPlatformServicesHelper::HSupportsPlatformService(IDataConnection::IID(), connection);
    return connection;
}

} // namespace

// --- TStoreCache --------------------------------------------------------------

TStoreCache TStoreCache::Current()
{
    const std::shared_ptr<IDataConnection> connection = RegisteredCache();
    return connection ? TStoreCache(connection->FileName()) : TStoreCache();
}

bool TStoreCache::IsOpenIn(const IDataConnection& AConnection) const
{
    // An empty captured name never matches, so a cache captured while no file was open drops its
    // answers even after a file opens.
    return !FFileName.isEmpty() && AConnection.FileName() == FFileName;
}

std::shared_ptr<IDataConnection> TStoreCache::Writable(const QString& AWriter) const
{
    std::shared_ptr<IDataConnection> connection = RegisteredCache();
    if (connection && IsOpenIn(*connection))
        return connection;
    Log::w(AWriter + QStringLiteral(": ") + DropText());
    return nullptr;
}

QString TStoreCache::DropText() const
{
    return QStringLiteral("the answer belongs to the cache %1, which is closed (another store is "
                          "in use); it is dropped")
        .arg(FFileName.isEmpty() ? QStringLiteral("of no store")
                                 : QDir::toNativeSeparators(FFileName));
}

// --- TDataTransaction ---------------------------------------------------------

TDataTransaction::TDataTransaction(IDataConnection& AConnection)
    : FConnection(AConnection)
{
    FConnection.StartTransaction();
}

TDataTransaction::~TDataTransaction()
{
    if (!FActive)
        return;
    try {
        FConnection.Rollback();
    } catch (const std::exception& E) {
        Log::Exception(E, QStringLiteral("TDataTransaction.Destroy"));
    }
}

void TDataTransaction::Commit()
{
    FConnection.Commit();
    // Cleared only after Commit returns: when Commit raises, the destructor still rolls the
    // transaction back.
    FActive = false;
}

void TDataTransaction::Rollback()
{
    // Cleared before the call, so a Rollback that raises is not tried again by the destructor.
    FActive = false;
    FConnection.Rollback();
}
