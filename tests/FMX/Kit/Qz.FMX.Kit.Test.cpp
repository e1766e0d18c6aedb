#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Kit.h"
#include "Qz.FMX.StyleBook.h"

#include <QtCore/QFile>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;

TEST(KitTest, RegistrationBringsTheSheetAndTheClassesByName)
{
    registerKitClasses();
    registerKitClasses(); // a second call changes nothing

    QFile sheet(u":/styles/app.qss"_s);
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    EXPECT_TRUE(sheet.readAll().contains("TStyleShape"));

    // Later kit steps add their classes; the ground's stay, in name order.
    const QStringList names = TKitClassRegistry::ClassNames();
    EXPECT_TRUE(names.contains(u"TQzStyleBook"_s));
    EXPECT_TRUE(names.contains(u"TQzStyledControl"_s));
    EXPECT_TRUE(std::is_sorted(names.cbegin(), names.cend()));

    QWidget form;
    auto* control
        = qobject_cast<TQzStyledControl*>(TKitClassRegistry::Create(u"TQzStyledControl"_s, &form));
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(control->parentWidget(), &form);
    auto* book = qobject_cast<TQzStyleBook*>(TKitClassRegistry::Create(u"TQzStyleBook"_s, &form));
    ASSERT_NE(book, nullptr);
    EXPECT_EQ(book->parent(), &form);

    EXPECT_EQ(TKitClassRegistry::Create(u"tqzstyledcontrol"_s), nullptr);
    EXPECT_FALSE(TKitClassRegistry::IsRegistered(u"TQzPopup"_s));
}
