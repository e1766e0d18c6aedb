#pragma once

// The column style "ColumnThumb" (TColumnThumb): the thumbnail of a row's
// record, whose id the cell holds.
//
// The thumbnail comes from the provider of the column's grid, the one that
// the thumbnail manager (IGridThumbsManager, in the platform services) keeps
// under the grid's objectName. The provider is looked up when a cell is
// first drawn, again at each drawing while none is found, and then kept until
// the column goes. The column listens to the provider: the grid paints again
// when the provider has another picture (made on its pool, downloaded). A cell whose value is
// itself a picture (QImage, QPixmap) shows that picture.
//
// A cell draws the row's background and selection, as every column does,
// then the picture: centred in the cell less its padding, shrunk to fit with
// its aspect kept, never enlarged, on whole device pixels, smoothly scaled,
// dimmed in a disabled column. An empty or blank id draws no picture, nor
// does an id the provider has no picture for, nor a grid without a provider.
// A cell too small to hold anything (at most 1 wide or 0 high) shows its
// value as text. The cells cannot be edited.
//
// Main thread only. The delegate belongs to its grid; it holds the provider
// (shared with the manager).

#include "Qz.FMX.Grid.Columns.h"
#include "Shopify.Types.h"

#include <QtCore/QRectF>
#include <QtCore/QSizeF>
#include <QtCore/QString>

#include <memory>

class IGridThumbsItem;
class QImage;

class TColumnThumb : public TStringColumn
{
    Q_OBJECT

public:
    static inline const QString CStyleName = QStringLiteral("ColumnThumb");
    // The opacity of the pictures of a disabled column.
    static constexpr qreal CDisabledOpacity = 0.6;

    explicit TColumnThumb(TStyledGrid& AGrid);
    ~TColumnThumb() override;

    // The provider of the grid's thumbnails; null while the manager has none
    // under the grid's name.
    std::shared_ptr<IGridThumbsItem> GetGridThumbs() const;
    // The provider's picture for the record; null without a provider.
    const QImage* GetThumb(const TShopifyID& AID) const;

    // Where a picture of ASize goes in ABounds: centred, shrunk to fit with
    // its aspect kept and never enlarged, its edges on whole device pixels of
    // ADevicePixelRatio.
    static QRectF ThumbRect(const QSizeF& ASize, const QRectF& ABounds, qreal ADevicePixelRatio);

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override;
    // A picture shrinks to its cell: it asks for no width of its own.
    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override;
    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const override;

private:
    // Found on first use; drawing is const to the view.
    mutable std::shared_ptr<IGridThumbsItem> FGridThumbs;
};
