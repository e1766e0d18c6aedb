#pragma once

// The application's message dialog: a caption, an icon by dialog type, a
// message and a row of buttons, over the dimmed main window; it returns the
// modal result of the button pressed.
//
//     if (TShopifyDialogServiceHelper::ShowConfirm(u"Delete 3 images?"_s))
//         ...
//
// TMessageDialogParams describes one dialog; its setters return a changed
// copy, so that calls chain from Create:
//
//     TAppDialogMessage::MessageDialog(TMessageDialogParams::Create(text)
//         .Caption(u"Warning"_s).DialogType(TMsgDlgType::mtWarning)
//         .Buttons({TMsgDlgBtn::mbOK}).DefaultButton(TMsgDlgBtn::mbOK));
//
// The buttons read from left to right in the order given, at the right of the
// footer, 16 apart, each as wide as its caption and 32 more (at least 65);
// those with a positive result (OK, Yes, All, Yes to all) are green. The
// focus is on the first button with the default button's result. The icon
// sits left of the message (none for mtCustom), raised 8 px beside a message
// of one line; the panel is as high as the message needs wrapped to its
// width. "X" and Escape close the dialog with mrCancel.
//
// Main thread only; the dialog runs its own loop.

#include "Qz.FMX.Dialogs.h"
#include "Qz.UITypes.h"
#include "Shopify.Dialog.Base.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <initializer_list>

class QSpacerItem;
class TQzStyledControl;

struct TMessageDialogParams
{
    TMsgDlgType FDialogType = TMsgDlgType::mtInformation;
    QString FMessage;
    QString FCaption;
    // In the order they are shown.
    QList<TMsgDlgBtn> FButtons;
    TMsgDlgBtn FDefaultButton = TMsgDlgBtn::mbCancel;

    // AMessage, information, no caption, no buttons, Cancel as the default.
    static TMessageDialogParams Create(const QString& AMessage);

    TMessageDialogParams Caption(const QString& AValue) const;
    TMessageDialogParams DialogType(TMsgDlgType AValue) const;
    TMessageDialogParams DefaultButton(TMsgDlgBtn AValue) const;
    // The buttons in the order given.
    TMessageDialogParams Buttons(std::initializer_list<TMsgDlgBtn> AValue) const;
    TMessageDialogParams Buttons(const QList<TMsgDlgBtn>& AValue) const;
    // The members of the set, in the order of TMsgDlgBtn.
    TMessageDialogParams Buttons(const TMsgDlgButtons& AValue) const;

    // No message, or no button.
    bool IsEmpty() const;
};

class TAppDialogMessage : public TAppDialogBase
{
    Q_OBJECT

public:
    static constexpr int CButtonMarginLeft = 16;
    static constexpr int CButtonMinWidth = 65;
    static constexpr int CButtonTextPadding = 32;
    static constexpr int CIconSize = 32;
    static constexpr int CIconMarginRight = 8;
    static constexpr int CIconMarginTop = -8;
    // The property of a button that holds the modal result it closes with.
    static constexpr const char* CModalResultProperty = "ModalResult";

    explicit TAppDialogMessage(QWidget* AOwner = nullptr);

    // Sets the dialog up from AParams (see above).
    void Setup(const TMessageDialogParams& AParams);

    // A new dialog over the main window, set up from AParams, shown modally,
    // then freed; the modal result of the button pressed (mrCancel for "X"
    // and Escape).
    static TModalResult MessageDialog(const TMessageDialogParams& AParams);
    // AMessage under ACaption, a confirmation, Yes then No, No the default;
    // true for Yes.
    static bool ShowConfirmation(const QString& AMessage, const QString& ACaption);

    // The icon's style lookup of a dialog type; empty for mtCustom.
    static QString IconStyleLookup(TMsgDlgType AType);

protected:
    // The first button with the default button's result; none: no button.
    QWidget* InitialFocus() const override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    // Keeps FIcon beside the message as lClient moves.
    void PlaceIcon();

    QLabel* txtMessage = nullptr;
    QWidget* LayoutIconArea = nullptr;
    // The 8 right of LayoutIconArea, gone with it.
    QSpacerItem* FIconGap = nullptr;
    // A child of pnlContent rather than of LayoutIconArea, which would cut off
    // the 8 px it rises above the message.
    TQzStyledControl* FIcon = nullptr;
    int FIconMarginTop = CIconMarginTop;
    QList<QPushButton*> FItems;
    TModalResult FDefaultResult = mrNone;
};

// The dialog service of the control kit with the application's confirmation.
class TShopifyDialogServiceHelper : public TDialogServiceHelper
{
public:
    // TAppDialogMessage::ShowConfirmation, captioned "Confirm" when ACaption
    // is empty.
    static bool ShowConfirm(const QString& AMessage, const QString& ACaption = QString());
};
