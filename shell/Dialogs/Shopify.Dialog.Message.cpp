/*
 * Builds the message dialog on the base panel. TMessageDialogParams is a builder whose setters
 * each return a changed copy, and Setup turns one into the caption, message text, footer buttons,
 * default result and icon. The icon is a child of pnlContent and not of the layout, so PlaceIcon
 * positions it over LayoutIconArea, and the event filter repeats this whenever lClient or the icon
 * area moves or resizes. MessageDialog creates, sets up, runs and deletes one dialog per call, and
 * the confirmation helpers reduce a Yes/No answer to a bool.
 */
#include "Shopify.Dialog.Message.h"

#include "Frame.Factory.h"
#include "Qz.FMX.Controls.h"

#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpacerItem>

#include <algorithm>

// --- TMessageDialogParams ------------------------------------------------------

TMessageDialogParams TMessageDialogParams::Create(const QString& AMessage)
{
    TMessageDialogParams params;
    params.FMessage = AMessage;
    return params;
}

TMessageDialogParams TMessageDialogParams::Caption(const QString& AValue) const
{
    // Works on a copy of *this, so chained calls never change the params they start from.
    TMessageDialogParams params = *this;
    params.FCaption = AValue;
    return params;
}

TMessageDialogParams TMessageDialogParams::DialogType(TMsgDlgType AValue) const
{
    TMessageDialogParams params = *this;
    params.FDialogType = AValue;
    return params;
}

TMessageDialogParams TMessageDialogParams::DefaultButton(TMsgDlgBtn AValue) const
{
    TMessageDialogParams params = *this;
    params.FDefaultButton = AValue;
    return params;
}

TMessageDialogParams TMessageDialogParams::Buttons(std::initializer_list<TMsgDlgBtn> AValue) const
{
    return Buttons(QList<TMsgDlgBtn>(AValue));
}

TMessageDialogParams TMessageDialogParams::Buttons(const QList<TMsgDlgBtn>& AValue) const
{
    TMessageDialogParams params = *this;
    params.FButtons = AValue;
    return params;
}

TMessageDialogParams TMessageDialogParams::Buttons(const TMsgDlgButtons& AValue) const
{
    // Goes through the list overload, so a set gives its buttons in the order Members returns
    // them.
    return Buttons(AValue.Members());
}

bool TMessageDialogParams::IsEmpty() const
{
    // Empty when there is no message or no button to answer with.
    return FMessage.isEmpty() || FButtons.isEmpty();
}

// --- TAppDialogMessage ----------------------------------------------------------

TAppDialogMessage::TAppDialogMessage(QWidget* AOwner)
    : TAppDialogBase(AOwner)
{
    // Cancel is what the close cross returns.
    SetCloseResult(mrCancel);

    auto* client = new QHBoxLayout(lClient);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    LayoutIconArea = new QWidget(lClient);
    LayoutIconArea->setObjectName(QStringLiteral("LayoutIconArea"));
    // The icon area only reserves the width; FIcon is drawn over it.
    LayoutIconArea->setFixedWidth(CIconSize);
    client->addWidget(LayoutIconArea);
    FIconGap = new QSpacerItem(CIconMarginRight, 0, QSizePolicy::Fixed, QSizePolicy::Minimum);
    client->addSpacerItem(FIconGap);
    txtMessage = new QLabel(lClient);
    txtMessage->setObjectName(QStringLiteral("txtMessage"));
    txtMessage->setTextFormat(Qt::PlainText);
    txtMessage->setWordWrap(true);
    txtMessage->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    client->addWidget(txtMessage, 1);

    // A child of pnlContent rather than of lClient's layout, so its top can differ from the
    // message's and it can be raised above the other children.
    FIcon = new TQzStyledControl(pnlContent);
    FIcon->setObjectName(QStringLiteral("FIcon"));
    FIcon->setFixedSize(CIconSize, CIconSize);
    FIcon->SetStyleLookup(IconStyleLookup(TMsgDlgType::mtInformation));
    // Both are filtered, so any move or resize of either, from the layout or the panel, places the
    // icon again.
    lClient->installEventFilter(this);
    LayoutIconArea->installEventFilter(this);

    // The stretch at index 0 pushes the buttons to the right; Setup inserts after it, at index 1.
    static_cast<QHBoxLayout*>(lFooter->layout())->addStretch();
}

QString TAppDialogMessage::IconStyleLookup(TMsgDlgType AType)
{
    switch (AType) {
    case TMsgDlgType::mtWarning:
        return QStringLiteral("notification.icon.warning");
    case TMsgDlgType::mtError:
        return QStringLiteral("notification.icon.error");
    case TMsgDlgType::mtInformation:
        return QStringLiteral("notification.icon.information");
    case TMsgDlgType::mtConfirmation:
        return QStringLiteral("notification.icon.confirmation");
    case TMsgDlgType::mtCustom:
        break;
    }
    // mtCustom, and any value not listed, gives an empty lookup, which Setup treats as no icon.
    return {};
}

