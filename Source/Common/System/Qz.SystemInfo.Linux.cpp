/*
 * Reports Linux system facts taken from sysconf, uname, getpwuid_r, /proc/meminfo and files under
 * /etc, /var/lib/dbus, /sys and /dev/disk. A failing system call or an unreadable meminfo raises
 * EOSError. The identity lookups instead fall back from one source to the next and may return an
 * empty string.
 */
#include "Qz.SystemInfo.Linux.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QStringList>
#include <QtCore/QUuid>

#include <cerrno>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>
#include <vector>

namespace {

[[noreturn]] void RaiseOSError(const QString& AWhat, int AError)
{
    // The message reads, for example, "uname failed: " followed by Qt's text for the error number.
    throw EOSError(QStringLiteral("%1 failed: %2").arg(AWhat, qt_error_string(AError)));
}

// The first line of a small system file, trimmed; empty when it cannot be read.
QString ReadFirstLine(const QString& APath)
{
    QFile file(APath);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(file.readLine()).trimmed();
}

// The systemd (or D-Bus) machine id: 32 hexadecimal digits, stable for the
// life of the installation.
QString MachineId()
{
    const QString id = ReadFirstLine(QStringLiteral("/etc/machine-id"));
    return id.isEmpty() ? ReadFirstLine(QStringLiteral("/var/lib/dbus/machine-id")) : id;
}

// The UUID of the block device mounted at "/", as its /dev/disk/by-uuid link names it.
QString RootVolumeUUID()
{
    struct stat root
    {
    };
    // st_dev of "/" is the device that holds the root file system.
    if (stat("/", &root) != 0)
        return {};
    const QDir links(QStringLiteral("/dev/disk/by-uuid"));
    const QStringList names
        = links.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        struct stat device
        {
        };
        // stat follows each link to its device node, and a block device whose st_rdev equals the
        // root's st_dev is the root volume, whose link name is the UUID. A root on no listed block
        // device gives an empty result.
        if (stat(QFile::encodeName(links.filePath(name)).constData(), &device) == 0
            && S_ISBLK(device.st_mode) && device.st_rdev == root.st_dev)
            return name;
    }
    return {};
}

} // namespace

int TQzSystemInfoLinux::NumberOfCPU() const
{
    // errno is cleared first, so the error reported is the one sysconf itself set.
    errno = 0;
    const long count = sysconf(_SC_NPROCESSORS_ONLN);
    // A count of zero is treated as a failure too.
    if (count < 1)
        RaiseOSError(QStringLiteral("sysconf(_SC_NPROCESSORS_ONLN)"), errno);
    return static_cast<int>(count);
}

QString TQzSystemInfoLinux::KernelVersion() const
{
    utsname name {};
    if (uname(&name) != 0)
        RaiseOSError(QStringLiteral("uname"), errno);
    // The four fields are joined in this order with single spaces: system name, release, version,
    // machine.
    return QStringList {QString::fromUtf8(name.sysname), QString::fromUtf8(name.release),
                        QString::fromUtf8(name.version), QString::fromUtf8(name.machine)}
        .join(QLatin1Char(' '));
}

int TQzSystemInfoLinux::CPUHz() const
{
    errno = 0;
    // sysconf(_SC_CLK_TCK) gives the number of clock ticks per second.
    const long ticks = sysconf(_SC_CLK_TCK);
    if (ticks < 1)
        RaiseOSError(QStringLiteral("sysconf(_SC_CLK_TCK)"), errno);
    return static_cast<int>(ticks);
}

qint64 TQzSystemInfoLinux::TotalMemSize() const
{
    return MemInfoBytes("MemTotal");
}

qint64 TQzSystemInfoLinux::AvailMemSize() const
{
    return MemInfoBytes("MemAvailable", "MemFree");
}

qint64 TQzSystemInfoLinux::MemInfoBytes(const QByteArray& AKey, const QByteArray& AFallbackKey)
{
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw EOSError(QStringLiteral("/proc/meminfo: %1").arg(file.errorString()));

    // Lines read "MemTotal:       16314356 kB".
    qint64 fallback = -1;
    // readLine returns an empty array only at end of file, because every line it reads keeps its
    // newline.
    for (QByteArray line = file.readLine(); !line.isEmpty(); line = file.readLine()) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray key = line.left(colon);
        if (key != AKey && (AFallbackKey.isEmpty() || key != AFallbackKey))
            continue;
        QByteArray value = line.mid(colon + 1).trimmed();
        // For "MemTotal:       16314356 kB" the trimmed value is "16314356 kB", and chopping and
        // trimming leave 16314356, which gives 16314356 * 1024 = 16705900544 bytes.
        const bool inKiB = value.endsWith(" kB");
        if (inKiB)
            value.chop(3);
        bool ok = false;
        const qint64 number = value.trimmed().toLongLong(&ok);
        if (!ok || number < 0)
            continue;
        const qint64 bytes = inKiB ? number * 1024 : number;
        // The primary key returns at once; a fallback figure is only remembered, since the primary
        // may still come later in the file.
        if (key == AKey)
            return bytes;
        fallback = bytes;
    }
    if (fallback < 0)
        throw EOSError(
            QStringLiteral("/proc/meminfo has no %1 figure").arg(QString::fromLatin1(AKey)));
    return fallback;
}

QString TQzSystemInfoLinux::CurrentUser() const
{
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // When sysconf gives no size (-1 or 0), the buffer starts at 16384 bytes.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384u);
    passwd entry {};
    passwd* found = nullptr;
    // The buffer doubles on ERANGE, for example 16384 to 32768 and so on, and the loop gives up
    // once it reaches 1 MiB, leaving found null.
    while (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == ERANGE
           && buffer.size() < 1024u * 1024u)
        buffer.resize(buffer.size() * 2);

    if (found) {
        // The full name is the first comma-separated field of the comment.
        const QString fullName
            = QString::fromLocal8Bit(found->pw_gecos).section(QLatin1Char(','), 0, 0).trimmed();
        if (!fullName.isEmpty())
            return fullName;
        if (found->pw_name && *found->pw_name)
            return QString::fromLocal8Bit(found->pw_name);
    }
    // A user without a password entry (an unlisted uid in a container).
    const QString login = qEnvironmentVariable("USER");
    return login.isEmpty() ? qEnvironmentVariable("LOGNAME") : login;
}

QString TQzSystemInfoLinux::HDDSerialNumber() const
{
    // The root volume's UUID is used first, and the machine id only when no UUID is found.
    const QString uuid = RootVolumeUUID();
    return uuid.isEmpty() ? MachineId() : uuid;
}

QString TQzSystemInfoLinux::DeviceSerialNumber() const
{
    return MachineId();
}

QString TQzSystemInfoLinux::DeviceUUID() const
{
    // The firmware's product UUID is preferred when the file can be read.
    const QString uuid = ReadFirstLine(QStringLiteral("/sys/class/dmi/id/product_uuid"));
    if (!uuid.isEmpty())
        return uuid.toUpper();
    const QString id = MachineId();
    const QByteArray bytes = QByteArray::fromHex(id.toLatin1());
    // Unless the id is 32 characters that decode to 16 bytes, it is returned uppercased as it
    // stands.
    if (id.size() != 32 || bytes.size() != 16)
        return id.toUpper();
    // The 16 bytes are laid out in 8-4-4-4-12 groups, so "0123456789abcdef0123456789abcdef"
    // becomes "01234567-89AB-CDEF-0123-456789ABCDEF".
    return QUuid::fromRfc4122(bytes).toString(QUuid::WithoutBraces).toUpper();
}
