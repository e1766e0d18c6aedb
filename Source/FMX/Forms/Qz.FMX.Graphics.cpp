/*
 * Picture helpers over QImage and QImageReader, plus a platform font service that lays the styles
 * module's default font over whatever service was registered before it. Every decode goes through
 * Read, which turns a reader failure into EInOutError carrying Qt's error text, and every file
 * name first passes TFileNameHelper::FixLongFileName. TFontService forms a chain: Install wraps
 * the registered service as FPrevious, and the getters answer from the static settings or defer
 * down the chain. Uninstall unlinks only an instance that is still the registered one. DefaultFont
 * reads whichever service is registered at the time of the call.
 */
#include "Qz.FMX.Graphics.h"

#include "Qz.Classes.h"
#include "Qz.FMX.Platform.h"
#include "Qz.SysUtils.Values.h"

#include <QtCore/QBuffer>
#include <QtCore/QFileInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QImageReader>
#include <QtGui/QPainter>
#include <QtWidgets/QFileIconProvider>

// --- TBitmapHelper --------------------------------------------------------------

namespace {

QSize Rounded(const QSizeF& ASize)
{
    // Each side is rounded on its own: 10.5 x 7.4 becomes 11 x 7.
    return {qRound(ASize.width()), qRound(ASize.height())};
}

bool FileExists(const QString& AFileName)
{
    const QString name = TFileNameHelper::FixLongFileName(AFileName);
    // isFile is false for a directory or a missing path, so both count as absent.
    return !name.isEmpty() && QFileInfo(name).isFile();
}

QImage Read(QImageReader& AReader, const QString& AWhat)
{
    QImage image;
    // read returns false when the data cannot be opened or decoded, and errorString then says why.
    if (!AReader.read(&image))
        throw EInOutError(
            QStringLiteral("Cannot load the picture %1: %2").arg(AWhat, AReader.errorString()));
    return image;
}

} // namespace

QImage TBitmapHelper::Create(const QSize& ASize)
{
    // A new QImage holds uninitialised pixels, hence the transparent fill. An empty or negative
    // size gives a null image.
    QImage bitmap(ASize, QImage::Format_ARGB32_Premultiplied);
    bitmap.fill(Qt::transparent);
    return bitmap;
}

QImage TBitmapHelper::Create(const QSizeF& ASize)
{
    return Create(Rounded(ASize));
}

bool TBitmapHelper::HLoadFromFile(QImage& ABitmap, const QString& AFileName)
{
    // The reader opens the file only at read(), so a missing file also ends in EInOutError from
    // Read. The message quotes AFileName as the caller gave it, not the fixed name.
    QImageReader reader(TFileNameHelper::FixLongFileName(AFileName));
    ABitmap = Read(reader, QStringLiteral("\"%1\"").arg(AFileName));
    return true;
}

void TBitmapHelper::HAssignStr(QImage& ABitmap, const QByteArray& AData)
{
    // The buffer owns its byte array and is opened read-write so the stream helper can write the
    // bytes in. It is then rewound; without seek(0) the reader would start at the end and find
    // nothing.
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    TStreamHelper::HWriteRawByteString(stream, AData);
    stream.seek(0);
    QImageReader reader(&stream);
    ABitmap = Read(reader, QStringLiteral("data"));
}

QImage TBitmapHelper::HStrToBitmap(const QByteArray& AData)
{
    QImage bitmap;
    HAssignStr(bitmap, AData);
    return bitmap;
}

QSizeF TBitmapHelper::HGetImageDimension(const QString& AFileName)
{
    if (!FileExists(AFileName))
        return {0, 0};
    // size() reads only the header. It is invalid when the format cannot give the size that way or
    // the file is no picture, which maps to (0, 0).
    const QSize size = QImageReader(TFileNameHelper::FixLongFileName(AFileName)).size();
    return size.isValid() ? QSizeF(size) : QSizeF(0, 0);
}

