#pragma once

// The image file cache: one folder per store ("Cache/<store>/Images" in the
// application folder, TShopifyPath::GetCacheImageDir) holding each downloaded
// image as a plain file under a name the caller chooses, the last segment of
// the image's URL. A file that exists is a hit; nothing is indexed, expired
// or removed.
//
// File names come from store data, so a name that is empty, "." or "..", or
// holds a separator ("/", "\", also encoded as %2F or %5C) or a NUL is
// refused: it has no path, never exists and is never written.
//
// Add and SetCacheDir run under one lock; GetFilePath and GetExists take none
// and may run on any thread while a write is under way. A write goes to a
// temporary file in the folder that is then renamed over the name, so a
// reader finds the whole old file, the whole new one or none.

#include "Qz.Classes.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

class TImageCache : public TQzObject
{
public:
    TImageCache();
    TImageCache(const TImageCache&) = delete;
    TImageCache& operator=(const TImageCache&) = delete;

    // The folder becomes AValue, untrimmed, and is created with its missing
    // parents, unless it equals the current folder after both are trimmed
    // and upper-cased.
    void SetCacheDir(const QString& AValue);
    QString GetCacheDir() const;

    // The trimmed folder, a "/" when it has none at its end, and the trimmed
    // name; empty while no folder is set and for a refused name. The file
    // need not exist.
    QString GetFilePath(const QString& AFileName) const;
    bool GetExists(const QString& AFileName) const;

    // Writes AStream as the file's whole content. An existing file is
    // replaced when AOverwrite, else left as it is. True unless the write
    // failed or the name was refused (nothing is written then): also true
    // when nothing was written because the file existed and AOverwrite was
    // false, or because the folder could not be created.
    bool Add(const QString& AFileName, const QByteArray& AStream, bool AOverwrite);

    // Whether AFileName, trimmed, is a plain file name (see above).
    static bool IsValidFileName(const QString& AFileName);

private:
    static QString FilePath(const QString& ACacheDir, const QString& AFileName);
    // Whether the write may go on: the file is absent or may be replaced,
    // and its folder exists.
    static bool PrepareFile(const QString& AFilePath, bool AOverwrite);

    // The current folder, read without the lock. Every folder set is kept in
    // FCacheDirs until the cache goes, so a reader's pointer stays valid
    // whatever SetCacheDir does meanwhile; one short text per store switch.
    std::atomic<const QString*> FCacheDir;
    std::vector<std::unique_ptr<const QString>> FCacheDirs;
    std::mutex FLockObj;
};

// The application's image cache, created on first use.
TImageCache& ImageCache();
