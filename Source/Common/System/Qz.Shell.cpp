#include "Qz.Shell.h"

#include <QtCore/QFileInfo>
#include <QtCore/QMutex>
#include <QtCore/QProcess>
#include <QtCore/QStringDecoder>
#include <QtCore/QUrl>

namespace {

const QString ShellProgram = QStringLiteral("/bin/sh");

QMutex OpenerLock;
QString OpenerProgram = QStringLiteral("xdg-open");

// What the opener is given for AFileName: an http(s) address in its encoded
// form, or the absolute path of an existing local file (which never starts
// with "-", so the opener cannot take it for an option); empty for anything else.
QString OpenTarget(const QString& AFileName)
{
    if (AFileName.isEmpty())
        return {};
    const QUrl url(AFileName);
    QString path = AFileName;
    if (url.isValid() && !url.isRelative()) {
        const QString scheme = url.scheme();
        if ((scheme == u"http" || scheme == u"https") && !url.host().isEmpty())
            return url.toString(QUrl::FullyEncoded);
        if (scheme == u"file")
            path = url.toLocalFile();
    }
    const QFileInfo file(path);
    return !path.isEmpty() && file.exists() ? file.absoluteFilePath() : QString();
}

} // namespace

bool TShell::OpenFile(const QString& AFileName)
{
    const QString target = OpenTarget(AFileName);
    return !target.isEmpty() && QProcess::startDetached(Opener(), {target});
}

bool TShell::OpenURLInBrowser(const QString& AUrl)
{
    return OpenFile(AUrl);
}

bool TShell::Execute(const QString& ACommandLine)
{
    return !ACommandLine.isEmpty()
        && QProcess::startDetached(ShellProgram, {QStringLiteral("-c"), ACommandLine});
}

bool TShell::Execute(const QString& AFileName, const QString& AParameters)
{
    return !AFileName.isEmpty()
        && QProcess::startDetached(AFileName, QProcess::splitCommand(AParameters));
}

bool TShell::ExecuteOutput(const QString& ACommandLine, QString& AOutput)
{
    if (ACommandLine.isEmpty())
        return false;

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(ShellProgram, {QStringLiteral("-c"), ACommandLine}, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        return false;

    // Drain the pipe until the command closes it, then collect its end: a
    // command that writes more than a pipe holds never blocks on a full pipe.
    // The decoder keeps a character that straddles two reads whole.
    QStringDecoder decoder(QStringDecoder::Utf8);
    QString text;
    while (process.waitForReadyRead(-1))
        text += decoder.decode(process.readAll());
    process.waitForFinished(-1);
    text += decoder.decode(process.readAll());
    AOutput = text;
    return true;
}

QString TShell::Opener()
{
    QMutexLocker lock(&OpenerLock);
    return OpenerProgram;
}

void TShell::SetOpener(const QString& AProgram)
{
    QMutexLocker lock(&OpenerLock);
    OpenerProgram = AProgram;
}