QImage TBitmapHelper::HCreateThumb(const QImage& ABitmap, const QSizeF& ASize)
{
    // IgnoreAspectRatio stretches: a 200 x 100 picture with ASize 50 x 50 becomes 50 x 50,
    // squeezed sideways.
    return ABitmap.scaled(Rounded(ASize), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage TBitmapHelper::HCreateThumb(const QString& AFileName, const QSizeF& ASize)
{
    if (!FileExists(AFileName))
        return {};
    QImage bitmap;
    // The result is not checked because it is always true; a decode failure arrives as EInOutError
    // and passes to the caller.
    HLoadFromFile(bitmap, AFileName);
    return HCreateThumb(bitmap, ASize);
}

bool TBitmapHelper::HFileIconToBmp(const QString& AFileName, int ASize, QImage& ABitmap)
{
    // Cleared first, so every false return leaves ABitmap null.
    ABitmap = QImage();
    if (ASize <= 0 || !FileExists(AFileName))
        return false;
    const QIcon icon
        = QFileIconProvider().icon(QFileInfo(TFileNameHelper::FixLongFileName(AFileName)));
    if (icon.isNull())
        return false;
    // The icon is painted into a transparent square, which keeps its own transparency;
    // QIcon::paint picks the nearest available size and scales it to the rectangle.
    ABitmap = Create(QSize(ASize, ASize));
    QPainter painter(&ABitmap);
    icon.paint(&painter, ABitmap.rect());
    return true;
}

// --- TFontService ---------------------------------------------------------------

TFontService::TFontService(std::shared_ptr<IFMXSystemFontService> APrevious)
    : FPrevious(std::move(APrevious))
{
}

QString TFontService::GetDefaultFontFamilyName() const
{
    // A non-empty static setting wins over the previous service.
    if (!DefaultFontFamily.isEmpty())
        return DefaultFontFamily;
    return FPrevious ? FPrevious->GetDefaultFontFamilyName() : QString();
}

float TFontService::GetDefaultFontSize() const
{
    if (DefaultFontSize > 0)
        return DefaultFontSize;
    // Without a previous service this returns DefaultFontSize, which is 0 or less here, and
    // DefaultFont then keeps the application's size.
    return FPrevious ? FPrevious->GetDefaultFontSize() : DefaultFontSize;
}

void TFontService::Install()
{
    // The settings are reset before the new service exists, so until the styles module sets them
    // the service answers from the previous one.
    DefaultFontFamily.clear();
    DefaultFontSize = 0;
    std::shared_ptr<IFMXSystemFontService> previous;
    // The lookup's result is ignored: whatever previous holds afterwards becomes FPrevious.
    TPlatformServicesHelper::HSupportsPlatformService(IFMXSystemFontService::IID(), previous);
    TPlatformServicesHelper::HReplacePlatformService<IFMXSystemFontService>(
        IFMXSystemFontService::IID(), std::make_shared<TFontService>(std::move(previous)));
}

void TFontService::Uninstall()
{
    std::shared_ptr<IFMXSystemFontService> current;
    TPlatformServicesHelper::HSupportsPlatformService(IFMXSystemFontService::IID(), current);
    // Only a TFontService is unlinked; a service of another type registered after Install stays in
    // place. Only the top instance is removed, so two Installs need two Uninstalls.
    if (const auto ours = std::dynamic_pointer_cast<TFontService>(current)) {
        if (ours->FPrevious)
            TPlatformServicesHelper::HReplacePlatformService<IFMXSystemFontService>(
                IFMXSystemFontService::IID(), ours->FPrevious);
        else
            TPlatformServicesHelper::HRemovePlatformService(IFMXSystemFontService::IID());
    }
    // DefaultFontSize is left as it is; Install resets it.
    DefaultFontFamily.clear();
}

QFont TFontService::DefaultFont()
{
    QFont font = QGuiApplication::font();
    std::shared_ptr<IFMXSystemFontService> service;
    if (!TPlatformServicesHelper::HSupportsPlatformService(IFMXSystemFontService::IID(), service))
        return font;
    // The chosen family comes first, then each fallback that does not equal it ignoring case. For
    // example, "noto sans" gives noto sans, Selawik, Open Sans, DejaVu Sans, Liberation Sans.
    if (const QString family = service->GetDefaultFontFamilyName(); !family.isEmpty()) {
        QStringList families {family};
        for (const QString& fallback : FallbackFamilies) {
            if (fallback.compare(family, Qt::CaseInsensitive) != 0)
                families.append(fallback);
        }
        font.setFamilies(families);
    }
    if (const float size = service->GetDefaultFontSize(); size > 0)
        font.setPixelSize(qMax(1, qRound(size)));
    return font;
}

void TFontService::HApplyDefaultFont()
{
    // The application font reaches the widgets that have not set a font of their own.
    QGuiApplication::setFont(DefaultFont());
}
