#pragma once

// TQzListBoxItem: a list-box row that shows a vector icon from the icon table
// before its text.
//
// Made with a QListWidget as its parent, the item appends a row to that list
// and becomes the row's widget (QListWidget::setItemWidget); the list owns it
// from then on, and removing the row (takeItem, clear) deletes it. ListItem
// is the row's QListWidgetItem: delete it to remove the item from its list.
// The row is ItemHeight high (28 unless set).
//
// Its style: the registered builder of its lookup, else the standard parts:
// "lImgPath" (the icon's room on the left) holding "ImgPath" (the icon's
// path), then "text" (a label with Text). When the style is applied and
// ImagePathName is not empty (after trimming) and the style has an
// "ImgPath" path, the path takes the icon's data from the vector icon table
// and shows exactly when there is some, and "lImgPath" follows it; an empty
// name leaves both as the style made them. A new ImagePathName or Text reaches
// the parts at once. Default lookup "qzlistboxitemstyle".
//
// Main thread only.

#include "Qz.FMX.Styles.h"

#include <QtCore/QPersistentModelIndex>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;

class TQzListBoxItem : public TStyledWidget<QWidget>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString ImagePathName READ ImagePathName WRITE SetImagePathName)
    Q_PROPERTY(int ItemHeight READ ItemHeight WRITE SetItemHeight)

public:
    static constexpr int CDefaultHeight = 28;

    // A new last row of AParent when it is a QListWidget; otherwise a plain
    // child of AParent.
    explicit TQzListBoxItem(QWidget* AParent = nullptr);
    ~TQzListBoxItem() override;

    // The list the item is a row of; null outside a list.
    QListWidget* ListBox() const;
    // The item's row; null outside a list and once the row is gone.
    QListWidgetItem* ListItem() const;
    bool IsSelected() const;

    QString Text() const { return FText; }
    void SetText(const QString& AValue);
    // The name of the item's icon in the vector icon table ("path_store").
    QString ImagePathName() const { return FImagePathName; }
    void SetImagePathName(const QString& AValue);
    int ItemHeight() const { return FItemHeight; }
    void SetItemHeight(int AValue);

    QSize sizeHint() const override;

signals:
    void applyStyleLookup();

protected:
    void BuildStyle() override;
    void ApplyStyle() override;
    void FreeStyle() override;
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }

private:
    void UpdateIcon();
    void UpdateRowHeight();

    QPointer<QListWidget> FListBox;
    QPersistentModelIndex FRow;
    QString FText;
    QString FImagePathName;
    int FItemHeight = CDefaultHeight;
    // The style's "text" label; null while no style is applied.
    QPointer<QLabel> FTextObject;
};
