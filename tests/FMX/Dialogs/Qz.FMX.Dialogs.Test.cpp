/*
 * Drives TDialogServiceHelper's modal message boxes through TestDialogAnswerer. The answerer runs
 * a callback on the modal box once it appears, checks the box and presses a button or key. The
 * tests fix the icon, title, buttons and default button of each kind of box. They also fix the
 * result mapped from each way of closing it. The last test shows that the answerer reports, rather
 * than hangs on, a box left open or a box that never comes.
 */
#include "Qz.FMX.Dialogs.h"
#include "TestDialogAnswerer.h"
#include "TestShots.h"

#include <QtTest/QTest>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// Only Yes gives true. No and Escape both give false.
TEST(DialogServiceTest, ConfirmationIsTrueOnlyForYes)
{
    const struct
    {
        const char* answer;
        bool result;
    } cases[] = {{"Yes", true}, {"No", false}, {"Escape", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        const QString answer = QString::fromLatin1(c.answer);
        // The callback runs while the box is modal, inside the ShowConfirm call below; answer is
        // captured per case.
        TestDialogAnswerer answerer([&](QWidget& AModal) {
            auto* box = qobject_cast<QMessageBox*>(&AModal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->text(), u"Discard the changes?"_s);
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            EXPECT_EQ(box->standardButtons(), QMessageBox::Yes | QMessageBox::No);
            // No is the default button, so Enter alone never confirms.
            EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
            TestShots::Write(*box, u"fmx_dialogs_confirm"_s);
            if (answer == u"Escape")
                TestDialogAnswerer::PressKey(*box, Qt::Key_Escape);
            else
                TestDialogAnswerer::Click(*box,
                                          answer == u"Yes" ? QMessageBox::Yes : QMessageBox::No);
        });
        EXPECT_EQ(TDialogServiceHelper::ShowConfirm(u"Discard the changes?"_s), c.result);
        EXPECT_TRUE(answerer.Answered());
    }
}

// Each of the three helpers shows its own icon and title with a single Ok button.
TEST(DialogServiceTest, MessageBoxesShowTheirKindAndReturnThePressedButton)
{
    const struct
    {
        TMsgDlgType type;
        QMessageBox::Icon icon;
        QString title;
    } kinds[] = {
        {TMsgDlgType::mtInformation, QMessageBox::Information, u"Information"_s},
        {TMsgDlgType::mtError, QMessageBox::Critical, u"Error"_s},
        {TMsgDlgType::mtWarning, QMessageBox::Warning, u"Warning"_s},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.title.toStdString());
        TestDialogAnswerer answerer([&](QWidget& AModal) {
            auto& box = static_cast<QMessageBox&>(AModal);
            EXPECT_EQ(box.icon(), kind.icon);
            EXPECT_EQ(box.windowTitle(), kind.title);
            EXPECT_EQ(box.standardButtons(), QMessageBox::Ok);
            TestShots::Write(box, u"fmx_dialogs_"_s + kind.title.toLower());
            TestDialogAnswerer::Click(box, QMessageBox::Ok);
        });
        if (kind.type == TMsgDlgType::mtInformation)
            TDialogServiceHelper::ShowInfo(u"Saved."_s);
        else if (kind.type == TMsgDlgType::mtError)
            TDialogServiceHelper::ShowError(u"Not saved."_s);
        else
            TDialogServiceHelper::ShowWarning(u"Saved in part."_s);
    }

    // "All" has no standard button: it comes with its own caption.
    TestDialogAnswerer all([](QWidget& AModal) {
        auto& box = static_cast<QMessageBox&>(AModal);
        for (QAbstractButton* button : box.buttons()) {
            if (button->text() == u"All")
                button->click();
        }
    });
    EXPECT_EQ(TDialogServiceHelper::MessageDialogSync(
                  u"Replace?"_s, TMsgDlgType::mtCustom,
                  {TMsgDlgBtn::mbYes, TMsgDlgBtn::mbAll, TMsgDlgBtn::mbCancel}, TMsgDlgBtn::mbYes),
              mrAll);

    // Closed without a button.
    TestDialogAnswerer closed([](QWidget& AModal) { static_cast<QMessageBox&>(AModal).done(0); });
    // Ending the box with done(0), without any button, is read as mrCancel.
    EXPECT_EQ(TDialogServiceHelper::MessageDialogSync(u"Go on?"_s, TMsgDlgType::mtConfirmation,
                                                      {TMsgDlgBtn::mbOK, TMsgDlgBtn::mbCancel},
                                                      TMsgDlgBtn::mbOK),
              mrCancel);
}

// The answerer fails a test rather than hang it.
TEST(DialogServiceTest, AnswererFailsWithoutHanging)
{
    // With a 100 ms limit and a callback that presses nothing, the answerer reports "left the
    // dialog open". The call still returns, with mrCancel.
    EXPECT_NONFATAL_FAILURE(
        {
            TestDialogAnswerer answerer([](QWidget&) {}, 100);
            EXPECT_EQ(TDialogServiceHelper::MessageDialogSync(u"Left open"_s,
                                                              TMsgDlgType::mtInformation,
                                                              {TMsgDlgBtn::mbOK}, TMsgDlgBtn::mbOK),
                      mrCancel);
        },
        "left the dialog open");
    // When no dialog appears within the limit, the answerer fails with that message and then
    // reports itself finished.
    EXPECT_NONFATAL_FAILURE(
        {
            TestDialogAnswerer answerer([](QWidget&) {}, 100);
            EXPECT_TRUE(QTest::qWaitFor([&] { return answerer.Finished(); }, 60000));
        },
        "No modal dialog came within 100 ms");
    // An answerer destroyed without any dialog having been shown fails on its own.
    EXPECT_NONFATAL_FAILURE({ TestDialogAnswerer answerer([](QWidget&) {}); },
                            "No modal dialog was shown");
}
