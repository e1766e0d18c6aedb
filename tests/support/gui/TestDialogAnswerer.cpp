#include "TestDialogAnswerer.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

#include <gtest/gtest.h>

namespace {

constexpr int PollIntervalMs = 10;

} // namespace

TestDialogAnswerer::TestDialogAnswerer(TAnswer AAnswer, int ATimeoutMs)
    : FAnswer(std::move(AAnswer))
    , FTimeoutMs(ATimeoutMs)
{
    FClock.start();
    FTimer.setInterval(PollIntervalMs);
    connect(&FTimer, &QTimer::timeout, this, &TestDialogAnswerer::Poll);
    FTimer.start();
}

TestDialogAnswerer::~TestDialogAnswerer()
{
    if (!FAnswered && !FFailed)
        ADD_FAILURE() << "No modal dialog was shown";
}

void TestDialogAnswerer::Click(QMessageBox& ABox, QMessageBox::StandardButton AButton)
{
    QAbstractButton* button = ABox.button(AButton);
    if (!button) {
        ADD_FAILURE() << "The message box has no button " << AButton;
        return;
    }
    button->click();
}

void TestDialogAnswerer::PressKey(QWidget& AModal, int AKey)
{
    QTest::keyClick(&AModal, Qt::Key(AKey));
}

void TestDialogAnswerer::Poll()
{
    if (!FAnswered) {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible()) {
            FAnswered = true;
            FModal = modal;
            FClock.restart();
            FAnswer(*modal);
        } else if (FClock.elapsed() > FTimeoutMs) {
            FFailed = true;
            FTimer.stop();
            ADD_FAILURE() << "No modal dialog came within " << FTimeoutMs << " ms";
        }
        return;
    }
    // The answer has run: wait for the dialog to close, and close it when the
    // answer left it open, so that the call under test returns.
    if (!FModal || !FModal->isVisible()) {
        FTimer.stop();
    } else if (FClock.elapsed() > FTimeoutMs) {
        FFailed = true;
        FTimer.stop();
        ADD_FAILURE() << "The answer left the dialog open; it was closed after " << FTimeoutMs
                      << " ms";
        if (auto* dialog = qobject_cast<QDialog*>(FModal.data()))
            dialog->done(QDialog::Rejected);
        else
            FModal->close();
    }
}
