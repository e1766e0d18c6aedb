#pragma once

// Adds local image files to a product and removes images from it.
//
// TModelProductImagesApiData queues the work with the core's mutation
// controller and returns at once; the outcome comes later through its events,
// on the main thread:
//   - RemoveImage queues productDeleteImages; OnImagesDeleted follows every
//     send, with the ids the store deleted (none when the deletion failed).
//   - AddImages queues a TProductAppendImagesMutation, which in the
//     background asks the store for staged upload targets, uploads each file
//     to its target and appends the uploaded images to the product;
//     OnComlate follows the append, with its payload.
// Events that arrive after the model is gone are dropped. Failures reach the
// user through the controller's error handler (see TProductAppendImagesMutation).
//
// Main thread only. Owned by its view model.

#include "Shopify.API.Payload.Types.h"
#include "Shopify.Model.API.h"
#include "Shopify.MutationController.h"
#include "Shopify.Types.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>
#include <memory>

class IShopifyConnection;

class TModelProductImagesApiData : public TModelApiMutation
{
public:
    // The append step of an add has run; the payload holds the new images
    // (none when the store refused them) and is freed after the handler.
    using TImagesAddedEvent = std::function<void(TShopifyProductAppendImagesPayload& ASender)>;
    // A deletion was sent; AImageIDs are the deleted ids in the order of the
    // answer, none when it failed.
    using TMutationImageDeletedEvent
        = std::function<void(TShopifyMutation& ASender, const QList<TShopifyID>& AImageIDs)>;

    static inline const TMutationName CDeleteMutationName = QStringLiteral("productDeleteImages");

    TModelProductImagesApiData();
    ~TModelProductImagesApiData() override;

    // Uploads the files (full paths, in the user's order) and appends them
    // to the product. Taken as they are: the item sorts out what it can send.
    void AddImages(const TShopifyID& AProdID, const QStringList& AFiles);
    // Queues the deletion of the images; nothing without a product id or ids.
    void RemoveImage(const TShopifyID& AProdID, const QList<TShopifyID>& AImageIDs);

    // Spelled so.
    const TImagesAddedEvent& OnComlate() const { return FOnComlate; }
    void SetOnComlate(TImagesAddedEvent AValue) { FOnComlate = std::move(AValue); }
    const TMutationImageDeletedEvent& OnImagesDeleted() const { return FOnImagesDeleted; }
    void SetOnImagesDeleted(TMutationImageDeletedEvent AValue)
    {
        FOnImagesDeleted = std::move(AValue);
    }

    // The productDeleteImages document.
    static QString GetDeleteDocument();

private:
    void DoImagesAdded(TShopifyPayload& APayload);
    void DoImagesDeleted(TShopifyMutation& ASender, TShopifyPayload& APayload);

    TImagesAddedEvent FOnComlate;
    TMutationImageDeletedEvent FOnImagesDeleted;
    // The item's handlers hold it weakly: gone with the model, they do nothing.
    const std::shared_ptr<char> FAlive = std::make_shared<char>();
};

// One add of image files to a product: stagedUploadsCreate, one multipart
// upload per target (no store credentials travel with it), then
// productAppendImages with the keys of the targets whose upload was answered
// 201, and the finish event with that payload. A target's URL comes in the
// store's answer, so it is held as an image's URL is: connections to public
// addresses and to the store's own host only
// (RestrictToPublicAndStoreAddresses), no redirect followed, its answer
// within TShopifyConfig::MaxAnswerSize and the whole upload within
// TShopifyConfig::RequestTimeoutMs.
//
// What cannot be done is reported through DoError (the item's and the
// controller's error handlers, which show it to the user), and the rest goes
// on: a file that is not a PNG, JPEG, GIF, WebP or HEIC image is not sent at
// all (the store wants every file's type and would refuse the whole batch),
// a file without a target or whose upload failed is named with why (a
// target at another address is named so, nothing of its file sent), a
// refused append is reported. Targets beyond the files are ignored.
class TProductAppendImagesMutation : public TMutationItem
{
public:
    static inline const TMutationName CStagedUploadsName = QStringLiteral("stagedUploadsCreate");
    static inline const TMutationName CAppendImagesName = QStringLiteral("productAppendImages");
    // The status a staged target answers a successful upload with.
    static constexpr int CUploadedStatus = 201;

    // MutationName "stagedUploadsCreate"; ID holds the product id.
    TProductAppendImagesMutation();

    // Full paths of the local files, in the user's order.
    const QStringList& Files() const { return FFiles; }
    void SetFiles(const QStringList& AValue) { FFiles = AValue; }

    // The MIME type of an image file the store takes, by its extension
    // (letter case ignored); empty for any other file.
    static QString ImageMimeType(const QString& AFileName);

    static QString GetStagedUploadsDocument();
    static QString GetAppendImagesDocument();

protected:
    void DoExecute() override;

private:
    struct TUploadFile
    {
        QString Path;
        QString Name;
        QString MimeType;
    };

    // The files the store can take; the others are reported.
    QList<TUploadFile> SelectFiles();
    // Uploads each file to the target of its place; the targets that took
    // their file, in order. What failed is reported.
    QList<const TShopifyStagedTargets*> Upload(const TShopifyStagedUploadsCreatePayload& AStaged,
                                               const QList<TUploadFile>& AFiles);
    // productAppendImages with the targets' keys, then the finish event.
    void AppendImages(IShopifyConnection& AConnection,
                      const QList<const TShopifyStagedTargets*>& ATargets);

    QStringList FFiles;
};
