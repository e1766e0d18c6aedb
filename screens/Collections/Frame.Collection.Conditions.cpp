/*
 * Builds and drives the "Products & Conditions" tab of a collection. The left half shows either
 * the collection's rules, one TConditionRules row each with the all-or-any match choice, or, when
 * there are no rules, a product search with its result list and move buttons. The right part lists
 * the collection's products under a sort combo. DoUpdateView clears the rows and asks the owned
 * TViewModelCollectionProducts to refresh or clear. The view model's messages then fill in the
 * rows, the product list, the search results and the images. The frame listens to those messages
 * from construction to destruction.
 */
#include "Frame.Collection.Conditions.h"

#include "Frame.Collection.Details.h"
#include "Qz.Data.DataSet.h"
#include "Qz.Data.Model.h"
#include "Qz.FMX.BindingsList.h"
#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Edit.h"
#include "Qz.FMX.LabeledContainer.h"
#include "Shopify.API.Types.h"
#include "Shopify.Classes.h"
#include "Shopify.Data.Styles.h"
#include "Shopify.ListBoxItem.Image.h"
#include "Shopify.StoreScreen.Helpers.h"
#include "Shopify.ViewModel.Collection.Products.h"

#include <QtCore/QScopeGuard>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace {

// The field of the bind source's current row that holds the collection id sent with a product
// search.
const QString CCollectionIDField = u"id"_s;

QWidget* NewConditionsLayout(const QString& AName, QWidget* AParent, Qt::Orientation AOrientation)
{
    auto* control = new QWidget(AParent);
    control->setObjectName(AName);
    // The static_cast gives both branches of the conditional one type.
    QBoxLayout* layout = AOrientation == Qt::Vertical ? static_cast<QBoxLayout*>(new QVBoxLayout)
                                                      : new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    control->setLayout(layout);
    return control;
}

// The one-pixel line at a combo's right edge.
QWidget* NewConditionsComboLine(const QString& AName, QWidget* AParent)
{
    auto* line = new QWidget(AParent);
    line->setObjectName(AName);
    line->setAttribute(Qt::WA_StyledBackground);
    // The width is fixed at one pixel and the layout gives the height; a styled background lets
    // the sheet paint the line.
    line->setFixedWidth(1);
    return line;
}

void SelectConditionByValue(QComboBox* ACombo, const QString& AValue)
{
    // findData matches the item's value (for example "TITLE"), not its text. An unknown value
    // gives -1, which leaves the combo with nothing chosen.
    ACombo->setCurrentIndex(
        ACombo->findData(AValue, Qt::UserRole, Qt::MatchExactly | Qt::MatchCaseSensitive));
}

} // namespace

// ---------------------------------------------------------------------------
// TConditionRules

TConditionRules::TConditionRules(QWidget* AParent)
    : QWidget(AParent)
{
    setFixedHeight(CHeight);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    FPanel = NewConditionsLayout(u"FPanel"_s, this, Qt::Horizontal);
    FPanel->setAttribute(Qt::WA_StyledBackground);
    // The one-pixel margins keep the combos and the edit inside the panel's border.
    FPanel->layout()->setContentsMargins(1, 1, 1, 1);
    TControlHelper::HSetStyleLookup(FPanel, u"container.with.border"_s);
    layout->addWidget(FPanel);

    auto* panel = static_cast<QHBoxLayout*>(FPanel->layout());
    // From the left: column combo, line, relation combo, line, the condition edit (stretch 1), a
    // gap, then the delete button.
    FCtrlColumn = NewCombo(u"FCtrlColumn"_s, ColumnItems());
    panel->addWidget(FCtrlColumn);
    panel->addWidget(NewConditionsComboLine(u"FColumnLine"_s, FPanel));
    FCtrlRelation = NewCombo(u"FCtrlRelation"_s, RelationItems());
    panel->addWidget(FCtrlRelation);
    panel->addWidget(NewConditionsComboLine(u"FRelationLine"_s, FPanel));

    FCtrlCondition = new TQzEdit(FPanel);
    FCtrlCondition->setObjectName(u"FCtrlCondition"_s);
    FCtrlCondition->setReadOnly(true);
    TControlHelper::HTryTurnOffBorder(FCtrlCondition);
    panel->addWidget(FCtrlCondition, 1);

    FButtonDelete = new QToolButton(FPanel);
    FButtonDelete->setObjectName(u"FButtonDelete"_s);
    FButtonDelete->setFixedWidth(CDeleteWidth);
    FButtonDelete->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    FButtonDelete->setFocusPolicy(Qt::NoFocus);
    TControlHelper::HSetStyleLookup(FButtonDelete, u"button.delete"_s);
    // Without data styles, the delete button gets no icon.
    if (const std::shared_ptr<IDataStyles> styles = TFrameBase::DataStyles())
        FButtonDelete->setIcon(styles->GetImageList().Icon(styles->GetImageIndex(u"delete"_s)));
    panel->addSpacing(CDeleteMarginLeft);
    panel->addWidget(FButtonDelete);
}

