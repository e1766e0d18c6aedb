#pragma once

// The images of the current product for the product's media tab: at most
// eleven, from the images table of the cache or, when the cache has none or
// a reload is asked for, from the store (the answer passes through the
// cache). Adds images from local files and deletes images through
// TModelProductImagesApiData; once the store has appended or deleted them the
// list is reloaded from the store. A deleted image leaves the cache once the
// store says it deleted it; when the store cannot be read, the tab shows the
// images the cache holds.
//
// The view table is shown, never saved: ApplyChanges does nothing.
//
// Refresh with "ProductID" (and "ReloadData"): the view table empties at once;
// CViewDataChanged follows when the rows are in (also when the store query
// failed). An answer for a product that is no longer the current one is
// dropped, and so is one that comes after a store switch (logged: it belongs
// to the cache of the store it asked, which is closed by then).
// Main thread only; owned by its frame.

#include "Qz.Data.DataSet.h"
#include "Shopify.Model.StoreQuery.h"
#include "Shopify.Types.h"
#include "Shopify.ViewModel.Changes.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>

class TModelCacheDataProductImages;
class TModelProductImagesApiData;
class TShopifyProduct;
class TStoreCache;

class TViewModelProductImages : public TViewModelChanges
{
public:
    // The most images loaded from the store.
    static constexpr int CImageCount = 11;

    TViewModelProductImages();
    ~TViewModelProductImages() override;

    // The product shown; empty until the first refresh with one, and after
    // ClearRecord.
    const TShopifyID& ProductID() const { return FProductID; }

    // No product is shown: none is asked for, no answer of a load under way
    // is applied, the view table is empty; CViewDataChanged.
    void ClearRecord();

    // Uploads the files (full paths) and appends them to the current
    // product; the list reloads when the store has them.
    void AddProductImage(const QStringList& AFiles);
    // Deletes the images from the cache at once, then from the store; the
    // list reloads when the store has answered.
    void RemoveProductImages(const QList<TShopifyID>& AImageIDs);

    // The ProductMedia query and its variables for a product.
    static QString GetImagesQuery();
    static QString GetImagesVariables(const TShopifyID& AProductID);

protected:
    void DoRefresh(const TModelArgs& AArgs) override;
    std::unique_ptr<TFDMemTable> CreateViewData() const override;
    // Edits of an image row are never saved.
    void ApplyChanges(TEntityBase& AEntity) override;

    // Empties the view table.
    virtual void ClearViewData();
    // Opens the view table, moves to the first row and sends CViewDataChanged.
    virtual void EndLoad();

private:
    // Replaces the product's cached images with the answer's and shows them;
    // nothing when ACache, the cache of the store asked, is closed by now.
    void PopulateData(const TShopifyID& AProductID, const TShopifyProduct* AProduct,
                      const TStoreCache& ACache);
    // Appends the rows of the cache model to the view table and closes it.
    void CopyCachedRows();
    // The store gave no images for AProductID: the view shows the ones the
    // cache holds now, while that product is still the one shown.
    void ShowCachedImages(const TShopifyID& AProductID);
    void ReloadFromStore();

    TShopifyID FProductID;
    const std::unique_ptr<TModelCacheDataProductImages> FCacheData;
    const std::unique_ptr<TModelProductImagesApiData> FApiMutation;
    TModelStoreQuery FQuery;
};
