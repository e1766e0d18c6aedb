/*
 * Item delegates for the styled grid's columns, and the name-to-factory registry that builds them.
 * Each delegate holds its grid and asks it, through ColumnOfModelColumn, for the TColumn of a
 * cell, so padding, enabled and read-only are read at paint and event time rather than cached.
 * TStringColumn draws through the widget's QStyle and shrinks only the content and the inline
 * editor by the padding. TCheckColumn draws its own indicator and changes the value in
 * editorEvent, writing straight to the model. The registry is a process-wide hash filled by
 * Register and read by Create, which the grid calls whenever a column's style is applied.
 */
#include "Qz.FMX.Grid.Columns.h"

#include "Qz.FMX.Grid.Style.h"
#include "Qz.Variants.h"

#include <QtCore/QHash>
#include <QtCore/QScopeGuard>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QStyle>

#include <algorithm>

namespace {

QHash<QString, TGridColumnStyles::TFactory>& ColumnStyleFactories()
{
    // Function-local static, so registrations made from other files at start-up find it built.
    // Names are case-sensitive keys.
    static QHash<QString, TGridColumnStyles::TFactory> factories;
    return factories;
}

QStyle& StyleOf(const QStyleOptionViewItem& AOption)
{
    // An option without a widget falls back to the application style.
    return AOption.widget ? *AOption.widget->style() : *QApplication::style();
}

} // namespace

// ---------------------------------------------------------------------------
// TGridColumnDelegate

TGridColumnDelegate::TGridColumnDelegate(TStyledGrid& AGrid)
    : QStyledItemDelegate(&AGrid)
    , FGrid(AGrid)
{
}

TColumn* TGridColumnDelegate::Column(const QModelIndex& AIndex) const
{
    // Delegates are told of model columns, so the lookup is by model column and not by the
    // column's place in the grid.
    return AIndex.isValid() ? FGrid.ColumnOfModelColumn(AIndex.column()) : nullptr;
}

void TGridColumnDelegate::initStyleOption(QStyleOptionViewItem* AOption,
                                          const QModelIndex& AIndex) const
{
    QStyledItemDelegate::initStyleOption(AOption, AIndex);
    // The grid's horizontal alignment applies to every column, with vertical centring forced. For
    // example, AlignRight gives AlignRight | AlignVCenter.
    AOption->displayAlignment = (FGrid.TextAlign() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    // Clearing State_Enabled makes the style draw the cell as disabled.
    if (const TColumn* column = Column(AIndex); column && !column->Enabled())
        AOption->state &= ~QStyle::State_Enabled;
}

QRect TGridColumnDelegate::ContentRect(const QRect& ACellRect, const QModelIndex& AIndex) const
{
    const TColumn* column = Column(AIndex);
    if (!column)
        return ACellRect;
    const QMarginsF padding = column->Padding();
    // Each side is rounded on its own. Padding 2.5 all round on a cell at (0, 0), 100 x 30, takes
    // 3 px from each side and leaves (3, 3), 94 x 24. Padding larger than the cell leaves an empty
    // rectangle.
    return ACellRect.marginsRemoved(QMargins(qRound(padding.left()), qRound(padding.top()),
                                             qRound(padding.right()), qRound(padding.bottom())));
}

// ---------------------------------------------------------------------------
// TStringColumn

void TStringColumn::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                          const QModelIndex& AIndex) const
{
    QStyleOptionViewItem option = AOption;
    // AOption arrives without the cell's text, icon and state; initStyleOption fills them from the
    // model before drawing.
    initStyleOption(&option, AIndex);
    QStyle& style = StyleOf(option);
    const QRect content = ContentRect(option.rect, AIndex);
    // Without padding the cell is drawn in one call, as the base delegate would draw it.
    if (content != option.rect) {
        // The background and the selection fill the whole cell; the content
        // keeps off the padding.
        style.drawPrimitive(QStyle::PE_PanelItemViewItem, &option, APainter, option.widget);
        // The item control is then drawn inside the narrower rectangle, while the panel drawn
        // above fills the padded border.
        option.rect = content;
    }
    style.drawControl(QStyle::CE_ItemViewItem, &option, APainter, option.widget);
}

void TStringColumn::updateEditorGeometry(QWidget* AEditor, const QStyleOptionViewItem& AOption,
                                         const QModelIndex& AIndex) const
{
    QStyleOptionViewItem option = AOption;
    // The inline editor gets the same padded rectangle as the text, so it opens where the text
    // was.
    option.rect = ContentRect(AOption.rect, AIndex);
    QStyledItemDelegate::updateEditorGeometry(AEditor, option, AIndex);
}

// ---------------------------------------------------------------------------
// TCheckColumn

bool TCheckColumn::IsChecked(const QModelIndex& AIndex)
{
    // A model that answers CheckStateRole decides. Only when it gives no value is the edit value
    // read as a Boolean, with false as the default.
    const QVariant state = AIndex.data(Qt::CheckStateRole);
    // PartiallyChecked counts as unchecked, since only Qt::Checked compares equal.
    if (state.isValid())
        return state.toInt() == Qt::Checked;
    return VarToBoolDef(AIndex.data(Qt::EditRole), false);
}