const QList<std::pair<QString, QString>>& TConditionRules::ColumnItems()
{
    // "Compare at price" appears twice, with two values; SelectColumn matches by value, so each
    // rule still picks its own item.
    static const QList<std::pair<QString, QString>> items {
        {u"Product title"_s, u"TITLE"_s},
        {u"Product type"_s, u"TYPE"_s},
        {u"Product vendor"_s, u"VENDOR"_s},
        {u"Product price"_s, u"VARIANT_PRICE"_s},
        {u"Product tag"_s, u"TAG"_s},
        {u"Compare at price"_s, u"IS_PRICE_REDUCED"_s},
        {u"Compare at price"_s, u"VARIANT_COMPARE_AT_PRICE"_s},
        {u"Weight"_s, u"VARIANT_WEIGHT"_s},
        {u"Inventory stock"_s, u"VARIANT_INVENTORY"_s},
        {u"Variant\u2019s title"_s, u"VARIANT_TITLE"_s},
    };
    return items;
}

const QList<std::pair<QString, QString>>& TConditionRules::RelationItems()
{
    // Each text is paired with the value a rule carries; for example, a rule with "IS_SET" shows
    // "is not empty".
    static const QList<std::pair<QString, QString>> items {
        {u"is equal to"_s, u"EQUALS"_s},
        {u"is not equal to"_s, u"NOT_EQUALS"_s},
        {u"is greater than"_s, u"GREATER_THAN"_s},
        {u"is less than"_s, u"LESS_THAN"_s},
        {u"starts with"_s, u"STARTS_WITH"_s},
        {u"ends with"_s, u"ENDS_WITH"_s},
        {u"contains"_s, u"CONTAINS"_s},
        {u"does not contain"_s, u"NOT_CONTAINS"_s},
        {u"is not empty"_s, u"IS_SET"_s},
        {u"is empty"_s, u"IS_NOT_SET"_s},
    };
    return items;
}

TQzComboBox* TConditionRules::NewCombo(const QString& AName,
                                       const QList<std::pair<QString, QString>>& AItems)
{
    auto* combo = new TQzComboBox(FPanel);
    combo->setObjectName(AName);
    combo->setFixedWidth(CComboWidth);
    combo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    for (const auto& [text, value] : AItems)
        combo->addItem(text, value);
    // A new row starts with nothing chosen until SelectColumn or SelectRelation sets it.
    combo->setCurrentIndex(-1);
    // The row's panel draws the frame around the combos.
    connect(combo, &TQzComboBox::applyStyleLookup, this,
            [combo] { TControlHelper::HTryTurnOffBorder(combo); });
    // The border is also turned off now, in case the style is already applied; the connection
    // above turns it off again after each later application.
    TControlHelper::HTryTurnOffBorder(combo);
    return combo;
}

void TConditionRules::SelectColumn(const QString& AValue)
{
    SelectConditionByValue(FCtrlColumn, AValue);
}

void TConditionRules::SelectRelation(const QString& AValue)
{
    SelectConditionByValue(FCtrlRelation, AValue);
}

