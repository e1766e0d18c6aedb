/*
 * Implements a list row widget that lays out an icon room and a text label and keeps them in step
 * with Text and ImagePathName. Given a QListWidget parent, the constructor appends a row,
 * remembers it as a persistent index, sizes it and becomes the row's widget. ListItem resolves
 * that index on each call, so a removed row reads as null. BuildStyle makes the default parts
 * unless a builder is registered for the lookup; ApplyStyle then finds the label and icon by
 * object name, and FreeStyle drops the label pointer.
 */
#include "Shopify.FMX.ListBoxItem.h"

#include "Qz.Classes.h"
#include "Qz.FMX.Style.Path.h"
#include "Qz.PathIcons.h"
#include "Qz.SysUtils.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>

using namespace Qt::StringLiterals;

namespace {

// ApplyStyle and UpdateIcon look the parts up by these object names, so a registered builder must
// use them for the text and icon to show.
const QString CIconPart = u"ImgPath"_s;
const QString CIconLayoutPart = u"lImgPath"_s;
const QString CTextPart = u"text"_s;

// A 16 px icon centred in a 24 px room leaves 4 px on each side.
constexpr int CIconRoomWidth = 24;
constexpr int CIconSize = 16;

} // namespace

TQzListBoxItem::TQzListBoxItem(QWidget* AParent)
    : TStyledWidget(AParent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(4);
    resize(width(), FItemHeight);
    if (auto* list = qobject_cast<QListWidget*>(AParent)) {
        auto* row = new QListWidgetItem(list);
        FListBox = list;
        // The persistent index follows the row when rows above it are inserted or removed, and
        // becomes invalid when the row itself goes.
        FRow = list->indexFromItem(row);
        // The row's size hint is set before the widget is placed, so the list lays the row out at
        // FItemHeight.
        UpdateRowHeight();
        list->setItemWidget(row, this);
    }
}

TQzListBoxItem::~TQzListBoxItem()
{
    TComponentHelper::HDestroying(this);
}

QListWidget* TQzListBoxItem::ListBox() const
{
    return FListBox;
}

QListWidgetItem* TQzListBoxItem::ListItem() const
{
    // Both checks are needed: the list may be gone, making the pointer null, or only the row may
    // have been removed.
    return FListBox && FRow.isValid() ? FListBox->itemFromIndex(FRow) : nullptr;
}

bool TQzListBoxItem::IsSelected() const
{
    const QListWidgetItem* row = ListItem();
    return row && row->isSelected();
}

void TQzListBoxItem::SetText(const QString& AValue)
{
    FText = AValue;
    // FText survives a rebuild of the style; ApplyStyle writes it into the new label.
    if (FTextObject)
        FTextObject->setText(FText);
}

void TQzListBoxItem::SetImagePathName(const QString& AValue)
{
    // An unchanged name returns before the style is applied again.
    if (FImagePathName == AValue)
        return;
    FImagePathName = AValue;
    // Applied again: an emptied name gives the parts back as the style
    // makes them.
    if (StyleState() == TStyleState::Applied)
        ApplyStyleLookup();
}

void TQzListBoxItem::SetItemHeight(int AValue)
{
    if (FItemHeight == AValue)
        return;
    FItemHeight = AValue;
    UpdateRowHeight();
    updateGeometry();
}

QSize TQzListBoxItem::sizeHint() const
{
    // Only the width comes from the base; the height is always ItemHeight.
    return {TStyledWidget::sizeHint().width(), FItemHeight};
}

void TQzListBoxItem::BuildStyle()
{
    if (TStyleBuilders::Find(StyleLookup())) {
        TStyledControl::BuildStyle();
        return;
    }
    auto* iconRoom = new QWidget(this);
    iconRoom->setObjectName(CIconLayoutPart);
    iconRoom->setFixedWidth(CIconRoomWidth);
    // The parts let mouse events through to the item widget itself, so presses and hover land on
    // the row widget.
    iconRoom->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* icon = new TStylePath(CIconPart, iconRoom);
    icon->setFixedSize(CIconSize, CIconSize);
    auto* iconLayout = new QHBoxLayout(iconRoom);
    iconLayout->setContentsMargins(0, 0, 0, 0);
    iconLayout->addWidget(icon, 0, Qt::AlignCenter);

    auto* text = new QLabel(this);
    text->setObjectName(CTextPart);
    text->setTextFormat(Qt::PlainText);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);

    // The cast relies on the QHBoxLayout made in the constructor.
    auto* row = static_cast<QHBoxLayout*>(layout());
    row->addWidget(iconRoom);
    row->addWidget(text, 1);
    // Parts added to a widget that is already visible stay hidden unless they are shown.
    for (QWidget* part : {iconRoom, static_cast<QWidget*>(icon), static_cast<QWidget*>(text)}) {
        part->show();
        AddStylePart(part);
    }
}

void TQzListBoxItem::ApplyStyle()
{
    // A custom builder may have no "text" label; FTextObject then stays null and SetText only
    // stores the value.
    FTextObject = FindStyleResource<QLabel>(CTextPart);
    if (FTextObject)
        FTextObject->setText(FText);
    UpdateIcon();
}

void TQzListBoxItem::FreeStyle()
{
    FTextObject = nullptr;
}

void TQzListBoxItem::UpdateIcon()
{
    auto* icon = FindStyleResource<TStylePath>(CIconPart);
    // A name of spaces trims to empty and leaves the icon as the style made it.
    if (TQzStringHelper::Trim(FImagePathName).isEmpty() || !icon)
        return;
    const QString pathData = PathIcons().GetPathData(FImagePathName);
    icon->SetData(pathData);
    // An unknown name gives empty data: the icon and its room are hidden, and the text takes the
    // freed room.
    icon->setVisible(!pathData.isEmpty());
    if (QWidget* iconRoom = FindStyleResource(CIconLayoutPart))
        iconRoom->setVisible(!pathData.isEmpty());
}

void TQzListBoxItem::UpdateRowHeight()
{
    // In a list the row's size hint sets the height; outside a list the widget itself is resized.
    if (QListWidgetItem* row = ListItem())
        row->setSizeHint(QSize(0, FItemHeight));
    else
        resize(width(), FItemHeight);
}
