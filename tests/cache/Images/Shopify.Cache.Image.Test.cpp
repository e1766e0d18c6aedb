/*
 * Tests for TImageCache, the folder of cached images, run against a fresh temporary folder. They
 * check how the folder and a name are trimmed and joined into a path, and that a folder spelt
 * differently is treated as the same one. They check that Add replaces a file in one step, keeps
 * it when not overwriting, and remakes a removed folder. They also cover names that are not plain
 * file names, one folder per store under HOME, and readers that keep seeing whole files while
 * another thread rewrites them and resets the folder.
 */
#include "Shopify.Cache.Image.h"
#include "Shopify.Classes.h"
#include "TestAppFolder.h"
#include "TestTempDir.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Hidden entries are listed too, so a leftover temporary file would show up, while . and .. are
// left out.
QStringList Entries(const QString& AFolder)
{
    return QDir(AFolder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

// Each test gets its own temporary folder and a cache with no folder set, so GetFilePath gives an
// empty path until SetCacheDir is called.
class ImageCacheTest : public ::testing::Test
{
protected:
    QString Folder(const QString& ARelative) const { return FDir.filePath(ARelative); }

    TestTempDir FDir;
    TImageCache FCache;
};

} // namespace

TEST_F(ImageCacheTest, FilePathsJoinTheTrimmedFolderAndName)
{
    const QString images = Folder("store/Images");
    // Blanks around the folder and the name are trimmed and a trailing slash is dropped, but inner
    // blanks and a query suffix stay; for example "  images/ " with "\tred shoe.jpg" gives images
    // + "/red shoe.jpg".
    const struct
    {
        QString Dir;
        QString Name;
        QString Path;
    } cases[] = {
        {images, " shoe.jpg ", images + "/shoe.jpg"},
        {images + "/", "shoe.jpg", images + "/shoe.jpg"},
        {"  " + images + "/ ", "\tred shoe.jpg", images + "/red shoe.jpg"},
        {images, "shoe.jpg?v=3", images + "/shoe.jpg?v=3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Dir.toStdString() + " | " + c.Name.toStdString());
        TImageCache cache;
        cache.SetCacheDir(c.Dir);
        // A fresh cache reports the folder exactly as it was given, blanks and slash included, and
        // only the joined path is normalised.
        EXPECT_EQ(cache.GetCacheDir(), c.Dir);
        EXPECT_EQ(cache.GetFilePath(c.Name), c.Path);
        // Setting the folder creates it on disk.
        EXPECT_TRUE(QFileInfo(images).isDir());
    }

    // Without a folder there is no path, and nothing is written anywhere.
    EXPECT_EQ(FCache.GetFilePath("shoe.jpg"), QString());
    EXPECT_FALSE(FCache.GetExists("shoe.jpg"));
    EXPECT_FALSE(FCache.Add("shoe.jpg", "data", true));
}

TEST_F(ImageCacheTest, SameFolderInOtherCaseOrWithBlanksChangesNothing)
{
    const QString images = Folder("a/b/Images");
    FCache.SetCacheDir(images);
    EXPECT_TRUE(QFileInfo(images).isDir()) << "missing parents are created";

    // Differences in case and surrounding blanks count as the same folder, so the first spelling
    // is kept.
    for (const QString& same : {Folder("A/B/IMAGES"), " " + images + "\t", images.toLower()}) {
        FCache.SetCacheDir(same);
        EXPECT_EQ(FCache.GetCacheDir(), images);
    }
    // No second folder was created for the other spellings.
    EXPECT_EQ(Entries(FDir.path()), QStringList {"a"});
}

TEST_F(ImageCacheTest, AddWritesReplacesOrKeepsTheFile)
{
    FCache.SetCacheDir(Folder("Images"));
    const QString path = FCache.GetFilePath("shoe.jpg");
    EXPECT_FALSE(FCache.GetExists("shoe.jpg"));

    EXPECT_TRUE(FCache.Add("shoe.jpg", "first", true));
    // The name is trimmed here too, so " shoe.jpg" finds shoe.jpg.
    EXPECT_TRUE(FCache.GetExists(" shoe.jpg"));
    EXPECT_EQ(FDir.read("Images/shoe.jpg"), "first");

    // A reader that opened the file before it was replaced reads the old
    // content whole: the new file takes the name in one step.
    QFile reader(path);
    ASSERT_TRUE(reader.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    EXPECT_TRUE(FCache.Add("shoe.jpg", "second", true));
    EXPECT_EQ(FDir.read("Images/shoe.jpg"), "second");
    EXPECT_EQ(reader.readAll(), "first");
    reader.close();

    // Not overwriting: the file stays as it was, and the result is still true.
    EXPECT_TRUE(FCache.Add("shoe.jpg", "third", false));
    EXPECT_EQ(FDir.read("Images/shoe.jpg"), "second");

    // Empty data still makes a file, with a size of zero.
    EXPECT_TRUE(FCache.Add("empty.png", QByteArray(), false));
    EXPECT_TRUE(FCache.GetExists("empty.png"));
    EXPECT_EQ(QFileInfo(FCache.GetFilePath("empty.png")).size(), 0);

    // A folder removed behind the cache's back is made again.
    QDir(Folder("Images")).removeRecursively();
    EXPECT_TRUE(FCache.Add("shoe.jpg", "again", false));
    EXPECT_EQ(FDir.read("Images/shoe.jpg"), "again");

    // No temporary file is left behind.
    EXPECT_TRUE(QFileInfo::exists(path));
    // Only the final file is left in the folder.
    EXPECT_EQ(Entries(Folder("Images")), QStringList {"shoe.jpg"});
}

TEST_F(ImageCacheTest, EachStoreHasItsOwnFolder)
{
    // HOME points at the temporary folder for the length of the test.
    const struct THome
    {
        // HOME is saved on construction and restored on destruction, so later tests see the value
        // they started with.
        explicit THome(const QString& APath)
            : Saved(qgetenv("HOME"))
        {
            qputenv("HOME", APath.toUtf8());
        }
        ~THome() { qputenv("HOME", Saved); }
        QByteArray Saved;
    } home(FDir.path());
    // The test relies on the store folders being placed under HOME, which holds only without local
    // app data.
    ASSERT_FALSE(TShopifyPath::HasLocalAppData());

    const QString first = TShopifyPath::GetCacheImageDir("first-store");
    const QString second = TShopifyPath::GetCacheImageDir("Second");
    // The store folder ends with a slash, so GetFilePath simply appends the name to it.
    EXPECT_EQ(first, Folder(TestAppFolderInHome + "/Cache/first-store/Images/"));

    FCache.SetCacheDir(first);
    ASSERT_TRUE(FCache.Add("a.jpg", "first store", true));
    FCache.SetCacheDir(second);
    EXPECT_EQ(FCache.GetFilePath("a.jpg"), second + "a.jpg");
    EXPECT_FALSE(FCache.GetExists("a.jpg"));
    ASSERT_TRUE(FCache.Add("b.jpg", "second store", true));
    // Going back to the first store finds its own file again and not the second store's.
    FCache.SetCacheDir(first);
    EXPECT_TRUE(FCache.GetExists("a.jpg"));
    EXPECT_FALSE(FCache.GetExists("b.jpg"));

    // The application's cache is one instance.
    EXPECT_EQ(&ImageCache(), &ImageCache());
}

TEST_F(ImageCacheTest, NamesThatAreNoPlainFileNameAreRefused)
{
    const QString images = Folder("store/Images");
    FCache.SetCacheDir(images);
    FDir.write("store/outside.jpg", "kept");
    FDir.write("store/Images/sub/x.jpg", "kept");

    // Refused names include blank ones, the dot names, separators of either kind, a
    // percent-encoded slash or backslash, and an embedded NUL.
    const QString refused[] = {"",          "   ",         ".",
                               "..",        " .. ",        "../outside.jpg",
                               "sub/x.jpg", "/etc/passwd", "..\\x.jpg",
                               "a%2Fb.jpg", "a%5cb.jpg",   QString("a") + QChar() + "b"};
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(TImageCache::IsValidFileName(name));
        EXPECT_EQ(FCache.GetFilePath(name), QString());
        EXPECT_FALSE(FCache.GetExists(name));
        EXPECT_FALSE(FCache.Add(name, "overwritten", true));
    }
    EXPECT_EQ(FDir.read("store/outside.jpg"), "kept");
    EXPECT_EQ(FDir.read("store/Images/sub/x.jpg"), "kept");
    // None of the refused names wrote anything into the images folder.
    EXPECT_EQ(Entries(images), QStringList {"sub"});

    // Accepted names include dots inside the name, a percent sign that encodes no separator, and
    // characters outside ASCII.
    for (const char* name : {"shoe.jpg", "..shoe.jpg", "shoe..", "%20a.jpg", "\u00e9t\u00e9.png"})
        EXPECT_TRUE(TImageCache::IsValidFileName(name)) << name;
}

TEST_F(ImageCacheTest, ReadersSeeWholeFilesWhileTheyAreReplaced)
{
    FCache.SetCacheDir(Folder("Images"));
    // The two contents differ in both size and bytes, so a torn read cannot match either of them.
    const QByteArray first(256 * 1024, 'a');
    const QByteArray second(192 * 1024, 'b');
    ASSERT_TRUE(FCache.Add("big.jpg", first, true));

    std::atomic<bool> done = false;
    std::thread writer([&] {
        for (int i = 0; i < 40; ++i)
            FCache.Add("big.jpg", i % 2 ? first : second, true);
        done = true;
    });
    // The folder is set again and again meanwhile (the same folder spelt two
    // ways), while readers take it without a lock.
    std::thread switcher([&] {
        // The folder keeps being reset until the writer sets done.
        for (int i = 0; !done; ++i) {
            FCache.SetCacheDir(Folder("Images") + (i % 2 ? "/" : ""));
            EXPECT_TRUE(FCache.GetExists("big.jpg"));
        }
    });
    int reads = 0;
    bool whole = true;
    // At least one read is always made, and the loop stops at the first torn read so the failure
    // is reported only once.
    while (whole && (!done || reads == 0)) {
        QFile file(FCache.GetFilePath("big.jpg"));
        // A file that cannot be opened reads as "none", which counts as not whole.
        const QByteArray content = file.open(QIODevice::ReadOnly) ? file.readAll() : "none";
        whole = content == first || content == second;
        EXPECT_TRUE(whole) << "size " << content.size();
        ++reads;
    }
    writer.join();
    switcher.join();
    EXPECT_EQ(Entries(Folder("Images")), QStringList {"big.jpg"});
}
