#pragma once

// Bitmaps and the application's default font.
//
// TBitmapHelper makes, loads and scales pictures (QImage): from files and
// bytes, the size of a picture file read from its header, and thumbnails
// stretched to an exact size. It may run on any thread, except for
// HFileIconToBmp, which asks the desktop for a file's icon on the main thread.
//
// The default font: the styles module sets TFontService::DefaultFontFamily
// and DefaultFontSize ("Segoe UI", 13) at start-up; TFontService, the
// platform's system font service, answers them, and HApplyDefaultFont makes
// them the application's font, as a pixel size, with fallback families for
// systems that lack the first. Install and Uninstall stand for the unit's
// set-up and tear-down; the control kit's registration calls Install. The
// font operations run on the main thread.

#include "Qz.System.h"

#include <QtCore/QByteArray>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QFont>
#include <QtGui/QImage>

#include <memory>

class TBitmapHelper
{
public:
    TBitmapHelper() = delete;

    // A transparent bitmap of ASize; a floating size is rounded to integers.
    static QImage Create(const QSize& ASize);
    static QImage Create(const QSizeF& ASize);

    // Loads the picture of AFileName into ABitmap; true. Raises EInOutError
    // when the file cannot be read or decoded.
    static bool HLoadFromFile(QImage& ABitmap, const QString& AFileName);
    // Loads ABitmap from the bytes of a picture file; raises EInOutError when
    // they are no picture.
    static void HAssignStr(QImage& ABitmap, const QByteArray& AData);
    static QImage HStrToBitmap(const QByteArray& AData);

    // The picture's width and height as its file's header gives them, without
    // decoding it; (0, 0) for an empty name, a missing file or a file whose
    // size cannot be read.
    static QSizeF HGetImageDimension(const QString& AFileName);

    // ABitmap stretched to exactly ASize, each side rounded to the nearest
    // integer.
    static QImage HCreateThumb(const QImage& ABitmap, const QSizeF& ASize);
    // The picture of AFileName stretched the same way; a null image when no
    // such file exists. Raises EInOutError when the file cannot be decoded.
    static QImage HCreateThumb(const QString& AFileName, const QSizeF& ASize);

    // The icon the desktop shows for the file AFileName (QFileIconProvider),
    // drawn ASize x ASize into ABitmap; true. False, with ABitmap null, for an
    // empty name, a missing file, a file without an icon or a size below 1.
    // Main thread.
    static bool HFileIconToBmp(const QString& AFileName, int ASize, QImage& ABitmap);
};

// The platform's system font service: the default font family and size of
// controls.
class IFMXSystemFontService : public virtual IInterface
{
    QZ_INTERFACE(IFMXSystemFontService, "{9E4D7B1A-3C52-4A8F-B6E0-71F2C95D8A34}")

public:
    virtual QString GetDefaultFontFamilyName() const = 0;
    virtual float GetDefaultFontSize() const = 0;
};

class TFontService : public IFMXSystemFontService
{
public:
    // The application's default font; empty and 0 until the styles module
    // sets them. Main thread.
    static inline QString DefaultFontFamily;
    static inline float DefaultFontSize = 0;
    // Tried in order after DefaultFontFamily when a system lacks it.
    static inline const QStringList FallbackFamilies
        = {QStringLiteral("Selawik"), QStringLiteral("Noto Sans"), QStringLiteral("Open Sans"),
           QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans")};

    // APrevious is the service this one replaces; null when there was none.
    explicit TFontService(std::shared_ptr<IFMXSystemFontService> APrevious);

    // DefaultFontFamily when set, else the previous service's answer (empty
    // without one).
    QString GetDefaultFontFamilyName() const override;
    // DefaultFontSize when above 0, else the previous service's answer
    // (DefaultFontSize itself without one).
    float GetDefaultFontSize() const override;

    // Clears the settings and registers a new TFontService in place of the
    // registered font service, which it keeps as its previous one.
    static void Install();
    // Puts the previous service back (or none) and clears DefaultFontFamily.
    static void Uninstall();

    // The application's font with the registered service's family (followed
    // by the fallbacks) and size (as a pixel size); what a part is not given
    // stays as the application has it.
    static QFont DefaultFont();
    // Makes DefaultFont the application's font.
    static void HApplyDefaultFont();

private:
    std::shared_ptr<IFMXSystemFontService> FPrevious;
};
