/*
 * Builds the modal form's two-level frame: lContent, placed by the caller and carrying the drop
 * shadow, holds pnlContent, which holds the content frame 20 px inside. SetContent places and
 * shows them; the destructor detaches the frame so deleting the form does not delete it;
 * ShowDialog creates, runs and frees the form.
 */
#include "Form.Modal.h"

#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Forms.h"

#include <QtWidgets/QBoxLayout>

#include <memory>

TFormModal::TFormModal(QWidget* AOwner)
    : TFormOverlay(AOwner)
{
    lContent = new QWidget(this);
    lContent->setObjectName(QStringLiteral("lContent"));
    auto* contentLayout = new QVBoxLayout(lContent);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    pnlContent = new TQzStyledControl(lContent);
    pnlContent->setObjectName(QStringLiteral("pnlContent"));
    contentLayout->addWidget(pnlContent);
    auto* panelLayout = new QVBoxLayout(pnlContent);
    panelLayout->setContentsMargins(CContentPadding, CContentPadding, CContentPadding,
                                    CContentPadding);
    // The panel fills lContent, which would cut its shadow off: the shadow
    // is lContent's.
    TFormHelper::HSetDropShadowStyle(lContent);
    // Hidden until SetContent receives a frame, so a form without one shows no panel.
    lContent->hide();
}

TFormModal::~TFormModal()
{
    // FContent is a QPointer, so a frame freed earlier is skipped; removing the parent keeps the
    // form's child deletion from freeing the caller's frame.
    if (FContent)
        FContent->setParent(nullptr);
}

void TFormModal::InitStyleLookups()
{
    TFormOverlay::InitStyleLookups();
    TControlHelper::HSetStyleLookup(pnlContent, QStringLiteral("container.shadow"));
}

void TFormModal::SetContent(TFrameBase* AContent, const QSize& ASize, const QPoint& ATopLeft)
{
    if (!AContent)
        return;
    FContent = AContent;
    lContent->setGeometry(QRect(ATopLeft, ASize));
    lContent->show();
    pnlContent->layout()->addWidget(AContent);
    AContent->Show();
}

TModalResult TFormModal::ShowDialog(QWidget* AOwner, TFrameBase* AContent, const QSize& ASize,
                                    const QPoint& ATopLeft)
{
    // The covered form owns the form too, and frees it should it go first.
    const QPointer<TFormModal> form = TViewFactory::Create<TFormModal>(AOwner);
    form->SetContent(AContent, ASize, ATopLeft);
    const TModalResult result = form->ShowModal();
    // If the owner freed the form while it ran, the QPointer is null and this delete does nothing.
    delete form.data();
    return result;
}

TModalResult TFormModal::ShowDialog(QWidget* AOwner, const TFrameViewClass& AContentClass,
                                    const QPoint& ATopLeft)
{
    // The unique_ptr frees the frame after the form, which has already given it back; a null frame
    // is ignored by SetContent.
    const std::unique_ptr<TFrameBase> content(AContentClass.Create());
    return ShowDialog(AOwner, content.get(), content ? content->size() : QSize(), ATopLeft);
}
