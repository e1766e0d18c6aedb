#pragma once

// The thumbnails a provider has made from image files, kept across pages so
// that a page shown again needs no file decoded again: by file, the most
// recently used kept, at most a few hundred (each is 50 x 50, about 10 KB).
//
// A thumbnail is kept with the stamp of the file it was made from (its size
// and the time it was last written); a file written again since has another
// stamp and finds nothing, so that its thumbnail is made afresh.
//
// Main thread only; owned by its provider.

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtGui/QImage>

#include <list>

// What a file was when a thumbnail was made of it.
struct TThumbFileStamp
{
    qint64 Size = -1;
    QDateTime Written;

    // The stamp of the file as it stands; Size -1 when there is no file.
    static TThumbFileStamp Of(const QString& AFilePath);

    bool operator==(const TThumbFileStamp&) const = default;
};

class TMadeThumbs
{
public:
    static constexpr int CCapacity = 300;

    explicit TMadeThumbs(int ACapacity = CCapacity);

    // The thumbnail made of the file with that stamp; null when none is kept.
    // A find makes it the most recently used.
    const QImage* Find(const QString& AFilePath, const TThumbFileStamp& AStamp);
    // Keeps the thumbnail of the file, in place of one kept before; the least
    // recently used goes when more than the capacity would be kept.
    void Add(const QString& AFilePath, const TThumbFileStamp& AStamp, const QImage& AThumb);

    int Count() const { return int(FByFile.size()); }

private:
    struct TEntry
    {
        QString FilePath;
        TThumbFileStamp Stamp;
        QImage Thumb;
    };

    const int FCapacity;
    // The most recently used first.
    std::list<TEntry> FEntries;
    QHash<QString, std::list<TEntry>::iterator> FByFile;
};
