#pragma once

// List items that show an image of the image cache (ImageCache()):
//
// - TShopifyImageListBoxItem, a row of a product's media list: the image,
//   its file name and its alternative text, and a delete button that calls
//   OnDelete with the item. 64 high; look "list.item.image", with the parts
//   "image", "filename", "alt_text" and "button_delete".
// - TShopifyListBoxItemWithImage, a product row of a collection's products:
//   the image beside the item's text and detail text. Look
//   "list.item.details.with.image", with the parts "image", "text" and
//   "detail".
//
// The "image" part (TListBoxItemImage) shows either the thumbnail of the
// cached file, fitted into 50 x 50, with the file's name as its tag string,
// or, while the cache has no such file, the loading picture "thumb_load_image"
// with an empty tag string. Which one is settled when the style is applied and
// whenever the item's image file name is written:
// - the media item settles it on every write, and shows the loading picture
//   again when the part already shows that very file; the media frame writes
//   the name again once its download has arrived, which then shows it.
// - the product row settles it only when the name changes, and looks a web
//   address ("http...") up by the last segment of its path.
// A name that is no plain file name (TImageCache::IsValidFileName) is never in
// the cache. A cached file that does not decode shows the loading picture.
//
// The parts are built by the style builders of the looks (registered by
// registerImageListBoxItems, which the store screens' registration calls) and
// made again whenever the style is applied; the sheet gives their look. The
// texts show in their parts at once, also when written after the style was
// applied (as a list does by showing the item when it is added).
//
// Main thread only. An item belongs to its parent (the list); the parts
// belong to the item.

#include "Qz.FMX.Styles.h"
#include "Shopify.Types.h"

#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLabel>
#include <QtWidgets/QWidget>

#include <functional>

// Registers the looks of both items.
void registerImageListBoxItems();

// The "image" part: a picture centred in the part, shrunk to fit with its
// aspect kept, and the tag string of the cached file it shows.
class TListBoxItemImage : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString TagString READ TagString WRITE SetTagString)

public:
    static constexpr int CThumbSize = 50;

    explicit TListBoxItemImage(QWidget* AParent = nullptr);

    QImage Bitmap() const { return FBitmap; }
    void SetBitmap(const QImage& AValue);
    QString TagString() const { return FTagString; }
    void SetTagString(const QString& AValue) { FTagString = AValue; }

    QSize sizeHint() const override { return {CThumbSize, CThumbSize}; }

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QImage FBitmap;
    QString FTagString;
};

class TShopifyImageListBoxItem : public TStyledWidget<QWidget>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)
    Q_PROPERTY(QString ID READ ID WRITE SetID)
    Q_PROPERTY(int ImagePosition READ ImagePosition WRITE SetImagePosition)
    Q_PROPERTY(QString ImageFileName READ ImageFileName WRITE SetImageFileName)
    Q_PROPERTY(QString ImageAltText READ ImageAltText WRITE SetImageAltText)

public:
    using TNotifyEvent = std::function<void(QObject* ASender)>;

    static constexpr int CHeight = 64;
    static inline const QString CStyleLookup = QStringLiteral("list.item.image");

    explicit TShopifyImageListBoxItem(QWidget* AParent = nullptr);
    ~TShopifyImageListBoxItem() override;

    TShopifyID ID() const { return FID; }
    void SetID(const TShopifyID& AValue) { FID = AValue; }
    // Kept for the list's order; nothing reads it here.
    int ImagePosition() const { return FImagePosition; }
    void SetImagePosition(int AValue) { FImagePosition = AValue; }
    // The name of the image's file in the image cache. Writing it settles the
    // image, also when the name is the same.
    QString ImageFileName() const { return FImageFileName; }
    void SetImageFileName(const QString& AValue);
    QString ImageAltText() const { return FImageAltText; }
    void SetImageAltText(const QString& AValue);

    // Called with the item when its delete button is clicked.
    TNotifyEvent OnDelete;

    // The style's parts; null while no style is applied.
    TListBoxItemImage* Image() const { return FImage; }
    QLabel* FileNameEdit() const { return FFileNameEdit; }
    QLabel* AltTextEdit() const { return FAltTextEdit; }
    QAbstractButton* DeleteButton() const { return FDeleteButton; }

    // "list.item.image".
    QString GetDefaultStyleLookupName() const override { return CStyleLookup; }
    QSize sizeHint() const override;

signals:
    void applyStyleLookup();

protected:
    void ApplyStyle() override;
    void FreeStyle() override;
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }

private:
    void UpdateImage();
    void DeleteClick();

    QPointer<TListBoxItemImage> FImage;
    QPointer<QLabel> FFileNameEdit;
    QPointer<QLabel> FAltTextEdit;
    QPointer<QAbstractButton> FDeleteButton;
    TShopifyID FID;
    int FImagePosition = 0;
    QString FImageFileName;
    QString FImageAltText;
};

class TShopifyListBoxItemWithImage : public TStyledWidget<QWidget>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)
    Q_PROPERTY(QString ID READ ID WRITE SetID)
    Q_PROPERTY(QString ImageFileName READ ImageFileName WRITE SetImageFileName)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QString Detail READ Detail WRITE SetDetail)

public:
    static inline const QString CStyleLookup = QStringLiteral("list.item.details.with.image");

    explicit TShopifyListBoxItemWithImage(QWidget* AParent = nullptr);
    ~TShopifyListBoxItemWithImage() override;

    TShopifyID ID() const { return FID; }
    void SetID(const TShopifyID& AValue) { FID = AValue; }
    // A file name of the image cache or the image's web address. Writing a
    // different name settles the image; the same name changes nothing.
    QString ImageFileName() const { return FImageFileName; }
    void SetImageFileName(const QString& AValue);
    // The item's text and detail text, shown at once.
    QString Text() const { return FText; }
    void SetText(const QString& AValue);
    QString Detail() const { return FDetail; }
    void SetDetail(const QString& AValue);

    // The style's parts; null while no style is applied.
    TListBoxItemImage* Image() const { return FImage; }
    QLabel* TextObject() const { return FTextObject; }
    QLabel* DetailObject() const { return FDetailObject; }

    // "list.item.details.with.image".
    QString GetDefaultStyleLookupName() const override { return CStyleLookup; }

signals:
    void applyStyleLookup();

protected:
    void ApplyStyle() override;
    void FreeStyle() override;
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }

private:
    void UpdateImage();

    QPointer<TListBoxItemImage> FImage;
    QPointer<QLabel> FTextObject;
    QPointer<QLabel> FDetailObject;
    TShopifyID FID;
    QString FImageFileName;
    QString FText;
    QString FDetail;
};
