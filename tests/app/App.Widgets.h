#pragma once

// What the end-to-end scripts do to the running application's windows, as a
// person would: find a widget by its name or class in any window, type,
// click, run a window's action, take a picture. Main thread only, while the
// application runs; a step that cannot act records a fatal failure, which
// stops its script.

#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QImage>
#include <QtWidgets/QApplication>
#include <QtWidgets/QWidget>

#include <algorithm>
#include <functional>

class QAbstractButton;
class QLineEdit;
class QTabWidget;

// The main window; null when the program has none.
QWidget* AppMainWindow();

// The first widget of type T named AName, shown ones first, in any window of
// the application (the main window, the toasts, the about box).
template <class T = QWidget> T* AppFind(const QString& AName)
{
    QList<T*> found;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* self = qobject_cast<T*>(window); self && window->objectName() == AName)
            found.append(self);
        found += window->findChildren<T*>(AName);
    }
    const auto shown = std::find_if(found.cbegin(), found.cend(),
                                    [](const T* AWidget) { return AWidget->isVisible(); });
    return shown != found.cend() ? *shown : found.value(0);
}

// The first shown widget of the class AClassName (most derived) in any window.
QWidget* AppFindShownClass(const char* AClassName);

bool AppShown(const QWidget* AWidget);

// The line edit named AName, or the one inside the control of that name (an
// edit with a suffix or a reveal button).
QLineEdit* AppLineEdit(const QString& AName);

// Types AText into AWidget key by key, as a keyboard would; a character
// that no key of the test keyboard makes comes as a key event with its text.
void AppType(QWidget* AWidget, const QString& AText);

// Clicks the button, which must be shown and enabled; AName says which.
void AppClick(QAbstractButton* AButton, const QString& AName);
void AppClick(const QString& AName);
// Runs the main window's action of that name.
void AppTrigger(const QString& AActionName);

// A picture of AWindow under build/shots/; the picture.
QImage AppShot(QWidget& AWindow, const QString& AName);
// The same of the main window, which shows no text cut short (AppCutTexts).
QImage AppShotMainWindow(const QString& AName);
// What of AWindow's shown text is cut short, one line each: a button
// narrower than its caption needs, a grid's title shown shortened, a grid
// column narrower than its title or a value of its rows needs, a label of
// the status bar lower than its text. Empty when nothing is.
QStringList AppCutTexts(const QWidget& AWindow);
// A picture of the main window with APopup, a window of its own, drawn over
// it where it lies on the screen; the picture grows to hold a popup that
// reaches past the window.
QImage AppShotMainWindowWith(QWidget& APopup, const QString& AName);

// Makes the tab whose caption starts with ACaption (mnemonic "&"s left out)
// the current one of ATabs.
void AppChooseTab(QTabWidget* ATabs, const QString& ACaption);

// A wait whose only condition is time, counted from its first check: for
// pictures of views that animate or load in, never for what a test asserts.
std::function<bool()> AppSettled(int AMs);
