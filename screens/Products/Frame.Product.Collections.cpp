/*
 * Shows the collections of the current product as a list with one row per collection, plus an
 * autocomplete edit above it that adds the product to a manual collection. DoUpdateView hands
 * "ProductID" to the frame's view model. Its CViewDataChanged message rebuilds the rows from the
 * view table's "id" and "title" fields, and the edit and change messages also go on to the parent
 * view model. Choosing a title looks up its id in the manual collections model, adds a row and
 * tells the view model. A row's delete button takes the id out of the view model and drops the
 * row. The edit's candidate titles come from that model whenever TMessageCollectionsManualRefresh
 * arrives.
 */
#include "Frame.Product.Collections.h"

#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Edit.Autocomplete.h"
#include "Qz.FMX.Style.Path.h"
#include "Qz.PathIcons.h"
#include "Qz.SysUtils.h"
#include "Shopify.Messaging.h"
#include "Shopify.Model.Collection.Manual.h"
#include "Shopify.StoreScreen.Helpers.h"
#include "Shopify.ViewModel.Product.Collections.h"

#include <QtWidgets/QApplication>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

const QString CCollectionDeletePart = u"button_delete"_s;
const QString CCollectionIconRoomPart = u"lImgPath"_s;
const QString CCollectionItemStyle = u"list.item.data"_s;

constexpr int CCollectionIconSize = 16;

} // namespace

// ---------------------------------------------------------------------------
// TListBoxItemCollection

TListBoxItemCollection::TListBoxItemCollection(QWidget* AParent)
    : TQzListBoxItem(AParent)
{
    // Every collection row has the same height, CHeight (36).
    SetItemHeight(CHeight);
    SetStyleLookup(CCollectionItemStyle);
}

QAbstractButton* TListBoxItemCollection::DeleteButton() const
{
    // The button is found by the name BuildStyle gives it, so it can only be found after a style
    // has been built.
    return FindStyleResource<QAbstractButton>(CCollectionDeletePart);
}

void TListBoxItemCollection::BuildStyle()
{
    TQzListBoxItem::BuildStyle();
    // Collection rows carry no icon, so the inherited icon place is hidden and takes no room.
    if (QWidget* room = FindStyleResource(CCollectionIconRoomPart))
        room->hide();
    // Each style build makes its own delete button under the name DeleteButton looks for. The
    // connection to it is made again through applyStyleLookup.
    auto* remove = new QToolButton(this);
    remove->setObjectName(CCollectionDeletePart);
    remove->setFixedSize(CButtonSize, CButtonSize);
    remove->setFocusPolicy(Qt::NoFocus);
    remove->setCursor(Qt::PointingHandCursor);
    TControlHelper::HSetStyleLookup(remove, u"button.delete"_s);
    auto* icon = new TStylePath(u"ImgPath"_s, remove);
    icon->SetData(PathIcons().GetPathData(u"path_delete"_s));
    // Centres the 16 wide icon in the 28 wide button: (28 - 16) / 2 = 6 on each side.
    icon->setGeometry((CButtonSize - CCollectionIconSize) / 2,
                      (CButtonSize - CCollectionIconSize) / 2, CCollectionIconSize,
                      CCollectionIconSize);
    layout()->addWidget(remove);
    remove->show();
    AddStylePart(remove);
    AddStylePart(icon);
}

// ---------------------------------------------------------------------------
// TFrameProductCollections

