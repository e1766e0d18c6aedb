/*
 * Holds the current image folder behind an atomic pointer, so path lookups take no lock, while
 * SetCacheDir and Add serialize on FLockObj. Add checks the name, builds the path from the folder
 * that is current under the lock, prepares the folder, then writes through QSaveFile.
 */
#include "Shopify.Cache.Image.h"

#include "Qz.Logs.h"
#include "Qz.SysUtils.Values.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QSaveFile>

TImageCache::TImageCache()
{
    // Starts with an empty folder text: paths stay empty and nothing is written until SetCacheDir
    // sets a folder.
    FCacheDir.store(FCacheDirs.emplace_back(std::make_unique<const QString>()).get());
}

void TImageCache::SetCacheDir(const QString& AValue)
{
    std::lock_guard lock(FLockObj);
    const QString current = *FCacheDir.load();
    // Setting " c:/x " while "C:/X" is current changes nothing, not even the stored untrimmed
    // text.
    if (TQzStringHelper::ToUpperInvariant(TQzStringHelper::Trim(current))
        == TQzStringHelper::ToUpperInvariant(TQzStringHelper::Trim(AValue)))
        return;
    // The new text is kept in FCacheDirs before the pointer moves. Vector growth moves only the
    // owning pointers, not the texts, so a pointer a reader loaded earlier stays valid.
    FCacheDir.store(FCacheDirs.emplace_back(std::make_unique<const QString>(AValue)).get());
    // Files go to the trimmed folder (GetFilePath), so that is the one made.
    const QString dir = TQzStringHelper::Trim(AValue);
    if (!dir.isEmpty() && !QDir().mkpath(dir))
        Log::w(QStringLiteral("TImageCache.SetCacheDir: cannot create %1").arg(AValue));
}

QString TImageCache::GetCacheDir() const
{
    return *FCacheDir.load();
}

QString TImageCache::GetFilePath(const QString& AFileName) const
{
    return FilePath(*FCacheDir.load(), AFileName);
}

bool TImageCache::GetExists(const QString& AFileName) const
{
    const QString path = GetFilePath(AFileName);
    // An empty path, from no folder or a refused name, counts as absent without touching the disk.
    return !path.isEmpty() && QFileInfo(TFileNameHelper::FixLongFileName(path)).isFile();
}

bool TImageCache::Add(const QString& AFileName, const QByteArray& AStream, bool AOverwrite)
{
    if (!IsValidFileName(AFileName)) {
        Log::w(QStringLiteral("TImageCache.Add: refused file name [%1]").arg(AFileName));
        return false;
    }
    // Preparing and writing run under one hold of the lock, with the path
    // taken then: a store switch meanwhile waits, and this image lands whole
    // in the folder of the store it was downloaded for.
    std::lock_guard lock(FLockObj);
    const QString path = FilePath(*FCacheDir.load(), AFileName);
    if (path.isEmpty()) {
        Log::w(QStringLiteral("TImageCache.Add: no cache folder for %1").arg(AFileName));
        return false;
    }
    // True here covers both an existing file kept because AOverwrite is false and a folder that
    // could not be made.
    if (!PrepareFile(path, AOverwrite))
        return true;

    QSaveFile file(path);
    // After a short write or a failed commit, cancelWriting discards the temporary file and the
    // target keeps its old content.
    if (file.open(QIODevice::WriteOnly) && file.write(AStream) == AStream.size() && file.commit())
        return true;
    Log::e(QStringLiteral("TImageCache.Add: cannot write %1: %2").arg(path, file.errorString()));
    file.cancelWriting();
    return false;
}

bool TImageCache::IsValidFileName(const QString& AFileName)
{
    const QString name = TQzStringHelper::Trim(AFileName);
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    if (name.contains(u'/') || name.contains(u'\\') || name.contains(QChar()))
        return false;
    // Encoded separators are refused in either case, so "a%2fb.png" is as invalid as "a/b.png".
    return !name.contains(QStringLiteral("%2F"), Qt::CaseInsensitive)
        && !name.contains(QStringLiteral("%5C"), Qt::CaseInsensitive);
}

QString TImageCache::FilePath(const QString& ACacheDir, const QString& AFileName)
{
    const QString dir = TQzStringHelper::Trim(ACacheDir);
    if (dir.isEmpty() || !IsValidFileName(AFileName))
        return {};
    // Folder " /c/img " and name "x.png" give "/c/img/x.png"; a folder already ending in "/" gets
    // no second one.
    return (dir.endsWith(u'/') ? dir : dir + u'/') + TQzStringHelper::Trim(AFileName);
}

bool TImageCache::PrepareFile(const QString& AFilePath, bool AOverwrite)
{
    const QFileInfo info(AFilePath);
    // An existing file is replaced by the rename of the write, in one step.
    if (info.exists())
        return AOverwrite;
    return QDir().mkpath(info.absolutePath());
}

TImageCache& ImageCache()
{
    static TImageCache instance;
    return instance;
}
