#include "Qz.Logger.FileStream.h"

#include "Qz.System.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QDirIterator>
#include <QtCore/QFileInfo>

#include <cstdlib>
#include <mutex>
#include <unistd.h>

namespace {

constexpr qint64 DayMSecs = 24 * 60 * 60 * 1000;

QString LevelTag(TLogLevel ALevel)
{
    switch (ALevel) {
    case 1:
        return QStringLiteral(" [DEBUG]");
    case 2:
        return QStringLiteral(" [INFO ]");
    case 3:
        return QStringLiteral(" [WARNG]");
    case 4:
        return QStringLiteral(" [ERROR]");
    case 5:
        return QStringLiteral(" [EXCEP]");
    default:
        return QString();
    }
}

QString LogFileName(const QString& ALogDir, const QDate& ADay)
{
    const QString executable
        = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName();
    return QDir(ALogDir).absoluteFilePath(executable + ADay.toString(u"_yyyy-MM-dd")
                                          + QStringLiteral(".log"));
}

} // namespace

class TQzLoggerFile::TUpdateGuard
{
public:
    explicit TUpdateGuard(TQzLoggerFile& ALogger)
        : FLogger(ALogger)
    {
        FLogger.BeginUpdate();
    }
    ~TUpdateGuard() { FLogger.EndUpdate(); }
    Q_DISABLE_COPY_MOVE(TUpdateGuard)

private:
    TQzLoggerFile& FLogger;
};

TQzLoggerFile::TQzLoggerFile(TClock AClock)
    : FClock(std::move(AClock))
{
}

TQzLoggerFile::~TQzLoggerFile()
{
    DoCloseLog();
    FLogWriter.reset();
}

std::shared_ptr<TQzLoggerFile> TQzLoggerFile::Create(const QString& ALogDir, TClock AClock)
{
    auto logger = std::make_shared<TQzLoggerFile>(std::move(AClock));
    logger->SetLogDir(ALogDir);
    return logger;
}

QDateTime TQzLoggerFile::Now() const
{
    return FClock ? FClock() : QDateTime::currentDateTime();
}

void TQzLoggerFile::BeginUpdate()
{
    FLogMutex.lock();
    ++FUpdateCount;
}

void TQzLoggerFile::EndUpdate()
{
    if (--FUpdateCount == 0)
        FlushLog();
    FLogMutex.unlock();
}

QString TQzLoggerFile::LogDir() const
{
    std::lock_guard lock(FLogMutex);
    return FLogDir;
}

void TQzLoggerFile::SetLogDir(const QString& AValue)
{
    if (AValue.isEmpty())
        return;
    // Kept absolute, so that the sweep stays in this folder whatever the
    // working folder becomes.
    const QString folder = QDir::cleanPath(QDir(AValue).absolutePath());
    std::lock_guard lock(FLogMutex);
    if (folder == FLogDir)
        return;
    FLogDir = folder;
    OpenLog();
}

bool TQzLoggerFile::DeleteOldLogs() const
{
    std::lock_guard lock(FLogMutex);
    return FDeleteOldLogs;
}

void TQzLoggerFile::SetDeleteOldLogs(bool AValue)
{
    std::lock_guard lock(FLogMutex);
    if (AValue == FDeleteOldLogs)
        return;
    FDeleteOldLogs = AValue;
    DoDeleteOldLogs();
}

int TQzLoggerFile::LogsLifePeriod() const
{
    std::lock_guard lock(FLogMutex);
    return FLogsLifePeriod;
}

void TQzLoggerFile::SetLogsLifePeriod(int AValue)
{
    std::lock_guard lock(FLogMutex);
    if (AValue == FLogsLifePeriod)
        return;
    FLogsLifePeriod = AValue;
    DoDeleteOldLogs();
}

bool TQzLoggerFile::OpenLog()
{
    if (FLogDir.isEmpty())
        return false;
    const QDate today = Now().date();
    const QString fileName = LogFileName(FLogDir, today);
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QFileInfo::exists(folder))
        QzAssert(QDir().mkpath(folder));
    DoDeleteOldLogs();
    if (!QFileInfo(folder).isDir())
        return false;

    TUpdateGuard update(*this);
    FLogWriter.reset();
    // Appending puts every line at the end even when another process writes
    // to the same day's file.
    auto file = std::make_unique<QFile>(fileName);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    // The byte-order mark goes into a new file only: a file reopened later the
    // same day already has it, and one without it keeps its content intact.
    const bool created = file->size() == 0;
    if (created)
        file->write("\xEF\xBB\xBF");
    FLogWriter = std::move(file);
    // The day the file is named after, which is the day it was created; read
    // from the file system instead, a file system without creation times would
    // make every line reopen the file.
    FLogCreationDate = today;
    if (created)
        DoNewLogFile();
    return true;
}

void TQzLoggerFile::Log(const QString& AMessage, TLogLevel ALevel)
{
    TUpdateGuard update(*this);
    const QDateTime now = Now();
    if (!FLogWriter || now.date() != FLogCreationDate) {
        // Logging never raises into its caller: a file that cannot be opened
        // (its folder gone and not re-creatable) drops the line.
        try {
            if (!OpenLog())
                return;
        } catch (const Exception&) {
            return;
        }
    }
    QString line;
    if (!AMessage.isEmpty())
        line = now.toString(u"dd.MM.yyyy HH:mm:ss.zzz") + LevelTag(ALevel) + QStringLiteral(" - ")
            + AMessage;
    line += u'\n';
    FLogWriter->write(line.toUtf8());
}

void TQzLoggerFile::FlushLog()
{
    if (!FLogWriter)
        return;
    FLogWriter->flush();
    ::fsync(FLogWriter->handle());
}

void TQzLoggerFile::DoDeleteOldLogs()
{
    if (!FDeleteOldLogs || FLogDir.isEmpty())
        return;
    const QDateTime now = Now();
    // Symbolic links are neither deleted nor followed, so the sweep never
    // leaves the log folder.
    QDirIterator files(FLogDir, {QStringLiteral("*.log")},
                       QDir::Files | QDir::Hidden | QDir::NoSymLinks | QDir::CaseSensitive,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QFileInfo file = files.nextFileInfo();
        const qint64 days = std::abs(file.lastModified().msecsTo(now)) / DayMSecs;
        if (days > FLogsLifePeriod)
            QFile::remove(file.filePath());
    }
}
