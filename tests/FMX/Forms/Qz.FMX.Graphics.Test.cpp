/*
 * Exercises the bitmap and font helpers against files written to a temporary folder for each test.
 * BitmapTest::SetUp saves one 300 x 200 picture as PNG and as JPEG, and also writes a text file
 * under a .png name. Each helper therefore meets a lossless image, a lossy copy of it and a file
 * whose name lies about its content. Pixel checks go through Near, so JPEG artefacts do not fail
 * them. The font tests chain TFontService to a previous service with fixed answers. Because the
 * static defaults, the registered service and the application font belong to the whole process,
 * every font test restores them before it ends.
 */
#include "Qz.FMX.Graphics.h"
#include "Qz.FMX.Platform.h"
#include "TestTempDir.h"

#include <QtCore/QBuffer>
#include <QtCore/QFile>
#include <QtGui/QFontInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtWidgets/QLabel>

#include <gtest/gtest.h>

namespace {

// 300 x 200: the left half red, the right half blue.
QImage HalvesPicture()
{
    // RGB32 is opaque, so each pixel of the saved picture is pure red or pure blue with no alpha.
    QImage picture(300, 200, QImage::Format_RGB32);
    QPainter painter(&picture);
    painter.fillRect(0, 0, 150, 200, Qt::red);
    painter.fillRect(150, 0, 150, 200, Qt::blue);
    return picture;
}

// Returns the halves picture encoded in the named format. The quality of 95 matters only to the
// JPEG encoder.
QByteArray Encoded(const char* AFormat)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The check sits inside the helper, so a failed encode is reported even though the test goes
    // on with the bytes returned.
    EXPECT_TRUE(HalvesPicture().save(&buffer, AFormat, 95));
    return bytes;
}

// Channels within a tolerance that JPEG compression stays inside.
bool Near(QRgb AColour, QColor AExpected)
{
    // Each channel must differ by strictly less than 40. For example, a JPEG red of (230, 20, 10)
    // passes as red, and so does a value of 30 in any channel.
    return qAbs(qRed(AColour) - AExpected.red()) < 40
        && qAbs(qGreen(AColour) - AExpected.green()) < 40
        && qAbs(qBlue(AColour) - AExpected.blue()) < 40;
}

class BitmapTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FPng = FDir.write(QStringLiteral("halves.png"), Encoded("PNG"));
        // Writing into the "photos" subfolder also creates that folder, which the table tests
        // below use as the directory case.
        FJpeg = FDir.write(QStringLiteral("photos/halves.jpg"), Encoded("JPEG"));
        // This file holds text under a picture extension, so any helper that trusts the extension
        // is caught out by it.
        FText = FDir.write(QStringLiteral("notes.png"), "no picture here");
    }

    TestTempDir FDir;
    QString FPng;
    QString FJpeg;
    QString FText;
};

// Reports a fixed family and size, so that results coming from the previous service in the chain
// are easy to recognise.
class TFixedFontService : public IFMXSystemFontService
{
public:
    QString GetDefaultFontFamilyName() const override { return QStringLiteral("Previous"); }
    float GetDefaultFontSize() const override { return 11; }
};

} // namespace

TEST_F(BitmapTest, ImageDimensionComesFromTheHeader)
{
    const struct
    {
        const char* Name;
        QString File;
        QSizeF Size;
    } cases[] = {
        {"PNG", FPng, QSizeF(300, 200)},
        {"JPEG", FJpeg, QSizeF(300, 200)},
        {"empty name", QString(), QSizeF(0, 0)},
        {"missing file", FDir.filePath(QStringLiteral("missing.png")), QSizeF(0, 0)},
        {"folder", FDir.filePath(QStringLiteral("photos")), QSizeF(0, 0)},
        {"not a picture", FText, QSizeF(0, 0)},
    };
    // Every failure case, including an empty name and a folder, expects a zero size rather than an
    // exception.
    for (const auto& test : cases)
        EXPECT_EQ(TBitmapHelper::HGetImageDimension(test.File), test.Size) << test.Name;
}