void TCheckColumn::paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
                         const QModelIndex& AIndex) const
{
    QStyleOptionViewItem option = AOption;
    initStyleOption(&option, AIndex);
    QStyle& style = StyleOf(option);

    // The cell's background, selection and focus, without text or indicator.
    QStyleOptionViewItem cell = option;
    // Text, icon and check indicator are stripped, so the item control draws only the panel,
    // selection and focus frame; the indicator is drawn on its own below.
    cell.text.clear();
    cell.icon = QIcon();
    cell.features &= ~(QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay
                       | QStyleOptionViewItem::HasDecoration);
    style.drawControl(QStyle::CE_ItemViewItem, &cell, APainter, option.widget);

    QStyleOptionViewItem check = cell;
    check.rect = CheckRect(option, AIndex);
    // The focus frame belongs to the cell, so the indicator is drawn without it.
    check.state &= ~QStyle::State_HasFocus;
    // The state comes from IsChecked rather than option.checkState, so an edit value read as a
    // Boolean shows as a check too.
    check.state |= IsChecked(AIndex) ? QStyle::State_On : QStyle::State_Off;
    style.drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, APainter, option.widget);
}

QWidget* TCheckColumn::createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const
{
    // The check box is changed in place; there is nothing to edit inline.
    return nullptr;
}

bool TCheckColumn::editorEvent(QEvent* AEvent, QAbstractItemModel* AModel,
                               const QStyleOptionViewItem& AOption, const QModelIndex& AIndex)
{
    // FChanging blocks re-entry: an event that reaches this delegate while Toggle is writing to
    // the model is passed on untouched.
    if (FChanging || !AModel || !AIndex.isValid())
        return false;
    switch (AEvent->type()) {
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(AEvent);
        // Only the left button's release toggles, anywhere in the cell and not only on the
        // indicator. Presses, double clicks and other buttons go on to the view.
        if (mouse->button() != Qt::LeftButton
            || !AOption.rect.contains(mouse->position().toPoint()))
            return false;
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        // Any other key stays with the view's own handling.
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    // A read-only or disabled column returns false after the event matched, so the view handles
    // the click or key as usual.
    if (const TColumn* column = Column(AIndex);
        column && (column->ReadOnly() || !column->Enabled()))
        return false;
    Toggle(*AModel, AIndex);
    // true tells the view that the event was consumed.
    return true;
}

QRect TCheckColumn::CheckRect(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const
{
    QStyle& style = StyleOf(AOption);
    // The indicator's size comes from the style, so it follows the platform's check-box metrics.
    const QSize size(style.pixelMetric(QStyle::PM_IndicatorWidth, &AOption, AOption.widget),
                     style.pixelMetric(QStyle::PM_IndicatorHeight, &AOption, AOption.widget));
    const Qt::Alignment alignment
        = (Grid().TextAlign() & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    // alignedRect mirrors the alignment for right-to-left layouts. For example, with the grid
    // aligned AlignHCenter, a 16 x 16 indicator in a content rectangle at (4, 4), 92 x 22, lands
    // at (42, 7).
    return QStyle::alignedRect(AOption.direction, alignment, size,
                               ContentRect(AOption.rect, AIndex));
}

void TCheckColumn::Toggle(QAbstractItemModel& AModel, const QModelIndex& AIndex)
{
    FChanging = true;
    // The guard resets FChanging even when setData throws.
    const auto done = qScopeGuard([this] { FChanging = false; });
    // The new value is the opposite of what the cell shows now, read from either role.
    const bool checked = !IsChecked(AIndex);
    // A user-checkable cell is written through CheckStateRole and an editable one through EditRole
    // as a bool. A cell that is neither is not written at all, although editorEvent still reports
    // the event as consumed.
    const Qt::ItemFlags flags = AModel.flags(AIndex);
    // The cell then draws what the model holds, so a refused change shows
    // the stored value.
    if (flags.testFlag(Qt::ItemIsUserCheckable))
        AModel.setData(AIndex, int(checked ? Qt::Checked : Qt::Unchecked), Qt::CheckStateRole);
    else if (flags.testFlag(Qt::ItemIsEditable))
        AModel.setData(AIndex, checked, Qt::EditRole);
}

// ---------------------------------------------------------------------------
// TGridColumnStyles

void TGridColumnStyles::Register(const QString& AName, TFactory AFactory)
{
    // insert replaces any factory registered under the same name.
    ColumnStyleFactories().insert(AName, std::move(AFactory));
}

bool TGridColumnStyles::IsRegistered(const QString& AName)
{
    return ColumnStyleFactories().contains(AName);
}

QStringList TGridColumnStyles::Names()
{
    QStringList names = ColumnStyleFactories().keys();
    // QHash yields its keys in no set order, so they are sorted, case-sensitively by code point.
    std::sort(names.begin(), names.end());
    return names;
}

TGridColumnDelegate* TGridColumnStyles::Create(const QString& AName, TStyledGrid& AGrid)
{
    const auto factory = ColumnStyleFactories().constFind(AName);
    // An unknown or empty name still yields a delegate, a string column, owned by AGrid.
    if (factory == ColumnStyleFactories().cend())
        return new TStringColumn(AGrid);
    return (*factory)(AGrid);
}
