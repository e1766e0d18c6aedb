#pragma once

// Header-only: for test binaries that link QzCommon.

#include "Qz.Services.h"
#include "Qz.SysUtils.Interfaces.h"

#include <QtCore/QList>
#include <QtCore/QPair>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <mutex>
#include <utility>

// Collects what the log facade hands to the logging service. The facade
// keeps the first service it finds for the life of the process, so every test
// of a binary shares this one recorder: take what earlier tests left before
// the step whose lines you look at.
class TTestLogRecorder : public ILoggingService
{
public:
    using TEntry = QPair<TLogLevel, QString>;

    static constexpr TLogLevel Debug = 1;
    static constexpr TLogLevel Warning = 3;
    static constexpr TLogLevel Error = 4;
    static constexpr TLogLevel Exception = 5;

    void Log(const QString& AMessage, TLogLevel ALevel) override
    {
        const std::lock_guard lock(FLock);
        FEntries.append({ALevel, AMessage});
    }

    QList<TEntry> Take()
    {
        const std::lock_guard lock(FLock);
        return std::exchange(FEntries, {});
    }

    // Takes everything and keeps the messages of one level.
    QStringList TakeLevel(TLogLevel ALevel)
    {
        QStringList result;
        for (const auto& [level, message] : Take())
            if (level == ALevel)
                result.append(message);
        return result;
    }

    // The recorder, registered as the logging service on first use.
    static std::shared_ptr<TTestLogRecorder> Shared()
    {
        static const std::shared_ptr<TTestLogRecorder> recorder = [] {
            auto created = std::make_shared<TTestLogRecorder>();
            TQzServices::Remove(ILoggingService::IID());
            TQzServices::Add(ILoggingService::IID(), created);
            return created;
        }();
        return recorder;
    }

private:
    std::mutex FLock;
    QList<TEntry> FEntries;
};
