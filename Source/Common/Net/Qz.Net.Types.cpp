/*
 * Builds the User-Agent text from the running kernel's name and version as QSysInfo reports them.
 */
#include "Qz.Net.Types.h"

#include <QtCore/QSysInfo>

TUserAgent TUserAgentHelper::Default()
{
    QString name = QSysInfo::kernelType();
    // Guards name[0], which an empty kernel type would not have; "linux" becomes "Linux".
    if (!name.isEmpty())
        name[0] = name.at(0).toUpper();
    // fromString reads only the leading numeric segments, so "5.15.0-91-generic" gives 5.15.0.
    return Build(name, QVersionNumber::fromString(QSysInfo::kernelVersion()));
}

TUserAgent TUserAgentHelper::Build(const QString& ASystemName, const QVersionNumber& AVersion)
{
    return QStringLiteral("Mozilla/5.0 (Macintosh; Intel ") + ASystemName + u' '
        + QStringLiteral("%1_%2_%3")
              .arg(AVersion.majorVersion())
              .arg(AVersion.minorVersion())
              .arg(AVersion.microVersion())
        + QStringLiteral(") ") + QStringLiteral(" AppleWebKit/537.36 (KHTML, like Gecko)")
        + QStringLiteral(" Chrome/98.0.4758.102 Safari/537.36");
}
