/*
 * Builds each message box from scratch. The dialog kind picks the icon and title. Each requested
 * button is added as a standard button or, when it has none, as a captioned accept button. A map
 * from each button widget back to its TMsgDlgBtn turns the clicked button into a modal result. The
 * info, error, warning and confirm calls all go through MessageDialogSync.
 */
#include "Qz.FMX.Dialogs.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <optional>

namespace {

// mtCustom, and any value not listed, shows no icon.
QMessageBox::Icon IconOf(TMsgDlgType AType)
{
    switch (AType) {
    case TMsgDlgType::mtWarning:
        return QMessageBox::Warning;
    case TMsgDlgType::mtError:
        return QMessageBox::Critical;
    case TMsgDlgType::mtInformation:
        return QMessageBox::Information;
    case TMsgDlgType::mtConfirmation:
        return QMessageBox::Question;
    case TMsgDlgType::mtCustom:
        break;
    }
    return QMessageBox::NoIcon;
}

// The standard button of a dialog button; none for All, which has no
// standard counterpart.
std::optional<QMessageBox::StandardButton> StandardButtonOf(TMsgDlgBtn AButton)
{
    switch (AButton) {
    case TMsgDlgBtn::mbYes:
        return QMessageBox::Yes;
    case TMsgDlgBtn::mbNo:
        return QMessageBox::No;
    case TMsgDlgBtn::mbOK:
        return QMessageBox::Ok;
    case TMsgDlgBtn::mbCancel:
        return QMessageBox::Cancel;
    case TMsgDlgBtn::mbAbort:
        return QMessageBox::Abort;
    case TMsgDlgBtn::mbRetry:
        return QMessageBox::Retry;
    case TMsgDlgBtn::mbIgnore:
        return QMessageBox::Ignore;
    case TMsgDlgBtn::mbNoToAll:
        return QMessageBox::NoToAll;
    case TMsgDlgBtn::mbYesToAll:
        return QMessageBox::YesToAll;
    case TMsgDlgBtn::mbHelp:
        return QMessageBox::Help;
    case TMsgDlgBtn::mbClose:
        return QMessageBox::Close;
    case TMsgDlgBtn::mbAll:
        break;
    }
    return std::nullopt;
}

// A kind without a title of its own falls back on the application's display name.
QString TitleOf(TMsgDlgType AType)
{
    const QString title = TMsgDlgTypeHelper::ToString(AType);
    return title.isEmpty() ? QApplication::applicationDisplayName() : title;
}

} // namespace

TModalResult TDialogServiceHelper::MessageDialogSync(const QString& AMessage,
                                                     TMsgDlgType ADialogType,
                                                     const TMsgDlgButtons& AButtons,
                                                     TMsgDlgBtn ADefaultButton)
{
    // NoButton leaves the box empty until the loop adds exactly the requested buttons; with no
    // active window the box has no parent.
    QMessageBox box(IconOf(ADialogType), TitleOf(ADialogType), AMessage, QMessageBox::NoButton,
                    QApplication::activeWindow());
    // clickedButton() gives a widget, so each added widget is mapped back to the dialog button it
    // stands for.
    QHash<QAbstractButton*, TMsgDlgBtn> buttons;
    for (const TMsgDlgBtn button : AButtons.Members()) {
        QAbstractButton* added = nullptr;
        if (const auto standard = StandardButtonOf(button))
            added = box.addButton(*standard);
        else
            added
                = box.addButton(TMsgDlgBtnHelper::StandardCaption(button), QMessageBox::AcceptRole);
        buttons.insert(added, button);
        // A default button that is not among AButtons never matches here, so this call then sets
        // no default.
        if (button == ADefaultButton)
            box.setDefaultButton(qobject_cast<QPushButton*>(added));
    }
    box.exec();
    // A box closed without any of its buttons leaves clickedButton() unmatched in the map, which
    // gives mrCancel.
    const auto pressed = buttons.constFind(box.clickedButton());
    return pressed == buttons.cend() ? mrCancel : TMsgDlgBtnHelper::ModalResult(*pressed);
}

void TDialogServiceHelper::ShowInfo(const QString& AMessage)
{
    MessageDialogSync(AMessage, TMsgDlgType::mtInformation, {TMsgDlgBtn::mbOK}, TMsgDlgBtn::mbOK);
}

void TDialogServiceHelper::ShowError(const QString& AMessage)
{
    MessageDialogSync(AMessage, TMsgDlgType::mtError, {TMsgDlgBtn::mbOK}, TMsgDlgBtn::mbOK);
}

void TDialogServiceHelper::ShowWarning(const QString& AMessage)
{
    MessageDialogSync(AMessage, TMsgDlgType::mtWarning, {TMsgDlgBtn::mbOK}, TMsgDlgBtn::mbOK);
}

bool TDialogServiceHelper::ShowConfirm(const QString& AMessage)
{
    // No is the default, so Enter alone answers No; only a modal result that IsPositive counts as
    // yes.
    return TModalResultHelper::IsPositive(MessageDialogSync(AMessage, TMsgDlgType::mtConfirmation,
                                                            {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbNo},
                                                            TMsgDlgBtn::mbNo));
}
