#pragma once

#include <QtCore/QString>
#include <QtCore/QTemporaryDir>

// A temporary folder that lives as long as the test and is removed afterwards.
class TestTempDir
{
public:
    TestTempDir();

    QString path() const;
    // Absolute path of a file or folder inside the temporary folder.
    QString filePath(const QString& ARelative) const;
    // Writes bytes to a file inside the folder, creating subfolders; returns its path.
    QString write(const QString& ARelative, const QByteArray& ABytes) const;
    QByteArray read(const QString& ARelative) const;

private:
    QTemporaryDir FDir;
};
