/*
 * Helpers that the end-to-end scripts call to act on the running application's windows. Each
 * search walks QApplication's top-level widgets and their children. Each action checks its target
 * with gtest assertions, so a missing or unusable widget records a fatal failure rather than being
 * dereferenced. The picture helpers first check the main window for text cut short, then write a
 * PNG. Everything reads live widget state, so it runs on the main thread while the event loop is
 * up.
 */
#include "App.Widgets.h"

#include "Qz.FMX.Grid.Style.h"
#include "Shopify.Application.h"
#include "Shopify.StoreScreen.Helpers.h"
#include "TestShots.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtGui/QAction>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolButton>

#include <gtest/gtest.h>

#include <memory>

// Not checked here; AppTrigger and the picture helpers check the result for null before using it.
QWidget* AppMainWindow()
{
    return TShopifyApplication::Instance().MainForm();
}

// The window is prepended so that a top-level widget of that class matches too. className() is the
// most derived class, so a subclass of AClassName does not match. Windows are searched in
// topLevelWidgets() order, and the first visible match wins.
QWidget* AppFindShownClass(const char* AClassName)
{
    for (QWidget* window : QApplication::topLevelWidgets()) {
        QList<QWidget*> widgets = window->findChildren<QWidget*>();
        widgets.prepend(window);
        for (QWidget* widget : widgets) {
            if (widget->isVisible() && qstrcmp(widget->metaObject()->className(), AClassName) == 0)
                return widget;
        }
    }
    return nullptr;
}

bool AppShown(const QWidget* AWidget)
{
    return AWidget && AWidget->isVisible();
}

// Falls back to the first line edit anywhere under the named control, so a wrapper carrying the
// name still yields its edit; null when nothing has the name.
QLineEdit* AppLineEdit(const QString& AName)
{
    QWidget* control = AppFind(AName);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit;
    return control ? control->findChild<QLineEdit*>() : nullptr;
}

