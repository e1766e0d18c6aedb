#pragma once

// TFrameCollectionConditions, the "Products & Conditions" tab of the
// collections screen: how the current collection chooses its products, and
// the products it holds.
//
// Left half: for a rule-based collection, "Products must match" with "all
// conditions" or "any condition" checked, and below it one TConditionRules
// row per rule (column, relation, condition; 44 apart); for a hand-picked
// collection, in the same place, "Search products" over a list of the
// products found, beside four arrow buttons that stay disabled. Right half:
// "Sort", the collection's sort order (bound to the collection row of the
// screen's bind source, so that a choice is kept with the row), and the
// collection's products with their thumbnails.
//
// Only the sort order reaches the row: the rule rows, the match mode, the
// search and the arrows change nothing that is kept.
//
// In the search edit, Enter searches the store's products for the text (also
// an empty one), for the current collection; Backspace empties the list of
// products found (the key still edits the text); Escape empties the edit and
// the list.
//
// The screen calls UpdateView with "CollectionID" whenever the tab should
// show the current row: the old rule rows go at once, the view model reads
// the rule set from the row (CRefreshRequested shows it) and asks the store
// for the collection's products (CCollectionProductsLoaded lists them);
// thumbnails missing from the image cache are downloaded and arrive with
// CImageLoaded; a search ends with CProductSearchFinished.
//
// Made by TFrameDetail::Create with the screen's bind source. Main thread
// only; the Qt parent owns the frame, the frame its view model and controls.

#include "Frame.Detail.h"
#include "Qz.Messaging.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtWidgets/QWidget>

#include <memory>

class QAbstractButton;
class QListWidget;
class QRadioButton;
class QScrollArea;
class QToolButton;
class TBindingsList;
class TLabeledContainer;
class TQzComboBox;
class TQzEdit;
class TShopifyListBoxItemWithImage;
class TViewModelCollectionProducts;
struct TImageLoadInfo;

// One rule of a rule-based collection, shown: the column and the relation
// (drop-down lists, each a third of the row's room), the condition
// (read-only) and a delete button without an action, in a bordered panel 36
// high. The combos leave the mouse wheel to the list of rules unless they
// have the focus.
class TConditionRules : public QWidget
{
    Q_OBJECT

public:
    static constexpr int CHeight = 36;
    static constexpr int CMarginBottom = 8;
    static constexpr int CComboWidth = 150;
    static constexpr int CDeleteWidth = 32;
    static constexpr int CDeleteMarginLeft = 4;

    explicit TConditionRules(QWidget* AParent = nullptr);

    // The column items' texts and values, in order.
    static const QList<std::pair<QString, QString>>& ColumnItems();
    // The relation items' texts and values, in order.
    static const QList<std::pair<QString, QString>>& RelationItems();

    // Selects the first item whose value is AValue (letter case counts);
    // none when no item has it.
    void SelectColumn(const QString& AValue);
    void SelectRelation(const QString& AValue);
    void SetCondition(const QString& AText);

    TQzComboBox* ColumnCombo() const { return FCtrlColumn; }
    TQzComboBox* RelationCombo() const { return FCtrlRelation; }
    TQzEdit* ConditionEdit() const { return FCtrlCondition; }
    QToolButton* DeleteButton() const { return FButtonDelete; }

protected:
    // The combos share the room the delete button leaves: a third each.
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    TQzComboBox* NewCombo(const QString& AName, const QList<std::pair<QString, QString>>& AItems);

    QWidget* FPanel = nullptr;
    TQzComboBox* FCtrlColumn = nullptr;
    TQzComboBox* FCtrlRelation = nullptr;
    TQzEdit* FCtrlCondition = nullptr;
    QToolButton* FButtonDelete = nullptr;
};

