#include "Shopify.VerticalGrid.Properties.h"

#include "Qz.Countries.h"
#include "Qz.FMX.EditLink.h"
#include "Qz.FMX.ListItems.h"
#include "Qz.FMX.Popup.h"
#include "Shopify.Types.h"

#include <QtCore/QSortFilterProxyModel>
#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtGui/QStandardItemModel>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListView>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyledItemDelegate>

using namespace Qt::StringLiterals;

namespace {

// The code's column in a country item; the name follows it.
constexpr int CCodeWidth = 36;
constexpr int CItemPadding = 8;

// Gives the edit the id's text colour in a rule of its own sheet, which
// outweighs every rule of the application's sheet. The edit's parts write the
// rest of that sheet (TEditorParts) and drop the rule whenever they write it
// anew, which restyles the edit: the row adds the rule again then.
void HoldFontColor(QWidget* AEdit)
{
    if (!AEdit)
        return;
    const QColor color = QColor::fromRgba(TVerticalGridRowIDEditProperties::CFontColor);
    const QString rule = u"%1 { color: rgba(%2, %3, %4, %5); }"_s.arg(
        QLatin1StringView(AEdit->metaObject()->className()), QString::number(color.red()),
        QString::number(color.green()), QString::number(color.blue()),
        QString::number(color.alpha()));
    const QString sheet = AEdit->styleSheet();
    if (!sheet.endsWith(rule))
        AEdit->setStyleSheet(sheet + rule);
}

// The items' look, "listboxitem.country": the code, and the country's name
// beside it in the detail colour (the list's placeholder-text colour), one line
// 32 high.
class TCountryItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* APainter, const QStyleOptionViewItem& AOption,
               const QModelIndex& AIndex) const override
    {
        QStyleOptionViewItem option = AOption;
        initStyleOption(&option, AIndex);
        const QString code = option.text;
        QStyle& style = option.widget ? *option.widget->style() : *QApplication::style();
        option.text.clear();
        style.drawControl(QStyle::CE_ItemViewItem, &option, APainter, option.widget);

        const bool selected = option.state.testFlag(QStyle::State_Selected);
        const QPalette::ColorGroup group
            = option.state.testFlag(QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
        const QColor textColor
            = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
        const QColor detailColor
            = selected ? textColor : option.palette.color(group, QPalette::PlaceholderText);
        const QRect area = option.rect.adjusted(CItemPadding, 0, -CItemPadding, 0);
        const QRect codeRect(area.left(), area.top(), CCodeWidth, area.height());
        const QRect nameRect = area.adjusted(CCodeWidth, 0, 0, 0);
        const QString name = option.fontMetrics.elidedText(
            AIndex.data(TItemRoles::Detail).toString(), Qt::ElideRight, nameRect.width());

        APainter->save();
        APainter->setFont(option.font);
        APainter->setPen(textColor);
        APainter->drawText(codeRect, Qt::AlignLeading | Qt::AlignVCenter, code);
        APainter->setPen(detailColor);
        APainter->drawText(nameRect, Qt::AlignLeading | Qt::AlignVCenter, name);
        APainter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& AOption, const QModelIndex& AIndex) const override
    {
        const QSize size = QStyledItemDelegate::sizeHint(AOption, AIndex);
        return {size.width() + CCodeWidth + 2 * CItemPadding,
                TVerticalGridRowComboBoxProperties::CDefaultItemHeight};
    }
};

// Keeps the countries whose code or name holds the search text.
class TCountryFilter : public QSortFilterProxyModel
{
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;

    void SetText(const QString& AValue)
    {
        FText = AValue;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int ASourceRow, const QModelIndex& ASourceParent) const override
    {
        if (FText.isEmpty())
            return true;
        const QModelIndex index = sourceModel()->index(ASourceRow, 0, ASourceParent);
        return index.data(Qt::DisplayRole).toString().contains(FText, Qt::CaseInsensitive)
            || index.data(TItemRoles::Detail).toString().contains(FText, Qt::CaseInsensitive);
    }

private:
    QString FText;
};

} // namespace

void registerVerticalGridProperties()
{
    TVerticalGridRowEditProperties::EditTextAlign = TQzEdit::TTextAlign::Leading;
}

// ---------------------------------------------------------------------------
// TVerticalGridRowIDEditProperties

