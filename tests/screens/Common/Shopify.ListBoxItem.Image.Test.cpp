#include "ScreensTestSupport.h"
#include "Shopify.Cache.Image.h"
#include "Shopify.ListBoxItem.Image.h"
#include "TestShots.h"
#include "TestTempDir.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtTest/QTest>
#include <QtWidgets/QListWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QByteArray Png(QSize ASize, QColor AColor)
{
    QImage image(ASize, QImage::Format_ARGB32);
    image.fill(AColor);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

bool IsPlaceholder(const QImage& AImage)
{
    return !AImage.isNull() && AImage == QImage(u":/RCDATA/thumb_load_image"_s);
}

// The image cache in the folder "Images" of a temporary folder for the life
// of a test; the folder before it is put back afterwards.
class ListBoxItemImageTest : public ScreensTest
{
protected:
    ListBoxItemImageTest() { ImageCache().SetCacheDir(Folder.filePath(u"Images"_s)); }
    ~ListBoxItemImageTest() override { ImageCache().SetCacheDir(FPrevious); }

    static void Cache(const QString& AName, const QByteArray& ABytes)
    {
        ASSERT_TRUE(ImageCache().Add(AName, ABytes, true));
        ASSERT_TRUE(ImageCache().GetExists(AName));
    }

    // Items in a list, shown as the application's lists show them.
    QListWidget List;

    template <class T> T* AddItem()
    {
        auto* item = new T;
        auto* row = new QListWidgetItem(&List);
        row->setSizeHint(QSize(360, item->sizeHint().height()));
        List.setItemWidget(row, item);
        return item;
    }

    // The list lays its item widgets out on its next turns of the event loop,
    // and an item restyled for its new parent lays its parts out after that.
    static void Settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    void ShowList(QSize ASize)
    {
        List.resize(ASize);
        List.show();
        Settle();
    }

    QImage Shot(const QString& AName)
    {
        Settle();
        return TestShots::Write(List, AName);
    }

    TestTempDir Folder;

private:
    QString FPrevious = ImageCache().GetCacheDir();
};

} // namespace

TEST_F(ListBoxItemImageTest, MediaItemShowsTheCachedFileOnceItsNameIsWrittenAgain)
{
    auto* item = AddItem<TShopifyImageListBoxItem>();
    EXPECT_EQ(item->StyleLookup(), u"list.item.image"_s);
    EXPECT_EQ(item->sizeHint().height(), 64);
    item->SetID(u"gid://shopify/ProductImage/1"_s);
    item->SetImageFileName(u"shirt.png"_s);
    item->SetImageAltText(u"Blue shirt, front"_s);
    ShowList({380, 200});
    ASSERT_NE(item->Image(), nullptr);
    EXPECT_EQ(item->FileNameEdit()->text(), u"shirt.png"_s);
    EXPECT_EQ(item->AltTextEdit()->text(), u"Blue shirt, front"_s);
    EXPECT_EQ(item->height(), 64);
    // Texts written while the item shows reach its parts at once.
    item->SetImageAltText(u"Blue shirt, back"_s);
    EXPECT_EQ(item->AltTextEdit()->text(), u"Blue shirt, back"_s);

    // Not downloaded yet: the loading picture.
    EXPECT_TRUE(IsPlaceholder(item->Image()->Bitmap()));
    EXPECT_EQ(item->Image()->TagString(), QString());
    Shot(u"screens_media_item_loading"_s);

    // The download arrives; the frame writes the name again.
    Cache(u"shirt.png"_s, Png({120, 60}, Qt::darkGreen));
    EXPECT_TRUE(IsPlaceholder(item->Image()->Bitmap()));
    item->SetImageFileName(u"shirt.png"_s);
    EXPECT_EQ(item->Image()->Bitmap().size(), QSize(50, 25));
    EXPECT_EQ(item->Image()->Bitmap().pixelColor(25, 12), QColor(Qt::darkGreen));
    EXPECT_EQ(item->Image()->TagString(), u"shirt.png"_s);
    const QImage picture = Shot(u"screens_media_item"_s);
    const QPoint centre = item->Image()->mapTo(&List, item->Image()->rect().center());
    EXPECT_EQ(TestShots::ColorAt(picture, centre), QColor(Qt::darkGreen).rgba());

    // The same name once more shows the loading picture again.
    item->SetImageFileName(u"shirt.png"_s);
    EXPECT_TRUE(IsPlaceholder(item->Image()->Bitmap()));
    EXPECT_EQ(item->Image()->TagString(), QString());

    // A style applied again makes new parts, which show the file.
    item->ApplyStyleLookup();
    ASSERT_NE(item->Image(), nullptr);
    EXPECT_EQ(item->Image()->TagString(), u"shirt.png"_s);
}

