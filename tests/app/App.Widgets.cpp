#include "App.Widgets.h"

#include "Shopify.Application.h"
#include "TestShots.h"

#include <QtCore/QElapsedTimer>
#include <QtGui/QAction>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

#include <memory>

QWidget* AppMainWindow()
{
    return TShopifyApplication::Instance().MainForm();
}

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

QLineEdit* AppLineEdit(const QString& AName)
{
    QWidget* control = AppFind(AName);
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit;
    return control ? control->findChild<QLineEdit*>() : nullptr;
}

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

QImage AppShotMainWindow(const QString& AName)
{
    QWidget* window = AppMainWindow();
    EXPECT_TRUE(window);
    return window ? AppShot(*window, AName) : QImage();
}

std::function<bool()> AppSettled(int AMs)
{
    auto clock = std::make_shared<QElapsedTimer>();
    return [clock, AMs] {
        if (!clock->isValid())
            clock->start();
        return clock->elapsed() >= AMs;
    };
}