TVerticalGridRowIDEditProperties::TVerticalGridRowIDEditProperties(TQzVerticalGridRow& ARow)
    : TVerticalGridRowEditProperties(ARow)
{
}

TVerticalGridRowParams TVerticalGridRowIDEditProperties::DefaultParams()
{
    return TVerticalGridRowParams::Create(RowPropertiesClass<TVerticalGridRowIDEditProperties>())
        .SetCaption(tr("ID"))
        .SetReadOnly();
}

QWidget* TVerticalGridRowIDEditProperties::CreateInlineEditor()
{
    QWidget* editor = TVerticalGridRowEditProperties::CreateInlineEditor();
    HoldFontColor(editor);
    return editor;
}

void TVerticalGridRowIDEditProperties::InlineEditorApplyStyleLookup(QObject* ASender)
{
    TVerticalGridRowEditProperties::InlineEditorApplyStyleLookup(ASender);
    // Applying the style gave the edit the sheet's text colour.
    HoldFontColor(qobject_cast<QWidget*>(ASender));
}

// ---------------------------------------------------------------------------
// TListBoxItemCountry

TListBoxItemCountry::TListBoxItemCountry(const QString& ACode, const QString& AName)
    : QStandardItem(ACode)
{
    setData(AName, TItemRoles::Detail);
    setEditable(false);
}

// ---------------------------------------------------------------------------
// TComboBoxCountries

TComboBoxCountries::TComboBoxCountries(QWidget* AParent)
    : TQzComboBox(AParent)
{
    setItemDelegate(new TCountryItemDelegate(this));
}

TComboBoxCountries::~TComboBoxCountries() = default;

QString TComboBoxCountries::GetDefaultStyleLookupName() const
{
    QString name = TQzComboBox::GetDefaultStyleLookupName();
    return name.remove(u"Countries"_s, Qt::CaseInsensitive);
}

void TComboBoxCountries::CreateDropDown()
{
    FDropDown = new TQzPopup(this);
    FDropDown->setObjectName(u"DropDown"_s);
    FDropDown->SetStyleLookup(u"combopopupstyle"_s);
    FSearchBox = new QLineEdit(FDropDown);
    FSearchBox->setObjectName(u"SearchBox"_s);
    FSearchBox->setClearButtonEnabled(true);
    FSearchBox->installEventFilter(this);
    FFilter = new TCountryFilter(FDropDown);
    FFilter->setSourceModel(model());
    FListBox = new QListView(FDropDown);
    FListBox->setObjectName(u"ListBox"_s);
    FListBox->setModel(FFilter);
    FListBox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FListBox->setUniformItemSizes(true);
    FListBox->setFocusPolicy(Qt::NoFocus);
    FListBox->setMouseTracking(true);

    auto* layout = new QVBoxLayout(FDropDown);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(FSearchBox);
    layout->addWidget(FListBox);

    connect(FSearchBox, &QLineEdit::textChanged, this, &TComboBoxCountries::FilterChanged);
    connect(FListBox, &QListView::clicked, this, &TComboBoxCountries::Choose);
}

void TComboBoxCountries::showPopup()
{
    if (!FDropDown)
        CreateDropDown();
    // The item delegate in use by the combo: its own look, or the one the
    // property grid's row gave it (the item height).
    FListBox->setItemDelegate(itemDelegate());
    FSearchBox->clear();
    FilterChanged(QString());
    const QModelIndex current = FFilter->mapFromSource(model()->index(currentIndex(), 0));
    if (current.isValid()) {
        FListBox->setCurrentIndex(current);
        FListBox->scrollTo(current, QAbstractItemView::PositionAtCenter);
    }

    const int rowHeight = qMax(FListBox->sizeHintForRow(0), 1);
    const QMargins margins = FDropDown->layout()->contentsMargins();
    FDropDown->resize(qMax(width(), CMinDropDownWidth),
                      FSearchBox->sizeHint().height() + CDropDownCount * rowHeight
                          + 2 * FListBox->frameWidth() + margins.top() + margins.bottom());
    FDropDown->SetPlacementTarget(this);
    FDropDown->Popup();
    FSearchBox->setFocus();
}

void TComboBoxCountries::hidePopup()
{
    if (FDropDown)
        FDropDown->ClosePopup();
}

