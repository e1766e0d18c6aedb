/*
 * Builds and drives two list items with a picture. Style builders, registered under each item's
 * style lookup, make the parts: a container filling the item, an image part, text labels and, for
 * the image item, a delete button. Each item's ApplyStyle finds the parts by object name and
 * writes its stored values into them, and FreeStyle drops those pointers. Pictures come from the
 * image cache. ShowCachedImage shows a fitted thumbnail of the cached file and remembers its name
 * in the part's tag, or else shows the loading picture.
 */
#include "Shopify.ListBoxItem.Image.h"

#include "Qz.Classes.h"
#include "Qz.FMX.Graphics.h"
#include "Qz.FMX.Style.Path.h"
#include "Qz.Logs.h"
#include "Qz.PathIcons.h"
#include "Qz.Threading.h"
#include "Shopify.Cache.Image.h"
#include "Shopify.Classes.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

namespace {

constexpr int CDeleteButtonSize = 28;
constexpr int CIconSize = 16;
// A product row of a list is 36 high: the picture and the two texts keep 2
// above and below.
constexpr int CItemWithImagePadding = 2;
// 32 + 2 above + 2 below = 36, the row height.
constexpr int CItemWithImageThumb = 32;

QLabel* NewTextPart(const QString& AName, QWidget* AParent)
{
    auto* label = new QLabel(AParent);
    label->setObjectName(AName);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(false);
    // A long text is cut at the item's edge rather than widening the list.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

TListBoxItemImage* NewImagePart(QWidget* AParent)
{
    auto* image = new TListBoxItemImage(AParent);
    image->setObjectName(u"image"_s);
    // Fixed at its own size hint, so the row layout neither stretches nor shrinks it.
    image->setFixedSize(image->sizeHint());
    return image;
}

// The parts' container, filling the item through the item's own layout, with
// the image on the left and the texts beside it.
QWidget* NewContent(TStyledControl& AControl, QBoxLayout*& ATexts, QHBoxLayout*& ARow)
{
    QWidget& host = AControl.Widget();
    auto* content = new QWidget(&host);
    content->setObjectName(u"content"_s);
    ARow = new QHBoxLayout(content);
    ARow->setContentsMargins(7, 7, 8, 7);
    ARow->setSpacing(12);
    ATexts = new QVBoxLayout;
    ATexts->setContentsMargins(0, 0, 0, 0);
    ATexts->setSpacing(2);
    // Without a layout on the host, the container is only parented, not laid out.
    if (QLayout* layout = host.layout())
        layout->addWidget(content);
    return content;
}

// The parts of "list.item.image": the image, the file name over the
// alternative text, and the delete button at the right end.
void BuildImageItem(TStyledControl& AControl)
{
    QBoxLayout* texts = nullptr;
    QHBoxLayout* row = nullptr;
    // The object names given below are the ones ApplyStyle looks up with FindStyleResource.
    QWidget* content = NewContent(AControl, texts, row);
    TListBoxItemImage* image = NewImagePart(content);
    QLabel* fileName = NewTextPart(u"filename"_s, content);
    QLabel* altText = NewTextPart(u"alt_text"_s, content);

    auto* remove = new QToolButton(content);
    remove->setObjectName(u"button_delete"_s);
    remove->setFixedSize(CDeleteButtonSize, CDeleteButtonSize);
    remove->setFocusPolicy(Qt::NoFocus);
    remove->setCursor(Qt::PointingHandCursor);
    auto* icon = new TStylePath(u"ImgPath"_s, remove);
    icon->SetData(PathIcons().GetPathData(u"path_delete"_s));
    // Centred: (28 - 16) / 2 = 6 from the left and from the top.
    icon->setGeometry((CDeleteButtonSize - CIconSize) / 2, (CDeleteButtonSize - CIconSize) / 2,
                      CIconSize, CIconSize);

    // The stretches above and below centre the two labels vertically.
    texts->addStretch();
    texts->addWidget(fileName);
    texts->addWidget(altText);
    texts->addStretch();
    row->addWidget(image);
    // Stretch 1 gives the texts the spare width, pushing the delete button to the right end.
    row->addLayout(texts, 1);
    row->addWidget(remove);
    // Made again while the item shows, the parts show with the container.
    content->show();
    for (QWidget* part : {content, static_cast<QWidget*>(image), static_cast<QWidget*>(fileName),
                          static_cast<QWidget*>(altText), static_cast<QWidget*>(remove),
                          static_cast<QWidget*>(icon)})
        AControl.AddStylePart(part);
}

// The parts of "list.item.details.with.image": the image beside the text over
// the detail text, all within a list row 36 high.
void BuildItemWithImage(TStyledControl& AControl)
{
    QBoxLayout* texts = nullptr;
    QHBoxLayout* row = nullptr;
    QWidget* content = NewContent(AControl, texts, row);
    // Tighter than NewContent's 7: 2 + 32 + 2 makes 36, and zero spacing lets both labels fit.
    row->setContentsMargins(7, CItemWithImagePadding, 8, CItemWithImagePadding);
    texts->setSpacing(0);
    TListBoxItemImage* image = NewImagePart(content);
    image->setFixedSize(CItemWithImageThumb, CItemWithImageThumb);
    QLabel* text = NewTextPart(u"text"_s, content);
    QLabel* detail = NewTextPart(u"detail"_s, content);
    texts->addStretch();
    texts->addWidget(text);
    texts->addWidget(detail);
    texts->addStretch();
    row->addWidget(image);
    row->addLayout(texts, 1);
    content->show();
    for (QWidget* part : {content, static_cast<QWidget*>(image), static_cast<QWidget*>(text),
                          static_cast<QWidget*>(detail)})
        AControl.AddStylePart(part);
}

// The thumbnail of the file, fitted into 50 x 50 (a smaller picture keeps its
// size); null when the file does not decode.
QImage FittedThumb(const QString& AFilePath, const QString& AMethodName)
{
    const QSizeF box(TListBoxItemImage::CThumbSize, TListBoxItemImage::CThumbSize);
    QSizeF size = TBitmapHelper::HGetImageDimension(AFilePath);
    // A 200 x 100 picture becomes 50 x 25, a 30 x 20 one keeps its size, and an empty size asks
    // for 50 x 50.
    if (size.isEmpty())
        size = box;
    else if (size.width() > box.width() || size.height() > box.height())
        size.scale(box, Qt::KeepAspectRatio);
    // A decoding failure is logged with the caller's method name and gives a null image, so the
    // caller falls back.
    try {
        return TBitmapHelper::HCreateThumb(AFilePath, size);
    } catch (const std::exception& E) {
        // A download cut short leaves a file that is no picture.
        Log::Exception(E, AMethodName);
        return {};
    }
}

// Shows in AImage the thumbnail of the cached file AName, unless AImage shows
// that file already, or else the loading picture.
void ShowCachedImage(TListBoxItemImage& AImage, const QString& AName, const QString& AMethodName)
{
    TImageCache& cache = ImageCache();
    // The tag holds the name of the file shown, and a matching tag skips decoding again. Example:
    // setting the same cached name twice decodes it once.
    if (cache.GetExists(AName) && AImage.TagString() != AName) {
        const QImage thumb = FittedThumb(cache.GetFilePath(AName), AMethodName);
        if (!thumb.isNull()) {
            AImage.SetBitmap(thumb);
            AImage.SetTagString(AName);
            return;
        }
    }
    // An uncached file or a failed decode shows the loading picture and clears the tag, so a later
    // call tries again.
    AImage.SetBitmap(QImage(u":/RCDATA/thumb_load_image"_s));
    AImage.SetTagString(QString());
}

// The item's own layout, which holds the style's container.
void AddItemLayout(QWidget& AItem)
{
    // NewContent adds the style's container to this layout; without it the container would not
    // fill the item.
    auto* layout = new QVBoxLayout(&AItem);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

} // namespace

void registerImageListBoxItems()
{
    TStyleBuilders::Register(TShopifyImageListBoxItem::CStyleLookup, BuildImageItem);
    // Ties each item's style lookup to the builder that makes its parts.
    TStyleBuilders::Register(TShopifyListBoxItemWithImage::CStyleLookup, BuildItemWithImage);
}

// ---------------------------------------------------------------------------
// TListBoxItemImage

TListBoxItemImage::TListBoxItemImage(QWidget* AParent)
    : QWidget(AParent)
{
    // Mouse events pass through the picture to the item beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TListBoxItemImage::SetBitmap(const QImage& AValue)
{
    FBitmap = AValue;
    update();
}

void TListBoxItemImage::paintEvent(QPaintEvent* AEvent)
{
    Q_UNUSED(AEvent)
    QPainter painter(this);
    // The sheet's background and border of the part, under the picture.
    QStyleOption option;
    option.initFrom(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    if (FBitmap.isNull())
        return;
    QSizeF size = FBitmap.deviceIndependentSize();
    // Shrink only, then centred: a 50 x 25 thumbnail in a 32 x 32 part becomes 32 x 16 at (0, 8).
    if (size.width() > width() || size.height() > height())
        size.scale(QSizeF(this->size()), Qt::KeepAspectRatio);
    const QRectF target(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2),
                        size);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, FBitmap);
}

// ---------------------------------------------------------------------------
// TShopifyImageListBoxItem

TShopifyImageListBoxItem::TShopifyImageListBoxItem(QWidget* AParent)
    : TStyledWidget(AParent)
{
    AddItemLayout(*this);
    // The height is CHeight from the start, and sizeHint keeps reporting it.
    resize(width(), CHeight);
}

TShopifyImageListBoxItem::~TShopifyImageListBoxItem()
{
    TComponentHelper::HDestroying(this);
}

QSize TShopifyImageListBoxItem::sizeHint() const
{
    return {TStyledWidget::sizeHint().width(), CHeight};
}

void TShopifyImageListBoxItem::SetImageFileName(const QString& AValue)
{
    FImageFileName = AValue;
    // Setters always store the value but write it only to a part that exists. ApplyStyle pushes
    // the stored values into parts made later, and FreeStyle nulls them.
    if (FFileNameEdit)
        FFileNameEdit->setText(AValue);
    // This runs even for the same name; ShowCachedImage's tag check keeps that from decoding
    // again.
    UpdateImage();
}

void TShopifyImageListBoxItem::SetImageAltText(const QString& AValue)
{
    FImageAltText = AValue;
    if (FAltTextEdit)
        FAltTextEdit->setText(AValue);
}

void TShopifyImageListBoxItem::FreeStyle()
{
    FImage = nullptr;
    FFileNameEdit = nullptr;
    FAltTextEdit = nullptr;
    FDeleteButton = nullptr;
}

void TShopifyImageListBoxItem::ApplyStyle()
{
    FImage = FindStyleResource<TListBoxItemImage>(u"image"_s);
    if (FImage)
        UpdateImage();
    FFileNameEdit = FindStyleResource<QLabel>(u"filename"_s);
    if (FFileNameEdit)
        FFileNameEdit->setText(FImageFileName);
    FAltTextEdit = FindStyleResource<QLabel>(u"alt_text"_s);
    if (FAltTextEdit)
        FAltTextEdit->setText(FImageAltText);
    FDeleteButton = FindStyleResource<QAbstractButton>(u"button_delete"_s);
    // Connected only when the part is found: a style without the button offers no delete.
    if (FDeleteButton)
        connect(FDeleteButton, &QAbstractButton::clicked, this,
                &TShopifyImageListBoxItem::DeleteClick);
}

void TShopifyImageListBoxItem::UpdateImage()
{
    if (FImage)
        ShowCachedImage(*FImage, FImageFileName, u"TShopifyImageListBoxItem.UpdateImage"_s);
}

void TShopifyImageListBoxItem::DeleteClick()
{
    if (!OnDelete)
        return;
    // The handler usually removes the item from its list.
    try {
        // An exception from the handler is reported through TMainThread::ReportException instead
        // of leaving the slot.
        OnDelete(this);
    } catch (...) {
        TMainThread::ReportException(std::current_exception(),
                                     u"TShopifyImageListBoxItem.DeleteClick"_s);
    }
}

// ---------------------------------------------------------------------------
// TShopifyListBoxItemWithImage

TShopifyListBoxItemWithImage::TShopifyListBoxItemWithImage(QWidget* AParent)
    : TStyledWidget(AParent)
{
    AddItemLayout(*this);
}

TShopifyListBoxItemWithImage::~TShopifyListBoxItemWithImage()
{
    TComponentHelper::HDestroying(this);
}

void TShopifyListBoxItemWithImage::SetImageFileName(const QString& AValue)
{
    // An unchanged name returns early, unlike the image item's setter.
    if (AValue == FImageFileName)
        return;
    FImageFileName = AValue;
    UpdateImage();
}

void TShopifyListBoxItemWithImage::SetText(const QString& AValue)
{
    FText = AValue;
    if (FTextObject)
        FTextObject->setText(AValue);
}

void TShopifyListBoxItemWithImage::SetDetail(const QString& AValue)
{
    FDetail = AValue;
    if (FDetailObject)
        FDetailObject->setText(AValue);
}

void TShopifyListBoxItemWithImage::FreeStyle()
{
    FImage = nullptr;
    FTextObject = nullptr;
    FDetailObject = nullptr;
}

void TShopifyListBoxItemWithImage::ApplyStyle()
{
    FTextObject = FindStyleResource<QLabel>(u"text"_s);
    if (FTextObject)
        FTextObject->setText(FText);
    FDetailObject = FindStyleResource<QLabel>(u"detail"_s);
    if (FDetailObject)
        FDetailObject->setText(FDetail);
    FImage = FindStyleResource<TListBoxItemImage>(u"image"_s);
    if (FImage)
        UpdateImage();
}

void TShopifyListBoxItemWithImage::UpdateImage()
{
    if (!FImage)
        return;
    QString name = FImageFileName;
    // A name starting with http in any letter case is taken as a URL and becomes its cache file
    // name; other names are used as they are.
    if (name.startsWith(u"http", Qt::CaseInsensitive))
        name = TUtils::Url2FileName(name);
    ShowCachedImage(*FImage, name, u"TShopifyListBoxItemWithImage.UpdateImage"_s);
}