void TConditionRules::SetCondition(const QString& AText)
{
    FCtrlCondition->setText(AText);
}

void TConditionRules::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    // The two combos share two thirds of what the delete button and its gap leave; the stretching
    // edit takes the rest. For example, a 600-wide panel with 30 taken by the button and gap gives
    // each combo 190.
    const int width = (FPanel->width() - CDeleteWidth - CDeleteMarginLeft) / 3;
    // Before the first real layout the panel can be 0 wide, and the earlier widths are kept.
    if (width <= 0)
        return;
    FCtrlColumn->setFixedWidth(width);
    FCtrlRelation->setFixedWidth(width);
}

// ---------------------------------------------------------------------------
// TFrameCollectionConditions

TFrameCollectionConditions::TFrameCollectionConditions(QWidget* AOwner)
    : TFrameDetail(AOwner)
    , BindingsList(new TBindingsList(this))
    , FViewModel(TViewModel::Create<TViewModelCollectionProducts>())
{
    resize(CFrameSize);
    layout()->setContentsMargins(0, CTopMargin, 0, 0);
    QWidget* lBody = NewConditionsLayout(u"lBody"_s, lClient, Qt::Horizontal);
    lClient->layout()->addWidget(lBody);
    BuildConditions(lBody);
    BuildSearch(lBody);
    BuildProducts(lBody);

    // Key presses in the search edit go through eventFilter to SearchKeyDown.
    edtSearch->installEventFilter(this);
    // The listener added here is removed in the destructor with the same object and method.
    FViewModel->Subscribe(
        TQzMessageListenerEvent(this, &TFrameCollectionConditions::OnViewModelMessaging));
}

TFrameCollectionConditions::~TFrameCollectionConditions()
{
    // Unsubscribing comes first, so nothing the view model sends while it is being unlinked
    // reaches this frame.
    FViewModel->UnSubscribe(
        TQzMessageListenerEvent(this, &TFrameCollectionConditions::OnViewModelMessaging));
    FViewModel->SetParentDataSet(nullptr);
}

void TFrameCollectionConditions::BuildConditions(QWidget* AParent)
{
    lConditions = NewConditionsLayout(u"lConditions"_s, AParent, Qt::Vertical);
    // The width is fixed at half the frame, and resizeEvent keeps it at half.
    lConditions->setFixedWidth(CHalfWidth);
    auto* conditions = static_cast<QVBoxLayout*>(lConditions->layout());

    pnlMatchCondition = new TLabeledContainer(lConditions);
    pnlMatchCondition->setObjectName(u"pnlMatchCondition"_s);
    pnlMatchCondition->SetText(tr("Products must match"));
    pnlMatchCondition->SetLabelColumnLength(CMatchLabelWidth);
    pnlMatchCondition->setFixedHeight(CContainerHeight);
    auto* match = new QHBoxLayout(pnlMatchCondition);
    match->setSpacing(0);
    rbAllConditions = new QRadioButton(tr("all conditions"), pnlMatchCondition);
    rbAllConditions->setObjectName(u"rbAllConditions"_s);
    rbAllConditions->setMinimumWidth(CAllConditionsWidth);
    rbAnyCondition = new QRadioButton(tr("any condition"), pnlMatchCondition);
    rbAnyCondition->setObjectName(u"rbAnyCondition"_s);
    rbAnyCondition->setMinimumWidth(CAnyConditionWidth);
    // Each radio button is placed after a CRadioMarginLeft gap.
    for (QRadioButton* button : {rbAllConditions, rbAnyCondition}) {
        match->addSpacing(CRadioMarginLeft);
        match->addWidget(button);
    }
    match->addStretch();
    conditions->addWidget(pnlMatchCondition);
    conditions->addSpacing(CContainerMarginBottom);

    sbConditions = new QScrollArea(lConditions);
    sbConditions->setObjectName(u"sbConditions"_s);
    sbConditions->setFrameShape(QFrame::NoFrame);
    // With widgetResizable, the content follows the area's width; there is no horizontal bar, so
    // the rows only scroll vertically.
    sbConditions->setWidgetResizable(true);
    sbConditions->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QWidget* content = NewConditionsLayout(u"sbConditionsContent"_s, sbConditions, Qt::Vertical);
    auto* rows = static_cast<QVBoxLayout*>(content->layout());
    rows->setSpacing(TConditionRules::CMarginBottom);
    // AlignTop keeps a few rows at the top instead of spreading them over the area's height.
    rows->setAlignment(Qt::AlignTop);
    sbConditions->setWidget(content);
    conditions->addWidget(sbConditions, 1);
    AParent->layout()->addWidget(lConditions);
}