void TComboBoxCountries::FilterChanged(const QString& AText)
{
    static_cast<TCountryFilter*>(FFilter)->SetText(AText);
    if (!FListBox->currentIndex().isValid() && FFilter->rowCount() > 0)
        FListBox->setCurrentIndex(FFilter->index(0, 0));
}

void TComboBoxCountries::Choose(const QModelIndex& AIndex)
{
    const int row = FFilter->mapToSource(AIndex).row();
    hidePopup();
    if (row < 0 || row == currentIndex())
        return;
    // A bound field that cannot take the change keeps the combo as it is.
    if (TFieldEditLink* link = TFieldEditLink::Of(this);
        link && (link->IsReadOnly() || !link->Edit()))
        return;
    setCurrentIndex(row);
    emit activated(row);
    emit textActivated(currentText());
}

bool TComboBoxCountries::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched != FSearchBox || AEvent->type() != QEvent::KeyPress)
        return TQzComboBox::eventFilter(AWatched, AEvent);
    auto* key = static_cast<QKeyEvent*>(AEvent);
    switch (key->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        // The list moves its highlight while the typing stays in the field.
        QCoreApplication::sendEvent(FListBox, AEvent);
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (FListBox->currentIndex().isValid())
            Choose(FListBox->currentIndex());
        return true;
    case Qt::Key_Escape:
        hidePopup();
        return true;
    default:
        return TQzComboBox::eventFilter(AWatched, AEvent);
    }
}

// ---------------------------------------------------------------------------
// TVerticalGridRowCountryEditProperties

TVerticalGridRowCountryEditProperties::TVerticalGridRowCountryEditProperties(
    TQzVerticalGridRow& ARow)
    : TVerticalGridRowComboBoxProperties(ARow)
{
}

const QSet<QString>& TVerticalGridRowCountryEditProperties::ExcludedCodes()
{
    // American Samoa, Antarctica, Guam, Micronesia and the US Virgin Islands;
    // then the Marshall Islands, the Northern Mariana Islands, Puerto Rico and
    // Palau, which the store's CountryCode lacks as well: it counts them as
    // parts of other countries and would refuse any change that names them.
    static const QSet<QString> codes {u"AS"_s, u"AQ"_s, u"GU"_s, u"FM"_s, u"VI"_s,
                                      u"MH"_s, u"MP"_s, u"PR"_s, u"PW"_s};
    return codes;
}

QWidget* TVerticalGridRowCountryEditProperties::CreateInlineEditor()
{
    auto* combo = new TComboBoxCountries;
    QList<QStandardItem*> items;
    for (const TCountries::TCountryInfo& country : TCountries::List()) {
        if (!ExcludedCodes().contains(country.Alpha2))
            items.append(new TListBoxItemCountry(country.Alpha2, country.Name));
    }
    // One insertion for the whole list.
    if (auto* store = qobject_cast<QStandardItemModel*>(combo->model()))
        store->invisibleRootItem()->appendRows(items);
    combo->setCurrentIndex(-1);
    return combo;
}

void TVerticalGridRowCountryEditProperties::AfterConstruction()
{
    TVerticalGridRowComboBoxProperties::AfterConstruction();
    // The kit's combo rows give their combo the item height; this row made
    // its own combo.
    SetItemHeight(ItemHeight());
}

// ---------------------------------------------------------------------------
// TCheckBoxInventoryPolicy

TCheckBoxInventoryPolicy::TCheckBoxInventoryPolicy(QWidget* AParent)
    : TQzCheckBox(AParent)
{
}

QString TCheckBoxInventoryPolicy::InventoryPolicy() const
{
    return TShopifyProductVariantInventoryPolicy::Parse(isChecked());
}

void TCheckBoxInventoryPolicy::SetInventoryPolicy(const QString& AValue)
{
    setChecked(TShopifyProductVariantInventoryPolicy(AValue).IsAllow());
}

// ---------------------------------------------------------------------------
// TVerticalGridRowInventoryPolicyProperties

TVerticalGridRowInventoryPolicyProperties::TVerticalGridRowInventoryPolicyProperties(
    TQzVerticalGridRow& ARow)
    : TVerticalGridRowCheckBoxProperties(ARow)
{
}

QWidget* TVerticalGridRowInventoryPolicyProperties::CreateInlineEditor()
{
    return new TCheckBoxInventoryPolicy;
}