TFrameProductCollections::TFrameProductCollections(QWidget* AOwner)
    : TFrameBase(AOwner)
    , FViewModel(TViewModel::Create<TViewModelProductCollections>())
{
    // Assumes lClient's layout is a QVBoxLayout. The spacing of 10 separates the search edit from
    // the list.
    auto* layout = static_cast<QVBoxLayout*>(lClient->layout());
    layout->setSpacing(CSearchMarginBottom);
    edtSearchCollection = new TStyledAutocompleteEdit(lClient);
    edtSearchCollection->setObjectName(u"edtSearchCollection"_s);
    edtSearchCollection->setFixedHeight(CSearchHeight);
    edtSearchCollection->setPlaceholderText(tr("Search for collections"));
    // The edit calls back through the function stored under "on_select_item". The function
    // captures this frame.
    edtSearchCollection->SetData(u"on_select_item"_s,
                                 QVariant::fromValue(TStyledAutocompleteEdit::TNotifyEvent(
                                     [this](QObject* ASender) { OnSelectItem(ASender); })));
    layout->addWidget(edtSearchCollection);

    pnlClient = new QWidget(lClient);
    pnlClient->setObjectName(u"pnlClient"_s);
    pnlClient->setAttribute(Qt::WA_StyledBackground);
    auto* client = new QVBoxLayout(pnlClient);
    // A one-pixel margin keeps the list inside the styled panel's border.
    client->setContentsMargins(1, 1, 1, 1);
    lbData = new QListWidget(pnlClient);
    lbData->setObjectName(u"lbData"_s);
    client->addWidget(lbData);
    // Stretch 1 lets the list take all the height the search edit leaves.
    layout->addWidget(pnlClient, 1);

    // The same listener is unsubscribed in the destructor, so no message reaches a destroyed
    // frame.
    FViewModel->Subscribe(
        TQzMessageListenerEvent(this, &TFrameProductCollections::OnViewModelMessaging));
    // The subscription id is kept because the destructor needs it. The handler captures this frame
    // and must not outlive it.
    FCollectionsSubscription
        = TMessageManager::DefaultManager().SubscribeToMessage<TMessageCollectionsManualRefresh>(
            [this](const TMessageCollectionsManualRefresh&) { UpdateLookupList(); });
}

TFrameProductCollections::~TFrameProductCollections()
{
    TMessageManager::DefaultManager().Unsubscribe<TMessageCollectionsManualRefresh>(
        FCollectionsSubscription);
    FViewModel->UnSubscribe(
        TQzMessageListenerEvent(this, &TFrameProductCollections::OnViewModelMessaging));
}

TViewModel* TFrameProductCollections::GetViewModel() const
{
    return FViewModel.get();
}

QString TFrameProductCollections::GetTitle() const
{
    return tr("Collections");
}

QString TFrameProductCollections::GetImageName() const
{
    return u"collactions"_s;
}

TListBoxItemCollection* TFrameProductCollections::Item(int ARow) const
{
    return qobject_cast<TListBoxItemCollection*>(lbData->itemWidget(lbData->item(ARow)));
}

void TFrameProductCollections::InitStyleLookups()
{
    TFrameBase::InitStyleLookups();
    TControlHelper::HSetStyleLookup(pnlClient, u"container.style"_s);
    TControlHelper::HSetStyleLookup(lbData, u"list.box.data"_s);
}

void TFrameProductCollections::DoUpdateView(const TModelArgs& AArgs)
{
    TFrameBase::DoUpdateView(AArgs);
    // When the arguments name no product record, the view model is emptied. Otherwise it is
    // refreshed with the full arguments, "ReloadData" included.
    if (TStoreScreenHelper::HNamesNoRecord(AArgs, TModelArgNames::ProductID))
        FViewModel->ClearRecord();
    else
        FViewModel->Refresh(AArgs);
}

void TFrameProductCollections::OnViewModelMessaging(TQzMessageID AMsgID, const TMessageBase* AData)
{
    // CViewDataChanged is handled only here and never reaches the base.
    if (AMsgID == TViewModelMessages::CViewDataChanged) {
        ShowCollections();
        return;
    }
    TFrameBase::OnViewModelMessaging(AMsgID, AData);
    // The base handles the message first. Only CEditBegan and CChangesDone then go on, and only
    // when there is a parent view model.
    if ((AMsgID == TViewModelMessages::CEditBegan || AMsgID == TViewModelMessages::CChangesDone)
        && ParentViewModel())
        ParentViewModel()->DoSendMessage(AMsgID, AData);
}

