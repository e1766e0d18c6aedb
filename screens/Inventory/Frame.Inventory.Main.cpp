/*
 * Builds the inventory tab: a grid of the item's settings with the per-location quantity frame
 * below it, both in one scroll area. The constructor creates the inventory item view model and
 * subscribes the frame to it. InitControls adds the rows, then the quantity frame, whose parent
 * view model is the item view model. BindSource binds each row that exists to the field of its
 * key. DoUpdateView refreshes or clears the item, passes its arguments to the quantity frame, and
 * once hooks the bind source's data-change event to ItemDataChange. ItemDataChange sends only a
 * changed item id on to the quantity frame. FActiveViewID and FItemDataChangeInstalled are shared
 * by these paths and by the destructor.
 */
#include "Frame.Inventory.Main.h"

#include "Frame.Inventory.LevelLocation.h"
#include "Frame.Inventory.Quantity.h"
#include "Qz.Data.Bind.h"
#include "Qz.FMX.BindingsList.h"
#include "Qz.FMX.VerticalGrid.Properties.h"
#include "Qz.FMX.VerticalGrid.h"
#include "Shopify.StoreScreen.Helpers.h"
#include "Shopify.VerticalGrid.Properties.h"
#include "Shopify.ViewModel.InventoryItem.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QScrollArea>

using namespace Qt::StringLiterals;

namespace {

// Each key is both a grid row key and the bound field's name.
const QString CInventoryItemID = u"inventory_item_id"_s;
const QString CTracked = u"tracked"_s;
const QString CInventoryPolicy = u"inventoryPolicy"_s;
const QString CInventoryQuantity = u"inventoryQuantity"_s;

} // namespace

TFrameInventoryMain::TFrameInventoryMain(QWidget* AOwner)
    : TFrameDetail(AOwner)
    , BindingsList(new TBindingsList(this))
    , FViewModel(TViewModel::Create<TViewModelInventoryItem>())
{
    ScrollBox1 = new QScrollArea(lClient);
    ScrollBox1->setObjectName(u"ScrollBox1"_s);
    ScrollBox1->setFrameShape(QFrame::NoFrame);
    ScrollBox1->setWidgetResizable(true);
    // The content widget carries the grid and the quantity frame. Because the scroll area is
    // widget-resizable, the content tracks the viewport's width.
    auto* content = new QWidget(ScrollBox1);
    content->setObjectName(u"ScrollBox1Content"_s);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->setSpacing(0);

    vgData = TFrameInventoryLevelLocation::CreateGrid(content);
    contentLayout->addWidget(vgData);
    contentLayout->addSpacing(CGridBottomMargin);
    ScrollBox1->setWidget(content);
    lClient->layout()->addWidget(ScrollBox1);

    // The destructor unsubscribes the same frame and handler pair.
    FViewModel->Subscribe(TQzMessageListenerEvent(this, &TFrameBase::OnViewModelMessaging));
}

TFrameInventoryMain::~TFrameInventoryMain()
{
    // The quantity frame passes messages to the item view model: it goes first.
    delete FFrameQuantity;
    FViewModel->UnSubscribe(TQzMessageListenerEvent(this, &TFrameBase::OnViewModelMessaging));
    // The event is cleared only when this frame installed it, so a handler set by someone else is
    // left alone.
    if (TBindSourceDB* source = BindSourceDB(); source && FItemDataChangeInstalled)
        source->DataSource()->OnDataChange = nullptr;
}

TViewModel* TFrameInventoryMain::GetViewModel() const
{
    return FViewModel.get();
}

QString TFrameInventoryMain::GetTitle() const
{
    return tr("Quantity");
}

QString TFrameInventoryMain::GetImageName() const
{
    return u"quantity"_s;
}

void TFrameInventoryMain::OnViewModelMessaging(TQzMessageID AMsgID, const TMessageBase* AData)
{
    TFrameDetail::OnViewModelMessaging(AMsgID, AData);
    // Only these two messages go up to the parent; the base class alone handles the others.
    if (AMsgID != TViewModelMessages::CEditBegan && AMsgID != TViewModelMessages::CChangesDone)
        return;
    if (TViewModel* parent = ParentViewModel())
        parent->DoSendMessage(AMsgID, AData);
}