TEST_F(BitmapTest, ThumbnailsAreStretchedToTheRoundedSize)
{
    for (const QString& file : {FPng, FJpeg}) {
        // 99.6 x 50.4 rounds to 100 x 50. The 300 x 200 picture is stretched to that size, not
        // cropped and not kept in proportion. The red half therefore fills x 0 to 49 and the blue
        // half x 50 to 99, which the four sample points check.
        const QImage thumb = TBitmapHelper::HCreateThumb(file, QSizeF(99.6, 50.4));
        ASSERT_EQ(thumb.size(), QSize(100, 50)) << file.toStdString();
        // The whole picture is in the thumbnail, each half where it was.
        EXPECT_TRUE(Near(thumb.pixel(10, 25), Qt::red)) << file.toStdString();
        EXPECT_TRUE(Near(thumb.pixel(40, 5), Qt::red)) << file.toStdString();
        EXPECT_TRUE(Near(thumb.pixel(60, 45), Qt::blue)) << file.toStdString();
        EXPECT_TRUE(Near(thumb.pixel(90, 25), Qt::blue)) << file.toStdString();
    }

    // 20.5 rounds up to 21 and 300.2 down to 300. Pixel (2, 299) at the bottom left must still
    // come from the red half.
    const QImage fromBitmap = TBitmapHelper::HCreateThumb(HalvesPicture(), QSizeF(20.5, 300.2));
    EXPECT_EQ(fromBitmap.size(), QSize(21, 300));
    EXPECT_TRUE(Near(fromBitmap.pixel(2, 299), Qt::red));

    // The two failures differ: a missing file gives a null image, while a file with unreadable
    // content raises EInOutError.
    EXPECT_TRUE(
        TBitmapHelper::HCreateThumb(FDir.filePath(QStringLiteral("gone.jpg")), QSizeF(50, 50))
            .isNull());
    EXPECT_THROW(TBitmapHelper::HCreateThumb(FText, QSizeF(50, 50)), EInOutError);
}

TEST_F(BitmapTest, BitmapsLoadFromFilesAndBytes)
{
    QImage bitmap;
    EXPECT_TRUE(TBitmapHelper::HLoadFromFile(bitmap, FJpeg));
    EXPECT_EQ(bitmap.size(), QSize(300, 200));
    // Unlike HCreateThumb, loading a missing file raises rather than returning an empty result.
    EXPECT_THROW(TBitmapHelper::HLoadFromFile(bitmap, FDir.filePath(QStringLiteral("gone.png"))),
                 EInOutError);

    QFile png(FPng);
    ASSERT_TRUE(png.open(QIODevice::ReadOnly));
    const QImage fromBytes = TBitmapHelper::HStrToBitmap(png.readAll());
    EXPECT_EQ(fromBytes.size(), QSize(300, 200));
    EXPECT_TRUE(Near(fromBytes.pixel(299, 199), Qt::blue));
    EXPECT_THROW(TBitmapHelper::HStrToBitmap("no picture here"), EInOutError);

    // The QSizeF overload rounds each side, so 10.4 x 9.6 becomes 10 x 10, and the new bitmap is
    // fully transparent.
    const QImage blank = TBitmapHelper::Create(QSizeF(10.4, 9.6));
    EXPECT_EQ(blank.size(), QSize(10, 10));
    EXPECT_EQ(qAlpha(blank.pixel(5, 5)), 0);
    EXPECT_EQ(TBitmapHelper::Create(QSize(3, 4)).size(), QSize(3, 4));
}

TEST_F(BitmapTest, FileIconIsDrawnAtTheAskedSize)
{
    QImage icon;
    // The text file must get an icon too, so the icon depends on more than whether the file holds
    // a readable picture.
    for (const QString& file : {FPng, FText}) {
        ASSERT_TRUE(TBitmapHelper::HFileIconToBmp(file, 32, icon)) << file.toStdString();
        EXPECT_EQ(icon.size(), QSize(32, 32));
        bool drawn = false;
        // The scan stops at the first pixel with any alpha, so "drawn" only means that something
        // was painted.
        for (int y = 0; y < icon.height() && !drawn; ++y)
            for (int x = 0; x < icon.width() && !drawn; ++x)
                drawn = qAlpha(icon.pixel(x, y)) > 0;
        EXPECT_TRUE(drawn) << file.toStdString();
    }

    const struct
    {
        const char* Name;
        QString File;
        int Size;
    } refused[] = {
        {"empty name", QString(), 32},
        {"missing file", FDir.filePath(QStringLiteral("gone.png")), 32},
        {"folder", FDir.filePath(QStringLiteral("photos")), 32},
        {"no size", FPng, 0},
    };
    for (const auto& test : refused) {
        // The icon is made non-null before each call, so the isNull check proves that a refusal
        // also clears the output.
        icon = QImage(4, 4, QImage::Format_ARGB32);
        EXPECT_FALSE(TBitmapHelper::HFileIconToBmp(test.File, test.Size, icon)) << test.Name;
        EXPECT_TRUE(icon.isNull()) << test.Name;
    }
}