void TFrameProductCollections::ShowCollections()
{
    // Wait cursor on and list painting off while the rows are rebuilt. Both are restored at the
    // end.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    lbData->setUpdatesEnabled(false);
    lbData->clear();
    // Without a product there is nothing to add to a collection.
    edtSearchCollection->setEnabled(!FViewModel->ProductID().IsEmpty());
    // Field indexes are looked up once by name, then read for every record.
    const TFDMemTable& view = FViewModel->GetViewData();
    const int id = view.FieldByName(u"id"_s).Index();
    const int title = view.FieldByName(u"title"_s).Index();
    for (int row = 0; row < view.RecordCount(); ++row)
        AddCollectionItem(view.RecordValue(row, id).toString(),
                          view.RecordValue(row, title).toString());
    lbData->setUpdatesEnabled(true);
    QApplication::restoreOverrideCursor();
}

TListBoxItemCollection* TFrameProductCollections::AddCollectionItem(const QString& AID,
                                                                    const QString& ATitle)
{
    // The row appends itself to lbData as it is made.
    auto* item = new TListBoxItemCollection(lbData);
    item->SetText(ATitle);
    item->SetCollectionID(AID);
    connect(item, &TQzListBoxItem::applyStyleLookup, this,
            [this, item] { ItemApplyStyleLookup(item); });
    // The style may already be in place before the connection exists, and then the signal would
    // never come. In that case the delete button is wired at once.
    if (item->StyleState() == TStyleState::Applied)
        ItemApplyStyleLookup(item);
    return item;
}

void TFrameProductCollections::UpdateLookupList()
{
    // The model may be missing or not yet refreshed. Then the candidate list keeps what it had,
    // empty at first.
    const auto* collections = ModelFactory().GetModel<TModelCollectionManual>(false);
    if (collections && TModelStateHelper::IsRefreshed(collections->GetState()))
        edtSearchCollection->SetData(u"lookup_list"_s, collections->GetTitles());
}

void TFrameProductCollections::OnSelectItem(QObject* /*ASender*/)
{
    // Trimmed, so "  Summer " is looked up as "Summer".
    const QString title = TQzStringHelper::Trim(edtSearchCollection->text());
    const auto* collections = ModelFactory().GetModel<TModelCollectionManual>(false);
    // An empty title or a missing model gives an empty id, and then nothing is added.
    const QString id = title.isEmpty() || !collections
        ? QString()
        : QString(collections->GetManualColectionID(title));
    // Without a product there is nothing to add to a collection.
    if (!id.isEmpty() && !FViewModel->ProductID().IsEmpty()) {
        AddCollectionItem(id, title);
        FViewModel->AddCollection(id);
    }
    // Emptied in every case, whether or not a collection was added.
    edtSearchCollection->clear();
}

void TFrameProductCollections::ItemApplyStyleLookup(TListBoxItemCollection* AItem)
{
    // While no style is applied there is no button and nothing is connected.
    if (QAbstractButton* remove = AItem->DeleteButton())
        connect(remove, &QAbstractButton::clicked, this,
                [this, remove] { DeleteCollectionClick(remove); });
}

void TFrameProductCollections::DeleteCollectionClick(QObject* ASender)
{
    // Climbs the parents from the button until it reaches the row that holds it. A sender outside
    // any row is ignored.
    auto* button = qobject_cast<QAbstractButton*>(ASender);
    QObject* parent = button ? button->parent() : nullptr;
    while (parent && !qobject_cast<TListBoxItemCollection*>(parent))
        parent = parent->parent();
    auto* item = qobject_cast<TListBoxItemCollection*>(parent);
    if (!item)
        return;
    // The view model drops the collection id before the row goes away.
    FViewModel->RemoveCollection(item->CollectionID());
    // The click is still running in the row's own button: the row goes once
    // control is back in the event loop.
    item->hide();
    item->deleteLater();
    delete item->ListItem();
}
