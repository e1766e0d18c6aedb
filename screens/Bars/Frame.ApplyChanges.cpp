/*
 * Builds and runs a bar that offers to apply or cancel a view model's unsaved changes. The
 * constructor lays out a styled panel holding a show/hide button, an info label and Cancel and
 * Apply buttons, each of the last two wired both ways to a QAction. OnCanUpdate enables those
 * actions only while the view model has changes. It reruns on any message from the view model, on
 * show and when the view model is replaced. The show/hide button triggers whichever of collapse or
 * expand is due, and the frame's mask follows the panel, so the frame paints and takes the mouse
 * only over the panel.
 */
#include "Frame.ApplyChanges.h"

#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Style.Path.h"
#include "Shopify.FMX.Glyphs.h"
#include "Shopify.ViewModel.Interfaces.h"

#include <QtCore/QEvent>
#include <QtGui/QAction>
#include <QtGui/QRegion>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>

using namespace Qt::StringLiterals;

namespace {

// The show/hide button's style while expanded; CSpinLeft is its style while collapsed.
const QString CSpinRight = u"spinrightbutton"_s;
const QString CSpinLeft = u"spinleftbutton"_s;

TStyledButton* NewButton(const QString& AName, QWidget* AParent)
{
    auto* button = new TStyledButton(AParent);
    button->setObjectName(AName);
    // Fixed width and expanding height: the button takes the panel's full height between its
    // paddings.
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return button;
}

QAction* NewAction(const QString& AName, QObject* AParent)
{
    auto* action = new QAction(AParent);
    action->setObjectName(AName);
    return action;
}

} // namespace

TFrameApplyChanges::TFrameApplyChanges(QWidget* AOwner)
    : TFrameBase(AOwner)
{
    // Only the height is fixed here; the width is left as it was.
    resize(width(), CHeight);

    pnlBack = new TQzStyledControl(lClient);
    pnlBack->setObjectName(u"pnlBack"_s);
    // The filter watches the panel's moves and resizes so the mask can follow them.
    pnlBack->installEventFilter(this);
    auto* backLayout = new QHBoxLayout(pnlBack);
    backLayout->setContentsMargins(CPadding, CPadding, CPadding, CPadding);
    backLayout->setSpacing(CSpacing);

    btnShowHide = NewButton(u"btnShowHide"_s, pnlBack);
    btnShowHide->setFixedWidth(CShowHideWidth);
    // A speed button: it leaves the focus where it was.
    btnShowHide->setFocusPolicy(Qt::NoFocus);
    // This wrapper gives the show/hide button vertical margins only, unlike the other buttons.
    auto* showHideMargins = new QVBoxLayout;
    showHideMargins->setContentsMargins(0, CShowHideMargin, 0, CShowHideMargin);
    showHideMargins->addWidget(btnShowHide);
    txtInfo = new QLabel(CInfoText, pnlBack);
    txtInfo->setObjectName(u"txtInfo"_s);
    // Shown as plain text, never read as rich text.
    txtInfo->setTextFormat(Qt::PlainText);
    btnCancel = NewButton(u"btnCancel"_s, pnlBack);
    btnApply = NewButton(u"btnApply"_s, pnlBack);
    for (TStyledButton* button : {btnCancel, btnApply}) {
        button->setFixedWidth(CButtonWidth);
        // After each restyle, the button's icon is applied again from its tag string.
        connect(button, &TStyledButton::applyStyleLookup, this,
                [this, button] { OnButtonApplyStyleLookup(button); });
    }
    backLayout->addLayout(showHideMargins);
    backLayout->addWidget(txtInfo, 1);
    backLayout->addWidget(btnCancel);
    backLayout->addWidget(btnApply);
    lClient->layout()->addWidget(pnlBack);

    aApply = NewAction(u"aApply"_s, this);
    aCancel = NewAction(u"aCancel"_s, this);
    aExpand = NewAction(u"aExpand"_s, this);
    aCollapse = NewAction(u"aCollapse"_s, this);
    connect(aApply, &QAction::triggered, this, &TFrameApplyChanges::aApplyExecute);
    connect(aCancel, &QAction::triggered, this, &TFrameApplyChanges::aCancelExecute);
    connect(aExpand, &QAction::triggered, this, &TFrameApplyChanges::aExpandExecute);
    connect(aCollapse, &QAction::triggered, this, &TFrameApplyChanges::aCollapseExecute);
    // A click triggers the action, and the action's enabled state is copied to its button, so
    // OnCanUpdate needs to set only the actions.
    for (auto [button, action] : {std::pair {btnApply, aApply}, std::pair {btnCancel, aCancel}}) {
        connect(button, &QPushButton::clicked, action, &QAction::trigger);
        connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
    }
    // The bar starts expanded, so the first click collapses it.
    FShowHideAction = aCollapse;
    connect(btnShowHide, &QPushButton::clicked, this, [this] { FShowHideAction->trigger(); });
    // No view model is set yet, so both actions start disabled.
    OnCanUpdate();
}