// ASSERT_TRUE returns from this function only. Characters below 0x80 go through keyClick as a char
// key. Any other character is sent as Key_unknown with the character as its text, so a widget that
// reads the event's text still receives it.
void AppType(QWidget* AWidget, const QString& AText)
{
    ASSERT_TRUE(AWidget);
    for (const QChar character : AText) {
        if (character.unicode() < 0x80)
            QTest::keyClick(AWidget, char(character.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, AWidget, Qt::Key_unknown, QString(character),
                                Qt::NoModifier);
    }
}

// A hidden or disabled button fails the step instead of being passed to click(), matching what a
// person could do.
void AppClick(QAbstractButton* AButton, const QString& AName)
{
    ASSERT_TRUE(AButton) << "no button " << AName.toStdString();
    ASSERT_TRUE(AButton->isVisible() && AButton->isEnabled())
        << AName.toStdString() << " cannot be clicked";
    AButton->click();
}

void AppClick(const QString& AName)
{
    AppClick(AppFind<QAbstractButton>(AName), AName);
}

// findChild searches recursively, but only under the main window, so actions owned by other
// windows are not found.
void AppTrigger(const QString& AActionName)
{
    QWidget* window = AppMainWindow();
    ASSERT_TRUE(window);
    auto* action = window->findChild<QAction*>(AActionName);
    ASSERT_TRUE(action) << "no action " << AActionName.toStdString();
    action->trigger();
}

QImage AppShot(QWidget& AWindow, const QString& AName)
{
    return TestShots::Write(AWindow, AName);
}

// Cut text is an EXPECT, not an ASSERT: the failure is recorded, the picture is still written, and
// the script goes on.
QImage AppShotMainWindow(const QString& AName)
{
    QWidget* window = AppMainWindow();
    EXPECT_TRUE(window);
    if (!window)
        return QImage();
    const QStringList cut = AppCutTexts(*window);
    EXPECT_TRUE(cut.isEmpty()) << AName.toStdString() << " shows text cut short:\n"
                               << cut.join(u'\n').toStdString();
    return AppShot(*window, AName);
}

QStringList AppCutTexts(const QWidget& AWindow)
{
    // While a content view is open, what lies under it does not show.
    const QWidget* content = AWindow.findChild<QWidget*>(QStringLiteral("lContent"));
    // With lContent shown, a visible button outside it counts as hidden; with lContent absent or
    // hidden, every visible widget counts.
    const auto shows = [content](const QWidget* AWidget) {
        return AWidget->isVisible()
            && (!content || !content->isVisible() || content->isAncestorOf(AWidget));
    };
    QStringList cut;
    for (const QAbstractButton* button : AWindow.findChildren<QAbstractButton*>()) {
        // A tool button's one character is its glyph, drawn in the middle.
        const bool glyph = qobject_cast<const QToolButton*>(button) && button->text().size() == 1;
        if (shows(button) && !button->text().isEmpty() && !glyph
            && button->width() < button->sizeHint().width())
            cut.append(QStringLiteral("button %1 \"%2\": %3 wide, needs %4")
                           .arg(button->objectName(), button->text())
                           .arg(button->width())
                           .arg(button->sizeHint().width()));
    }
    // An open filter drawer lies over the right of the window, the drawer's
    // width wide: a column whose end is under it shows no cut.
    int drawerLeft = AWindow.width();
    // The drawer's right edge, mapped into the window, plus one gives its outer edge; minus
    // CDrawerWidth gives its left. With a drawer width of 300, a last pixel at x 899 gives 900 -
    // 300 = 600, so columns ending past 600 are skipped. With several drawers shown, the leftmost
    // wins.
    for (const QWidget* drawer : AWindow.findChildren<QWidget*>(QStringLiteral("MultiView"))) {
        if (drawer->isVisible())
            drawerLeft = qMin(drawerLeft,
                              drawer->mapTo(&AWindow, drawer->rect().topRight()).x() + 1
                                  - TStoreScreenHelper::CDrawerWidth);
    }
    for (const TStyledGrid* grid : AWindow.findChildren<TStyledGrid*>()) {
        if (!shows(grid))
            continue;
        // Visibility, width and ContentWidth use the display index i, while the viewport position
        // and header text use ModelColumn(), so a moved column is measured where it stands on
        // screen.
        for (int i = 0; i < grid->ColumnCount(); ++i) {
            const TColumn* column = grid->Columns(i);
            if (!column->Visible())
                continue;
            const int columnLeft
                = grid->viewport()
                      ->mapTo(&AWindow,
                              QPoint(grid->columnViewportPosition(column->ModelColumn()), 0))
                      .x();
            if (columnLeft + column->Width() > drawerLeft)
                continue;
            if (grid->Header()->SectionText(column->ModelColumn()) != column->Header())
                cut.append(QStringLiteral("%1: the title \"%2\" is shortened")
                               .arg(grid->objectName(), column->Header()));
            if (const int needs = grid->ContentWidth(i); column->Width() < needs)
                cut.append(QStringLiteral("%1: \"%2\" is %3 wide, its content needs %4")
                               .arg(grid->objectName(), column->Header())
                               .arg(column->Width())
                               .arg(needs));
        }
    }
    if (const QWidget* statusBar = AWindow.findChild<QWidget*>(QStringLiteral("StatusBarMain"))) {
        for (const QWidget* label : statusBar->findChildren<QWidget*>()) {
            // Only height is checked here: a label whose inner rectangle is lower than one line of
            // its font.
            if (label->isVisible()
                && label->contentsRect().height() < label->fontMetrics().height())
                cut.append(QStringLiteral("status bar: %1 is %2 high inside, its text needs %3")
                               .arg(label->objectName())
                               .arg(label->contentsRect().height())
                               .arg(label->fontMetrics().height()));
        }
    }
    return cut;
}

QImage AppShotMainWindowWith(QWidget& APopup, const QString& AName)
{
    QWidget* window = AppMainWindow();
    EXPECT_TRUE(window);
    if (!window)
        return QImage();
    // grab() yields device pixels. Setting the ratio to 1 and scaling to the widget's size gives
    // logical pixels, so on a 2x screen a 600x400 window becomes a 600x400 image that matches the
    // popup's scale.
    const auto picture = [](QWidget& AWidget) {
        QPixmap pixmap = AWidget.grab();
        pixmap.setDevicePixelRatio(1);
        return pixmap.toImage().scaled(AWidget.size());
    };
    // The popup may reach past the window, as on a desktop: the picture
    // spans both, transparent where neither lies.
    const QRect popup(window->mapFromGlobal(APopup.mapToGlobal(QPoint(0, 0))), APopup.size());
    // A 900x600 window with a 200x150 popup at (800, 500) gives 1000x650 bounds. A popup at (-50,
    // 10) moves the bounds' origin to (-50, 0), so the window is drawn at (50, 0).
    const QRect bounds = window->rect().united(popup);
    QImage shot(bounds.size(), QImage::Format_ARGB32);
    shot.fill(Qt::transparent);
    {
        QPainter painter(&shot);
        painter.drawImage(-bounds.topLeft(), picture(*window));
        painter.drawImage(popup.topLeft() - bounds.topLeft(), picture(APopup));
    }
    // The composed image is saved directly under TestShots::Folder(), which is created when
    // needed; a failed save is non-fatal, and the image is still returned.
    const QString path = TestShots::Folder() + u'/' + AName + QStringLiteral(".png");
    if (!QDir().mkpath(TestShots::Folder()) || !shot.save(path))
        ADD_FAILURE() << "Cannot write the picture " << path.toStdString();
    return shot;
}

void AppChooseTab(QTabWidget* ATabs, const QString& ACaption)
{
    ASSERT_TRUE(ATabs) << "no tabs for " << ACaption.toStdString();
    for (int tab = 0; tab < ATabs->count(); ++tab) {
        // remove() changes only the returned copy, not the tab. The first match wins, so "&Orders
        // list" is chosen for "Orders".
        if (ATabs->tabText(tab).remove(u'&').startsWith(ACaption)) {
            ATabs->setCurrentIndex(tab);
            return;
        }
    }
    FAIL() << "no tab " << ACaption.toStdString();
}

std::function<bool()> AppSettled(int AMs)
{
    // The shared clock starts on the first check rather than when the step is built, so time spent
    // on earlier steps does not count. Every copy of the returned function shares that one clock.
    auto clock = std::make_shared<QElapsedTimer>();
    return [clock, AMs] {
        if (!clock->isValid())
            clock->start();
        return clock->elapsed() >= AMs;
    };
}
