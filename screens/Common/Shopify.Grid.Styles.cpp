/*
 * Draws product status cells. displayText turns the raw status into its display name, and
 * initStyleOption forces leading alignment. paint draws the cell's chrome through the style, then
 * draws the elided text itself in StatusColor's colour.
 */
#include "Shopify.Grid.Styles.h"

#include "Shopify.Types.h"

#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

TAlphaColor TColumnStatus::StatusColor(const QString& AStatus)
{
    // Archived is checked before draft; anything else, empty included, gets the active colour.
    const TShopifyProductStatus status(AStatus);
    if (status.IsArchived())
        return CArchivedColor;
    if (status.IsDraft())
        return CDraftColor;
    return CActiveColor;
}

QString TColumnStatus::displayText(const QVariant& AValue, const QLocale& ALocale) const
{
    Q_UNUSED(ALocale)
    return TShopifyProductStatus(AValue.toString()).ToDisplayName();
}

void TColumnStatus::initStyleOption(QStyleOptionViewItem* AOption, const QModelIndex& AIndex) const
{
    TStringColumn::initStyleOption(AOption, AIndex);
    AOption->displayAlignment = Qt::AlignLeading | Qt::AlignVCenter;
}

void TColumnStatus::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const
{
    QStyleOptionViewItem option = AOption;
    initStyleOption(&option, AIndex);
    QStyle& style = option.widget ? *option.widget->style() : *QApplication::style();

    // The cell without its text: background, selection and focus.
    QStyleOptionViewItem cell = option;
    cell.text.clear();
    style.drawControl(QStyle::CE_ItemViewItem, &cell, APainter, option.widget);

    // The text in the status's colour, drawn here so that no sheet rule on
    // the grid's items recolours it.
    option.rect = ContentRect(option.rect, AIndex);
    // The text rect is computed inside the padded content rect, and the text is elided to its
    // width.
    const QRect textRect
        = style.subElementRect(QStyle::SE_ItemViewItemText, &option, option.widget);
    const QString text
        = option.fontMetrics.elidedText(option.text, option.textElideMode, textRect.width());
    APainter->save();
    APainter->setFont(option.font);
    // The colour comes from the raw DisplayRole value, while the text drawn is the display name.
    APainter->setPen(QColor::fromRgba(StatusColor(AIndex.data(Qt::DisplayRole).toString())));
    // With QPalette::NoRole, drawItemText uses the painter's pen set above instead of a palette
    // colour.
    style.drawItemText(APainter, textRect, int(option.displayAlignment), option.palette,
                       option.state.testFlag(QStyle::State_Enabled), text, QPalette::NoRole);
    APainter->restore();
}