TEST_F(ListBoxItemImageTest, MediaItemDeleteButtonCallsOnDeleteWithTheItem)
{
    auto* item = AddItem<TShopifyImageListBoxItem>();
    ShowList({380, 120});
    ASSERT_NE(item->DeleteButton(), nullptr);
    // Without a handler a click does nothing.
    QTest::mouseClick(item->DeleteButton(), Qt::LeftButton);

    QList<QObject*> senders;
    item->OnDelete = [&senders](QObject* ASender) {
        senders.append(ASender);
    };
    QTest::mouseClick(item->DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(senders, QList<QObject*>({item}));

    // A restyled item calls the handler once, from its new button.
    item->ApplyStyleLookup();
    QTest::mouseClick(item->DeleteButton(), Qt::LeftButton);
    EXPECT_EQ(senders.size(), 2);
}

TEST_F(ListBoxItemImageTest, ProductRowLooksAnAddressUpByItsFileName)
{
    Cache(u"mug.png"_s, Png({40, 80}, Qt::darkBlue));
    Folder.write(u"outside.png"_s, Png({10, 10}, Qt::red));
    Cache(u"broken.png"_s, "not a picture");
    const struct
    {
        const char* name;
        QString fileName;
        QString tag; // empty: the loading picture
    } cases[] = {
        {"a cached file", u"mug.png"_s, u"mug.png"_s},
        {"an address", u"https://cdn.shopify.com/s/files/1/mug.png?v=16"_s, u"mug.png"_s},
        {"an address of an unknown file", u"https://cdn.shopify.com/s/files/1/cap.png"_s, {}},
        {"a name outside the cache's folder", u"../outside.png"_s, {}},
        {"an address ending in an encoded separator",
         u"https://cdn.shopify.com/s/files/1/..%2Fmug.png"_s,
         {}},
        {"a file that is no picture", u"broken.png"_s, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto* item = AddItem<TShopifyListBoxItemWithImage>();
        item->SetImageFileName(c.fileName);
        item->ensurePolished();
        ASSERT_NE(item->Image(), nullptr);
        EXPECT_EQ(item->Image()->TagString(), c.tag);
        if (c.tag.isEmpty())
            EXPECT_TRUE(IsPlaceholder(item->Image()->Bitmap()));
        else
            EXPECT_EQ(item->Image()->Bitmap().size(), QSize(25, 50));
    }
}

TEST_F(ListBoxItemImageTest, ProductRowIgnoresAnUnchangedName)
{
    auto* item = AddItem<TShopifyListBoxItemWithImage>();
    EXPECT_EQ(item->StyleLookup(), u"list.item.details.with.image"_s);
    item->SetID(u"gid://shopify/Product/1001"_s);
    item->SetText(u"Enamel mug"_s);
    item->SetDetail(u"ACTIVE"_s);
    const QString address = u"https://cdn.shopify.com/s/files/1/mug.png?v=16"_s;
    item->SetImageFileName(address);
    ShowList({380, 120});
    EXPECT_EQ(item->TextObject()->text(), u"Enamel mug"_s);
    EXPECT_EQ(item->DetailObject()->text(), u"ACTIVE"_s);
    EXPECT_TRUE(IsPlaceholder(item->Image()->Bitmap()));

    // The file arrives; the same address again loads nothing.
    Cache(u"mug.png"_s, Png({40, 80}, Qt::darkBlue));
    item->SetImageFileName(address);
    EXPECT_TRUE(IsPlaceholder(item->Image()->Bitmap()));
    EXPECT_EQ(item->Image()->TagString(), QString());

    // The list hands the file's name over once it is cached.
    item->SetImageFileName(u"mug.png"_s);
    EXPECT_EQ(item->Image()->TagString(), u"mug.png"_s);
    // Text and detail follow at once.
    item->SetDetail(u"DRAFT"_s);
    EXPECT_EQ(item->DetailObject()->text(), u"DRAFT"_s);
    Shot(u"screens_product_row_with_image"_s);
}
