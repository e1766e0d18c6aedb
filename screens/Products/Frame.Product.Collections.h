#pragma once

// TFrameProductCollections, the "Collections" tab of the products screen: the
// manual collections that hold the current product, one row each with a
// delete button that takes the product out of that collection, and above
// them "Search for collections", an autocomplete edit over the titles of the
// shop's manual collections (filled whenever the shared manual collections
// announce a refresh, empty before) that adds the product to the collection
// chosen. A title that names no manual collection adds nothing; the edit is
// emptied in any case.
//
// The changes wait in the frame's TViewModelProductCollections until the
// product is saved or its edits discarded, which reloads the list. The
// screen adds that view model as a child of its own and makes its view model
// the frame's parent view model: the frame passes CEditBegan and CChangesDone
// on to it, so that the screen offers to save.
//
// A row removed by its own delete button is hidden at once and deleted
// later, never inside the button's click.
//
// The screen calls UpdateView with "ProductID" (and "ReloadData"). Main
// thread only; the Qt parent owns the frame, the frame its view model.

#include "Frame.Base.h"
#include "Qz.Messaging.h"
#include "Shopify.FMX.ListBoxItem.h"

#include <QtCore/QString>

#include <memory>

class QAbstractButton;
class QListWidget;
class TStyledAutocompleteEdit;
class TViewModelProductCollections;

// A row of the collections list: the collection's title and, at its right
// end, the delete button "button_delete". Its look is "list.item.data", no
// icon.
class TListBoxItemCollection : public TQzListBoxItem
{
    Q_OBJECT

public:
    static constexpr int CHeight = 36;
    static constexpr int CButtonSize = 28;

    // A new last row of AParent when it is a list.
    explicit TListBoxItemCollection(QWidget* AParent = nullptr);

    // The collection's id.
    QString CollectionID() const { return FCollectionID; }
    void SetCollectionID(const QString& AValue) { FCollectionID = AValue; }

    // The style's delete button; null while no style is applied.
    QAbstractButton* DeleteButton() const;

protected:
    void BuildStyle() override;

private:
    QString FCollectionID;
};

class TFrameProductCollections : public TFrameBase
{
    Q_OBJECT

public:
    static constexpr int CSearchHeight = 28;
    static constexpr int CSearchMarginBottom = 10;

    explicit TFrameProductCollections(QWidget* AOwner = nullptr);
    // Unsubscribes from the manual collections' announcement.
    ~TFrameProductCollections() override;

    TViewModel* GetViewModel() const override;
    // "Collections", "collactions".
    QString GetTitle() const override;
    QString GetImageName() const override;
    // 6 shows the collections; the others as the base handles them, and 7
    // and 8 then go on to the parent view model.
    void OnViewModelMessaging(TQzMessageID AMsgID, const TMessageBase* AData) override;

    TViewModelProductCollections& ViewModel() const { return *FViewModel; }
    TStyledAutocompleteEdit* SearchEdit() const { return edtSearchCollection; }
    QListWidget* CollectionList() const { return lbData; }
    // The row widget of list row ARow; null outside the rows.
    TListBoxItemCollection* Item(int ARow) const;

protected:
    void InitStyleLookups() override;
    // The view model reads the collections of "ProductID".
    void DoUpdateView(const TModelArgs& AArgs) override;

private:
    void ShowCollections();
    TListBoxItemCollection* AddCollectionItem(const QString& AID, const QString& ATitle);
    // The search's candidates: the manual collections' titles, once loaded.
    void UpdateLookupList();
    void OnSelectItem(QObject* ASender);
    void ItemApplyStyleLookup(TListBoxItemCollection* AItem);
    void DeleteCollectionClick(QObject* ASender);

    TStyledAutocompleteEdit* edtSearchCollection = nullptr;
    QWidget* pnlClient = nullptr;
    QListWidget* lbData = nullptr;
    const std::unique_ptr<TViewModelProductCollections> FViewModel;
    TMessageManager::TSubscriptionID FCollectionsSubscription = 0;
};
