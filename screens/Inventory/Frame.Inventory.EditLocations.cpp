/*
 * Edits the locations where an inventory item is stocked. Each active location of the shared
 * locations view model is listed with a check box, checked when the levels view model given to
 * Init has a row for it. The starting state is kept in CTagRole, so ApplyChanges queues only the
 * rows the user changed: an activation by location id, or a deactivation by level id. Every
 * finished mutation refreshes the levels model. The frame stays subscribed to the locations model
 * for its lifetime and does not own the levels model.
 */
#include "Frame.Inventory.EditLocations.h"

#include "Qz.DB.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.ListItems.h"
#include "Qz.Variants.h"
#include "Shopify.Model.API.Inventory.h"
#include "Shopify.Model.API.h"
#include "Shopify.Model.h"
#include "Shopify.ViewModel.InventoryLevels.h"
#include "Shopify.ViewModel.Locations.h"

#include <QtCore/QPointer>
#include <QtWidgets/QLayout>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

using namespace Qt::StringLiterals;

namespace {

const QString CLevelLocationID = u"location_id"_s;

// True, with the level's id, when ALevels has a row of the location.
bool FindLevel(const TDataSet& ALevels, const QString& ALocationID, QString& ALevelID)
{
    // A closed levels dataset counts as having no level for any location.
    if (!ALevels.Active())
        return false;
    const QVariant levelID = ALevels.Lookup(CLevelLocationID, ALocationID, u"id"_s);
    // Lookup gives null or empty when no row matches, and both mean no level.
    if (VarIsNull(levelID) || VarIsEmpty(levelID))
        return false;
    ALevelID = levelID.toString();
    return true;
}

} // namespace

// ---------------------------------------------------------------------------
// TFrameInventoryEditLocations

TFrameInventoryEditLocations::TFrameInventoryEditLocations(QWidget* AOwner)
    : TFrameBase(AOwner)
    , FModelLocations(ModelFactory().GetModel<TViewModelLocations>(true))
{
    resize(CSize);
    ListBox1 = new QListWidget(lClient);
    ListBox1->setObjectName(u"ListBox1"_s);
    ListBox1->setSelectionMode(QAbstractItemView::NoSelection);
    ListBox1->setFocusPolicy(Qt::TabFocus);
    lClient->layout()->addWidget(ListBox1);
    qobject_cast<QBoxLayout*>(lClient->layout())->addSpacing(CListBottomMargin);
    lClient->layout()->addWidget(TFrameInventoryPopup::CreateFooter(lClient, btnOk, btnCancel));

    // The locations model's messages reach the frame's base handler until the destructor
    // unsubscribes the same listener.
    FModelLocations->Subscribe(TQzMessageListenerEvent(this, &TFrameBase::OnViewModelMessaging));
}

TFrameInventoryEditLocations::~TFrameInventoryEditLocations()
{
    FModelLocations->UnSubscribe(TQzMessageListenerEvent(this, &TFrameBase::OnViewModelMessaging));
}

void TFrameInventoryEditLocations::InitStyleLookups()
{
    TFrameBase::InitStyleLookups();
    TControlHelper::HSetStyleLookup(ListBox1, u"ListBoxTransparentstyle"_s);
}

void TFrameInventoryEditLocations::Init(TViewModelInventoryLevels* ALevels)
{
    FModelInventoryLevels = ALevels;
    ListBox1->clear();
    // When the locations are already loaded, the list is filled at once; otherwise a refresh is
    // asked for, and the list stays empty until the view is updated.
    if (FModelLocations->GetViewData().Active())
        UpdateView();
    else
        FModelLocations->Refresh();
}

