#pragma once

// TFrameProductImages, the "Media" tab of the products screen: the current
// product's images (at most eleven) with their thumbnails, images added from
// files (the "Add image" button's file dialog, or files dropped on the list
// while a product is shown), and images removed after a confirmation, the
// selected ones ("Delete selected", enabled while a row is selected) or one
// by its row's own delete button. Additions and removals go to the store at
// once through the frame's TViewModelProductImages, which reloads the list
// when the store has them.
//
// Each row (TShopifyImageListBoxItem, 64 high) shows the image file named
// after the last segment of the image's URL from the image cache. A file the
// cache lacks is downloaded through the task manager while the row shows the
// loading picture; each file is asked for once while its download is in
// flight, and the arrived file is shown by the rows that show that file by
// then, if any. A failed download leaves the loading picture.
//
// A row removed by its own delete button is not freed inside the button's
// click: the confirmation runs once the click has returned, and the row is
// hidden at once and deleted later. The removal goes ahead only while the
// list still shows the product it was asked for.
//
// The screen calls UpdateView with "ProductID" (and "ReloadData"); the list
// also reloads from the store whenever the shared product data announce a
// refresh. Main thread only; the Qt parent owns the frame, the frame its
// view model.

#include "Frame.Base.h"
#include "Qz.Messaging.h"
#include "Shopify.Types.h"

#include <QtCore/QList>
#include <QtCore/QSet>
#include <QtCore/QString>

#include <memory>

class QListWidget;
class QPushButton;
class TShopifyImageListBoxItem;
class TTaskHttpDownload;
class TViewModelProductImages;

class TFrameProductImages : public TFrameBase
{
    Q_OBJECT

public:
    static constexpr int CToolBarHeight = 32;
    static constexpr int CToolBarMarginBottom = 4;
    static constexpr int CAddWidth = 97;
    static constexpr int CDeleteWidth = 121;
    static constexpr int CDeleteMarginLeft = 4;
    // Image list indexes of the styles module: "add" and "delete".
    static constexpr int CAddImageIndex = 16;
    static constexpr int CDeleteImageIndex = 15;

    explicit TFrameProductImages(QWidget* AOwner = nullptr);
    // Unsubscribes from the product data's announcement.
    ~TFrameProductImages() override;

    // "Media", "media".
    QString GetTitle() const override;
    QString GetImageName() const override;
    // 6 shows the images; the others as the base handles them.
    void OnViewModelMessaging(TQzMessageID AMsgID, const TMessageBase* AData) override;

    TViewModelProductImages& ViewModel() const { return *FViewModel; }
    QListWidget* ImageList() const { return lbData; }
    QPushButton* AddButton() const { return btnAdd; }
    QPushButton* DeleteButton() const { return Button2; }
    // The row widget of list row ARow; null outside the rows.
    TShopifyImageListBoxItem* Item(int ARow) const;

protected:
    void InitStyleLookups() override;
    // The buttons' icons from the styles module.
    void InitControls() override;
    // The view model reads the images of "ProductID".
    void DoUpdateView(const TModelArgs& AArgs) override;
    // Files dragged over and dropped on the list.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void ShowImages();
    // Downloads AItem's file from AUrl unless it is cached or on its way.
    void RefreshImage(const QString& AUrl, TShopifyImageListBoxItem* AItem);
    void DownloadComplete(TTaskHttpDownload& ATask);
    void DownloadError(TTaskHttpDownload& ATask);

    void ActionAddExecute();
    void ActionDeleteExecute();
    void ActionDeleteUpdate();
    void ItemDeleteClick(QObject* ASender);
    // Asks before removing the images AIDs of the product shown now; then
    // their rows go.
    void ConfirmRemove(const QList<TShopifyID>& AIDs);
    // The rows of the images AIDs are hidden, taken out and deleted later.
    void RemoveRows(const QList<TShopifyID>& AIDs);
    void ProductDataRefreshed();

    // The local files a drag carries.
    static QStringList DraggedFiles(const QEvent* AEvent);

    QWidget* ToolBar1 = nullptr; // the strip of the add and delete buttons
    QPushButton* btnAdd = nullptr;
    QPushButton* Button2 = nullptr; // "Delete selected"
    QListWidget* lbData = nullptr;
    const std::unique_ptr<TViewModelProductImages> FViewModel;
    // The names of the files being downloaded.
    QSet<QString> FDownloads;
    TMessageManager::TSubscriptionID FProductDataSubscription = 0;
};