void TFrameCollectionConditions::BuildSearch(QWidget* AParent)
{
    lSearchProducts = NewConditionsLayout(u"lSearchProducts"_s, AParent, Qt::Horizontal);
    lSearchProducts->setFixedWidth(CHalfWidth);
    // Hidden until ShowRules finds a collection without rules.
    lSearchProducts->hide();

    QWidget* lSearch = NewConditionsLayout(u"lSearch"_s, lSearchProducts, Qt::Vertical);
    auto* search = static_cast<QVBoxLayout*>(lSearch->layout());
    edtSearch = new TQzEdit(lSearch);
    edtSearch->setObjectName(u"edtSearch"_s);
    edtSearch->setFixedHeight(CSearchHeight);
    edtSearch->setPlaceholderText(tr("Search products"));
    search->addWidget(edtSearch);
    search->addSpacing(CContainerMarginBottom);
    lbSearchProducts = new QListWidget(lSearch);
    lbSearchProducts->setObjectName(u"lbSearchProducts"_s);
    search->addWidget(lbSearchProducts, 1);
    lSearchProducts->layout()->addWidget(lSearch);

    QWidget* lNavButtons = NewConditionsLayout(u"lNavButtons"_s, lSearchProducts, Qt::Vertical);
    lNavButtons->setFixedWidth(CNavButtonSize);
    auto* nav = static_cast<QVBoxLayout*>(lNavButtons->layout());
    nav->setSpacing(CContainerMarginBottom);
    nav->addStretch();
    // Pointers to the members let one loop create all four buttons; each starts disabled.
    for (QToolButton** button : {&btnAdd, &btnRemove, &btnAddSelected, &btnRemoveSelected}) {
        *button = new QToolButton(lNavButtons);
        (*button)->setFixedSize(CNavButtonSize, CNavButtonSize);
        (*button)->setEnabled(false);
        nav->addWidget(*button);
    }
    btnAdd->setObjectName(u"btnAdd"_s);
    btnRemove->setObjectName(u"btnRemove"_s);
    btnAddSelected->setObjectName(u"btnAddSelected"_s);
    btnRemoveSelected->setObjectName(u"btnRemoveSelected"_s);
    nav->addStretch();
    static_cast<QHBoxLayout*>(lSearchProducts->layout())->addSpacing(CNavMarginLeft);
    lSearchProducts->layout()->addWidget(lNavButtons);
    AParent->layout()->addWidget(lSearchProducts);
}

void TFrameCollectionConditions::BuildProducts(QWidget* AParent)
{
    // The gap before the products; with stretch 1 they take whatever width the left half leaves.
    static_cast<QHBoxLayout*>(AParent->layout())->addSpacing(CProductsMarginLeft);
    lProducts = NewConditionsLayout(u"lProducts"_s, AParent, Qt::Vertical);
    auto* products = static_cast<QVBoxLayout*>(lProducts->layout());

    pnlSort = new TLabeledContainer(lProducts);
    pnlSort->setObjectName(u"pnlSort"_s);
    pnlSort->SetText(tr("Sort"));
    pnlSort->SetLabelColumnLength(CSortLabelWidth);
    // The left padding equals the label's column, so the combo starts after the "Sort" label.
    pnlSort->SetPadding(QMarginsF(CSortLabelWidth, 1, 1, 1));
    pnlSort->setFixedHeight(CContainerHeight);
    auto* sort = new QHBoxLayout(pnlSort);
    sort->setContentsMargins(0, 0, 0, 0);
    cbSort = new TQzComboBox(pnlSort);
    cbSort->setObjectName(u"cbSort"_s);
    cbSort->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    sort->addWidget(cbSort);
    products->addWidget(pnlSort);
    products->addSpacing(CContainerMarginBottom);

    lbData = new QListWidget(lProducts);
    lbData->setObjectName(u"lbData"_s);
    products->addWidget(lbData, 1);
    static_cast<QHBoxLayout*>(AParent->layout())->addWidget(lProducts, 1);
}

