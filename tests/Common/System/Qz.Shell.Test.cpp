/*
 * Tests for TShell: opening files and web addresses through a replaceable opener program, and
 * running command lines in the background or with captured output. The fixture swaps the opener
 * for a shell script that writes each call's arguments, NUL-separated, to a file of its own, and
 * puts the saved opener back afterwards. WaitForCalls then reads those files back as argument
 * lists. The assertions show that names and parameters reach the program as separate arguments
 * with no shell interpretation, that the listed kinds of input are refused, and that ExecuteOutput
 * merges standard output and error.
 */
#include "Qz.Shell.h"
#include "TestTempDir.h"

#include <QtCore/QDeadlineTimer>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtCore/QUrl>

#include <gtest/gtest.h>

namespace {

// Replaces the desktop opener by a script that records the arguments of each
// call in a file of its own, NUL-separated.
class ShellOpenerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The calls directory lives inside the fixture's temp directory, so each test starts with
        // no call files.
        FCalls = FTemp.filePath(QStringLiteral("calls"));
        QDir().mkpath(FCalls);
        // Each run writes to a .tmp file and then renames it, so WaitForCalls never counts or
        // reads a half-written call. $$ gives each run its own name, and printf '%s\0' ends every
        // argument with a NUL, so spaces and quotes inside an argument come back intact.
        const QString script = FTemp.write(
            QStringLiteral("opener.sh"),
            QStringLiteral("#!/bin/sh\n"
                           "out='%1'/call-$$\n"
                           "printf '%s\\0' \"$@\" > \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n")
                .arg(FCalls)
                .toUtf8());
        // The opener is run as a program, so the script must be executable by its owner.
        QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The opener is global state shared by all tests, so it is saved here and restored in
        // TearDown.
        FSavedOpener = TShell::Opener();
        TShell::SetOpener(script);
    }

    void TearDown() override { TShell::SetOpener(FSavedOpener); }

    // The arguments of every recorded call, once ACount calls have been
    // recorded (or after a generous wait).
    QList<QStringList> WaitForCalls(int ACount) const
    {
        const QDir dir(FCalls);
        QDeadlineTimer deadline(10000);
        // Polls every 20 ms until ACount call files exist or ten seconds have passed.
        while (dir.entryList({QStringLiteral("call-*")}, QDir::Files).size() < ACount
               && !deadline.hasExpired())
            QThread::msleep(20);
        QThread::msleep(200); // room for a call that should not have been made
        QList<QStringList> calls;
        // Calls come back in directory listing order; the test that expects several calls sorts
        // them itself.
        for (const QString& name : dir.entryList({QStringLiteral("call-*")}, QDir::Files)) {
            QFile file(dir.filePath(name));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            QByteArray bytes = file.readAll();
            // Drops the NUL that printf writes after the last argument, or split would give an
            // extra empty argument: "a\0b\0" becomes "a\0b", which splits into "a" and "b".
            bytes.chop(1);
            QStringList arguments;
            for (const QByteArray& argument : bytes.split('\0'))
                arguments << QString::fromUtf8(argument);
            calls << arguments;
        }
        return calls;
    }

    // Owns the directory that holds both the script and the call files.
    TestTempDir FTemp;
    QString FCalls;
    QString FSavedOpener;
};

} // namespace

TEST_F(ShellOpenerTest, FileNameReachesTheOpenerAsOneArgument)
{
    // The quote, semicolon and spaces would make a shell run the touch command, so the name tests
    // that no shell sees it.
    const QString name = QStringLiteral("it's a; touch injected-by-open");
    const QString path = FTemp.write(name, "notes");

    ASSERT_TRUE(TShell::OpenFile(path));

    const QList<QStringList> calls = WaitForCalls(1);
    ASSERT_EQ(calls.size(), 1);
    // Joining with '|' makes any split visible: the call must have exactly one argument, equal to
    // the whole path.
    EXPECT_EQ(calls[0].join(QLatin1Char('|')).toStdString(), path.toStdString());
    // A stray shell run could create the file in the working directory or beside the opened file,
    // so both places are checked.
    EXPECT_FALSE(QFile::exists(QStringLiteral("injected-by-open")));
    EXPECT_FALSE(QFile::exists(FTemp.filePath(QStringLiteral("injected-by-open"))));
}

