// The application's message dialog and its confirmation: captions, buttons
// and their order, look and results, focus, icon and height.

#include "../Frames/FrameTestSupport.h"
#include "QtPrinters.h"
#include "Shopify.Dialog.Message.h"
#include "TestDialogAnswerer.h"
#include "TestShots.h"

#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace FrameTest;

namespace {

// Builds message dialogs over the fixture's main window FMain and reads their footer buttons,
// captions and style lookups.
class MessageDialogTest : public OverlayFixture
{
protected:
    // A dialog set up from AParams over the main window, not shown modally.
    std::unique_ptr<TAppDialogMessage> Dialog(const TMessageDialogParams& AParams)
    {
        // The dialog comes from TViewFactory and is owned by the returned pointer. show() is not
        // modal, so a test can inspect the dialog without an answerer.
        std::unique_ptr<TAppDialogMessage> dialog(TViewFactory::Create<TAppDialogMessage>());
        dialog->Setup(AParams);
        dialog->show();
        return dialog;
    }

    // The footer's buttons from left to right.
    static QList<QPushButton*> Buttons(const QWidget& ADialog)
    {
        // Child order need not match the layout, so the footer's buttons are sorted by x to read
        // them left to right.
        QList<QPushButton*> buttons
            = ADialog.findChild<QWidget*>(u"lFooter"_s)->findChildren<QPushButton*>();
        std::sort(buttons.begin(), buttons.end(),
                  [](const QPushButton* A, const QPushButton* B) { return A->x() < B->x(); });
        return buttons;
    }

    static QStringList Captions(const QList<QPushButton*>& AButtons)
    {
        QStringList captions;
        for (const QPushButton* button : AButtons)
            captions.append(button->text());
        return captions;
    }

    static QString Lookup(const QWidget* AWidget)
    {
        // The style lookup name the tests compare, such as button.green.
        return TControlHelper::HGetStyleLookup(AWidget);
    }
};

} // namespace

