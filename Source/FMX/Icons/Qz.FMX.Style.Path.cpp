/*
 * Draws vector icons. Path data for a 16 x 16 box is wrapped into an SVG document with a single
 * filled path and given to QSvgRenderer, which scales it into the largest square centred in the
 * target rectangle. TStylePath paints its own data and caches one renderer for the colour it
 * painted last, making a new one when the data or the colour changes. The static Paint and ToImage
 * build a fresh renderer on each call. The helper functions pass icon data to a control's
 * "ImgPath" part as style data, or add a new path part to a plain widget.
 */
#include "Qz.FMX.Style.Path.h"

#include "Qz.FMX.Styles.h"
#include "Qz.PathIcons.h"

#include <QtCore/QtMath>
#include <QtGui/QPainter>
#include <QtSvg/QSvgRenderer>

namespace {

constexpr qreal PathBoxSize = 16;

// One filled path in the 16 x 16 box. Line breaks between the parts of the
// data are white space to the parser.
QByteArray SvgDocument(const QString& AData, const QColor& AColor)
{
    // The colour goes in as #RRGGBB, with its alpha given separately as fill-opacity, because the
    // hex name carries no alpha; e.g. an alpha of 128 gives "0.5020". The data is HTML-escaped, so
    // a quote or "&" in it cannot end the attribute.
    return QStringLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 16 16\">"
                          "<path fill=\"%1\" fill-opacity=\"%2\" fill-rule=\"evenodd\" d=\"%3\"/>"
                          "</svg>")
        .arg(AColor.name(QColor::HexRgb), QString::number(AColor.alphaF(), 'f', 4),
             AData.toHtmlEscaped())
        .toUtf8();
}

QRectF CentredSquare(const QRectF& ARect)
{
    // E.g. a 40 x 20 rectangle at (0, 0) gives a 20 x 20 square at (10, 0).
    const qreal side = qMin(ARect.width(), ARect.height());
    QRectF square(0, 0, side, side);
    square.moveCenter(ARect.center());
    return square;
}

} // namespace

// --- TStylePath ----------------------------------------------------------------

TStylePath::TStylePath(const QString& AName, QWidget* AParent)
    : QWidget(AParent)
{
    setObjectName(AName);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

TStylePath::~TStylePath() = default;

void TStylePath::SetData(const QString& AValue)
{
    if (FData == AValue)
        return;
    FData = AValue;
    // Dropping the renderer makes the next paint build one from the new data.
    FRenderer.reset();
    update();
}

void TStylePath::SetFill(const QColor& AValue)
{
    if (FFill == AValue)
        return;
    FFill = AValue;
    // The renderer is kept here: Renderer compares the colour it is given and rebuilds when the
    // colour differs.
    update();
}

QColor TStylePath::PaintColor() const
{
    if (FFill.isValid())
        return FFill;
    // The control the path belongs to: the nearest kit control above it, or
    // the widget that holds it.
    const QWidget* control = parentWidget();
    // The search starts at the parent, not at the path itself. Without a kit control above, the
    // immediate parent is used; with no parent at all, the path's own palette is used.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (TStyledControl::Of(w)) {
            control = w;
            break;
        }
    }
    if (!control)
        control = this;
    return control->palette().color(control->foregroundRole());
}

void TStylePath::paintEvent(QPaintEvent* AEvent)
{
    Q_UNUSED(AEvent)
    if (FData.isEmpty())
        return;
    QPainter painter(this);
    Renderer(PaintColor()).render(&painter, CentredSquare(rect()));
}

QSvgRenderer& TStylePath::Renderer(const QColor& AColor) const
{
    // The renderer is rebuilt only when none exists or the colour differs. Repaints in the same
    // colour reuse it, so the document is not parsed again.
    if (!FRenderer || FRendererColor != AColor) {
        FRenderer = std::make_unique<QSvgRenderer>(SvgDocument(FData, AColor));
        FRendererColor = AColor;
    }
    return *FRenderer;
}

void TStylePath::Paint(QPainter& APainter, const QRectF& ARect, const QString& AData,
                       const QColor& AColor)
{
    if (AData.isEmpty() || ARect.isEmpty())
        return;
    QSvgRenderer renderer(SvgDocument(AData, AColor));
    renderer.render(&APainter, CentredSquare(ARect));
}

QImage TStylePath::ToImage(const QString& AData, int ASize, TAlphaColor AColor,
                           qreal ADevicePixelRatio)
{
    // E.g. ASize 16 at ratio 1.5 gives 24 x 24 device pixels. The ratio set on the image lets the
    // painter work in the 16 x 16 logical rectangle.
    const int side = qCeil(ASize * ADevicePixelRatio);
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ADevicePixelRatio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    Paint(painter, QRectF(0, 0, ASize, ASize), AData, QColor::fromRgba(AColor));
    return image;
}

// --- TStylePathHelper ----------------------------------------------------------

bool TStylePathHelper::HSetPathData(TStyledControl* AControl, const QString& AData)
{
    if (!AControl)
        return false;
    // The data is stored either way; empty data hides both the part and its layout.
    const bool visible = !AData.isEmpty();
    AControl->SetStyleData(QStringLiteral("ImgPath.Data"), AData);
    AControl->SetStyleData(QStringLiteral("ImgPath.visible"), visible);
    AControl->SetStyleData(QStringLiteral("lImgPath.visible"), visible);
    // The result reports only whether the style has the part; the style data is set even when it
    // has none.
    return AControl->FindStyleResource<TStylePath>(QStringLiteral("ImgPath")) != nullptr;
}

bool TStylePathHelper::HSetPathIcon(TStyledControl* AControl, const QString& AIconName)
{
    return HSetPathData(AControl, PathIcons().GetPathData(AIconName));
}

TStylePath* TStylePathHelper::HAddPathIcon(QWidget* AParent, const QString& AIconName,
                                           const QRect& AGeometry)
{
    // The name "ImgPath" matches the part name the helpers look for; AParent becomes its Qt parent
    // and so deletes it.
    auto* icon = new TStylePath(QStringLiteral("ImgPath"), AParent);
    icon->SetData(PathIcons().GetPathData(AIconName));
    icon->setGeometry(AGeometry);
    return icon;
}
