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

// What the opener is given for FileName: an http(s) address in its encoded
// form, or the absolute path of an existing local file (which never starts
// with "-", so the opener cannot take it for an option); empty for anything else.
QString OpenTarget(const QString& FileName)
{
    if (FileName.isEmpty())
        return {};
    const QUrl url(FileName);
    QString path = FileName;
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

bool TShell::OpenFile(const QString& FileName)
{
    const QString target = OpenTarget(FileName);
    return !target.isEmpty() && QProcess::startDetached(Opener(), {target});
}

bool TShell::OpenURLInBrowser(const QString& URL)
{
    return OpenFile(URL);
}

bool TShell::Execute(const QString& CommandLine)
{
    return !CommandLine.isEmpty()
        && QProcess::startDetached(ShellProgram, {QStringLiteral("-c"), CommandLine});
}

bool TShell::Execute(const QString& FileName, const QString& Parameters)
{
    return !FileName.isEmpty()
        && QProcess::startDetached(FileName, QProcess::splitCommand(Parameters));
}

bool TShell::ExecuteOutput(const QString& CommandLine, QString& Output)
{
    if (CommandLine.isEmpty())
        return false;

    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    process.start(ShellProgram, {QStringLiteral("-c"), CommandLine}, QIODevice::ReadOnly);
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
    Output = text;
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
