/*
 * Checks the Linux system-information provider against what the kernel and libc report directly:
 * CPU count and clock ticks from sysconf, the kernel version from QSysInfo, memory figures, the
 * user name, and the start time derived from /proc/uptime. A subclass that overrides TickCount64
 * feeds fixed uptimes into OSTimeStarted, so the wrap of a 32-bit millisecond count is tested
 * without waiting for it. Machine identifiers are checked for staying the same across calls and,
 * where /etc/machine-id exists, for being non-empty, with the UUID well formed and in upper case.
 */
#include "Qz.SystemInfo.Linux.h"
#include "Qz.SystemInfo.h"

#include <QtCore/QFile>
#include <QtCore/QSysInfo>
#include <QtCore/QUuid>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Seconds since start-up as the kernel reports them in /proc/uptime.
double KernelUptimeSeconds()
{
    QFile file(QStringLiteral("/proc/uptime"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    // The first space-separated field is the uptime in decimal seconds, so "12345.67 ..." gives
    // 12345.67. An unreadable file gives -1, which the caller's ASSERT_GT turns into a failure.
    return file.readLine().split(' ').value(0).toDouble();
}

// Answers a fixed time since start-up.
class TFixedUptimeSystemInfo : public TQzSystemInfoLinux
{
public:
    explicit TFixedUptimeSystemInfo(quint64 AMilliseconds)
        : FMilliseconds(AMilliseconds)
    {
    }

protected:
    // OSTimeStarted is expected to equal now minus this value, so the override alone decides the
    // start time the test sees.
    quint64 TickCount64() const override { return FMilliseconds; }

private:
    quint64 FMilliseconds;
};

} // namespace

TEST(SystemInfo, FactsOfThisMachineArePlausible)
{
    const std::shared_ptr<IQzSystemInfo> info = TQzSystemInfo::CreatePlatformSystemInfo();
    ASSERT_TRUE(info);

    EXPECT_EQ(info->NumberOfCPU(), sysconf(_SC_NPROCESSORS_ONLN));
    // _SC_CLK_TCK is the number of kernel clock ticks per second, not a processor frequency.
    EXPECT_EQ(info->CPUHz(), sysconf(_SC_CLK_TCK));

    const QString kernel = info->KernelVersion();
    EXPECT_TRUE(kernel.startsWith(QStringLiteral("Linux ")));
    EXPECT_TRUE(kernel.contains(QSysInfo::kernelVersion())) << kernel.toStdString();

    const qint64 total = info->TotalMemSize();
    const qint64 available = info->AvailMemSize();
    EXPECT_GT(total, 64LL * 1024 * 1024);
    EXPECT_GT(available, 0);
    EXPECT_LE(available, total);

    EXPECT_FALSE(info->CurrentUser().isEmpty());

    const double uptime = KernelUptimeSeconds();
    ASSERT_GT(uptime, 0);
    // The 60-second tolerance absorbs the rounding of the uptime and the time between the two
    // readings.
    const QDateTime expected = QDateTime::currentDateTime().addMSecs(-qint64(uptime * 1000));
    EXPECT_LE(qAbs(info->OSTimeStarted().secsTo(expected)), 60);
}

TEST(SystemInfo, MachineIdentifiersAreStable)
{
    const std::shared_ptr<IQzSystemInfo> info = TQzSystemInfo::CreatePlatformSystemInfo();
    EXPECT_EQ(info->HDDSerialNumber(), info->HDDSerialNumber());
    EXPECT_EQ(info->DeviceSerialNumber(), info->DeviceSerialNumber());
    EXPECT_EQ(info->DeviceUUID(), info->DeviceUUID());

    if (!QFile::exists(QStringLiteral("/etc/machine-id")))
        GTEST_SKIP() << "no machine id to fall back on";
    EXPECT_FALSE(info->HDDSerialNumber().isEmpty());
    EXPECT_FALSE(info->DeviceSerialNumber().isEmpty());
    EXPECT_FALSE(QUuid::fromString(info->DeviceUUID()).isNull())
        << info->DeviceUUID().toStdString();
    // The UUID must already be upper case: it is compared with its own upper-cased form.
    EXPECT_EQ(info->DeviceUUID(), info->DeviceUUID().toUpper());
}

TEST(SystemInfo, StartTimeDoesNotWrapAfterFortyNineDays)
{
    const quint64 tenMinutes = 10 * 60 * 1000;
    // 2^32 ms is 4294967296 ms, about 49.7 days, which is where the test's name comes from.
    const quint64 wrapPoint = quint64(1) << 32; // where a 32-bit tick count starts again
    // Ten minutes, ten minutes past the wrap, and 400 days. A count kept in 32 bits would read ten
    // minutes for the second case and put the start time about 49 days too late.
    for (const quint64 uptime : {tenMinutes, wrapPoint + tenMinutes, 400ull * 86400 * 1000}) {
        const TFixedUptimeSystemInfo info(uptime);
        const QDateTime expected = QDateTime::currentDateTime().addMSecs(-qint64(uptime));
        EXPECT_LE(qAbs(info.OSTimeStarted().secsTo(expected)), 60) << uptime;
    }
}