TFrameApplyChanges::~TFrameApplyChanges()
{
    // Unsubscribes, so the view model no longer calls back into a frame being destroyed.
    SetViewModel(nullptr);
}

void TFrameApplyChanges::SetViewModel(IViewModelChanges* AViewModel)
{
    // The same listener is used to unsubscribe from the old view model and to subscribe to the new
    // one.
    const TQzMessageListenerEvent listener(this, &TFrameApplyChanges::ViewModelMessaging);
    if (FListener)
        FListener->UnSubscribe(listener);
    FViewModel = AViewModel;
    // A view model that is not an IQzMessageListener sends no updates; its buttons then change
    // only on DoShow or SetViewModel.
    FListener = dynamic_cast<IQzMessageListener*>(AViewModel);
    if (FListener)
        FListener->Subscribe(listener);
    OnCanUpdate();
}

bool TFrameApplyChanges::IsCollapsed() const
{
    // Collapsed means the next click will expand.
    return FShowHideAction == aExpand;
}

void TFrameApplyChanges::InitStyleLookups()
{
    TFrameBase::InitStyleLookups();
    TControlHelper::HSetStyleLookup(pnlBack, u"container.shadow"_s);
    TControlHelper::HSetStyleLookup(btnApply, u"button.green.only.icon"_s);
    TControlHelper::HSetStyleLookup(btnCancel, u"button.only.icon"_s);
    TControlHelper::HSetStyleLookup(btnShowHide, CSpinRight);
}

void TFrameApplyChanges::InitControls()
{
    TFrameBase::InitControls();
    btnApply->SetTagString(u"path_apply"_s);
    btnCancel->SetTagString(u"path_delete"_s);
    // Their styles were applied before they had a name.
    OnButtonApplyStyleLookup(btnApply);
    OnButtonApplyStyleLookup(btnCancel);
}

void TFrameApplyChanges::DoShow()
{
    TFrameBase::DoShow();
    OnCanUpdate();
}

void TFrameApplyChanges::OnButtonApplyStyleLookup(TStyledButton* ASender)
{
    // The tag string names the icon path, such as path_apply.
    TStylePathHelper::HSetPathIcon(ASender, ASender->TagString());
}

void TFrameApplyChanges::aApplyExecute()
{
    if (FViewModel)
        FViewModel->Save();
}

void TFrameApplyChanges::aCancelExecute()
{
    if (FViewModel)
        FViewModel->Cancel();
}

void TFrameApplyChanges::aCollapseExecute()
{
    pnlBack->setFixedWidth(CCollapsedWidth);
    lClient->layout()->setAlignment(pnlBack, Qt::AlignRight);
    txtInfo->hide();
    TControlHelper::HSetStyleLookup(btnShowHide, CSpinLeft);
    FShowHideAction = aExpand;
    Relayout();
}

void TFrameApplyChanges::aExpandExecute()
{
    // Collapsing fixed the width and pinned the panel to the right, so expanding clears both the
    // minimum and maximum widths and the alignment.
    pnlBack->setMinimumWidth(0);
    pnlBack->setMaximumWidth(QWIDGETSIZE_MAX);
    lClient->layout()->setAlignment(pnlBack, Qt::Alignment());
    txtInfo->show();
    TControlHelper::HSetStyleLookup(btnShowHide, CSpinRight);
    FShowHideAction = aCollapse;
    Relayout();
}

void TFrameApplyChanges::Relayout()
{
    // Both layouts are activated now, not at the next layout pass, so the new panel geometry takes
    // effect at once.
    lClient->layout()->activate();
    pnlBack->layout()->activate();
}

void TFrameApplyChanges::OnCanUpdate()
{
    // A null view model disables both actions.
    const bool enabled = FViewModel && FViewModel->HasChanges();
    aApply->setEnabled(enabled);
    aCancel->setEnabled(enabled);
}

void TFrameApplyChanges::ViewModelMessaging(TQzMessageID /*AMsgID*/, const TMessageBase* /*AData*/)
{
    // Any message counts; its id and data are ignored.
    OnCanUpdate();
}

bool TFrameApplyChanges::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    // The event is always passed on to the base class after the mask is updated.
    if (AWatched == pnlBack && (AEvent->type() == QEvent::Move || AEvent->type() == QEvent::Resize))
        UpdateMask();
    return TFrameBase::eventFilter(AWatched, AEvent);
}

void TFrameApplyChanges::resizeEvent(QResizeEvent* AEvent)
{
    TFrameBase::resizeEvent(AEvent);
    // A resize of the frame may move the panel, so the mask is taken again.
    UpdateMask();
}

void TFrameApplyChanges::UpdateMask()
{
    // For example, a panel at (600, 4) sized 80 by 40 masks the frame to that one rectangle; the
    // rest of the frame neither paints nor takes clicks.
    setMask(QRegion(QRect(pnlBack->mapTo(this, QPoint(0, 0)), pnlBack->size())));
}
