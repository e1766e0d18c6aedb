/*
 * Shows an inventory item's stock per location: an "Edit locations" button row above one location
 * frame per row of the levels view model's table. The view model made in the constructor drives
 * everything. DoUpdateView refreshes or clears it, and its CViewDataChanged and CChangesDone
 * messages both lead to RefreshLocations, which cancels an open popup, releases the old frames and
 * builds new ones. The popup is made on the first click, re-initialised with the same view model
 * on every opening, and its changes are applied from a queued slot only when it closes positively.
 * The destructor removes the popup, the frames and the subscription before the view model member
 * is destroyed.
 */
#include "Frame.Inventory.Quantity.h"

#include "Frame.Inventory.EditLocations.h"
#include "Frame.Inventory.LevelLocation.h"
#include "Qz.Classes.h"
#include "Qz.FMX.Controls.h"
#include "Qz.Logs.h"
#include "Shopify.Data.Styles.h"
#include "Shopify.StoreScreen.Helpers.h"
#include "Shopify.ViewModel.InventoryLevels.h"

#include <QtCore/QScopeGuard>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QToolButton>

using namespace Qt::StringLiterals;

TFrameInventoryQuantity::TFrameInventoryQuantity(QWidget* AOwner)
    : TFrameBase(AOwner)
    , FViewModel(TViewModel::Create<TViewModelInventoryLevels>())
{
    // A fixed vertical policy: the height comes from the content (button row plus location
    // frames), never from the space offered.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    lClient->layout()->setContentsMargins(0, CTopGap, 0, CBottomGap);

    Layout1 = new QWidget(lClient);
    Layout1->setObjectName(u"Layout1"_s);
    // 36 = the 32-high button plus the padding of 2 above and 2 below set on the next line.
    Layout1->setFixedHeight(CButtonRowHeight);
    auto* buttonLayout = new QHBoxLayout(Layout1);
    buttonLayout->setContentsMargins(0, CButtonRowPadding, 0, CButtonRowPadding);
    Button1 = new QToolButton(Layout1);
    Button1->setObjectName(u"Button1"_s);
    Button1->setText(tr("Edit locations"));
    Button1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Wider than its size when a font needs it: the text is never cut.
    Button1->setMinimumSize(CButtonSize);
    Button1->setFixedHeight(CButtonSize.height());
    // Fixed both ways, so the row's layout neither stretches nor squeezes the button.
    Button1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    buttonLayout->addWidget(Button1);
    // The stretch after the button keeps it at the row's left edge.
    buttonLayout->addStretch();
    lClient->layout()->addWidget(Layout1);

    // Removed in the destructor with a listener built the same way.
    FViewModel->Subscribe(TQzMessageListenerEvent(this, &TFrameBase::OnViewModelMessaging));
    connect(Button1, &QToolButton::clicked, this, &TFrameInventoryQuantity::Label1Click);
}

TFrameInventoryQuantity::~TFrameInventoryQuantity()
{
    // What holds the levels view model goes before it.
    delete FFrameEditLocations;
    // Takes every direct child of this type from lClient, not only those still listed in
    // FLocationFrames.
    qDeleteAll(lClient->findChildren<TFrameInventoryLevelLocation*>(Qt::FindDirectChildrenOnly));
    // Runs before FViewModel, a member, is destroyed after this body.
    FViewModel->UnSubscribe(TQzMessageListenerEvent(this, &TFrameBase::OnViewModelMessaging));
}

void TFrameInventoryQuantity::InitStyleLookups()
{
    TFrameBase::InitStyleLookups();
    TControlHelper::HSetStyleLookup(Button1, u"toolbutton"_s);
}

void TFrameInventoryQuantity::InitControls()
{
    TFrameBase::InitControls();
    // Without a styles module the button keeps no icon.
    if (const std::shared_ptr<IDataStyles> styles = DataStyles())
        Button1->setIcon(styles->GetImageList().Icon(CButtonImageIndex));
}

TViewModel* TFrameInventoryQuantity::GetViewModel() const
{
    return FViewModel.get();
}

QString TFrameInventoryQuantity::GetTitle() const
{
    return tr("Quantity");
}

QString TFrameInventoryQuantity::GetImageName() const
{
    return u"quantity"_s;
}

