#pragma once

// TAppDialogs, the application's input dialog: a caption and one labelled
// edit per prompt, OK (Ctrl+Return, green) and Cancel. The settings view names
// and renames store connections with it.
//
//     TAppDialogs::InputDialog(this, u"New connection"_s, {u"Name"_s}, {},
//         [&](TAppDialogs* ADialog) { name = ADialog->GetValue(0); },
//         [](TAppDialogs* ADialog, bool& AResult, QString& AMessage) {
//             AResult = !TQzStringHelper::Trim(ADialog->GetValue(0)).isEmpty();
//             AMessage = u"Enter a name"_s;
//         });
//
// Only OK asks the validator: when it refuses, the dialog stays open and its
// message shows as a warning toast (without a title of its own); when it
// accepts, the result handler runs with the dialog, still open, then the
// dialog closes. Cancel, "X" and Escape close it and call neither.
//
// Layout: rows 28 high with 16 below each, the labels as wide as the widest
// plus 16 so that the edits line up; the panel 500 wide and as high as its
// rows (220 for one row under a caption, 44 more for each further row).
//
// Main thread only; the dialog runs its own loop, and holds the handlers only
// while it is open.

#include "Shopify.Dialog.Base.h"

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <functional>

class QAction;
class TQzEdit;

class TAppDialogs : public TAppDialogBase
{
    Q_OBJECT

public:
    // Called with the dialog when its values are accepted.
    using TResultProc = std::function<void(TAppDialogs* ASender)>;
    // AResult is true and AMessage empty on entry; false refuses the values
    // and AMessage is shown.
    using TValidatorProc
        = std::function<void(TAppDialogs* ASender, bool& AResult, QString& AMessage)>;

    static constexpr int CRowHeight = 28;
    static constexpr int CRowMarginBottom = 16;
    static constexpr int CItemHeight = CRowHeight + CRowMarginBottom;
    static constexpr int CLabelGap = 16;
    static constexpr int CButtonWidth = 80;
    static constexpr int CButtonMarginLeft = 10;

    explicit TAppDialogs(QWidget* AOwner = nullptr);

    // Shows the dialog over AOwner's form (AOwner when it is a window, else
    // the main window) with one row per prompt, AValue[i] in row i when given;
    // returns once it is closed. Values reach the caller only through
    // AResultProc.
    static void InputDialog(QWidget* AOwner, const QString& ACaption, const QStringList& APrompt,
                            const QStringList& AValue, TResultProc AResultProc,
                            TValidatorProc AValidatorProc);

    // The text of row AIndex; empty for an index outside the rows.
    QString GetValue(int AIndex) const;
    // Raises EArgumentOutOfRangeException for an index outside the rows.
    void SetValue(int AIndex, const QString& AValue);
    int RowCount() const { return int(FEdits.size()); }

protected:
    void InitStyleLookups() override;
    // OK runs the validator, then the result handler.
    void CloseQuery(bool& ACanClose) override;
    // The first edit.
    QWidget* InitialFocus() const override;

private:
    void BuildRows(const QStringList& APrompt, const QStringList& AValue);

    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QAction* FActionOk = nullptr;
    QList<QWidget*> FItems;
    QList<QLabel*> FLabels;
    QList<TQzEdit*> FEdits;
    TResultProc FResultProc;
    TValidatorProc FValidatorProc;
};
