#pragma once

// Facts about the machine the application runs on: processors, kernel, memory,
// start-up time, the user and the machine's stable identifiers. The start
// banner of the log prints them and the statistics tracker derives its client
// identifier from the serial number.

#include "Qz.System.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>

#include <memory>

class IQzSystemInfo : public virtual IInterface
{
    QZ_INTERFACE(IQzSystemInfo, "{795B2F73-800C-4291-AC37-DC2C1C7F1C89}")

public:
    virtual int NumberOfCPU() const = 0;
    virtual QString KernelVersion() const = 0;
    // The kernel's clock tick rate, not the processor's clock.
    virtual int CPUHz() const = 0;
    // Physical memory in bytes.
    virtual qint64 TotalMemSize() const = 0;
    // Memory available to user processes in bytes.
    virtual qint64 AvailMemSize() const = 0;
    virtual QDateTime OSTimeStarted() const = 0;
    // The logged-in user's full name.
    virtual QString CurrentUser() const = 0;
    // Identifier of the start-up volume.
    virtual QString HDDSerialNumber() const = 0;
    virtual QString DeviceSerialNumber() const = 0;
    virtual QString DeviceUUID() const = 0;
};

// Answers what needs no platform call; a platform descendant answers the rest.
class TQzSystemInfo : public IQzSystemInfo
{
public:
    // A new instance of this platform's descendant.
    static std::shared_ptr<IQzSystemInfo> CreatePlatformSystemInfo();

    // The processors the run-time library sees.
    int NumberOfCPU() const override;
    // Now minus the time since the system started, including time suspended.
    QDateTime OSTimeStarted() const override;

protected:
    // Milliseconds since the system started, as a 64-bit count that does not
    // wrap after 49.7 days.
    virtual quint64 TickCount64() const;
};
