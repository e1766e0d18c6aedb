/*
 * Shows the current product's images as a list under a toolbar with "Add image" and "Delete
 * selected". The rows are rebuilt from the view model's view table whenever it announces
 * CViewDataChanged. An image not yet in the image cache is downloaded through the task manager,
 * with at most one download per file name at a time. When a download completes, the rows showing
 * that file are updated. Images are added through a file dialog or by dropping local files on the
 * list, both only while there is a product. Deleting, from the selection or from a row's own
 * button, asks for confirmation first, then removes the images from the view model and the rows
 * from the list. A product data refresh reloads the view model for the same product.
 */
#include "Frame.Product.Images.h"

#include "Qz.FMX.Controls.h"
#include "Qz.Logs.h"
#include "Shopify.Cache.Image.h"
#include "Shopify.Classes.h"
#include "Shopify.Data.Styles.h"
#include "Shopify.Dialog.Message.h"
#include "Shopify.ListBoxItem.Image.h"
#include "Shopify.Messaging.h"
#include "Shopify.Services.h"
#include "Shopify.StoreScreen.Helpers.h"
#include "Shopify.Tasks.Http.h"
#include "Shopify.ViewModel.Product.Images.h"

#include <QtCore/QBuffer>
#include <QtCore/QMimeData>
#include <QtCore/QPointer>
#include <QtCore/QScopeGuard>
#include <QtCore/QUrl>
#include <QtGui/QDragMoveEvent>
#include <QtGui/QDropEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// This filter is preselected so that any file can be picked.
const QString CMediaAllFiles = u"All files (*)"_s;

QIcon MediaImageListIcon(int AIndex)
{
    // Without data styles the buttons get an empty icon.
    const std::shared_ptr<IDataStyles> styles = TFrameBase::DataStyles();
    return styles ? styles->GetImageList().Icon(AIndex) : QIcon();
}

} // namespace

TFrameProductImages::TFrameProductImages(QWidget* AOwner)
    : TFrameBase(AOwner)
    , FViewModel(TViewModel::Create<TViewModelProductImages>())
{
    auto* layout = static_cast<QVBoxLayout*>(lClient->layout());
    layout->setSpacing(CToolBarMarginBottom);

    ToolBar1 = new QWidget(lClient);
    ToolBar1->setObjectName(u"ToolBar1"_s);
    ToolBar1->setFixedHeight(CToolBarHeight);
    auto* tools = new QHBoxLayout(ToolBar1);
    tools->setContentsMargins(0, 0, 0, 0);
    // The button spacing reuses CDeleteMarginLeft.
    tools->setSpacing(CDeleteMarginLeft);
    btnAdd = new QPushButton(tr("Add image"), ToolBar1);
    btnAdd->setObjectName(u"btnAdd"_s);
    TControlHelper::HSetButtonSize(btnAdd, QSize(CAddWidth, CToolBarHeight));
    Button2 = new QPushButton(tr("Delete selected"), ToolBar1);
    Button2->setObjectName(u"Button2"_s);
    TControlHelper::HSetButtonSize(Button2, QSize(CDeleteWidth, CToolBarHeight));
    tools->addWidget(btnAdd);
    tools->addWidget(Button2);
    tools->addStretch();
    layout->addWidget(ToolBar1);

    lbData = new QListWidget(lClient);
    lbData->setObjectName(u"lbData"_s);
    // Extended selection lets "Delete selected" remove several images at once.
    lbData->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbData->setAcceptDrops(true);
    // Drag and drop events go to the viewport, so eventFilter handles them there rather than on
    // the list.
    lbData->viewport()->installEventFilter(this);
    layout->addWidget(lbData);

    connect(btnAdd, &QPushButton::clicked, this, [this] { ActionAddExecute(); });
    connect(Button2, &QPushButton::clicked, this, [this] { ActionDeleteExecute(); });
    connect(lbData, &QListWidget::itemSelectionChanged, this, [this] { ActionDeleteUpdate(); });
    // Starts disabled, since nothing is selected yet.
    ActionDeleteUpdate();

    FViewModel->Subscribe(
        TQzMessageListenerEvent(this, &TFrameProductImages::OnViewModelMessaging));
    // Unsubscribed in the destructor, because the handler captures this frame.
    FProductDataSubscription
        = TMessageManager::DefaultManager().SubscribeToMessage<TMessageProductDataRefresh>(
            [this](const TMessageProductDataRefresh&) { ProductDataRefreshed(); });
}

