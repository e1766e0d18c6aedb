/*
 * Builds the styles module. The constructor loads the application's style sheet into its style
 * book and hands the book to the style manager. It then draws every entry of CImages into the
 * image list in table order, so the list's index i and ImageNames()[i] name the same picture. A
 * source starting with ':' is read from the compiled-in resources; any other source is looked up
 * in the vector icon table. registerDataStyles sets the process-wide font and grid values and
 * registers the class with the core.
 */
#include "Shopify.Data.Styles.h"

#include "Qz.FMX.Graphics.h"
#include "Qz.FMX.Grid.Style.h"
#include "Qz.FMX.Style.Path.h"
#include "Qz.Logs.h"
#include "Qz.PathIcons.h"
#include "Shopify.Core.h"
#include "Shopify.Services.h"

#include <QtCore/QFile>
#include <QtGui/QPixmap>

#include <iterator>

namespace {

// The colour the pictures are drawn in: the grey of secondary text.
constexpr TAlphaColor CImageColor = 0xFF52606D;
constexpr int CImageSize = 16;

// One row of the image table: the name screens look the picture up by, and where its path data
// comes from.
struct TImageSource
{
    const char16_t* Name;
    // A picture of the vector icon table ("path_..."), or one of the styles
    // module's own (":/styles/images/...").
    const char16_t* Source;
};

// The image list in its order: the screens name the pictures by index too.
constexpr TImageSource CImages[] = {
    {u"back", u":/styles/images/back"},
    {u"back_all", u":/styles/images/back_all"},
    {u"forward", u":/styles/images/forward"},
    {u"forward_all", u":/styles/images/forward_all"},
    {u"details", u"path_product_info"},
    {u"seo", u"path_meta"},
    {u"options", u"path_variants"},
    {u"collactions", u"path_collections"},
    {u"media", u"path_image"},
    {u"conditions", u":/styles/images/conditions"},
    {u"quantity", u":/styles/images/quantity"},
    {u"location", u"path_location"},
    {u"address", u":/styles/images/address"},
    {u"about", u"path_about"},
    {u"edit", u":/styles/images/edit"},
    {u"delete", u"path_delete"},
    {u"add", u"path_add"},
};

// Returns the whole resource as UTF-8 text, or an empty string when it cannot be opened; the
// constructor logs that as a missing picture.
QString ReadResource(const QString& AName)
{
    QFile file(AName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// The leading colon is Qt's resource prefix, so ":/styles/images/back" is read as a file while
// "path_meta" is asked of the icon table.
QString PathData(const QString& ASource)
{
    if (ASource.startsWith(u':'))
        return ReadResource(ASource);
    return PathIcons().GetPathData(ASource);
}

// The path drawn for scale 1 at 16 x 16 and for scale 2 at 32 x 32, each
// sharp at its own size.
QIcon DrawImage(const QString& AData)
{
    QIcon icon;
    for (const qreal ratio : {1.0, 2.0})
        icon.addPixmap(
            QPixmap::fromImage(TStylePath::ToImage(AData, CImageSize, CImageColor, ratio)));
    return icon;
}

} // namespace

// ---------------------------------------------------------------------------
// TImageList

QIcon TImageList::Icon(int AIndex) const
{
    // Bounds check: with the 17 images, Icon(17) or Icon(-1) returns a null QIcon instead of
    // calling at() out of range.
    return AIndex >= 0 && AIndex < Count() ? FItems.at(AIndex).Icon : QIcon();
}

QString TImageList::Name(int AIndex) const
{
    return AIndex >= 0 && AIndex < Count() ? FItems.at(AIndex).Name : QString();
}

// Linear scan that returns the first match, so when a name was added twice the earlier picture
// wins.
int TImageList::IndexOf(const QString& AName) const
{
    for (int i = 0; i < Count(); ++i) {
        if (FItems.at(i).Name == AName)
            return i;
    }
    return -1;
}

// There is no duplicate check; the position reached by appending is the index that Icon and Name
// answer for.
void TImageList::Add(const QString& AName, const QIcon& AIcon)
{
    FItems.append({AName, AIcon});
}

// ---------------------------------------------------------------------------
// TdmStyles

TdmStyles::TdmStyles(QObject* AOwner)
    : QObject(AOwner)
    , FStyleBook(new TQzStyleBook(this))
{
    setObjectName(QStringLiteral("dmStyles"));
    // The splash message is sent only when the core exists; the module is built either way.
    if (Core)
        Core->UpdateSplashMessage(QStringLiteral("Creating styles..."));

    TFontService::HApplyDefaultFont();

    FStyleBook->setObjectName(QStringLiteral("QzStyleBook"));
    QFile sheet(QStringLiteral(":/styles/app.qss"));
    // A missing sheet is logged, not thrown, and the images are still drawn.
    if (sheet.open(QIODevice::ReadOnly))
        FStyleBook->LoadFromStream(sheet);
    else
        Log::e(QStringLiteral("TdmStyles: the application's style sheet is missing"));
    FStyleBook->SetUseStyleManager(true);

    // Table order is kept, so the indices match ImageNames(), which reads the same table.
    for (const TImageSource& image : CImages) {
        const QString name = QString::fromUtf16(image.Name);
        const QString data = PathData(QString::fromUtf16(image.Source));
        // A picture without data is logged but still added, so the indices of the pictures after
        // it do not shift.
        if (data.isEmpty())
            Log::e(QStringLiteral("TdmStyles: no picture for the image \"%1\"").arg(name));
        FImageList.Add(name, DrawImage(data));
    }
}

TdmStyles::~TdmStyles() = default;

const QStringList& TdmStyles::ImageNames()
{
    // Built once on first call from the table alone, so it can be read before any TdmStyles
    // exists.
    static const QStringList names = [] {
        QStringList list;
        for (const TImageSource& image : CImages)
            list.append(QString::fromUtf16(image.Name));
        return list;
    }();
    return names;
}

int TdmStyles::GetImageIndex(const QString& AName) const
{
    return FImageList.IndexOf(AName);
}

// ---------------------------------------------------------------------------

void registerDataStyles()
{
    // Declares the resource's initialiser, so called in the global namespace.
    Q_INIT_RESOURCE(ShopifyStyles);
    // These assignments come before any form is created: a 13-pixel "Segoe UI" default and grid
    // rows at least 36 high.
    TFontService::DefaultFontFamily = TdmStyles::CDefaultFontFamily;
    TFontService::DefaultFontSize = TdmStyles::CDefaultFontSize;
    TStyledGrid::MinRowHeight = TdmStyles::CGridMinRowHeight;
    // Registers the class, not an instance; the composition root creates the module itself later.
    TCore::RegisterDataStyles(TServiceClass<IDataStyles>::Of<TdmStyles>());
}