TViewModel* TFrameCollectionConditions::GetViewModel() const
{
    return FViewModel.get();
}

QString TFrameCollectionConditions::GetTitle() const
{
    return tr("Products & Conditions");
}

QString TFrameCollectionConditions::GetImageName() const
{
    return u"conditions"_s;
}

QList<TConditionRules*> TFrameCollectionConditions::Rules() const
{
    // Only the rows directly under the scroll content are found, in the order they were added.
    return sbConditions->widget()->findChildren<TConditionRules*>(Qt::FindDirectChildrenOnly);
}

TShopifyListBoxItemWithImage* TFrameCollectionConditions::Item(const QListWidget* AList, int ARow)
{
    // This is null when the row has no item widget or it is of another type.
    return qobject_cast<TShopifyListBoxItemWithImage*>(AList->itemWidget(AList->item(ARow)));
}

void TFrameCollectionConditions::InitStyleLookups()
{
    TFrameDetail::InitStyleLookups();
    TControlHelper::HSetStyleLookup(pnlMatchCondition, u"LabeledContainerStyle"_s);
    TControlHelper::HSetStyleLookup(pnlSort, u"LabeledContainerStyle"_s);
    TControlHelper::HSetStyleLookup(edtSearch, u"edit.search"_s);
    for (QListWidget* list : {lbSearchProducts, lbData})
        TControlHelper::HSetStyleLookup(list, u"list.box.data"_s);
    // BindSortOrder runs whenever cbSort's style is applied, until it has bound and disconnected
    // itself.
    connect(cbSort, &TQzComboBox::applyStyleLookup, this,
            &TFrameCollectionConditions::BindSortOrder);
}

void TFrameCollectionConditions::InitControls()
{
    TFrameDetail::InitControls();
    const std::shared_ptr<IDataStyles> styles = DataStyles();
    if (!styles)
        return;
    // Each move button gets the image named next to it in the data styles' image list.
    for (const auto& [button, image] :
         {std::pair {btnAdd, u"forward"_s}, std::pair {btnRemove, u"back"_s},
          std::pair {btnAddSelected, u"forward_all"_s},
          std::pair {btnRemoveSelected, u"back_all"_s}})
        button->setIcon(styles->GetImageList().Icon(styles->GetImageIndex(image)));
}

void TFrameCollectionConditions::BindSource(TBindSourceDB& ABindSource)
{
    // The view model is given the bind source first, so that BindSortOrder below can reach it.
    FViewModel->SetParentDataSet(&ABindSource);
    // The combo's style may have been applied before the bind source came.
    if (cbSort->StyleState() == TStyleState::Applied)
        BindSortOrder();
}

void TFrameCollectionConditions::BindSortOrder()
{
    // The border is turned off on every call, even when binding is skipped.
    TControlHelper::HTryTurnOffBorder(cbSort);
    TBindSourceDB* bindSource = BindSourceDB();
    // The binding is made only once. Without a bind source it waits: the connection stays, so a
    // later style application or BindSource tries again.
    if (FSortOrderBound || !bindSource)
        return;
    FSortOrderBound = true;
    // Once bound, later style applications no longer call back here.
    disconnect(cbSort, &TQzComboBox::applyStyleLookup, this,
               &TFrameCollectionConditions::BindSortOrder);
    TFrameCollectionDetails::HLinkSortOrder(BindingsList, cbSort, *bindSource,
                                            FViewModel->GetSortOrderBindSource());
}