TFrameProductImages::~TFrameProductImages()
{
    TMessageManager::DefaultManager().Unsubscribe<TMessageProductDataRefresh>(
        FProductDataSubscription);
    FViewModel->UnSubscribe(
        TQzMessageListenerEvent(this, &TFrameProductImages::OnViewModelMessaging));
}

QString TFrameProductImages::GetTitle() const
{
    return tr("Media");
}

QString TFrameProductImages::GetImageName() const
{
    return u"media"_s;
}

TShopifyImageListBoxItem* TFrameProductImages::Item(int ARow) const
{
    return qobject_cast<TShopifyImageListBoxItem*>(lbData->itemWidget(lbData->item(ARow)));
}

void TFrameProductImages::InitStyleLookups()
{
    TFrameBase::InitStyleLookups();
    TControlHelper::HSetStyleLookup(lbData, u"list.box.data"_s);
    TControlHelper::HSetStyleLookup(btnAdd, u"toolbutton"_s);
    TControlHelper::HSetStyleLookup(Button2, u"toolbutton"_s);
}

void TFrameProductImages::InitControls()
{
    TFrameBase::InitControls();
    btnAdd->setIcon(MediaImageListIcon(CAddImageIndex));
    Button2->setIcon(MediaImageListIcon(CDeleteImageIndex));
}

void TFrameProductImages::DoUpdateView(const TModelArgs& AArgs)
{
    TFrameBase::DoUpdateView(AArgs);
    // No product record empties the view model. Otherwise it refreshes with the full arguments,
    // "ReloadData" included.
    if (TStoreScreenHelper::HNamesNoRecord(AArgs, TModelArgNames::ProductID))
        FViewModel->ClearRecord();
    else
        FViewModel->Refresh(AArgs);
}

void TFrameProductImages::OnViewModelMessaging(TQzMessageID AMsgID, const TMessageBase* AData)
{
    if (AMsgID == TViewModelMessages::CViewDataChanged)
        ShowImages();
    else
        TFrameBase::OnViewModelMessaging(AMsgID, AData);
}

void TFrameProductImages::ShowImages()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guards restore the cursor and the list's painting on every way out, an exception
    // included.
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    lbData->setUpdatesEnabled(false);
    const auto enableUpdates = qScopeGuard([this] { lbData->setUpdatesEnabled(true); });

    // Clearing frees every row widget. Downloads under way hold only file names, so they find the
    // new rows again by name.
    lbData->clear();
    // Images can be added only while there is a product.
    btnAdd->setEnabled(!FViewModel->ProductID().IsEmpty());
    const TFDMemTable& view = FViewModel->GetViewData();
    const auto field = [&view](const QString& AName) {
        return view.FieldByName(AName).Index();
    };
    const int id = field(u"id"_s);
    const int altText = field(u"altText"_s);
    const int originalSrc = field(u"originalSrc"_s);
    const int position = field(u"position"_s);
    for (int row = 0; row < view.RecordCount(); ++row) {
        const QString url = view.RecordValue(row, originalSrc).toString();
        // The entry joins lbData as it is made. Its size hint gives the list row its height, 0
        // wide and CHeight high.
        auto* listRow = new QListWidgetItem(lbData);
        listRow->setSizeHint(QSize(0, TShopifyImageListBoxItem::CHeight));
        auto* item = new TShopifyImageListBoxItem(lbData);
        item->SetID(view.RecordValue(row, id).toString());
        item->SetImagePosition(view.RecordValue(row, position).toInt());
        // The file name comes from the image URL and is the key the cache and the downloads use.
        item->SetImageFileName(TUtils::Url2FileName(url));
        item->SetImageAltText(view.RecordValue(row, altText).toString());
        item->OnDelete = [this](QObject* ASender) {
            ItemDeleteClick(ASender);
        };
        lbData->setItemWidget(listRow, item);
        RefreshImage(url, item);
    }
    // When any row exists, the first becomes current.
    if (lbData->count() > 0)
        lbData->setCurrentRow(0);
}

