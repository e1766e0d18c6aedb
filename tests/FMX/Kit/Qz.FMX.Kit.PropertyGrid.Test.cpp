/*
 * Checks that after registerKitClasses each property-grid class and the editors its rows use can
 * be created by name through TKitClassRegistry, with that exact class and with the form as parent.
 */
#include "Qz.FMX.Kit.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(KitTest, ThePropertyGridAndItsEditorsAreMadeByName)
{
    registerKitClasses();
    QWidget form;
    for (const QString& name :
         {u"TQzKeyVerticalGrid"_s, u"TQzVerticalGridRow"_s, u"TCustomVerticalGrid"_s,
          u"TQzVerticalGrid"_s, u"TCustomKeyVerticalGrid"_s, u"TVerticalGridSelection"_s,
          u"TQzEdit"_s, u"TQzMemo"_s, u"TQzCheckBox"_s}) {
        SCOPED_TRACE(name.toStdString());
        QObject* made = TKitClassRegistry::Create(name, &form);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(QString::fromLatin1(made->metaObject()->className()), name);
        EXPECT_EQ(made->parent(), &form);
    }
}
