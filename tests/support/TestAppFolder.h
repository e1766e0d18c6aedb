#pragma once

// Header-only: where the application keeps its files under a home folder
// that a test has made, as the application finds it there. The test
// binaries run without XDG_DATA_HOME (their main unsets it), so the folder
// follows HOME into the user's data folder, ~/.local/share.

#include <QtCore/QString>

// The application folder relative to the home folder.
inline const QString TestAppFolderInHome
    = QStringLiteral(".local/share/Velmora/Crateline for Shopify");

// The application folder under AHome, without a trailing "/".
inline QString TestAppFolder(const QString& AHome)
{
    return AHome + u'/' + TestAppFolderInHome;
}