void TFrameProductImages::RefreshImage(const QString& AUrl, TShopifyImageListBoxItem* AItem)
{
    const QString fileName = AItem->ImageFileName();
    // No download starts for an empty name, an image already cached, or a name already being
    // downloaded. For example, two rows with the same URL fetch it once.
    if (fileName.isEmpty() || ImageCache().GetExists(fileName) || FDownloads.contains(fileName))
        return;
    const std::shared_ptr<ITaskManager> tasks = Core ? Core->GetTaskManager() : nullptr;
    if (!tasks) {
        Log::w(u"TFrameProductImages.RefreshImage: no task manager"_s);
        return;
    }
    // The callbacks check a guarded pointer, so a download that ends after the frame is gone does
    // nothing.
    const QPointer<TFrameProductImages> self(this);
    auto task = std::make_unique<TTaskHttpDownload>();
    task->SetArgs(u"id"_s, fileName)
        .SetArgs(u"filename"_s, fileName)
        .SetArgs(u"url"_s, AUrl)
        .SetArgs(u"on_complete"_s, QVariant::fromValue(TTaskNotifyEvent([self](TTaskBase& ASender) {
                     if (self)
                         self->DownloadComplete(static_cast<TTaskHttpDownload&>(ASender));
                 })))
        .SetArgs(u"on_error"_s, QVariant::fromValue(TTaskNotifyEvent([self](TTaskBase& ASender) {
                     if (self)
                         self->DownloadError(static_cast<TTaskHttpDownload&>(ASender));
                 })));
    // The name is marked before the task is queued, so a fill that follows does not queue it
    // again.
    FDownloads.insert(fileName);
    tasks->AddTask(std::move(task));
}

void TFrameProductImages::DownloadComplete(TTaskHttpDownload& ATask)
{
    // The name is cleared first. If the download cannot be cached, the next fill tries again.
    const QString fileName = ATask.GetFileName();
    FDownloads.remove(fileName);
    // Only a QBuffer stream is read. Any other stream, or a failed cache write, updates no row.
    const auto* buffer = qobject_cast<const QBuffer*>(&ATask.GetStream());
    if (!buffer || !ImageCache().Add(fileName, buffer->data(), true))
        return;
    // Written again, the name shows the cached file; rows that show it
    // already are left as they are.
    for (int row = 0; row < lbData->count(); ++row) {
        TShopifyImageListBoxItem* item = Item(row);
        if (item && item->ImageFileName() == fileName
            && !(item->Image() && item->Image()->TagString() == fileName))
            item->SetImageFileName(fileName);
    }
}

void TFrameProductImages::DownloadError(TTaskHttpDownload& ATask)
{
    // A failed download clears its name, so the next fill of the list retries it.
    FDownloads.remove(ATask.GetFileName());
}

void TFrameProductImages::ActionAddExecute()
{
    QFileDialog dialog(this, tr("Add image"));
    dialog.setObjectName(u"OpenDialog"_s);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters({u"Png (*.png)"_s, u"Jpg (*.jpg)"_s, CMediaAllFiles});
    dialog.selectNameFilter(CMediaAllFiles);
    // A cancelled dialog adds nothing. Otherwise every chosen path goes to the view model.
    if (dialog.exec() == QDialog::Accepted)
        FViewModel->AddProductImage(dialog.selectedFiles());
}

