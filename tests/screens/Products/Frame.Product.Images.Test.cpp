#include "Frame.Product.Images.h"
#include "ProductFramesTestSupport.h"
#include "QtPrinters.h"
#include "Shopify.Dialog.Message.h"
#include "Shopify.ListBoxItem.Image.h"
#include "Shopify.ViewModel.Product.Images.h"
#include "TestDialogAnswerer.h"

#include <QtCore/QMimeData>
#include <QtCore/QUrl>
#include <QtGui/QDragEnterEvent>
#include <QtGui/QDropEvent>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

using namespace Qt::StringLiterals;

namespace {

// Product 1001 has 15 images, ProductImage/600101 to 600115, whose files are
// shop/products/p1001-1.png and on; 1002 has none.
QString ImageFile(int AIndex)
{
    return u"shop/products/p1001-%1.png"_s.arg(AIndex);
}

class ProductImagesFrameTest : public ProductFramesTest
{
protected:
    void MakeImages()
    {
        FImages = MakeFrame<TFrameProductImages>();
        FImages->ViewModel().Subscribe(
            TQzMessageListenerEvent(this, &ProductImagesFrameTest::OnMessage));
    }

    void TearDown() override
    {
        if (FImages)
            FImages->ViewModel().UnSubscribe(
                TQzMessageListenerEvent(this, &ProductImagesFrameTest::OnMessage));
        ProductFramesTest::TearDown();
    }

    // Updates the frame for the product as the screen does and waits until
    // the list shows its images.
    void ShowProduct(int ANumber)
    {
        const int before = FLoads;
        FImages->UpdateView(ProductArgs(ANumber));
        ASSERT_TRUE(QTest::qWaitFor([&] { return FLoads > before; }, CWaitMs));
    }

    QListWidget& List() const { return *FImages->ImageList(); }

    QStringList RowIDs() const
    {
        QStringList ids;
        for (int row = 0; row < List().count(); ++row)
            ids.append(FImages->Item(row)->ID());
        return ids;
    }

    // The row shows its cached file rather than the loading picture.
    bool ShowsFile(int ARow) const
    {
        const TShopifyImageListBoxItem* item = FImages->Item(ARow);
        return item && item->Image() && item->Image()->TagString() == item->ImageFileName();
    }

    // Answers the confirmation with Yes or No, checking its text.
    static TestDialogAnswerer::TAnswer Confirm(bool AYes)
    {
        return [AYes](QWidget& AModal) {
            auto* dialog = qobject_cast<TAppDialogMessage*>(&AModal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->findChild<QLabel*>(u"txtMessage"_s)->text(),
                      u"Are you sure you want to remove product image(s) completely?"_s);
            for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
                if (button->text() == (AYes ? u"Yes"_s : u"No"_s)) {
                    button->click();
                    return;
                }
            }
            ADD_FAILURE() << "no such button";
        };
    }

    // A picture in a file of its own.
    QString PictureFile(const QString& AName)
    {
        return FFiles.write(AName,
                            testHttpRequest("GET", store().cdnUrl(u"upload-source.png"_s)).body);
    }

    // Sends a drag of AFiles over the list, or its drop, and tells whether the
    // list took it as a copy.
    bool Drag(QEvent::Type AType, const QStringList& AFiles)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : AFiles)
            urls.append(QUrl::fromLocalFile(file));
        if (urls.isEmpty())
            data.setText(u"not a file"_s);
        else
            data.setUrls(urls);
        QWidget* target = List().viewport();
        const QPointF at(20, 20);
        if (AType == QEvent::Drop) {
            QDropEvent drop(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                            Qt::NoModifier);
            QApplication::sendEvent(target, &drop);
            return drop.isAccepted() && drop.dropAction() == Qt::CopyAction;
        }
        QDragEnterEvent enter(at.toPoint(), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton,
                              Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        return enter.isAccepted() && enter.dropAction() == Qt::CopyAction;
    }

    TFrameProductImages* FImages = nullptr;
    int FLoads = 0;
    TestTempDir FFiles;

private:
    void OnMessage(TQzMessageID AMsgID, const TMessageBase*)
    {
        if (AMsgID == TViewModelMessages::CViewDataChanged)
            ++FLoads;
    }
};

} // namespace

// Eleven of the fifteen images, each row with the loading picture until its
// file has arrived; a file is asked for once while it is on its way, also
// when the list is filled again meanwhile.
TEST_F(ProductImagesFrameTest, RowsShowPlaceholdersThenThumbnailsEachFileFetchedOnce)
{
    for (int k = 1; k <= TViewModelProductImages::CImageCount; ++k)
        store().setFile(ImageFile(k), 200, 1500);
    MakeImages();
    ShowProduct(1001);
    ASSERT_EQ(List().count(), 11);
    for (int row = 0; row < List().count(); ++row) {
        SCOPED_TRACE(row);
        const TShopifyImageListBoxItem* item = FImages->Item(row);
        EXPECT_EQ(item->ID(), FakeCatalogue::imageId(600101 + row));
        EXPECT_EQ(item->ImageFileName(), u"p1001-%1.png"_s.arg(row + 1));
        EXPECT_TRUE(item->Image()->TagString().isEmpty()) << "the loading picture";
        EXPECT_EQ(List().item(row)->sizeHint().height(), TShopifyImageListBoxItem::CHeight);
    }
    EXPECT_EQ(List().currentRow(), 0);
    TestShots::Write(FHost, u"screens_product_media_loading"_s);

    ShowProduct(1001);
    ASSERT_EQ(List().count(), 11);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (int row = 0; row < List().count(); ++row) {
                if (!ShowsFile(row))
                    return false;
            }
            return true;
        },
        CWaitMs));
    for (int k = 1; k <= 11; ++k)
        EXPECT_EQ(store().fileHits(ImageFile(k)), 1) << k;
    EXPECT_EQ(store().fileHits(ImageFile(12)), 0);
    TestShots::Write(FHost, u"screens_product_media"_s);
}

