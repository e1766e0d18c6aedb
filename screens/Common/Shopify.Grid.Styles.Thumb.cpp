/*
 * Paints a grid column as pictures. A cell shows the image it holds itself, or else looks up the
 * record id it holds in the grid's thumbnail provider. GetGridThumbs fetches that provider through
 * the platform services on demand and caches it in the mutable FGridThumbs. It also hooks a
 * callback that repaints the grid's viewport through a guarded pointer. paint draws the item's
 * background and selection first, then places the picture with ThumbRect.
 */
#include "Shopify.Grid.Styles.Thumb.h"

#include "Qz.FMX.Grid.Style.h"
#include "Qz.FMX.Platform.h"
#include "Qz.SysUtils.h"
#include "Shopify.Services.h"

#include <QtCore/QPointer>
#include <QtGui/QImage>
#include <QtGui/QPaintDevice>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

#include <cmath>

namespace {

// The picture a cell's value holds itself; null when it holds none.
QImage PictureOf(const QVariant& AValue)
{
    switch (AValue.typeId()) {
    case QMetaType::QImage:
        return AValue.value<QImage>();
    case QMetaType::QPixmap:
        return AValue.value<QPixmap>().toImage();
    default:
        return {};
    }
}

qreal Snapped(qreal AValue, qreal ADevicePixelRatio)
{
    // Rounds to the nearest device pixel: at ratio 1.5, 10.2 becomes round(15.3) = 15, then 10.0.
    return std::round(AValue * ADevicePixelRatio) / ADevicePixelRatio;
}

} // namespace

TColumnThumb::TColumnThumb(TStyledGrid& AGrid)
    : TStringColumn(AGrid)
{
}

TColumnThumb::~TColumnThumb() = default;

std::shared_ptr<IGridThumbsItem> TColumnThumb::GetGridThumbs() const
{
    // A failed lookup leaves FGridThumbs null, so the next call looks it up again.
    if (!FGridThumbs) {
        std::shared_ptr<IGridThumbsManager> manager;
        if (TPlatformServicesHelper::HSupportsPlatformService(IGridThumbsManager::IID(), manager))
            FGridThumbs = manager->FindItem(Grid().objectName());
        // A listening grid gets its pictures made off the main thread and
        // paints again when they are ready; the provider may outlive it.
        if (FGridThumbs)
            FGridThumbs->SetOnThumbsChanged([grid = QPointer<QAbstractItemView>(&Grid())] {
                if (grid)
                    grid->viewport()->update();
            });
    }
    return FGridThumbs;
}

const QImage* TColumnThumb::GetThumb(const TShopifyID& AID) const
{
    const std::shared_ptr<IGridThumbsItem> thumbs = GetGridThumbs();
    return thumbs ? thumbs->GetThumb(AID) : nullptr;
}

QRectF TColumnThumb::ThumbRect(const QSizeF& ASize, const QRectF& ABounds, qreal ADevicePixelRatio)
{
    QSizeF size = ASize;
    // This only shrinks: 100 x 50 in a 40 x 40 box becomes 40 x 20, while a 20 x 10 picture stays
    // as it is.
    if (size.width() > ABounds.width() || size.height() > ABounds.height())
        size.scale(ABounds.size(), Qt::KeepAspectRatio);
    // Example: a size of 40 x 20 in bounds (0, 0, 40, 40) puts the top-left at (0, 10).
    const QPointF topLeft(ABounds.center().x() - size.width() / 2,
                          ABounds.center().y() - size.height() / 2);
    const qreal left = Snapped(topLeft.x(), ADevicePixelRatio);
    const qreal top = Snapped(topLeft.y(), ADevicePixelRatio);
    // Each edge is snapped on its own, so the result's size may differ from the scaled size by up
    // to one device pixel.
    return QRectF(QPointF(left, top),
                  QPointF(Snapped(topLeft.x() + size.width(), ADevicePixelRatio),
                          Snapped(topLeft.y() + size.height(), ADevicePixelRatio)));
}

void TColumnThumb::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                         const QModelIndex& AIndex) const
{
    // A picture is sought in EditRole; the id comes from DisplayRole, trimmed.
    QImage own = PictureOf(AIndex.data(Qt::EditRole));
    const QString id = TQzStringHelper::Trim(AIndex.data(Qt::DisplayRole).toString());

    QStyleOptionViewItem option = AOption;
    initStyleOption(&option, AIndex);
    // An id in a cell at most 1 wide or 0 high is painted by the base column as text; a cell
    // holding its own picture goes on.
    if (own.isNull() && !id.isEmpty() && (option.rect.width() <= 1 || option.rect.height() <= 0)) {
        TStringColumn::paint(APainter, AOption, AIndex);
        return;
    }

    // The row's background and selection, without the value as text.
    QStyle& style = option.widget ? *option.widget->style() : *QApplication::style();
    // Without its text and the HasDisplay feature, the item is drawn by the style as background
    // and selection only.
    option.text.clear();
    option.features &= ~QStyleOptionViewItem::HasDisplay;
    style.drawControl(QStyle::CE_ItemViewItem, &option, APainter, option.widget);

    const QImage* picture = &own;
    if (own.isNull()) {
        if (id.isEmpty())
            return;
        picture = GetThumb(id);
    }
    if (!picture || picture->isNull())
        return;

    // Without a paint device the ratio is taken as 1.
    const qreal ratio = APainter->device() ? APainter->device()->devicePixelRatioF() : 1;
    const QRectF target
        = ThumbRect(picture->deviceIndependentSize(), ContentRect(option.rect, AIndex), ratio);
    APainter->save();
    // The current opacity is multiplied, not replaced; save/restore undoes it and the render hint.
    if (!option.state.testFlag(QStyle::State_Enabled))
        APainter->setOpacity(APainter->opacity() * CDisabledOpacity);
    APainter->setRenderHint(QPainter::SmoothPixmapTransform);
    APainter->drawImage(target, *picture);
    APainter->restore();
}

QSize TColumnThumb::sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const
{
    return {0, TStringColumn::sizeHint(AOption, AIndex).height()};
}

QWidget* TColumnThumb::createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const
{
    // A picture has nothing to edit inline.
    return nullptr;
}
