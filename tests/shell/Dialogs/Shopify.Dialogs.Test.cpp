// The application's input dialog: its rows and size, the validator and the
// result handler, and the ways it closes.

#include "../Frames/FrameTestSupport.h"
#include "QtPrinters.h"
#include "Qz.FMX.Edit.h"
#include "Qz.FMX.Style.Path.h"
#include "Qz.PathIcons.h"
#include "Qz.SysUtils.h"
#include "Shopify.Dialogs.h"
#include "TestDialogAnswerer.h"
#include "TestShots.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace FrameTest;

namespace {

// Finds a dialog's edits inside lClient, its content panel, and its buttons by object name.
class InputDialogTest : public OverlayFixture
{
protected:
    static QList<TQzEdit*> Edits(const QWidget& ADialog)
    {
        return ADialog.findChild<QWidget*>(u"lClient"_s)->findChildren<TQzEdit*>();
    }
    static QWidget* Panel(const QWidget& ADialog)
    {
        return ADialog.findChild<QWidget*>(u"pnlContent"_s);
    }
    static QPushButton* Button(const QWidget& ADialog, const QString& AName)
    {
        return ADialog.findChild<QPushButton*>(AName);
    }
};

// Refuses a name that is empty once trimmed.
void RequireName(TAppDialogs* ASender, bool& AResult, QString& AMessage)
{
    // Changes the outputs only on refusal. An accepted name leaves AResult and AMessage as the
    // dialog passed them.
    if (TQzStringHelper::Trim(ASender->GetValue(0)).isEmpty()) {
        AResult = false;
        AMessage = u"Enter a name for the connection"_s;
    }
}

} // namespace

TEST_F(InputDialogTest, RowsLineUpAndSizeThePanel)
{
    // This call passes no parent, no defaults, no handler and no validator. The dialog must open
    // with one empty, focused edit.
    TestDialogAnswerer answerer([&](QWidget& AModal) {
        auto* dialog = qobject_cast<TAppDialogs*>(&AModal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->Caption(), u"New connection"_s);
        const QList<TQzEdit*> edits = Edits(*dialog);
        ASSERT_EQ(edits.size(), 1);
        EXPECT_TRUE(edits[0]->text().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), edits[0]);
        // One row gives a 500 by 220 panel centred in the dialog.
        EXPECT_EQ(Panel(*dialog)->size(), QSize(500, 220));
        EXPECT_EQ(Panel(*dialog)->geometry().center(), dialog->rect().center());
        EXPECT_EQ(edits[0]->height(), 28);
        EXPECT_EQ(TControlHelper::HGetStyleLookup(Button(*dialog, u"btnOk"_s)), u"button.green"_s);
        EXPECT_EQ(Button(*dialog, u"btnOk"_s)->width(), 80);
        EXPECT_EQ(Button(*dialog, u"btnCancel"_s)->width(), 80);
        // The close button shows the vector cross of every close button.
        const QPushButton* close = Button(*dialog, u"btnClose"_s);
        EXPECT_TRUE(close->text().isEmpty());
        const auto* cross = close->findChild<TStylePath*>(u"ImgPath"_s);
        ASSERT_NE(cross, nullptr);
        // The cross is checked through its path data, taken from PathIcons under path_close, and
        // through an empty button text.
        EXPECT_EQ(cross->Data(), PathIcons().GetPathData(u"path_close"_s));
        EXPECT_TRUE(cross->isVisible());
        EXPECT_EQ(cross->geometry().center(), close->rect().center());
        TestShots::Write(FMain, u"dialog_input"_s);
        Button(*dialog, u"btnCancel"_s)->click();
    });
    // Blocks until the answerer presses Cancel.
    TAppDialogs::InputDialog(nullptr, u"New connection"_s, {u"Name"_s}, {}, nullptr, nullptr);
    EXPECT_TRUE(answerer.Answered());

    TestDialogAnswerer three([&](QWidget& AModal) {
        auto* dialog = qobject_cast<TAppDialogs*>(&AModal);
        const QList<TQzEdit*> edits = Edits(*dialog);
        ASSERT_EQ(edits.size(), 3);
        // Each row after the first adds 44, so three rows make 220 + 88 = 308.
        EXPECT_EQ(Panel(*dialog)->height(), 220 + 2 * 44);
        // The labels as wide as the widest and 16: the edits line up, 44 apart.
        const QList<QLabel*> labels
            = dialog->findChild<QWidget*>(u"lClient"_s)->findChildren<QLabel*>();
        // Finds the widest label hint. Every label must be that width plus 16, which puts all
        // edits at the same x.
        int widest = 0;
        for (const QLabel* label : labels)
            widest = std::max(widest, label->sizeHint().width());
        for (int row = 0; row < 3; ++row) {
            EXPECT_EQ(labels[row]->width(), widest + 16);
            EXPECT_EQ(edits[row]->mapTo(dialog, QPoint()),
                      edits[0]->mapTo(dialog, QPoint(0, 44 * row)));
        }
        // There are two defaults for three rows, so the third edit is empty. Reading a row past
        // the end, or at -1, gives an empty string.
        EXPECT_EQ(dialog->GetValue(0), u"Main"_s);
        EXPECT_EQ(dialog->GetValue(1), u"main-store"_s);
        EXPECT_EQ(dialog->GetValue(2), QString());
        EXPECT_EQ(dialog->GetValue(3), QString());
        EXPECT_EQ(dialog->GetValue(-1), QString());
        dialog->SetValue(2, u"shpat"_s);
        EXPECT_EQ(edits[2]->text(), u"shpat"_s);
        // SetValue, unlike GetValue, throws EArgumentOutOfRangeException for a row that does not
        // exist.
        EXPECT_THROW(dialog->SetValue(3, u"x"_s), EArgumentOutOfRangeException);
        TestShots::Write(FMain, u"dialog_input_three_rows"_s);
        TestDialogAnswerer::PressKey(*edits[0], Qt::Key_Escape);
    });
    // This time FMain is passed as the parent.
    TAppDialogs::InputDialog(&FMain, u"Connection"_s,
                             {u"Name"_s, u"Store name"_s, u"Access token"_s},
                             {u"Main"_s, u"main-store"_s}, nullptr, nullptr);
}

