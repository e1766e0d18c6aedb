/*
 * A ten-millisecond timer polls, from whatever event loop is running, for a modal widget or a
 * shown overlay form, and hands the first one found to the answer once. The clock then restarts,
 * so the same limit bounds how long the dialog may stay open. Failures are reported through
 * GoogleTest, and the destructor reports a dialog that never came.
 */
#include "TestDialogAnswerer.h"

#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

#include <gtest/gtest.h>

namespace {

constexpr int PollIntervalMs = 10;

// Walks the whole superclass chain, so subclasses of TFormOverlay match too.
bool IsOverlay(const QWidget* AWidget)
{
    for (const QMetaObject* meta = AWidget->metaObject(); meta; meta = meta->superClass())
        if (qstrcmp(meta->className(), "TFormOverlay") == 0)
            return true;
    return false;
}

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

QWidget* TestDialogAnswerer::OpenOverlay()
{
    // The focus chain is tried first, so that of several shown overlays the one holding the focus
    // wins; otherwise the last shown one that allWidgets yields is kept.
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget())
        if (IsOverlay(widget) && widget->isVisible())
            return widget;
    QWidget* shown = nullptr;
    for (QWidget* widget : QApplication::allWidgets())
        if (IsOverlay(widget) && widget->isVisible())
            shown = widget;
    return shown;
}

void TestDialogAnswerer::Poll()
{
    if (!FAnswered) {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            modal = OpenOverlay();
        if (modal && modal->isVisible()) {
            // FAnswered is set before the answer runs, so a nested event loop that the answer
            // starts cannot hand the same dialog over again.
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
        // A QDialog is ended with done(Rejected) so that its exec() returns; any other widget is
        // only closed.
        if (auto* dialog = qobject_cast<QDialog*>(FModal.data()))
            dialog->done(QDialog::Rejected);
        else
            FModal->close();
    }
}
