#pragma once

// The daily log file: one UTF-8 file per calendar day, named after the
// executable ("App_2022-03-05.log"), in the folder it is given. Every line is
// time-stamped, tagged with its level, flushed and synced before Log returns.
// Opening a file sweeps that folder (subfolders included) of log files older
// than the life period.

#include "Qz.SysUtils.Interfaces.h"

#include <QtCore/QDate>
#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtCore/QString>

#include <functional>
#include <memory>
#include <mutex>

class TQzLoggerFile : public ILoggingService
{
public:
    // Local time as the logger sees it; tests give a fixed or moving clock.
    using TClock = std::function<QDateTime()>;

    // A logger without a folder, which writes nothing until LogDir is set.
    explicit TQzLoggerFile(TClock AClock = {});
    ~TQzLoggerFile() override;
    Q_DISABLE_COPY_MOVE(TQzLoggerFile)

    // Creates a logger and opens the day's file in ALogDir at once. Raises
    // EAssertionFailed when the folder cannot be created.
    static std::shared_ptr<TQzLoggerFile> Create(const QString& ALogDir, TClock AClock = {});

    void Log(const QString& AMessage, TLogLevel ALevel) override;

    // Serialise file operations; calls nest, and the outermost EndUpdate
    // flushes the file to disk.
    void BeginUpdate();
    void EndUpdate();

    QString LogDir() const;
    // Ignores an empty folder or the current one; otherwise stores it (as an
    // absolute path) and opens the day's file there.
    void SetLogDir(const QString& AValue);

    bool DeleteOldLogs() const;
    void SetDeleteOldLogs(bool AValue);
    // Age limit in whole days of the log files the sweep keeps.
    int LogsLifePeriod() const;
    void SetLogsLifePeriod(int AValue);

protected:
    virtual bool OpenLog();
    virtual void FlushLog();
    virtual void DoDeleteOldLogs();
    // Hooks for a file that has just been created and for the logger's end.
    virtual void DoNewLogFile() { }
    virtual void DoCloseLog() { }

private:
    class TUpdateGuard;

    QDateTime Now() const;

    std::unique_ptr<QFile> FLogWriter;
    mutable std::recursive_mutex FLogMutex;
    QDate FLogCreationDate;
    QString FLogDir;
    int FUpdateCount = 0;
    bool FDeleteOldLogs = true;
    int FLogsLifePeriod = 14;
    TClock FClock;
};
