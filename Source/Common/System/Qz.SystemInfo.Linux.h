#pragma once

// System information read from the Linux kernel and the usual system files.

#include "Qz.SystemInfo.h"

class TQzSystemInfoLinux : public TQzSystemInfo
{
public:
    // Processors online. Raises EOSError when the kernel does not tell.
    int NumberOfCPU() const override;
    // System name, release, version and machine, as `uname -srvm` prints them.
    // Raises EOSError when uname fails.
    QString KernelVersion() const override;
    // Clock ticks per second of the kernel's process times (usually 100).
    // Raises EOSError when the kernel does not tell.
    int CPUHz() const override;
    // MemTotal and MemAvailable of /proc/meminfo (MemFree on kernels that do
    // not report MemAvailable). Raise EOSError when the figure cannot be read.
    qint64 TotalMemSize() const override;
    qint64 AvailMemSize() const override;
    // The full name of the user's password entry, else the login name.
    QString CurrentUser() const override;
    // UUID of the root file system's block device; the machine id when the
    // root file system has no device of its own (containers, network roots).
    QString HDDSerialNumber() const override;
    // The machine id. The firmware's serial number is readable by root only,
    // so it would change with the user the application runs as, and many
    // boards carry a placeholder shared by thousands of machines; the
    // statistics client id needs text that is stable and tells machines apart.
    QString DeviceSerialNumber() const override;
    // The firmware's product UUID when it is readable, else the machine id in
    // UUID form. Upper case.
    QString DeviceUUID() const override;

private:
    static qint64 MemInfoBytes(const QByteArray& AKey, const QByteArray& AFallbackKey = {});
};
