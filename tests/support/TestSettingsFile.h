#pragma once

// Header-only: writes a settings file as the application would have saved
// it, for tests that start the application or its core over a prepared
// application folder.

#include "Shopify.Settings.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QString>

struct TTestConnection
{
    QString Name;
    QString StoreName;
    QString Token;
};

// Writes AConnections to the settings file AFileName (its folder made when
// missing) and makes AActive the active one unless it is empty.
inline void WriteTestSettings(const QString& AFileName, const QList<TTestConnection>& AConnections,
                              const QString& AActive)
{
    QDir().mkpath(QFileInfo(AFileName).absolutePath());
    TAppSettings settings(AFileName);
    for (const TTestConnection& connection : AConnections) {
        TConfigItem* item = settings.CreateItem();
        item->SetConfigName(connection.Name);
        item->SetStoreName(connection.StoreName);
        item->SetApiKey(QStringLiteral("api-key"));
        item->SetApiPass(connection.Token);
    }
    if (!AActive.isEmpty())
        settings.Activate(AActive);
    settings.SaveSattings();
}