// The selected rows, after Yes, go to the store in the order of the list,
// whatever order they were selected in; No sends nothing. Without a
// selection there is nothing to delete.
TEST_F(ProductImagesFrameTest, DeletingTheSelectedRowsSendsTheirIdsInListOrder)
{
    MakeImages();
    ShowProduct(1001);
    QPushButton* remove = FImages->DeleteButton();
    List().clearSelection();
    EXPECT_FALSE(remove->isEnabled());
    for (const int row : {4, 0, 2})
        List().item(row)->setSelected(true);
    EXPECT_TRUE(remove->isEnabled());

    {
        TestDialogAnswerer answerer(Confirm(false));
        remove->click();
    }
    EXPECT_EQ(List().count(), 11);
    EXPECT_TRUE(Requests(u"productDeleteImages"_s).isEmpty());

    // The store holds the deletion, so that the list is not read again yet.
    store().queueFault(FakeFault::hold(u"delete"_s));
    {
        TestDialogAnswerer answerer(Confirm(true));
        remove->click();
    }
    EXPECT_EQ(List().count(), 8);
    for (const int number : {600101, 600103, 600105})
        EXPECT_FALSE(RowIDs().contains(FakeCatalogue::imageId(number)));
    ASSERT_TRUE(store().waitForHold(u"delete"_s));
    store().release(u"delete"_s);
    ASSERT_TRUE(WaitForRequests(u"productDeleteImages"_s));
    const QList<QJsonObject> deletes = Requests(u"productDeleteImages"_s);
    ASSERT_EQ(deletes.size(), 1);
    EXPECT_EQ(deletes[0]["variables"]["imageIds"].toArray(),
              (QJsonArray {FakeCatalogue::imageId(600101), FakeCatalogue::imageId(600103),
                           FakeCatalogue::imageId(600105)}));
}

// A row's own delete button asks once its click has returned; the row is
// hidden at once and freed later, also when the list was filled anew while
// the question was open, which frees the row and its button.
TEST_F(ProductImagesFrameTest, ARowsOwnDeleteButtonRemovesItsImageSafely)
{
    MakeImages();
    ShowProduct(1001);
    for (const bool refill : {false, true}) {
        SCOPED_TRACE(refill);
        const int rows = List().count();
        // The store holds the deletion, so that the list is not read again yet.
        store().queueFault(FakeFault::hold(u"delete"_s));
        QPointer<TShopifyImageListBoxItem> item = FImages->Item(1);
        const QString id = item->ID();
        TestDialogAnswerer answerer([&](QWidget& AModal) {
            if (refill) {
                FImages->UpdateView(ProductArgs(1001));
                EXPECT_FALSE(RowIDs().isEmpty());
            }
            Confirm(true)(AModal);
        });
        QTest::mouseClick(item->DeleteButton(), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] { return answerer.Finished(); }, CWaitMs));
        EXPECT_TRUE(answerer.Answered());
        EXPECT_FALSE(RowIDs().contains(id));
        EXPECT_EQ(List().count(), rows - 1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return item.isNull(); }, CWaitMs));
        ASSERT_TRUE(store().waitForHold(u"delete"_s));
        store().release(u"delete"_s);

        const int deleted = refill ? 2 : 1;
        ASSERT_TRUE(WaitForRequests(u"productDeleteImages"_s, deleted));
        const QJsonObject request = Requests(u"productDeleteImages"_s).at(deleted - 1);
        EXPECT_EQ(request["variables"]["imageIds"].toArray(), QJsonArray {id});
        // The list comes back from the store without the image.
        ASSERT_TRUE(QTest::qWaitFor([&] { return List().count() == 11; }, CWaitMs));
        EXPECT_FALSE(RowIDs().contains(id));
    }
}

// Files come from the dialog (pictures offered, all files chosen, several
// at once) and from a drop on the list, which takes files only while a
// product is shown; each becomes an image of the product.
TEST_F(ProductImagesFrameTest, ImagesAreAddedFromTheDialogAndFromDroppedFiles)
{
    MakeImages();
    const QString first = PictureFile(u"crate.png"_s);
    const QString second = PictureFile(u"shelf.png"_s);
    EXPECT_FALSE(Drag(QEvent::DragEnter, {first})) << "no product shown";
    EXPECT_FALSE(Drag(QEvent::Drop, {first}));

    ShowProduct(1002);
    ASSERT_EQ(List().count(), 0);
    {
        TestDialogAnswerer answerer([&](QWidget& AModal) {
            auto* dialog = qobject_cast<QFileDialog*>(&AModal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->nameFilters(),
                      (QStringList {u"Png (*.png)"_s, u"Jpg (*.jpg)"_s, u"All files (*)"_s}));
            EXPECT_EQ(dialog->selectedNameFilter(), u"All files (*)"_s);
            EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
            dialog->selectFile(first);
            QMetaObject::invokeMethod(dialog, "accept");
        });
        FImages->AddButton()->click();
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return List().count() == 1; }, CWaitMs));

    EXPECT_FALSE(Drag(QEvent::DragEnter, {})) << "a drag without files";
    EXPECT_TRUE(Drag(QEvent::DragEnter, {second}));
    EXPECT_TRUE(Drag(QEvent::Drop, {second}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return List().count() == 2; }, CWaitMs));
    EXPECT_EQ(Requests(u"productAppendImages"_s).size(), 2);
    EXPECT_TRUE(FImages->Item(1)->ImageFileName().endsWith(u"shelf.png"_s));
}