void TAppDialogMessage::Setup(const TMessageDialogParams& AParams)
{
    SetCaption(AParams.FCaption);
    txtMessage->setText(AParams.FMessage);

    // Last to first, each left of the ones before it: they read in the order given.
    qDeleteAll(FItems);
    FItems.clear();
    auto* footer = static_cast<QHBoxLayout*>(lFooter->layout());
    // For {Yes, No}: No goes in at 1 with a gap before it, then Yes at 1 with a gap before it,
    // giving stretch, gap, Yes, gap, No, and FItems becomes Yes, No.
    for (auto kind = AParams.FButtons.crbegin(); kind != AParams.FButtons.crend(); ++kind) {
        const TModalResult result = TMsgDlgBtnHelper::ModalResult(*kind);
        const QString caption = TMsgDlgBtnHelper::StandardCaption(*kind);
        auto* button = new QPushButton(caption, lFooter);
        // The result is stored on the button so InitialFocus can find the default one.
        button->setProperty(CModalResultProperty, result);
        // Ampersands and spaces are removed, e.g. a caption "&Yes to All" gives the name
        // btnYestoAll.
        button->setObjectName(QStringLiteral("btn") + QString(caption).remove(u'&').remove(u' '));
        button->setAutoDefault(true);
        button->setFixedHeight(CFooterHeight);
        if (TModalResultHelper::IsPositive(result))
            TControlHelper::HSetStyleLookup(button, QStringLiteral("button.green"));
        // Polished before measuring, so the font metrics are those of the applied style.
        button->ensurePolished();
        const int textWidth
            = button->fontMetrics().horizontalAdvance(QString(caption).remove(u'&'));
        // Short captions get the common minimum width; longer ones get the text plus padding.
        button->setFixedWidth(std::max(CButtonMinWidth, textWidth + CButtonTextPadding));
        connect(button, &QPushButton::clicked, this, [this, result] { SetModalResult(result); });
        footer->insertWidget(1, button);
        footer->insertSpacing(1, CButtonMarginLeft);
        FItems.prepend(button);
    }
    // A default button that is not in the list gives a result no button carries, and InitialFocus
    // then falls back to the form.
    FDefaultResult = TMsgDlgBtnHelper::ModalResult(AParams.FDefaultButton);

    const QString iconLookup = IconStyleLookup(AParams.FDialogType);
    const bool hasIcon = !iconLookup.isEmpty();
    if (hasIcon)
        FIcon->SetStyleLookup(iconLookup);
    FIcon->setVisible(hasIcon);
    LayoutIconArea->setVisible(hasIcon);
    // The gap collapses with the icon, so the message takes the full width.
    FIconGap->changeSize(hasIcon ? CIconMarginRight : 0, 0, QSizePolicy::Fixed,
                         QSizePolicy::Minimum);
    lClient->layout()->invalidate();

    // The message's own width: lClient's less the icon beside it.
    const int clientWidth = CContentWidth - 2 * CContentPadding;
    const int messageWidth = clientWidth - (hasIcon ? CIconSize + CIconMarginRight : 0);
    // heightForWidth measures the wrapped text at that width before the dialog is shown.
    const int messageHeight = txtMessage->heightForWidth(messageWidth);
    // A message at least as tall as the icon puts the icon flush with the top; a shorter message
    // moves the icon down by CIconMarginTop.
    FIconMarginTop = messageHeight >= CIconSize ? 0 : CIconMarginTop;
    // Runs after SetCaption, so a hidden caption is already left out of the height.
    SetContentHeight(messageHeight);
    PlaceIcon();
}

TModalResult TAppDialogMessage::MessageDialog(const TMessageDialogParams& AParams)
{
    // The main window owns the dialog too, and frees it should it go first.
    const QPointer<TAppDialogMessage> dialog = TViewFactory::Create<TAppDialogMessage>(nullptr);
    dialog->Setup(AParams);
    const TModalResult result = dialog->ShowModal();
    // data() is null once the dialog has been freed elsewhere, and deleting null does nothing.
    delete dialog.data();
    return result;
}

bool TAppDialogMessage::ShowConfirmation(const QString& AMessage, const QString& ACaption)
{
    // No is the default and gets the initial focus; only a positive result, here Yes, gives true.
    return TModalResultHelper::IsPositive(
        MessageDialog(TMessageDialogParams::Create(AMessage)
                          .Caption(ACaption)
                          .DialogType(TMsgDlgType::mtConfirmation)
                          .Buttons({TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo})
                          .DefaultButton(TMsgDlgBtn::mbNo)));
}

QWidget* TAppDialogMessage::InitialFocus() const
{
    // Finds the first button whose stored result equals the default result.
    const auto found = std::find_if(FItems.cbegin(), FItems.cend(), [this](QPushButton* AButton) {
        return AButton->property(CModalResultProperty).toInt() == FDefaultResult;
    });
    // Without such a button the form holds the focus, so that Escape reaches it.
    if (found == FItems.cend())
        return const_cast<TAppDialogMessage*>(this);
    return *found;
}

bool TAppDialogMessage::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if ((AWatched == lClient || AWatched == LayoutIconArea)
        && (AEvent->type() == QEvent::Move || AEvent->type() == QEvent::Resize))
        PlaceIcon();
    // Passed on to the base, so its own filtering still runs; moves and resizes are not consumed.
    return TAppDialogBase::eventFilter(AWatched, AEvent);
}

void TAppDialogMessage::PlaceIcon()
{
    // Maps the icon area's top-left, lowered by FIconMarginTop, into pnlContent, which is FIcon's
    // parent.
    const QPoint topLeft = LayoutIconArea->mapTo(pnlContent, QPoint(0, FIconMarginTop));
    FIcon->move(topLeft);
    // Raised so the icon stays above the panel's other children.
    FIcon->raise();
}

// --- TShopifyDialogServiceHelper ------------------------------------------------

bool TShopifyDialogServiceHelper::ShowConfirm(const QString& AMessage, const QString& ACaption)
{
    // An empty caption becomes "Confirm", so the caption row always shows.
    return TAppDialogMessage::ShowConfirmation(
        AMessage, ACaption.isEmpty() ? QStringLiteral("Confirm") : ACaption);
}
