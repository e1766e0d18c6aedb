/*
 * Shows a product's options in a list whose footer holds a button strip, and shows the chosen
 * option's values in a second list beside it. TListBoxWithFooter keeps a bottom viewport margin
 * for its footer and moves the footer there on every resize. The frame's model reports new data to
 * OptionsDataChanged, which rebuilds the options list and selects its first row. That selection
 * goes through currentItemChanged to ShowOptionValues, which fills the name edit and the values
 * list. RegisterStyles must have registered "edit.with.label" before the name edit's look is
 * applied, or its caption parts do not exist.
 */
#include "Frame.Product.Options.h"

#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Edit.h"
#include "Shopify.FMX.ListBoxHotTrack.h"
#include "Shopify.FMX.ListBoxItem.h"
#include "Shopify.Model.Product.Options.h"
#include "Shopify.StoreScreen.Helpers.h"
#include "Shopify.ViewModel.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// These object names are the ones OptionNameApplyStyleLookup and AddOptionItem look up with
// FindStyleResource.
const QString COptionLeftButtonsPart = u"leftbuttons"_s;
const QString COptionLabelPart = u"label"_s;
const QString COptionIconRoomPart = u"lImgPath"_s;

constexpr int COptionFrameWidth = 1;

// The parts of "edit.with.label": a strip at the edit's left edge holding the
// caption. Its user gives it its width and text.
void BuildEditWithLabel(TStyledControl& AControl)
{
    // Both parts get object names and are added as style parts; OptionNameApplyStyleLookup later
    // finds them by those names.
    auto* buttons = new QWidget(&AControl.Widget());
    buttons->setObjectName(COptionLeftButtonsPart);
    auto* layout = new QHBoxLayout(buttons);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(buttons);
    label->setObjectName(COptionLabelPart);
    // Plain text, so the caption is never read as markup.
    label->setTextFormat(Qt::PlainText);
    layout->addWidget(label);
    buttons->show();
    AControl.AddStylePart(buttons);
    AControl.AddStylePart(label);
}

} // namespace

// ---------------------------------------------------------------------------
// TListBoxWithFooter

TListBoxWithFooter::TListBoxWithFooter(QWidget* AParent)
    : QListWidget(AParent)
{
}

void TListBoxWithFooter::SetFooter(QWidget* AFooter, int AHeight)
{
    FFooter = AFooter;
    // Reparenting makes the list the footer's Qt owner, so the footer is deleted with the list.
    AFooter->setParent(this);
    AFooter->setFixedHeight(AHeight);
    // The bottom margin keeps the rows out of the strip, and the footer is placed in that margin.
    setViewportMargins(0, 0, 0, AHeight);
    PlaceFooter();
    AFooter->show();
}

void TListBoxWithFooter::resizeEvent(QResizeEvent* AEvent)
{
    // The base runs first, then the footer follows the new width and bottom edge.
    QListWidget::resizeEvent(AEvent);
    PlaceFooter();
}

void TListBoxWithFooter::PlaceFooter()
{
    if (!FFooter)
        return;
    // Example: a contents rect whose bottom is 100 and a footer 32 high give y = 100 + 1 - 32 =
    // 69, so the footer covers rows 69 to 100 inside the frame.
    const QRect inside = contentsRect();
    FFooter->setGeometry(inside.left(), inside.bottom() + 1 - FFooter->height(), inside.width(),
                         FFooter->height());
}

// ---------------------------------------------------------------------------
// TFrameProductOptions