TEST_F(InputDialogTest, OnlyOkAsksTheValidatorAndOnlyAcceptedValuesReachTheHandler)
{
    // Each case types a value and leaves the dialog one way. It gives how often the handler must
    // run and which warnings must appear.
    const struct
    {
        const char* Name;
        QString Typed;
        // How the dialog is left: "ok", "ctrl+return", "cancel", "x", "escape".
        const char* Close;
        int Handled;
        QStringList Warnings;
    } cases[] = {
        {"refused, then cancelled", u"   "_s, "ok", 0, {u"Enter a name for the connection"_s}},
        {"accepted", u"Main store"_s, "ok", 1, {}},
        {"accepted by Ctrl+Return", u"Main store"_s, "ctrl+return", 1, {}},
        {"cancel", u"Main store"_s, "cancel", 0, {}},
        {"x", u"Main store"_s, "x", 0, {}},
        {"escape", u"Main store"_s, "escape", 0, {}},
        {"escape on an empty name", QString(), "escape", 0, {}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        // Clears the notices from the previous case, so each case sees only its own warnings.
        FNotifications->Notices.clear();
        int validated = 0;
        int handled = 0;
        QString handledValue;
        TestDialogAnswerer answerer([&](QWidget& AModal) {
            auto* dialog = qobject_cast<TAppDialogs*>(&AModal);
            ASSERT_NE(dialog, nullptr);
            TQzEdit* edit = Edits(*dialog).value(0);
            ASSERT_NE(edit, nullptr);
            // Replaces the default "Old name"; a null Typed leaves the edit empty.
            edit->setText(test.Typed);
            const QString close = QString::fromLatin1(test.Close);
            if (close == u"ok") {
                Button(*dialog, u"btnOk"_s)->click();
            } else if (close == u"ctrl+return") {
                QTest::keyClick(edit, Qt::Key_Return, Qt::ControlModifier);
            } else if (close == u"cancel") {
                Button(*dialog, u"btnCancel"_s)->click();
            } else if (close == u"x") {
                Button(*dialog, u"btnClose"_s)->click();
            } else {
                TestDialogAnswerer::PressKey(*edit, Qt::Key_Escape);
            }
            // In a refused case the dialog stays modal and open with no result, until Cancel is
            // pressed.
            if (!test.Warnings.isEmpty()) {
                // Refused: still open, the warning shown; then cancelled.
                EXPECT_TRUE(dialog->IsModal());
                EXPECT_TRUE(dialog->isVisible());
                EXPECT_EQ(dialog->ModalResult(), mrNone);
                Button(*dialog, u"btnCancel"_s)->click();
            }
        });
        TAppDialogs::InputDialog(
            nullptr, u"New connection"_s, {u"Name"_s}, {u"Old name"_s},
            [&](TAppDialogs* ASender) {
                ++handled;
                handledValue = ASender->GetValue(0);
                EXPECT_TRUE(ASender->isVisible()) << "the dialog is still open";
            },
            [&](TAppDialogs* ASender, bool& AResult, QString& AMessage) {
                ++validated;
                EXPECT_TRUE(AResult);
                EXPECT_TRUE(AMessage.isEmpty());
                RequireName(ASender, AResult, AMessage);
            });
        EXPECT_TRUE(answerer.Answered());
        EXPECT_EQ(handled, test.Handled);
        if (handled) {
            EXPECT_EQ(handledValue, test.Typed);
        }
        const QString close = QString::fromLatin1(test.Close);
        // Only OK and Ctrl+Return reach the validator. Cancel, X and Escape skip it, even when the
        // name is empty.
        EXPECT_EQ(validated, close == u"ok" || close == u"ctrl+return" ? 1 : 0);
        QStringList warnings;
        // Every notice must be an uncaptioned warning. Their texts are compared with the case's
        // list, in order.
        for (const TTestNotice& notice : std::as_const(FNotifications->Notices)) {
            EXPECT_EQ(notice.Kind, TMsgDlgType::mtWarning);
            EXPECT_TRUE(notice.Caption.isEmpty());
            warnings.append(notice.Text);
        }
        EXPECT_EQ(warnings, test.Warnings);
    }
}