class TFrameCollectionConditions : public TFrameDetail
{
    Q_OBJECT

public:
    static constexpr QSize CFrameSize {900, 330};
    static constexpr int CTopMargin = 10;
    static constexpr int CHalfWidth = 470;
    static constexpr int CMatchLabelWidth = 180;
    static constexpr int CSortLabelWidth = 150;
    static constexpr int CContainerHeight = 38;
    static constexpr int CContainerMarginBottom = 8;
    static constexpr int CAllConditionsWidth = 110;
    static constexpr int CAnyConditionWidth = 120;
    static constexpr int CRadioMarginLeft = 8;
    static constexpr int CSearchHeight = 36;
    static constexpr int CNavButtonSize = 32;
    static constexpr int CNavMarginLeft = 10;
    static constexpr int CProductsMarginLeft = 10;
    static constexpr int CListItemHeight = 36;

    explicit TFrameCollectionConditions(QWidget* AOwner = nullptr);
    // Unsubscribes from the view model, which goes with the frame.
    ~TFrameCollectionConditions() override;

    TViewModel* GetViewModel() const override;
    // "Products & Conditions", "conditions".
    QString GetTitle() const override;
    QString GetImageName() const override;
    // The inherited handling, then 2 shows the rules, 3 the products, 1001 a
    // thumbnail that arrived and 1002 the products found.
    void OnViewModelMessaging(TQzMessageID AMsgID, const TMessageBase* AData) override;

    TViewModelCollectionProducts& ViewModel() const { return *FViewModel; }
    // The rule rows, top to bottom.
    QList<TConditionRules*> Rules() const;
    QWidget* ConditionsPanel() const { return lConditions; }
    QWidget* SearchPanel() const { return lSearchProducts; }
    QRadioButton* AllConditions() const { return rbAllConditions; }
    QRadioButton* AnyCondition() const { return rbAnyCondition; }
    TQzEdit* SearchEdit() const { return edtSearch; }
    QListWidget* SearchList() const { return lbSearchProducts; }
    QListWidget* ProductList() const { return lbData; }
    TQzComboBox* SortCombo() const { return cbSort; }
    // The row widget of row ARow of AList; null outside its rows.
    static TShopifyListBoxItemWithImage* Item(const QListWidget* AList, int ARow);

protected:
    void InitStyleLookups() override;
    // The arrows' pictures.
    void InitControls() override;
    // The view model reads the collection row of ABindSource; the sort
    // combo is bound once its style is applied.
    void BindSource(TBindSourceDB& ABindSource) override;
    // The rule rows go; the view model refreshes with AArgs.
    void DoUpdateView(const TModelArgs& AArgs) override;
    // Each side gets half of the frame's width.
    void resizeEvent(QResizeEvent* AEvent) override;
    // The search edit's keys.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void BuildConditions(QWidget* AParent);
    void BuildSearch(QWidget* AParent);
    void BuildProducts(QWidget* AParent);

    void ClearRules();
    void ShowRules();
    void ShowProducts();
    void ShowSearchResults();
    void UpdateProductImage(const TImageLoadInfo& AInfo);
    // A new last row of AList for the product, whose thumbnail is then asked
    // for (the view model downloads it when the image cache lacks it).
    TShopifyListBoxItemWithImage* AddProduct(QListWidget* AList, const QString& AID,
                                             const QString& AImage, const QString& ATitle,
                                             const QString& AStatus);
    // Runs once, when the sort combo's style is first applied.
    void BindSortOrder();
    // Enter, Backspace and Escape in the search edit; true when taken.
    bool SearchKeyDown(int AKey);

    QWidget* lConditions = nullptr;
    TLabeledContainer* pnlMatchCondition = nullptr;
    QRadioButton* rbAllConditions = nullptr;
    QRadioButton* rbAnyCondition = nullptr;
    QScrollArea* sbConditions = nullptr;
    QWidget* lSearchProducts = nullptr;
    TQzEdit* edtSearch = nullptr;
    QListWidget* lbSearchProducts = nullptr;
    QToolButton* btnAdd = nullptr;
    QToolButton* btnRemove = nullptr;
    QToolButton* btnAddSelected = nullptr;
    QToolButton* btnRemoveSelected = nullptr;
    QWidget* lProducts = nullptr;
    TLabeledContainer* pnlSort = nullptr;
    TQzComboBox* cbSort = nullptr;
    QListWidget* lbData = nullptr;
    TBindingsList* BindingsList = nullptr;

    const std::unique_ptr<TViewModelCollectionProducts> FViewModel;
    bool FSortOrderBound = false;
};
