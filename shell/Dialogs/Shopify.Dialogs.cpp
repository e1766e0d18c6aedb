/*
 * Builds the input dialog on TAppDialogBase. The constructor lays out the row container and the
 * footer's OK and Cancel, each button firing a QAction that sets the modal result. InputDialog
 * creates the dialog, stores the two handlers, builds one row per prompt and runs it modally.
 * BuildRows fills three parallel lists indexed by row (rows, labels, edits), which GetValue,
 * SetValue and InitialFocus read. CloseQuery decides whether a chosen result may close the dialog:
 * for OK it asks the validator, then calls the result handler.
 */
#include "Shopify.Dialogs.h"

#include "Frame.Base.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Edit.h"
#include "Qz.Notification.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <algorithm>

TAppDialogs::TAppDialogs(QWidget* AOwner)
    : TAppDialogBase(AOwner)
{
    SetCloseResult(mrClose);

    // Rows stack from the top, 16 apart, and the bottom margin equals the spacing, so the last row
    // also has 16 below it.
    auto* rows = new QVBoxLayout(lClient);
    rows->setContentsMargins(0, 0, 0, CRowMarginBottom);
    rows->setSpacing(CRowMarginBottom);
    rows->setAlignment(Qt::AlignTop);

    FActionOk = new QAction(QStringLiteral("OK"), this);
    FActionOk->setObjectName(QStringLiteral("Ok"));
    FActionOk->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
    // With this context Ctrl+Return fires OK only while the focus is inside this dialog; it goes
    // through SetModalResult, so the validator still decides.
    FActionOk->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(FActionOk);
    connect(FActionOk, &QAction::triggered, this, [this] { SetModalResult(mrOk); });
    // Cancel's action is not added to the dialog and has no shortcut: only its button triggers it.
    auto* actionCancel = new QAction(QStringLiteral("Cancel"), this);
    actionCancel->setObjectName(QStringLiteral("Cancel"));
    connect(actionCancel, &QAction::triggered, this, [this] { SetModalResult(mrCancel); });

    // The footer's layout must be a QHBoxLayout; the stretch added first pushes both buttons to
    // the right.
    auto* footer = static_cast<QHBoxLayout*>(lFooter->layout());
    footer->addStretch();
    btnOk = new QPushButton(FActionOk->text(), lFooter);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setFixedWidth(CButtonWidth);
    connect(btnOk, &QPushButton::clicked, FActionOk, &QAction::trigger);
    btnCancel = new QPushButton(actionCancel->text(), lFooter);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setFixedWidth(CButtonWidth);
    connect(btnCancel, &QPushButton::clicked, actionCancel, &QAction::trigger);
    // Each button gets 10 px of spacing to its left, so OK and Cancel sit 10 apart; autoDefault
    // lets Return click the focused button.
    for (QPushButton* button : {btnOk, btnCancel}) {
        button->setFixedHeight(CFooterHeight);
        button->setAutoDefault(true);
        footer->addSpacing(CButtonMarginLeft);
        footer->addWidget(button);
    }
}

void TAppDialogs::InitStyleLookups()
{
    TAppDialogBase::InitStyleLookups();
    // The base's lookups are applied first; only OK is green.
    TControlHelper::HSetStyleLookup(btnOk, QStringLiteral("button.green"));
}

void TAppDialogs::InputDialog(QWidget* AOwner, const QString& ACaption, const QStringList& APrompt,
                              const QStringList& AValue, TResultProc AResultProc,
                              TValidatorProc AValidatorProc)
{
    // The covered form owns the dialog too, and frees it should it go first.
    const QPointer<TAppDialogs> dialog = TViewFactory::Create<TAppDialogs>(AOwner);
    dialog->SetCaption(ACaption);
    dialog->FResultProc = std::move(AResultProc);
    dialog->FValidatorProc = std::move(AValidatorProc);
    dialog->BuildRows(APrompt, AValue);
    dialog->ShowModal();
    // If the owner freed the dialog while it was open, the QPointer is null and this delete does
    // nothing.
    delete dialog.data();
}

void TAppDialogs::BuildRows(const QStringList& APrompt, const QStringList& AValue)
{
    // Deleting a row widget also deletes its label and edit as children, so the other two lists
    // only need clearing.
    qDeleteAll(FItems);
    FItems.clear();
    FLabels.clear();
    FEdits.clear();
    int widest = 0;
    for (qsizetype index = 0; index < APrompt.size(); ++index) {
        auto* row = new QWidget(lClient);
        row->setFixedHeight(CRowHeight);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(0, 0, 0, 0);
        rowLayout->setSpacing(0);
        auto* label = new QLabel(APrompt[index], row);
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(false);
        label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
        rowLayout->addWidget(label);
        auto* edit = new TQzEdit(row);
        edit->setFixedHeight(CRowHeight);
        // AValue may be shorter than APrompt: value() gives an empty string past its end.
        edit->setText(AValue.value(index));
        rowLayout->addWidget(edit, 1);
        lClient->layout()->addWidget(row);
        // The label's natural width is read here, before any fixed width is set on it.
        widest = std::max(widest, label->sizeHint().width());
        FItems.append(row);
        FLabels.append(label);
        FEdits.append(edit);
    }
    // Every label takes the widest width plus 16: labels of 40 and 70 px both become 86, so the
    // edits start in one column.
    for (QLabel* label : std::as_const(FLabels))
        label->setFixedWidth(widest + CLabelGap);
    // 44 per row: three prompts ask for 132, no prompt for 0.
    SetContentHeight(CItemHeight * int(APrompt.size()));
}

QString TAppDialogs::GetValue(int AIndex) const
{
    return AIndex >= 0 && AIndex < FEdits.size() ? FEdits[AIndex]->text() : QString();
}

void TAppDialogs::SetValue(int AIndex, const QString& AValue)
{
    if (AIndex < 0 || AIndex >= FEdits.size())
        throw EArgumentOutOfRangeException(
            QStringLiteral("Row %1 of %2 does not exist").arg(AIndex).arg(FEdits.size()));
    FEdits[AIndex]->setText(AValue);
}

void TAppDialogs::CloseQuery(bool& ACanClose)
{
    TAppDialogBase::CloseQuery(ACanClose);
    // Only OK runs the validator and the result handler; any other result keeps ACanClose as the
    // base left it.
    if (ModalResult() != mrOk)
        return;
    QString message;
    if (FValidatorProc)
        FValidatorProc(this, ACanClose, message);
    // The result handler runs while the dialog is still open, so it can still read GetValue; a
    // refusal shows the message only when a notification center exists.
    if (ACanClose) {
        if (FResultProc)
            FResultProc(this);
    } else if (const auto center = TFrameBase::NotificationCenter()) {
        center->ShowWarning(message);
    }
}

QWidget* TAppDialogs::InitialFocus() const
{
    // With no prompts the base chooses the focus.
    if (!FEdits.isEmpty())
        return FEdits.first();
    return TAppDialogBase::InitialFocus();
}
