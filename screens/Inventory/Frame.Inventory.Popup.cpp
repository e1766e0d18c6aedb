/*
 * Base popup that holds one frame and closes with a modal result. The constructor fixes the size
 * and adds a vertical layout with CFrameMargin. SetFrame puts the frame into that layout.
 * CreateFooter's buttons find their enclosing popup only when clicked, so a footer can be made
 * before it is placed. Open clears the result; CloseWith sets it before closing, so handlers of
 * closed() can read it. Apply closes only when the virtual CanApply agrees.
 */
#include "Frame.Inventory.Popup.h"

#include "Frame.Base.h"

#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>

#include <utility>

using namespace Qt::StringLiterals;

namespace {

QPushButton* NewButton(const QString& AName, const QString& AText, QWidget* AParent)
{
    auto* button = new QPushButton(AText, AParent);
    button->setObjectName(AName);
    button->setFixedSize(TFrameInventoryPopup::CButtonSize);
    return button;
}

} // namespace

TFrameInventoryPopup::TFrameInventoryPopup(const QSize& ASize, QWidget* AParent)
    : TQzPopup(AParent)
{
    SetStyleLookup(CStyleLookup);
    setFixedSize(ASize);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(CFrameMargin, CFrameMargin, CFrameMargin, CFrameMargin);
    layout->setSpacing(0);
}

TFrameInventoryPopup* TFrameInventoryPopup::Of(const QWidget* AWidget)
{
    // The search starts at AWidget's parent, so a popup passed in itself is not found; a null
    // AWidget gives null.
    for (QWidget* widget = AWidget ? AWidget->parentWidget() : nullptr; widget;
         widget = widget->parentWidget()) {
        if (auto* popup = qobject_cast<TFrameInventoryPopup*>(widget))
            return popup;
    }
    return nullptr;
}

QWidget* TFrameInventoryPopup::CreateFooter(QWidget* AParent, QPushButton*& AOk,
                                            QPushButton*& ACancel)
{
    auto* footer = new QWidget(AParent);
    footer->setObjectName(u"lFooter"_s);
    footer->setFixedHeight(CButtonSize.height());
    auto* layout = new QHBoxLayout(footer);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(CButtonMargin);
    layout->addStretch();
    AOk = NewButton(u"btnOk"_s, tr("Apply"), footer);
    layout->addWidget(AOk);
    ACancel = NewButton(u"btnCancel"_s, tr("Cancel"), footer);
    layout->addWidget(ACancel);
    // With the footer as the context object, each connection goes away with the footer, and the
    // popup is looked up when the button is clicked.
    connect(AOk, &QPushButton::clicked, footer, [footer] {
        if (TFrameInventoryPopup* popup = Of(footer))
            popup->Apply();
    });
    connect(ACancel, &QPushButton::clicked, footer, [footer] {
        if (TFrameInventoryPopup* popup = Of(footer))
            popup->CloseWith(mrCancel);
    });
    return footer;
}

void TFrameInventoryPopup::Open()
{
    // Cleared so that a close by Escape or an outside click reads mrNone, not the last opening's
    // result.
    FModalResult = mrNone;
    Popup();
}

void TFrameInventoryPopup::CloseWith(TModalResult AValue)
{
    // Set before ClosePopup, so that anything closing triggers already sees the new result.
    FModalResult = AValue;
    ClosePopup();
}

void TFrameInventoryPopup::Apply()
{
    if (CanApply())
        CloseWith(mrOk);
}

bool TFrameInventoryPopup::CanApply()
{
    return true;
}

void TFrameInventoryPopup::SetFrame(TFrameBase* AFrame)
{
    FFrame = AFrame;
    // This is the QVBoxLayout made in the constructor, so the frame fills the popup inside its
    // margin.
    layout()->addWidget(AFrame);
}
