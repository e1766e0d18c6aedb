#include "Shopify.Data.Connection.h"

#include "Qz.Logs.h"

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
    FActive = false;
}

void TDataTransaction::Rollback()
{
    FActive = false;
    FConnection.Rollback();
}