TFrameProductOptions::TFrameProductOptions(QWidget* AOwner)
    : TFrameBase(AOwner)
    , FModel(std::make_unique<TModelProductOptions>())
{
    // The static_cast assumes that lClient's layout is a QVBoxLayout.
    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(COptionsMarginRight);
    static_cast<QVBoxLayout*>(lClient->layout())->addLayout(columns);

    lOptions = new QWidget(lClient);
    lOptions->setObjectName(u"lOptions"_s);
    lOptions->setFixedWidth(COptionsWidth);
    auto* optionsLayout = new QVBoxLayout(lOptions);
    optionsLayout->setContentsMargins(0, 0, 0, 0);
    lbOptions = new TListBoxWithFooter(lOptions);
    lbOptions->setObjectName(u"lbOptions"_s);
    // With both scroll bars off, the list never scrolls; UpdateOptionsHeight sizes it to its rows
    // instead.
    lbOptions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lbOptions->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Created without a parent; SetFooter reparents it to lbOptions.
    lbButtons = new QWidget;
    lbButtons->setObjectName(u"lbButtons"_s);
    auto* buttonsLayout = new QHBoxLayout(lbButtons);
    buttonsLayout->setContentsMargins(0, 0, 0, 0);
    btnAddOption = new QPushButton(tr("Add another option"), lbButtons);
    btnAddOption->setObjectName(u"btnAddOption"_s);
    btnAddOption->setFlat(true);
    buttonsLayout->addWidget(btnAddOption);
    lbOptions->SetFooter(lbButtons, CButtonsHeight);
    optionsLayout->addWidget(lbOptions);
    // The stretch keeps the fixed-height options list at the top of its column.
    optionsLayout->addStretch();
    columns->addWidget(lOptions);

    lValues = new QWidget(lClient);
    lValues->setObjectName(u"lValues"_s);
    auto* valuesLayout = new QVBoxLayout(lValues);
    valuesLayout->setContentsMargins(0, 0, 0, 0);
    valuesLayout->setSpacing(COptionNameMarginBottom);
    edtOptionName = new TQzEdit(lValues);
    edtOptionName->setObjectName(u"edtOptionName"_s);
    edtOptionName->setFixedHeight(COptionNameHeight);
    edtOptionName->setReadOnly(true);
    lbValues = new QListWidget(lValues);
    lbValues->setObjectName(u"lbValues"_s);
    valuesLayout->addWidget(edtOptionName);
    valuesLayout->addWidget(lbValues);
    // Stretch factor 1 gives the values column all the remaining width.
    columns->addWidget(lValues, 1);

    // With no rows yet, the height is 0 × 32 + 32 + 4 = 36.
    UpdateOptionsHeight();
    TListBoxHotTrack::Instance().ApplyHotTrack(lbOptions, CHotStyle, CItemStyle);
    connect(edtOptionName, &TQzEdit::applyStyleLookup, this,
            [this] { OptionNameApplyStyleLookup(edtOptionName); });
    connect(lbOptions, &QListWidget::currentItemChanged, this,
            [this](QListWidgetItem* ACurrent) { lbOptionsChange(ACurrent); });
    // Cleared again in the destructor.
    FModel->SetOnChangeData([this](TModelProductOptions&) { OptionsDataChanged(); });
}

TFrameProductOptions::~TFrameProductOptions()
{
    TListBoxHotTrack::Instance().Remove(lbOptions);
    FModel->SetOnChangeData(nullptr);
}

void TFrameProductOptions::RegisterStyles()
{
    TStyleBuilders::Register(COptionNameStyle, BuildEditWithLabel);
}

QString TFrameProductOptions::GetTitle() const
{
    return tr("Options");
}

QString TFrameProductOptions::GetImageName() const
{
    return u"options"_s;
}

void TFrameProductOptions::InitStyleLookups()
{
    TFrameBase::InitStyleLookups();
    TControlHelper::HSetStyleLookup(lbOptions, u"list.box.menu"_s);
    TControlHelper::HSetStyleLookup(lbValues, u"list.box.data"_s);
    TControlHelper::HSetStyleLookup(btnAddOption, u"toolbutton"_s);
    edtOptionName->SetStyleLookup(COptionNameStyle);
}