TEST_F(ShellOpenerTest, OpensWebAddressesAndLocalFilesOnly)
{
    const QString file = FTemp.write(QStringLiteral("release notes.html"), "<p>notes</p>");
    // Each entry must be refused: an empty name, a file that does not exist, schemes other than
    // web ones, an address with no host, a file URL to a file that does not exist, and an
    // option-like string that an opener could take as a flag.
    const QString refused[] = {
        QString(),
        FTemp.filePath(QStringLiteral("missing.html")),
        QStringLiteral("mailto:staff@example.com"),
        QStringLiteral("javascript:alert(1)"),
        QStringLiteral("ftp://example.com/file"),
        QStringLiteral("smb://server/share"),
        QStringLiteral("https://"),
        QStringLiteral("file:///no/such/file"),
        QStringLiteral("-x"),
    };
    for (const QString& name : refused)
        EXPECT_FALSE(TShell::OpenFile(name)) << name.toStdString();

    EXPECT_TRUE(TShell::OpenURLInBrowser(QStringLiteral("https://example.com/notes?a=1&b=2")));
    EXPECT_TRUE(TShell::OpenFile(QStringLiteral("HTTP://Example.com/")));
    // A file URL of an existing file reaches the opener as the plain local path, which is why the
    // expected list holds file itself.
    EXPECT_TRUE(TShell::OpenFile(QUrl::fromLocalFile(file).toString()));

    // The space reaches the opener percent-encoded, as "%20".
    EXPECT_TRUE(TShell::OpenFile(QStringLiteral("https://example.com/release notes")));

    QStringList opened;
    // Only the four accepted calls may be recorded; the 200 ms grace in WaitForCalls gives a
    // wrongly made fifth call time to show up.
    for (const QStringList& arguments : WaitForCalls(4))
        opened << arguments.join(QLatin1Char('|'));
    // The openers run on their own, so their files are compared in sorted order rather than in
    // call order.
    opened.sort();
    const QStringList expected {
        file,
        QStringLiteral("http://example.com/"),
        QStringLiteral("https://example.com/notes?a=1&b=2"),
        QStringLiteral("https://example.com/release%20notes"),
    };
    EXPECT_EQ(opened.join(QLatin1Char('\n')).toStdString(),
              expected.join(QLatin1Char('\n')).toStdString());
}

TEST_F(ShellOpenerTest, ProgramParametersAreSplitWithoutAShell)
{
    // An empty program name is refused before anything runs.
    EXPECT_FALSE(TShell::Execute(QString(), QStringLiteral("one")));
    // Running the recording script as the program shows how the parameter string was split:
    // whitespace separates, double quotes group, and ";" is plain text.
    ASSERT_TRUE(TShell::Execute(
        TShell::Opener(), QStringLiteral("  one \"two three\" ;touch injected-by-execute  ")));

    const QList<QStringList> calls = WaitForCalls(1);
    ASSERT_EQ(calls.size(), 1);
    const QStringList expected {QStringLiteral("one"), QStringLiteral("two three"),
                                QStringLiteral(";touch"), QStringLiteral("injected-by-execute")};
    EXPECT_EQ(calls[0].join(QLatin1Char('|')).toStdString(),
              expected.join(QLatin1Char('|')).toStdString());
    EXPECT_FALSE(QFile::exists(QStringLiteral("injected-by-execute")));
}

TEST(Shell, ExecuteRunsACommandLineInTheBackground)
{
    TestTempDir temp;
    const QString marker = temp.filePath(QStringLiteral("ran"));
    EXPECT_FALSE(TShell::Execute(QString()));
    // The redirection and quotes need a shell, so this form of Execute takes a full command line;
    // it returns before the command has finished, hence the polling below.
    ASSERT_TRUE(TShell::Execute(QStringLiteral("echo done > '%1'").arg(marker)));

    QDeadlineTimer deadline(10000);
    // Polls for up to ten seconds until the marker file holds the echoed line.
    while (temp.read(QStringLiteral("ran")) != "done\n" && !deadline.hasExpired())
        QThread::msleep(20);
    EXPECT_EQ(temp.read(QStringLiteral("ran")), "done\n");
}

TEST(Shell, ExecuteOutputReturnsMergedOutput)
{
    struct Case
    {
        QString CommandLine;
        QString Output;
    };
    // Standard output and error are merged in the order written. A non-zero exit still counts as
    // success with its output, and a silent command yields an empty string.
    const Case cases[] = {
        {QStringLiteral("echo out; echo err >&2"), QStringLiteral("out\nerr\n")},
        {QStringLiteral("echo oops >&2; exit 3"), QStringLiteral("oops\n")},
        {QStringLiteral("true"), QString()},
        // Far more than a pipe holds, of characters that straddle the reads.
        {QStringLiteral("yes 'ä€' | head -n 40000"), QStringLiteral("ä€\n").repeated(40000)},
    };
    for (const Case& c : cases) {
        // Preset so that the test sees the output replaced, not appended to.
        QString output = QStringLiteral("stale");
        ASSERT_TRUE(TShell::ExecuteOutput(c.CommandLine, output)) << c.CommandLine.toStdString();
        // The sizes are compared first and the strings only as a boolean, so a mismatch in the
        // 40000-line case reports lengths rather than printing both strings.
        EXPECT_EQ(output.size(), c.Output.size()) << c.CommandLine.toStdString();
        EXPECT_TRUE(output == c.Output) << c.CommandLine.toStdString();
    }
}

TEST(Shell, EmptyCommandLineRunsNothing)
{
    QString output = QStringLiteral("kept");
    // An empty command line fails and leaves the output argument as it was.
    EXPECT_FALSE(TShell::ExecuteOutput(QString(), output));
    EXPECT_EQ(output, QStringLiteral("kept"));
}