void TFrameCollectionConditions::DoUpdateView(const TModelArgs& AArgs)
{
    TFrameDetail::DoUpdateView(AArgs);
    // The old collection's rules are removed before each update, so they do not stay on show while
    // the new one loads.
    ClearRules();
    // With no record named, the view model is cleared; otherwise it refreshes with the arguments,
    // which carry "CollectionID".
    if (TStoreScreenHelper::HNamesNoRecord(AArgs, TModelArgNames::CollectionID))
        FViewModel->ClearRecord();
    else
        FViewModel->Refresh(AArgs);
}

void TFrameCollectionConditions::OnViewModelMessaging(TQzMessageID AMsgID,
                                                      const TMessageBase* AData)
{
    TFrameDetail::OnViewModelMessaging(AMsgID, AData);
    switch (AMsgID) {
    case TViewModelMessages::CRefreshRequested:
        // The rule set is read again at each refresh request and becomes new rows; ClearRules has
        // already removed the old ones.
        ShowRules();
        break;
    case TViewModelMessages::CCollectionProductsLoaded:
        ShowProducts();
        break;
    case TViewModelMessages::CImageLoaded:
        // A message whose data is not an image-load value is ignored.
        if (const auto* info = dynamic_cast<const TValueMessage<TImageLoadInfo>*>(AData))
            UpdateProductImage(info->Value());
        break;
    case TViewModelMessages::CProductSearchFinished:
        ShowSearchResults();
        break;
    default:
        break;
    }
}

void TFrameCollectionConditions::resizeEvent(QResizeEvent* AEvent)
{
    TFrameDetail::resizeEvent(AEvent);
    // For example, 901 wide gives 450.5, rounded to 451. Both halves get this width; ShowRules
    // shows only one of them at a time.
    const int half = int(std::lround(width() / 2.0));
    lConditions->setFixedWidth(half);
    lSearchProducts->setFixedWidth(half);
}

bool TFrameCollectionConditions::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // A true result from SearchKeyDown consumes the key; a false result lets the edit handle it.
    if (AWatched == edtSearch && AEvent->type() == QEvent::KeyPress)
        return SearchKeyDown(static_cast<QKeyEvent*>(AEvent)->key());
    return TFrameDetail::eventFilter(AWatched, AEvent);
}

bool TFrameCollectionConditions::SearchKeyDown(int AKey)
{
    switch (AKey) {
    case Qt::Key_Backspace:
        // Backspace clears the results but returns false, so the edit still deletes the character.
        lbSearchProducts->clear();
        return false;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
        TBindSourceDB* bindSource = BindSourceDB();
        // An inactive or empty data set sends an empty id with the search.
        TDataSet* row = bindSource ? bindSource->DataSet() : nullptr;
        const QString id = row && row->Active() && !row->IsEmpty()
            ? row->FieldByName(CCollectionIDField).AsString()
            : QString();
        FViewModel->SearchProducts(id, edtSearch->text());
        // The Return key is consumed, so the edit does nothing more with it.
        return true;
    }
    case Qt::Key_Escape:
        edtSearch->clear();
        lbSearchProducts->clear();
        return true;
    default:
        return false;
    }
}

void TFrameCollectionConditions::ClearRules()
{
    const QList<TConditionRules*> rules = Rules();
    // Rules() returns a list taken before the loop, so deleting rows does not disturb it; deleting
    // a widget also takes it off its layout.
    for (auto it = rules.crbegin(); it != rules.crend(); ++it)
        delete *it;
}

void TFrameCollectionConditions::ShowRules()
{
    const TShopifyRuleSet& ruleSet = FViewModel->GetRuleSet();
    // Exactly one of the two halves is shown: the rules when there are some, the search otherwise.
    lConditions->setVisible(ruleSet.HasRules());
    lSearchProducts->setVisible(!ruleSet.HasRules());
    if (!ruleSet.HasRules())
        return;
    // FAppliedDisjunctively set means "any condition"; clear means "all conditions".
    rbAllConditions->setChecked(!ruleSet.FAppliedDisjunctively);
    rbAnyCondition->setChecked(ruleSet.FAppliedDisjunctively);
    QWidget* content = sbConditions->widget();
    for (const std::unique_ptr<TShopifyRules>& rule : ruleSet.Rules()) {
        auto* row = new TConditionRules(content);
        // The new row is already a child of content, so the count includes it: the first row is
        // named "ConditionRules1".
        row->setObjectName(u"ConditionRules%1"_s.arg(Rules().size()));
        row->SelectColumn(rule->FColumn);
        row->SelectRelation(rule->FRelation);
        row->SetCondition(rule->FCondition);
        content->layout()->addWidget(row);
        // Rows made after the content is on screen stay hidden unless they are shown.
        row->show();
    }
}