void TFrameProductOptions::DoUpdateView(const TModelArgs& AArgs)
{
    TFrameBase::DoUpdateView(AArgs);
    // Without a product, the model drops its record instead of asking the store.
    if (TStoreScreenHelper::HNamesNoRecord(AArgs, TModelArgNames::ProductID))
        FModel->ClearRecord();
    else
        FModel->Refresh(AArgs);
}

void TFrameProductOptions::OptionsDataChanged()
{
    // Cleared here because, when the model has no rows, setCurrentRow is skipped and the previous
    // option's values would otherwise stay.
    edtOptionName->clear();
    lbValues->clear();
    // Clearing fires currentItemChanged with null, which lbOptionsChange ignores.
    lbOptions->setUpdatesEnabled(false);
    lbOptions->clear();
    const TFDMemTable& options = FModel->GetViewData();
    const int name = options.FieldByName(u"name"_s).Index();
    for (int row = 0; row < options.RecordCount(); ++row)
        AddOptionItem(options.RecordValue(row, name).toString());
    lbOptions->setUpdatesEnabled(true);
    UpdateOptionsHeight();
    // Selecting row 0 fires currentItemChanged, and that fills the values through
    // ShowOptionValues.
    if (lbOptions->count() > 0)
        lbOptions->setCurrentRow(0);
}

void TFrameProductOptions::AddOptionItem(const QString& AName)
{
    auto* item = new TQzListBoxItem(lbOptions);
    // The rows show no icon: no room is kept for one.
    connect(item, &TQzListBoxItem::applyStyleLookup, item, [item] {
        if (QWidget* room = item->FindStyleResource(COptionIconRoomPart))
            room->hide();
    });
    item->SetStyleLookup(CItemStyle);
    item->SetItemHeight(COptionItemHeight);
    item->SetText(AName);
}

void TFrameProductOptions::UpdateOptionsHeight()
{
    // Example: three options give 3 × 32 + 32 + 4 = 132.
    lbOptions->setFixedHeight(lbOptions->count() * COptionItemHeight + CButtonsHeight + 4);
}

void TFrameProductOptions::lbOptionsChange(QListWidgetItem* AItem)
{
    if (AItem)
        ShowOptionValues(AItem);
}

void TFrameProductOptions::ShowOptionValues(QListWidgetItem* AItem)
{
    // Rows without a TQzListBoxItem widget, or with a different widget, are skipped.
    const auto* option = qobject_cast<const TQzListBoxItem*>(lbOptions->itemWidget(AItem));
    if (!option)
        return;
    edtOptionName->setText(option->Text());
    lbValues->setUpdatesEnabled(false);
    lbValues->clear();
    const QString values = FModel->GetValues(option->Text());
    // Splitting an empty string would yield one empty value, so an empty string adds no rows.
    // Example: "S,M,L" gives three rows, each 36 high.
    if (!values.isEmpty()) {
        for (const QString& value : values.split(u',')) {
            auto* item = new QListWidgetItem(value, lbValues);
            // A width of 0 leaves the width to the list; only the height is set.
            item->setSizeHint(QSize(0, CValueItemHeight));
        }
    }
    lbValues->setUpdatesEnabled(true);
}

void TFrameProductOptions::OptionNameApplyStyleLookup(QObject* ASender)
{
    auto* edit = qobject_cast<TQzEdit*>(ASender);
    if (!edit)
        return;
    // Inside the edit's frame, which goes round the caption too.
    if (QWidget* buttons = edit->FindStyleResource(COptionLeftButtonsPart)) {
        // Example: an edit 36 high puts the strip at (1,1) with a size of 140 × 34. The text
        // margin of 140 then starts the typed text after the caption.
        buttons->setGeometry(COptionFrameWidth, COptionFrameWidth, COptionNameLabelWidth,
                             edit->height() - 2 * COptionFrameWidth);
        edit->setTextMargins(COptionNameLabelWidth, 0, 0, 0);
    }
    if (auto* label = edit->FindStyleResource<QLabel>(COptionLabelPart))
        label->setText(tr("Option name"));
}
