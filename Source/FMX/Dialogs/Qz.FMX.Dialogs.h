#pragma once

// Message boxes that return only once the user has closed them: a message of
// a kind (warning, error, information, confirmation, custom) with a set of
// buttons and a default button, and the information, error, warning and
// yes/no boxes built on it. Each is a QMessageBox run with exec() over the
// active window; events, timers and queued calls keep running meanwhile.
// Main thread only.

#include "Qz.UITypes.h"

#include <QtCore/QString>

class TDialogServiceHelper
{
public:
    TDialogServiceHelper() = delete;

    // Shows AMessage with the kind's icon and title, the buttons of AButtons
    // (in their usual order) and ADefaultButton as default. The result is the
    // modal result of the button pressed (TMsgDlgBtnHelper::ModalResult);
    // mrCancel when the box was closed without one.
    static TModalResult MessageDialogSync(const QString& AMessage, TMsgDlgType ADialogType,
                                          const TMsgDlgButtons& AButtons,
                                          TMsgDlgBtn ADefaultButton);
    // Information, error or warning with an OK button.
    static void ShowInfo(const QString& AMessage);
    static void ShowError(const QString& AMessage);
    static void ShowWarning(const QString& AMessage);
    // A confirmation with Yes and No, No the default (also Escape); true for Yes.
    static bool ShowConfirm(const QString& AMessage);
};