void TFrameInventoryQuantity::OnViewModelMessaging(TQzMessageID AMsgID, const TMessageBase* AData)
{
    switch (AMsgID) {
    case TViewModelMessages::CViewDataChanged:
        // A finished load rebuilds at once.
        RefreshLocations();
        return;
    case TViewModelMessages::CEditBegan:
    case TViewModelMessages::CChangesDone:
        // Without a parent view model the message stays here.
        if (TViewModel* parent = ParentViewModel())
            parent->DoSendMessage(AMsgID, AData);
        if (AMsgID == TViewModelMessages::CChangesDone)
            QMetaObject::invokeMethod(
                this,
                [this] {
                    try {
                        RefreshLocations();
                    } catch (const std::exception& E) {
                        Log::Exception(E, u"TFrameInventoryQuantity.RefreshLocations"_s);
                    }
                },
                Qt::QueuedConnection);
        return;
    default:
        TFrameBase::OnViewModelMessaging(AMsgID, AData);
    }
}

void TFrameInventoryQuantity::DoUpdateView(const TModelArgs& AArgs)
{
    TFrameBase::DoUpdateView(AArgs);
    // Arguments that name no inventory record clear the view model; any others refresh it.
    if (TStoreScreenHelper::HNamesNoRecord(AArgs, TModelArgNames::InventoryID))
        FViewModel->ClearRecord();
    else
        FViewModel->Refresh(AArgs);
    // Always rebuilds, so old frames go even when the table is left inactive.
    RefreshLocations();
}

QList<TFrameInventoryLevelLocation*> TFrameInventoryQuantity::LocationFrames() const
{
    QList<TFrameInventoryLevelLocation*> frames;
    for (const QPointer<TFrameInventoryLevelLocation>& frame : FLocationFrames) {
        // A null QPointer means the frame was destroyed elsewhere; it is skipped, so the result
        // can be shorter than FLocationFrames.
        if (frame)
            frames.append(frame);
    }
    return frames;
}

void TFrameInventoryQuantity::RefreshLocations()
{
    // Choices made over the levels shown so far are not applied to others.
    if (FFrameEditLocations && FFrameEditLocations->IsOpen())
        FFrameEditLocations->CloseWith(mrCancel);
    // std::as_const keeps the range loop from detaching the list.
    for (const QPointer<TFrameInventoryLevelLocation>& frame : std::as_const(FLocationFrames)) {
        if (frame)
            frame->Release();
    }
    FLocationFrames.clear();

    TFDMemTable& levels = FViewModel->GetViewData();
    // With an inactive table the old frames are gone and none are made.
    if (!levels.Active())
        return;
    levels.DisableControls();
    // Controls are re-enabled on every way out of this scope, including the break and an exception
    // from making a frame.
    const auto enableControls = qScopeGuard([&levels] { levels.EnableControls(); });
    for (levels.First(); !levels.Eof(); levels.Next()) {
        const QString locationID = levels.FieldByName(u"location_id"_s).AsString();
        // The first row without a location ends the list. For rows A, "", B only A is shown, and
        // the cursor stays on the empty row.
        if (locationID.isEmpty())
            break;
        auto* frame = TViewFactory::Create<TFrameInventoryLevelLocation>(lClient);
        FLocationFrames.append(frame);
        // The tag holds the raw id; the object name holds its normalised form.
        frame->SetTagString(locationID);
        frame->setObjectName(TComponentNameHelper::Normalize(locationID));
        lClient->layout()->addWidget(frame);
        frame->RefreshLocationsControls();
        frame->Show();
    }
}

void TFrameInventoryQuantity::Label1Click()
{
    // Made once and parented to this frame, so one popup serves every opening.
    if (!FFrameEditLocations) {
        FFrameEditLocations = new TFrameInventoryEditLocationsPopup(this);
        FFrameEditLocations->SetPlacement(TQzPopup::TPlacement::Bottom);
        // Queued, so that the changes are sent after the popup's own
        // handlers have returned.
        connect(FFrameEditLocations, &TQzPopup::closed, this,
                &TFrameInventoryQuantity::EditLocationsClosed, Qt::QueuedConnection);
    }
    // Re-initialised on each opening, so it shows the levels as they are now.
    FFrameEditLocations->Frame()->Init(FViewModel.get());
    FFrameEditLocations->SetPlacementTarget(Button1);
    FFrameEditLocations->Open();
}

void TFrameInventoryQuantity::EditLocationsClosed()
{
    // A Cancel close, including the one RefreshLocations forces, applies nothing.
    if (!FFrameEditLocations || !TModalResultHelper::IsPositive(FFrameEditLocations->ModalResult()))
        return;
    try {
        FFrameEditLocations->Frame()->ApplyChanges();
    } catch (const std::exception& E) {
        Log::Exception(E, u"TFrameInventoryQuantity.EditLocationsClosed"_s);
    }
}
