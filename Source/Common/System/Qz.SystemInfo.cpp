/*
 * Answers the system facts that need no platform-specific call and creates the Linux descendant
 * for the rest; the start time is now minus the milliseconds counted since boot.
 */
#include "Qz.SystemInfo.h"

#include "Qz.SystemInfo.Linux.h"

#include <QtCore/QThread>

#include <ctime>
#include <limits>

std::shared_ptr<IQzSystemInfo> TQzSystemInfo::CreatePlatformSystemInfo()
{
    return std::make_shared<TQzSystemInfoLinux>();
}

int TQzSystemInfo::NumberOfCPU() const
{
    return QThread::idealThreadCount();
}

QDateTime TQzSystemInfo::OSTimeStarted() const
{
    // Clamped so that the cast to qint64 cannot turn a huge count negative before it is negated.
    const quint64 ticks = qMin<quint64>(TickCount64(), std::numeric_limits<qint64>::max());
    return QDateTime::currentDateTime().addMSecs(-static_cast<qint64>(ticks));
}

quint64 TQzSystemInfo::TickCount64() const
{
    // The boot-time clock keeps counting while the machine sleeps; the
    // monotonic one, the fallback, does not.
    timespec now {};
    if (clock_gettime(CLOCK_BOOTTIME, &now) != 0 && clock_gettime(CLOCK_MONOTONIC, &now) != 0)
        return 0;
    // For example, 5 s and 250000000 ns give 5250 ms.
    return static_cast<quint64>(now.tv_sec) * 1000u + static_cast<quint64>(now.tv_nsec) / 1000000u;
}
