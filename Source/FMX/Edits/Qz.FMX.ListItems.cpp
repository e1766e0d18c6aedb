/*
 * Appends combo box and list box items and stores the detail and tag string in roles of their own.
 * Each four-argument overload adds the item through the three-argument one, then sets the tag
 * string.
 */
#include "Qz.FMX.ListItems.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QListWidget>

int TComboBoxHelper::HAddItem(QComboBox* AComboBox, const QString& AText, const QString& ADetail)
{
    AComboBox->addItem(AText);
    // addItem appends, so the new item is the last one.
    const int index = AComboBox->count() - 1;
    AComboBox->setItemData(index, ADetail, TItemRoles::Detail);
    return index;
}

int TComboBoxHelper::HAddItem(QComboBox* AComboBox, const QString& AText, const QString& ADetail,
                              const QString& ATagString)
{
    const int index = HAddItem(AComboBox, AText, ADetail);
    AComboBox->setItemData(index, ATagString, TItemRoles::TagString);
    return index;
}

QListWidgetItem* TListBoxHelper::HAddItem(QListWidget* AListBox, const QString& AText,
                                          const QString& ADetail)
{
    // Given the list as parent, the item is appended to it.
    auto* item = new QListWidgetItem(AText, AListBox);
    item->setData(TItemRoles::Detail, ADetail);
    return item;
}

QListWidgetItem* TListBoxHelper::HAddItem(QListWidget* AListBox, const QString& AText,
                                          const QString& ADetail, const QString& ATagString)
{
    QListWidgetItem* item = HAddItem(AListBox, AText, ADetail);
    item->setData(TItemRoles::TagString, ATagString);
    return item;
}