TEST(FontService, SettingsComeFirstThenThePreviousService)
{
    // The defaults are static and shared by every TFontService, so they are emptied first to start
    // from known values.
    TFontService::DefaultFontFamily.clear();
    TFontService::DefaultFontSize = 0;
    // With no previous service and empty settings, the service answers an empty family and a size
    // of 0.
    const TFontService alone(nullptr);
    EXPECT_EQ(alone.GetDefaultFontFamilyName(), "");
    EXPECT_EQ(alone.GetDefaultFontSize(), 0);

    const TFontService chained(std::make_shared<TFixedFontService>());
    EXPECT_EQ(chained.GetDefaultFontFamilyName(), "Previous");
    EXPECT_EQ(chained.GetDefaultFontSize(), 11);

    // Setting the statics changes both existing instances at once, and non-empty settings take
    // precedence over the chained service.
    TFontService::DefaultFontFamily = QStringLiteral("Segoe UI");
    TFontService::DefaultFontSize = 13;
    EXPECT_EQ(alone.GetDefaultFontFamilyName(), "Segoe UI");
    EXPECT_EQ(chained.GetDefaultFontFamilyName(), "Segoe UI");
    EXPECT_EQ(chained.GetDefaultFontSize(), 13);
    TFontService::DefaultFontFamily.clear();
    TFontService::DefaultFontSize = 0;
}

TEST(FontService, InstalledServiceGivesTheApplicationItsFont)
{
    const QFont original = QGuiApplication::font();
    const auto previous = std::make_shared<TFixedFontService>();
    TPlatformServicesHelper::HReplacePlatformService<IFMXSystemFontService>(
        IFMXSystemFontService::IID(), previous);

    // Install puts TFontService in front of the service already registered. Its family comes from
    // that service here, because the settings are empty.
    TFontService::Install();
    std::shared_ptr<IFMXSystemFontService> installed;
    ASSERT_TRUE(
        TPlatformServicesHelper::HSupportsPlatformService(IFMXSystemFontService::IID(), installed));
    EXPECT_NE(std::dynamic_pointer_cast<TFontService>(installed), nullptr);
    EXPECT_EQ(installed->GetDefaultFontFamilyName(), "Previous");

    TFontService::DefaultFontFamily = QStringLiteral("Segoe UI");
    TFontService::DefaultFontSize = 13;
    // Applies the settings to the application font, so a label created afterwards gets a pixel
    // size of 13 and the family set above.
    TFontService::HApplyDefaultFont();
    const QLabel label(QStringLiteral("Products"));
    EXPECT_EQ(label.font().pixelSize(), 13);
    EXPECT_EQ(label.font().families().value(0), "Segoe UI");
    // A system without the family draws with the first fallback it has.
    const QString drawn = QFontInfo(label.font()).family();
    EXPECT_TRUE(drawn == u"Segoe UI" || TFontService::FallbackFamilies.contains(drawn))
        << drawn.toStdString();

    // Uninstall clears the family setting and registers the earlier service again under the same
    // IID.
    TFontService::Uninstall();
    EXPECT_TRUE(TFontService::DefaultFontFamily.isEmpty());
    ASSERT_TRUE(
        TPlatformServicesHelper::HSupportsPlatformService(IFMXSystemFontService::IID(), installed));
    EXPECT_EQ(installed, previous);

    // Removes the service, resets the size and restores the original application font, because all
    // three outlive this test.
    TPlatformServicesHelper::HRemovePlatformService(IFMXSystemFontService::IID());
    TFontService::DefaultFontSize = 0;
    QGuiApplication::setFont(original);
}
