#pragma once

// Opening files and web addresses with the desktop's default application, and
// running command lines. No operation raises; failure shows as false.

#include <QtCore/QString>

class TShell
{
public:
    TShell() = delete;

    // Hands a local file, or an http or https address, to the desktop's
    // opener as its one argument; no shell sees it. False, with nothing run,
    // for an empty name, a file that does not exist or any other kind of
    // address; otherwise whether the opener could be started.
    static bool OpenFile(const QString& AFileName);
    // The same: the opener hands web addresses to the default browser.
    static bool OpenURLInBrowser(const QString& AUrl);

    // Starts ACommandLine through /bin/sh in the background. The shell
    // interprets all of it: pass only constant command lines of the program's
    // own, never text from outside. False for an empty command line.
    static bool Execute(const QString& ACommandLine);
    // Starts the program AFileName in the background with AParameters split
    // into arguments as QProcess::splitCommand does; no shell is involved.
    static bool Execute(const QString& AFileName, const QString& AParameters);

    // Runs ACommandLine through /bin/sh (constant command lines only, as for
    // Execute) with its error output joined to its standard output, reads all
    // of it into Output and waits for the command to end. True when the
    // command could be started; Output is left unchanged otherwise.
    static bool ExecuteOutput(const QString& ACommandLine, QString& AOutput);

    // The program that opens files and addresses with the default
    // application: "xdg-open" unless another was set.
    static QString Opener();
    static void SetOpener(const QString& AProgram);
};
