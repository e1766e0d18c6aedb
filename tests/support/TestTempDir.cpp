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

QString TestTempDir::filePath(const QString& relative) const
{
    return FDir.filePath(relative);
}

QString TestTempDir::write(const QString& relative, const QByteArray& bytes) const
{
    const QString path = filePath(relative);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
    return path;
}

QByteArray TestTempDir::read(const QString& relative) const
{
    QFile file(filePath(relative));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}
