#pragma once

// The application object: a QApplication that knows its main form, announces
// when the forms exist, keeps exceptions from crossing the event loop and
// turns SIGTERM into an orderly close.
//
// Run shows the main form once the event loop has started and then sends
// TFormsCreatedMessage through the default message manager, on the main
// thread; the composition root finishes its start-up there.
//
// notify catches whatever an event handler raises and hands it to the
// exception hook (or, without one, to the log), so that no exception crosses
// the event loop; the application goes on.
//
// SIGTERM is received through a self-pipe: the signal handler only writes a
// byte, and the termination handler runs later on the main thread, from the
// event loop. Without a handler the signal keeps its default effect.
//
// Closing the main form ends the application, whatever other windows are
// open. Before the application quits (the main form closed, quit() called, or
// the last window closed) the quit handler runs, so that windows which
// refuse a close they did not ask for themselves (the toasts) are gone
// first; a window that refuses the close the quit asks for would otherwise
// cancel it and leave the process running.
//
// One instance per process, made and used on the main thread.

#include "Qz.Messaging.h"

#include <QtCore/QPointer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <exception>
#include <functional>
#include <memory>

// All forms of the application exist and the event loop runs.
class TFormsCreatedMessage : public TMessage
{
};

class TShopifyApplication : public QApplication
{
    Q_OBJECT

public:
    // AReceiver is the object whose event handler raised; null when the
    // exception came from elsewhere.
    using TExceptionHook = std::function<void(QObject* AReceiver, const std::exception& AE)>;

    TShopifyApplication(int& AArgc, char** AArgv);
    ~TShopifyApplication() override;
    Q_DISABLE_COPY_MOVE(TShopifyApplication)

    // The application object; raises EInvalidOperation when it is not a
    // TShopifyApplication.
    static TShopifyApplication& Instance();

    // Also quits once the main form has accepted a close.
    bool notify(QObject* AReceiver, QEvent* AEvent) override;

    void SetExceptionHook(TExceptionHook AHook);
    // Reports an exception as notify does.
    void HandleException(QObject* AReceiver, const std::exception& AE) const;

    // The window whose closing ends the application; not owned. It is the
    // kit's main form as well (TApplicationHelper), which the window chrome
    // and the screen service read.
    QWidget* MainForm() const { return FMainForm; }
    void SetMainForm(QWidget* AForm);

    // Shows the main form, sends TFormsCreatedMessage and runs the event loop
    // until the application quits; returns the loop's exit code.
    int Run();

    // Called on the main thread when the process receives SIGTERM; the first
    // call installs the signal handler. An empty handler ignores the signal
    // from then on, until the application object goes.
    void SetOnTerminateRequest(std::function<void()> AHandler);
    // Called on the main thread before the application quits; what it raises
    // is reported as notify does, and the quit goes on.
    void SetOnQuit(std::function<void()> AHandler) { FOnQuit = std::move(AHandler); }

protected:
    bool event(QEvent* AEvent) override;

private:
    class TSignalPipe;

    TExceptionHook FExceptionHook;
    QPointer<QWidget> FMainForm;
    std::function<void()> FOnTerminateRequest;
    std::function<void()> FOnQuit;
    std::unique_ptr<TSignalPipe> FSignalPipe;
};