void TFrameInventoryEditLocations::DoUpdateView(const TModelArgs& AArgs)
{
    TFrameBase::DoUpdateView(AArgs);
    // The list is rebuilt from scratch on each update, and every check the user made is lost.
    ListBox1->clear();
    TFDMemTable& locations = FModelLocations->GetViewData();
    const TDataSet* levels
        = FModelInventoryLevels ? &FModelInventoryLevels->GetViewData() : nullptr;
    TQzDataSetHelper::HIterate(locations, [this, levels](TDataSet& ALocation) {
        // Inactive locations are not listed, so they are never changed here.
        if (!ALocation.FieldByName(u"isActive"_s).AsBoolean())
            return;
        const QString locationID = ALocation.FieldByName(u"id"_s).AsString();
        QListWidgetItem* item = TListBoxHelper::HAddItem(
            ListBox1, ALocation.FieldByName(u"name"_s).AsString(), QString(), locationID);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setSizeHint(QSize(0, CItemHeight));
        QString levelID;
        // Without a levels model every location starts unchecked.
        const bool checked = levels && FindLevel(*levels, locationID, levelID);
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
        // The starting state is stored as 1 or 0, and ApplyChanges compares against it.
        item->setData(CTagRole, checked ? 1 : 0);
    });
}

void TFrameInventoryEditLocations::ApplyChanges()
{
    // Without a levels model there is nothing to compare against, so nothing is sent.
    if (!FModelInventoryLevels)
        return;
    struct TChange
    {
        QString LocationID;
        QString LevelID;
        bool Activate;
    };
    // Taken before anything is sent: queuing may wait for room, running
    // main-thread calls that fill the list or the levels again.
    const TDataSet& levels = FModelInventoryLevels->GetViewData();
    QList<TChange> changes;
    for (int row = 0; row < ListBox1->count(); ++row) {
        const QListWidgetItem* item = ListBox1->item(row);
        const bool checked = item->checkState() == Qt::Checked;
        // An unchanged row sends nothing.
        if (checked == (item->data(CTagRole).toInt() == 1))
            continue;
        TChange change {item->data(TItemRoles::TagString).toString(), QString(), checked};
        // An unchecked location needs its level id to be deactivated; when no level row is found
        // it is skipped.
        if (checked || FindLevel(levels, change.LocationID, change.LevelID))
            changes.append(change);
    }
    const TShopifyID itemID = FModelInventoryLevels->GetInventoryID();
    // The loop reads only the collected copies, so a list rebuilt while queuing does no harm. The
    // guard stops the loop once the frame has been deleted.
    const QPointer<TFrameInventoryEditLocations> alive(this);
    for (const TChange& change : std::as_const(changes)) {
        if (change.Activate)
            TModelApiMutation::Queue(
                TInventoryMutations::CActivate, itemID, TInventoryMutations::ActivateDocument(),
                TInventoryMutations::ActivateVariables(itemID, change.LocationID), FinishEvent());
        else
            TModelApiMutation::Queue(TInventoryMutations::CDeactivate, TShopifyID(),
                                     TInventoryMutations::DeactivateDocument(),
                                     TInventoryMutations::DeactivateVariables(change.LevelID),
                                     FinishEvent());
        if (!alive)
            return;
    }
}

TMutationFinishEvent TFrameInventoryEditLocations::FinishEvent()
{
    // The guarded pointer lets a mutation that finishes after the frame is gone do nothing.
    return [alive = QPointer<TFrameInventoryEditLocations>(this)](TShopifyMutation&,
                                                                  TShopifyPayload&) {
        if (alive)
            alive->MutationFinished();
    };
}

void TFrameInventoryEditLocations::MutationFinished()
{
    // Every finished mutation reloads the levels, so three changes cause three refreshes.
    if (FModelInventoryLevels)
        FModelInventoryLevels->Refresh(
            {{TModelArgNames::InventoryID, QString(FModelInventoryLevels->GetInventoryID())},
             TModelParamsHelper::ReloadData(true)});
}

// ---------------------------------------------------------------------------
// TFrameInventoryEditLocationsPopup

TFrameInventoryEditLocationsPopup::TFrameInventoryEditLocationsPopup(QWidget* AParent)
    : TFrameInventoryPopup(CSize, AParent)
{
    setObjectName(u"FFrameEditLocations"_s);
    auto* frame = TViewFactory::Create<TFrameInventoryEditLocations>(this);
    SetFrame(frame);
    frame->Show();
}

TFrameInventoryEditLocations* TFrameInventoryEditLocationsPopup::Frame() const
{
    // The cast holds because the constructor's SetFrame is always given a
    // TFrameInventoryEditLocations.
    return static_cast<TFrameInventoryEditLocations*>(TFrameInventoryPopup::Frame());
}
