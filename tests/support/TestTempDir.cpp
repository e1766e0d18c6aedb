/*
 * Wraps a QTemporaryDir that is removed with the object; failing to create the folder or to open a
 * file is reported as a non-fatal gtest expectation, so the test carries on.
 */
#include "TestTempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

TestTempDir::TestTempDir()
{
    EXPECT_TRUE(FDir.isValid()) << "cannot create a temporary folder";
}

QString TestTempDir::path() const
{
    return FDir.path();
}

QString TestTempDir::filePath(const QString& ARelative) const
{
    return FDir.filePath(ARelative);
}

QString TestTempDir::write(const QString& ARelative, const QByteArray& ABytes) const
{
    const QString path = filePath(ARelative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(ABytes);
    return path;
}

QByteArray TestTempDir::read(const QString& ARelative) const
{
    QFile file(filePath(ARelative));
    // A missing or unreadable file reads as empty, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
