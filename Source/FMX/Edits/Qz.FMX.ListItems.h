#pragma once

// Adding items with a detail text (and a tag string) to combo boxes and list
// boxes. The detail and the tag string are kept in item roles of their own
// (TItemRoles), apart from Qt::UserRole, which stays the item's value. Main
// thread only.

#include <QtCore/QString>
#include <QtCore/qnamespace.h>

class QComboBox;
class QListWidget;
class QListWidgetItem;

struct TItemRoles
{
    static constexpr int Detail = Qt::UserRole + 1;
    static constexpr int TagString = Qt::UserRole + 2;
};

struct TComboBoxHelper
{
    // Appends an item to AComboBox and returns its index.
    static int HAddItem(QComboBox* AComboBox, const QString& AText, const QString& ADetail);
    static int HAddItem(QComboBox* AComboBox, const QString& AText, const QString& ADetail,
                        const QString& ATagString);
};

struct TListBoxHelper
{
    // Appends an item to AListBox, which owns it, and returns it.
    static QListWidgetItem* HAddItem(QListWidget* AListBox, const QString& AText,
                                     const QString& ADetail);
    static QListWidgetItem* HAddItem(QListWidget* AListBox, const QString& AText,
                                     const QString& ADetail, const QString& ATagString);
};