void TFrameInventoryMain::InitControls()
{
    TFrameDetail::InitControls();
    InitRows();
    QWidget* content = ScrollBox1->widget();
    // The quantity frame is made inside the scroll content so it scrolls with the grid. The
    // stretch added after it keeps both at the top.
    FFrameQuantity = TViewFactory::Create<TFrameInventoryQuantity>(content);
    auto* contentLayout = qobject_cast<QBoxLayout*>(content->layout());
    contentLayout->addWidget(FFrameQuantity);
    contentLayout->addStretch();
    // With this parent, the quantity frame's messages reach the item view model and, through
    // OnViewModelMessaging, this frame's parent.
    FFrameQuantity->SetParentViewModel(FViewModel.get());
    FFrameQuantity->Show();
}

void TFrameInventoryMain::InitRows()
{
    using enum TPropertyRowDescription::TFlag;
    const TPropertyRowDescription rows[] = {
        {.Key = CInventoryItemID, .Caption = QT_TR_NOOP("Inventory ID"), .Flags = StoreID},
        {.Key = CTracked,
         .Caption = QT_TR_NOOP("Track quantity"),
         .Editor = RowPropertiesClass<TVerticalGridRowCheckBoxProperties>(),
         .Value = true},
        {.Key = CInventoryPolicy,
         .Caption = QT_TR_NOOP("Out of stock"),
         .Details = QT_TR_NOOP("Continue selling when out of stock"),
         .Editor = RowPropertiesClass<TVerticalGridRowInventoryPolicyProperties>(),
         .Value = u"DENY"_s},
        // The sum of the levels, which change through their adjust popups.
        {.Key = CInventoryQuantity,
         .Caption = QT_TR_NOOP("Quantity"),
         .Editor = RowPropertiesClass<TVerticalGridRowIntEditProperties>(),
         .Value = 0,
         .Flags = ReadOnly},
    };
    TStoreScreenHelper::HAddPropertyRows(*vgData, rows, staticMetaObject.className());
}

void TFrameInventoryMain::BindSource(TBindSourceDB& ABindSource)
{
    // A key with no row, such as the ID row when IDs are hidden, gets no binding.
    for (const QString& key : {CInventoryItemID, CTracked, CInventoryPolicy, CInventoryQuantity}) {
        const TQzVerticalGridRow* row = vgData->GetRow(key);
        if (!row)
            continue;
        TBindingsListHelper::HCreateControlBind(BindingsList, key, row->GetInlineEditor(),
                                                &ABindSource);
    }
}

void TFrameInventoryMain::DoUpdateView(const TModelArgs& AArgs)
{
    bool reloadData = false;
    // A reload clears the last sent id, so the next ItemDataChange resends even the same item. For
    // example, with "A" shown, a reload empties FActiveViewID, and ItemDataChange then sees "A"
    // differ from "" and sends it.
    if (TModelParamsHelper::ParseArgsReloadData(AArgs, reloadData) && reloadData)
        FActiveViewID.clear();
    TFrameDetail::DoUpdateView(AArgs);
    if (TStoreScreenHelper::HNamesNoRecord(AArgs, TModelArgNames::InventoryID))
        FViewModel->ClearRecord();
    else
        FViewModel->Refresh(AArgs);
    FFrameQuantity->UpdateView(AArgs);
    TBindSourceDB* source = BindSourceDB();
    // The hook is installed once, and only while the event is free, so an existing handler is
    // never overwritten.
    if (!source || FItemDataChangeInstalled || source->DataSource()->OnDataChange)
        return;
    source->DataSource()->OnDataChange = [this](TDataSource&, TField*) {
        ItemDataChange();
    };
    FItemDataChangeInstalled = true;
    // Called right away, the quantity frame follows the item current now rather than waiting for
    // the next data change.
    ItemDataChange();
}

void TFrameInventoryMain::ItemDataChange()
{
    const QString id = FViewModel->GetID();
    if (id == FActiveViewID)
        return;
    FActiveViewID = id;
    // ReloadData is false because only the shown item changed.
    FFrameQuantity->UpdateView(
        {{TModelArgNames::InventoryID, id}, TModelParamsHelper::ReloadData(false)});
}
