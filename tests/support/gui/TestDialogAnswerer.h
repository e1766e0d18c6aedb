#pragma once

// Answers the modal dialog that the code under test opens with exec(), which
// does not return until the dialog is closed. Arm an answerer, then make the
// call that shows the dialog:
//
//     TestDialogAnswerer answerer([](QWidget& AModal) {
//         auto* box = qobject_cast<QMessageBox*>(&AModal);
//         ASSERT_NE(box, nullptr);
//         EXPECT_EQ(box->text(), u"Delete?"_s);
//         TestDialogAnswerer::Click(*box, QMessageBox::Yes);
//     });
//     EXPECT_TRUE(TDialogServiceHelper::ShowConfirm(u"Delete?"_s));
//     EXPECT_TRUE(answerer.Answered());
//
// The answerer looks for QApplication::activeModalWidget(), or else for the
// application's own modal form that is open (a TFormOverlay over its window,
// such as the confirmation and input dialogs), from the nested event loop of
// the dialog, for up to 5 s, and hands it to the answer once.
// A test never hangs on a dialog: when the answer leaves the dialog open
// (a failed check, a wrong button) it is closed after 5 s and the test fails;
// when no dialog comes within 5 s the test fails. Main thread only; one
// answerer per dialog.

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QMessageBox>

#include <functional>

class QWidget;

class TestDialogAnswerer : public QObject
{
    Q_OBJECT

public:
    using TAnswer = std::function<void(QWidget& AModal)>;

    static constexpr int DefaultTimeoutMs = 5000;

    explicit TestDialogAnswerer(TAnswer AAnswer, int ATimeoutMs = DefaultTimeoutMs);
    // Fails the test when no dialog was answered.
    ~TestDialogAnswerer() override;

    // A dialog came and was handed to the answer.
    bool Answered() const { return FAnswered; }
    // Done watching: the answered dialog has closed, or the answerer failed.
    bool Finished() const { return !FTimer.isActive(); }

    // Clicks a standard button of a message box; a missing button fails the test.
    static void Click(QMessageBox& ABox, QMessageBox::StandardButton AButton);
    // Sends a key press and release to the dialog, e.g. Qt::Key_Escape.
    static void PressKey(QWidget& AModal, int AKey);

    // The open modal form of the application (a TFormOverlay, known by its
    // class name, since this tooling does not link the shell) that holds the
    // focus, else any that is shown; null when there is none.
    static QWidget* OpenOverlay();

private:
    void Poll();

    TAnswer FAnswer;
    int FTimeoutMs;
    QTimer FTimer;
    QElapsedTimer FClock; // since arming, then since the answer
    QPointer<QWidget> FModal;
    bool FAnswered = false;
    bool FFailed = false;
};
