/*
 * Keeps the made thumbnails in a list ordered by use, with a hash from file path to list node.
 * TThumbFileStamp::Of gives each lookup the file's current stamp, so a thumbnail of a rewritten
 * file is never returned.
 */
#include "Shopify.Grid.Thumbs.Made.h"

#include <QtCore/QFileInfo>

#include <algorithm>

TThumbFileStamp TThumbFileStamp::Of(const QString& AFilePath)
{
    const QFileInfo file(AFilePath);
    if (AFilePath.isEmpty() || !file.exists())
        return {};
    return {file.size(), file.lastModified()};
}

TMadeThumbs::TMadeThumbs(int ACapacity)
    : FCapacity(std::max(ACapacity, 1))
{
}

const QImage* TMadeThumbs::Find(const QString& AFilePath, const TThumbFileStamp& AStamp)
{
    const auto found = FByFile.constFind(AFilePath);
    if (found == FByFile.cend() || (*found)->Stamp != AStamp)
        return nullptr;
    // Splice relinks the node without copying the image, so the iterator held in FByFile stays
    // valid.
    FEntries.splice(FEntries.begin(), FEntries, *found);
    return &FEntries.front().Thumb;
}

void TMadeThumbs::Add(const QString& AFilePath, const TThumbFileStamp& AStamp, const QImage& AThumb)
{
    if (const auto found = FByFile.constFind(AFilePath); found != FByFile.cend()) {
        FEntries.erase(*found);
        FByFile.erase(found);
    }
    FEntries.push_front({AFilePath, AStamp, AThumb});
    FByFile.insert(AFilePath, FEntries.begin());
    // The constructor keeps the capacity at least 1, so the entry just pushed to the front is
    // never the one dropped.
    if (int(FEntries.size()) > FCapacity) {
        FByFile.remove(FEntries.back().FilePath);
        FEntries.pop_back();
    }
}