TEST_F(MessageDialogTest, ConfirmAsksYesOrNoWithNoTheDefault)
{
    // Each case closes the confirmation one way: by X, by Yes, by No or by Escape. Only Yes gives
    // true.
    const struct
    {
        const char* Answer;
        bool Result;
    } cases[] = {{"X", false}, {"Yes", true}, {"No", false}, {"Escape", false}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Answer);
        const QString answer = QString::fromLatin1(test.Answer);
        // The answerer's callback runs on the modal dialog while ShowConfirm blocks. It checks the
        // layout, then closes the dialog the case's way.
        TestDialogAnswerer answerer([&](QWidget& AModal) {
            auto* dialog = qobject_cast<TAppDialogMessage*>(&AModal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->parentWidget(), &FMain);
            EXPECT_EQ(dialog->Caption(), u"Confirm"_s);
            EXPECT_EQ(Lookup(dialog->findChild<QWidget*>(u"FIcon"_s)),
                      u"notification.icon.confirmation"_s);
            EXPECT_EQ(dialog->findChild<QLabel*>(u"txtMessage"_s)->text(),
                      u"Delete the 3 selected images?"_s);
            const QList<QPushButton*> buttons = Buttons(*dialog);
            ASSERT_EQ(Captions(buttons), QStringList({u"Yes"_s, u"No"_s}));
            // Yes, on the left, is green, while focus sits on No.
            EXPECT_EQ(Lookup(buttons[0]), u"button.green"_s);
            EXPECT_NE(Lookup(buttons[1]), u"button.green"_s);
            EXPECT_EQ(QApplication::focusWidget(), buttons[1]);
            if (answer == u"X") {
                // The screenshot is written only in the X case.
                TestShots::Write(FMain, u"dialog_confirm"_s);
                dialog->findChild<QPushButton*>(u"btnClose"_s)->click();
            } else if (answer == u"Escape") {
                TestDialogAnswerer::PressKey(*QApplication::focusWidget(), Qt::Key_Escape);
            } else {
                // Yes is the left button and No is the right one.
                buttons[answer == u"Yes" ? 0 : 1]->click();
            }
        });
        EXPECT_EQ(TShopifyDialogServiceHelper::ShowConfirm(u"Delete the 3 selected images?"_s),
                  test.Result);
        // Answered shows the callback ran, so the result came from a dialog that really opened.
        EXPECT_TRUE(answerer.Answered());
    }
    // A caption of its own stays.
    TestDialogAnswerer answerer([&](QWidget& AModal) {
        EXPECT_EQ(qobject_cast<TAppDialogMessage*>(&AModal)->Caption(), u"Delete images"_s);
        // Return presses the focused button, No.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    });
    // With a caption of its own the answer is still false, because Return presses the focused No.
    EXPECT_FALSE(TShopifyDialogServiceHelper::ShowConfirm(u"Delete?"_s, u"Delete images"_s));
}

TEST_F(MessageDialogTest, ButtonsReadInTheOrderGivenWithTheirResults)
{
    using enum TMsgDlgBtn;
    // Each case gives the buttons either as an ordered list or as a TMsgDlgButtons set. A set
    // reads in declaration order, so {mbClose, mbNo, mbYes} shows Yes, No, Close. The expected
    // captions, modal results and green flags are listed left to right. The green button is not
    // always the first; here it is OK, Yes, All or Yes to All.
    const struct
    {
        const char* Name;
        TMessageDialogParams Params;
        QStringList Captions;
        QList<TModalResult> Results;
        QList<bool> Green;
    } cases[] = {
        {"array",
         TMessageDialogParams::Create(u"x"_s).Buttons({mbOK, mbCancel}),
         {u"OK"_s, u"Cancel"_s},
         {mrOk, mrCancel},
         {true, false}},
        {"array kept as given",
         TMessageDialogParams::Create(u"x"_s).Buttons({mbCancel, mbOK}),
         {u"Cancel"_s, u"OK"_s},
         {mrCancel, mrOk},
         {false, true}},
        {"set in declaration order",
         TMessageDialogParams::Create(u"x"_s).Buttons(TMsgDlgButtons {mbClose, mbNo, mbYes}),
         {u"Yes"_s, u"No"_s, u"Close"_s},
         {mrYes, mrNo, mrClose},
         {true, false, false}},
        {"abort, retry, ignore, all",
         TMessageDialogParams::Create(u"x"_s).Buttons({mbAbort, mbRetry, mbIgnore, mbAll}),
         {u"Abort"_s, u"Retry"_s, u"Ignore"_s, u"All"_s},
         {mrAbort, mrRetry, mrIgnore, mrAll},
         {false, false, false, true}},
        {"to all, help",
         TMessageDialogParams::Create(u"x"_s).Buttons({mbNoToAll, mbYesToAll, mbHelp}),
         {u"No to All"_s, u"Yes to &All"_s, u"Help"_s},
         {mrNoToAll, mrYesToAll, mrNone},
         {false, true, false}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.Name);
        // Each dialog is deleted at the end of its iteration.
        const auto dialog = Dialog(test.Params);
        const QList<QPushButton*> buttons = Buttons(*dialog);
        ASSERT_EQ(Captions(buttons), test.Captions);
        for (qsizetype index = 0; index < buttons.size(); ++index) {
            const QPushButton* button = buttons[index];
            // Each button stores its modal result under CModalResultProperty; Help carries mrNone.
            EXPECT_EQ(button->property(TAppDialogMessage::CModalResultProperty).toInt(),
                      test.Results[index]);
            EXPECT_EQ(Lookup(button) == u"button.green", test.Green[index]);
            // As wide as the caption's text (without its "&") and 32, at least 65.
            const int text
                = button->fontMetrics().horizontalAdvance(QString(button->text()).remove(u'&'));
            // For example, text 20 wide gives max(65, 52) = 65, and text 50 wide gives 82.
            EXPECT_EQ(button->width(), std::max(65, text + 32)) << button->text().toStdString();
            if (index > 0) {
                // right() is x + width - 1, so subtracting one more leaves the gap between
                // neighbours, which must be 16 pixels.
                EXPECT_EQ(button->x() - buttons[index - 1]->geometry().right() - 1, 16);
            }
        }
        // Right-aligned in the footer.
        const QWidget* footer = dialog->findChild<QWidget*>(u"lFooter"_s);
        // The last button's right edge is the footer's last pixel column.
        EXPECT_EQ(buttons.last()->geometry().right(), footer->width() - 1);
    }
    // "Yes to &All" shows "Yes to All" and needs more than the least width.
    const auto dialog = Dialog(TMessageDialogParams::Create(u"x"_s).Buttons({mbYesToAll}));
    EXPECT_GT(Buttons(*dialog)[0]->width(), 65);

    // IsEmpty holds when the message is empty or no buttons are given. Only a message with at
    // least one button is not empty.
    EXPECT_TRUE(TMessageDialogParams::Create(QString()).Buttons({mbOK}).IsEmpty());
    EXPECT_TRUE(TMessageDialogParams::Create(u"x"_s).IsEmpty());
    EXPECT_FALSE(TMessageDialogParams::Create(u"x"_s).Buttons({mbOK}).IsEmpty());
}

TEST_F(MessageDialogTest, LongerMessagesMakeTheDialogTaller)
{
    // Every dialog here has the same caption and one OK button; only the message varies.
    const auto params = [](const QString& AMessage) {
        return TMessageDialogParams::Create(AMessage)
            .Caption(u"Information"_s)
            .Buttons({TMsgDlgBtn::mbOK})
            .DefaultButton(TMsgDlgBtn::mbOK);
    };
    const auto panelHeight = [](const QWidget& ADialog) {
        return ADialog.findChild<QWidget*>(u"pnlContent"_s)->height();
    };
    const auto messageOf = [](const QWidget& ADialog) {
        return ADialog.findChild<QLabel*>(u"txtMessage"_s);
    };
    // The icon's top less the message's.
    const auto iconRise = [&](const QWidget& ADialog) {
        const auto* icon = ADialog.findChild<QWidget*>(u"FIcon"_s);
        return messageOf(ADialog)->mapTo(&ADialog, QPoint()).y()
            - icon->mapTo(&ADialog, QPoint()).y();
    };

    auto oneLine = Dialog(params(u"The product was saved."_s));
    // One line of the message font's height. It bounds the one-line label and the growth for four
    // more lines.
    const int lineHeight = messageOf(*oneLine)->fontMetrics().height();
    const int oneLineHeight = panelHeight(*oneLine);
    // Caption 32 + 32, footer 32 with 32 above it, 24 inside each edge.
    EXPECT_EQ(oneLineHeight, messageOf(*oneLine)->height() + 64 + 64 + 48);
    // The label is under two lines high, so the short message did not wrap.
    EXPECT_LT(messageOf(*oneLine)->height(), 2 * lineHeight);
    // A line beside the icon's middle.
    EXPECT_EQ(iconRise(*oneLine), 8);
    // The first dialog is destroyed before the second is built, so only one dialog is over FMain
    // when the screenshot is written.
    oneLine.reset();

    const auto fiveLines = Dialog(params(u"Line 1\nLine 2\nLine 3\nLine 4\nLine 5"_s));
    // Four extra lines must add at least four line heights to the panel.
    EXPECT_GE(panelHeight(*fiveLines) - oneLineHeight, 4 * lineHeight);
    // A taller message from the icon's top.
    EXPECT_EQ(iconRise(*fiveLines), 0);
    TestShots::Write(FMain, u"dialog_message_five_lines"_s);
}

TEST_F(MessageDialogTest, MessageWrapsWholeAtItsOwnWidth)
{
    const auto params = [](const QString& AMessage) {
        return TMessageDialogParams::Create(AMessage)
            .Caption(u"Not saved"_s)
            .DialogType(TMsgDlgType::mtError)
            .Buttons({TMsgDlgBtn::mbOK});
    };
    // A paragraph that needs a line more beside the icon (412 wide) than it
    // would across the whole of lClient (452).
    QString paragraph;
    {
        // A dialog with an empty message supplies a label whose heightForWidth can be probed at
        // both widths.
        const auto probe = Dialog(params(QString()));
        auto* label = probe->findChild<QLabel*>(u"txtMessage"_s);
        const QStringList words
            = u"The store answered that the product could not be saved "
              "because one of its variants has a price below zero"_s.split(u' ');
        // Words are appended until, past 30 words, the text takes more height at 412 than at 452.
        // The loop stops at 400 words.
        for (int word = 0; word < 400; ++word) {
            paragraph += (paragraph.isEmpty() ? QString() : u" "_s) + words[word % words.size()];
            label->setText(paragraph);
            if (word > 30 && label->heightForWidth(412) > label->heightForWidth(452))
                break;
        }
        label->setText(paragraph);
        // Fails the test if 400 words never produced that difference.
        ASSERT_GT(label->heightForWidth(412), label->heightForWidth(452));
    }
    const auto dialog = Dialog(params(paragraph));
    const auto* message = dialog->findChild<QLabel*>(u"txtMessage"_s);
    // 500 less 24 of padding on each side (48) and 40 for the icon column gives 412.
    EXPECT_EQ(message->width(), 500 - 48 - 40);
    // The label is at least as tall as its text needs at this width, so no line is cut off.
    EXPECT_GE(message->height(), message->heightForWidth(message->width()));
    TestShots::Write(FMain, u"dialog_message_paragraph"_s);
}

TEST_F(MessageDialogTest, CustomDialogWithoutCaptionHasNeither)
{
    const auto dialog = Dialog(TMessageDialogParams::Create(u"Plain"_s)
                                   .DialogType(TMsgDlgType::mtCustom)
                                   .Buttons({TMsgDlgBtn::mbClose}));
    const auto* message = dialog->findChild<QLabel*>(u"txtMessage"_s);
    // mtCustom with no caption hides both the caption row and the icon.
    EXPECT_TRUE(dialog->findChild<QWidget*>(u"lCaption"_s)->isHidden());
    EXPECT_TRUE(dialog->findChild<QWidget*>(u"FIcon"_s)->isHidden());
    // Without the icon, the message gets the whole 452.
    EXPECT_EQ(message->width(), 500 - 48);
    EXPECT_EQ(message->mapTo(dialog->findChild<QWidget*>(u"pnlContent"_s), QPoint()),
              QPoint(24, 24));
    // This is 64 less than the captioned one-line case: the caption's 64 drops out, leaving the
    // footer's 64 and the 48 of padding.
    EXPECT_EQ(dialog->findChild<QWidget*>(u"pnlContent"_s)->height(), message->height() + 64 + 48);
}

TEST_F(MessageDialogTest, DialogWithoutButtonsClosesOnlyWithX)
{
    // With no buttons given the footer is empty, and X is the only way out. MessageDialog then
    // returns mrCancel.
    TestDialogAnswerer answerer([&](QWidget& AModal) {
        EXPECT_TRUE(Buttons(AModal).isEmpty());
        AModal.findChild<QPushButton*>(u"btnClose"_s)->click();
    });
    EXPECT_EQ(TAppDialogMessage::MessageDialog(
                  TMessageDialogParams::Create(u"Nothing to press"_s).Caption(u"Note"_s)),
              mrCancel);
}