TShopifyListBoxItemWithImage* TFrameCollectionConditions::AddProduct(QListWidget* AList,
                                                                     const QString& AID,
                                                                     const QString& AImage,
                                                                     const QString& ATitle,
                                                                     const QString& AStatus)
{
    auto* row = new QListWidgetItem(AList);
    // The width hint is 0, so the list gives the width; only the height is set.
    row->setSizeHint(QSize(0, CListItemHeight));
    auto* item = new TShopifyListBoxItemWithImage;
    item->SetID(AID);
    item->SetImageFileName(AImage);
    item->SetText(ATitle);
    item->SetDetail(AStatus);
    AList->setItemWidget(row, item);
    // The image is asked for by list and id. The answer comes back as CImageLoaded, and the list
    // passed as sender tells UpdateProductImage which list to update.
    FViewModel->RefreshImage(
        TImageLoadInfo::Create(AList, AID, TUtils::Url2FileName(AImage), AImage));
    return item;
}

void TFrameCollectionConditions::ShowProducts()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The guards restore the cursor and turn painting back on whatever way the method ends.
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    lbData->setUpdatesEnabled(false);
    const auto enableUpdates = qScopeGuard([this] { lbData->setUpdatesEnabled(true); });

    lbData->clear();
    const TFDMemTable& products = FViewModel->GetProductsDS();
    // Field indexes are looked up once, before the loop over the records.
    const auto field = [&products](const QString& AName) {
        return products.FieldByName(AName).Index();
    };
    const int id = field(u"id"_s);
    const int image = field(u"featuredImage"_s);
    const int title = field(u"title"_s);
    const int status = field(u"status"_s);
    // Each record in the products data set becomes one item, in record order.
    for (int row = 0; row < products.RecordCount(); ++row)
        AddProduct(lbData, products.RecordValue(row, id).toString(),
                   products.RecordValue(row, image).toString(),
                   products.RecordValue(row, title).toString(),
                   products.RecordValue(row, status).toString());
}

void TFrameCollectionConditions::ShowSearchResults()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restoreCursor = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    lbSearchProducts->setUpdatesEnabled(false);
    const auto enableUpdates = qScopeGuard([this] { lbSearchProducts->setUpdatesEnabled(true); });

    lbSearchProducts->clear();
    // The results are built in the same way as the products, one item per product found.
    for (const std::unique_ptr<TShopifyProduct>& product : FViewModel->GetQueryProducts())
        AddProduct(lbSearchProducts, product->FID, product->FeaturedImageFileName(),
                   product->FTitle, product->FStatus);
}

void TFrameCollectionConditions::UpdateProductImage(const TImageLoadInfo& AInfo)
{
    if (AInfo.IsEmpty())
        return;
    // An image sent for any other list is ignored.
    QListWidget* list = AInfo.FSender == lbData ? lbData
        : AInfo.FSender == lbSearchProducts     ? lbSearchProducts
                                                : nullptr;
    if (!list)
        return;
    list->setUpdatesEnabled(false);
    const auto enableUpdates = qScopeGuard([list] { list->setUpdatesEnabled(true); });
    for (int row = 0; row < list->count(); ++row) {
        TShopifyListBoxItemWithImage* item = Item(list, row);
        // Only the first item with the matching id gets the file; the return stops the search.
        if (item && item->ID() == AInfo.FId) {
            item->SetImageFileName(AInfo.FFileName);
            return;
        }
    }
}