void TFrameProductImages::ActionDeleteExecute()
{
    QList<TShopifyID> ids;
    // Collects the ids of the selected rows in list order.
    for (int row = 0; row < lbData->count(); ++row) {
        const TShopifyImageListBoxItem* item = Item(row);
        if (item && lbData->item(row)->isSelected())
            ids.append(item->ID());
    }
    if (!ids.isEmpty())
        ConfirmRemove(ids);
}

void TFrameProductImages::ActionDeleteUpdate()
{
    Button2->setEnabled(!lbData->selectedItems().isEmpty());
}

void TFrameProductImages::ItemDeleteClick(QObject* ASender)
{
    // Only a row with an id can ask for its own removal.
    const auto* item = qobject_cast<const TShopifyImageListBoxItem*>(ASender);
    if (!item || item->ID().IsEmpty())
        return;
    // The confirmation waits until the click has returned: while it is open
    // the list may be filled anew, which frees this row and its button.
    QMetaObject::invokeMethod(
        this, [this, id = item->ID()] { ConfirmRemove({id}); }, Qt::QueuedConnection);
}

void TFrameProductImages::ConfirmRemove(const QList<TShopifyID>& AIDs)
{
    // The product is remembered because the dialog is modal. If another product became current
    // while it was open, the ids belong to that old product and nothing is removed.
    const TShopifyID productID = FViewModel->ProductID();
    if (!TShopifyDialogServiceHelper::ShowConfirm(
            tr("Are you sure you want to remove product image(s) completely?")))
        return;
    if (FViewModel->ProductID() != productID)
        return;
    FViewModel->RemoveProductImages(AIDs);
    // Rows are taken out here instead of rebuilding the whole list.
    RemoveRows(AIDs);
}

void TFrameProductImages::RemoveRows(const QList<TShopifyID>& AIDs)
{
    lbData->setUpdatesEnabled(false);
    // Walks backwards because takeItem shifts the rows after it. Removing rows 1 and 3 of 5 takes
    // 3 first, so row 1 keeps its index.
    for (int row = lbData->count() - 1; row >= 0; --row) {
        TShopifyImageListBoxItem* item = Item(row);
        if (!item || !AIDs.contains(item->ID()))
            continue;
        // The row may be the one whose button asked: it goes once control
        // is back in the event loop.
        item->hide();
        item->deleteLater();
        delete lbData->takeItem(row);
    }
    lbData->setUpdatesEnabled(true);
}

void TFrameProductImages::ProductDataRefreshed()
{
    // Reloads the same product from the store, so the images reflect the refreshed product data.
    FViewModel->Refresh({{TModelArgNames::ProductID, QString(FViewModel->ProductID())},
                         TModelParamsHelper::ReloadData(true)});
}

QStringList TFrameProductImages::DraggedFiles(const QEvent* AEvent)
{
    // Valid for DragEnter, DragMove and Drop, the only events passed in here, since their event
    // classes derive from QDropEvent.
    const QMimeData* data = static_cast<const QDropEvent*>(AEvent)->mimeData();
    QStringList files;
    if (!data || !data->hasUrls())
        return files;
    for (const QUrl& url : data->urls()) {
        // Only local files count. A dragged web link is left out.
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

bool TFrameProductImages::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // Events of any other object go to the base unchanged.
    if (AWatched != lbData->viewport())
        return TFrameBase::eventFilter(AWatched, AEvent);
    switch (AEvent->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(AEvent);
        if (!DraggedFiles(AEvent).isEmpty() && !FViewModel->ProductID().IsEmpty()) {
            drag->setDropAction(Qt::CopyAction);
            drag->accept();
        } else {
            drag->ignore();
        }
        // The event is always consumed here, so the list's own drag handling never runs on the
        // viewport.
        return true;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(AEvent);
        const QStringList files = DraggedFiles(AEvent);
        if (files.isEmpty() || FViewModel->ProductID().IsEmpty()) {
            drop->ignore();
            return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        // The files go to the view model just as the dialog's selection does.
        FViewModel->AddProductImage(files);
        return true;
    }
    default:
        return TFrameBase::eventFilter(AWatched, AEvent);
    }
}
