/*
 * Tests the in-memory store of made thumbnails and the stamp that ties each thumbnail to its
 * source file. A thumbnail is found only under the name and exact stamp it was added with. The
 * store holds a fixed number and drops the least recently used when full. A stamp records a file's
 * size and modification time, and its size is -1 when there is no file.
 */
#include "Shopify.Grid.Thumbs.Made.h"
#include "TestTempDir.h"

#include <QtCore/QDateTime>
#include <QtCore/QFile>
#include <QtGui/QColor>

#include <gtest/gtest.h>

namespace {

// A 50 by 50 image of one colour, so pixel (0, 0) shows which thumbnail a lookup returned.
QImage Filled(const QColor& AColor)
{
    QImage image(50, 50, QImage::Format_RGB32);
    image.fill(AColor);
    return image;
}

// One stamp shared by every add unless a test changes its size or time; the tests only compare
// stamps.
const TThumbFileStamp Stamp {120, QDateTime::fromSecsSinceEpoch(1656670830)};

} // namespace

TEST(MadeThumbsTest, TheLeastRecentlyUsedGoesFirstAndAnotherStampFindsNothing)
{
    // Room for two thumbnails.
    TMadeThumbs thumbs(2);
    thumbs.Add("a.png", Stamp, Filled(Qt::red));
    thumbs.Add("b.png", Stamp, Filled(Qt::green));
    // Finding a.png marks it used, so b.png becomes the least recent and the third add pushes it
    // out.
    ASSERT_NE(thumbs.Find("a.png", Stamp), nullptr);
    thumbs.Add("c.png", Stamp, Filled(Qt::blue));

    EXPECT_EQ(thumbs.Count(), 2);
    EXPECT_EQ(thumbs.Find("b.png", Stamp), nullptr) << "used least recently";
    ASSERT_NE(thumbs.Find("a.png", Stamp), nullptr);
    EXPECT_EQ(thumbs.Find("a.png", Stamp)->pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(thumbs.Find("c.png", Stamp)->pixelColor(0, 0), QColor(Qt::blue));

    // The same file written again: another size or time finds nothing, and
    // its new thumbnail takes the place of the old one.
    TThumbFileStamp written = Stamp;
    written.Written = written.Written.addSecs(1);
    EXPECT_EQ(thumbs.Find("a.png", written), nullptr);
    EXPECT_EQ(thumbs.Find("a.png", {121, Stamp.Written}), nullptr);
    // The new stamp replaces a.png's entry instead of adding a third, so the count stays at two
    // and the old stamp finds nothing.
    thumbs.Add("a.png", written, Filled(Qt::yellow));
    EXPECT_EQ(thumbs.Count(), 2);
    EXPECT_EQ(thumbs.Find("a.png", written)->pixelColor(0, 0), QColor(Qt::yellow));
    EXPECT_EQ(thumbs.Find("a.png", Stamp), nullptr);
}

TEST(MadeThumbsTest, AFileIsStampedBySizeAndTimeOfWriting)
{
    const TestTempDir folder;
    const QString path = folder.filePath("picture.png");
    EXPECT_EQ(TThumbFileStamp::Of(path).Size, -1) << "no file";
    EXPECT_EQ(TThumbFileStamp::Of(QString()).Size, -1);

    folder.write("picture.png", "12345");
    QFile file(path);
    const TThumbFileStamp first = TThumbFileStamp::Of(path);
    EXPECT_EQ(first.Size, 5);
    EXPECT_EQ(TThumbFileStamp::Of(path), first);

    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    // Moving only the modification time, by two seconds and with the size unchanged, is enough for
    // the stamp to differ.
    ASSERT_TRUE(file.setFileTime(first.Written.addSecs(2), QFileDevice::FileModificationTime));
    file.close();
    EXPECT_NE(TThumbFileStamp::Of(path), first);
}
