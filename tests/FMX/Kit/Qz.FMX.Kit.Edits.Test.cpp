/*
 * Checks that after registerKitClasses each listed editor class can be created by its name through
 * TKitClassRegistry, with that exact class and with the form as parent. It also checks that a
 * combo edit made this way is editable.
 */
#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.Edit.Autocomplete.h"
#include "Qz.FMX.Kit.h"
#include "Qz.FMX.LabeledContainer.h"
#include "Qz.FMX.NumberBox.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(KitTest, TheEditorsAreMadeByName)
{
    registerKitClasses();
    QWidget form;
    for (const QString& name :
         {u"TQzStyledComboEdit"_s, u"TStyledAutocompleteEdit"_s, u"TQzNumberBox"_s,
          u"TCustomLabeledContainer"_s, u"TLabeledContainer"_s}) {
        SCOPED_TRACE(name.toStdString());
        QObject* made = TKitClassRegistry::Create(name, &form);
        ASSERT_NE(made, nullptr);
        // The class name must match exactly, so a registry entry that builds a base or derived
        // class fails here.
        EXPECT_EQ(QString::fromLatin1(made->metaObject()->className()), name);
        EXPECT_EQ(made->parent(), &form);
    }
    auto* comboEdit = qobject_cast<TQzStyledComboEdit*>(
        TKitClassRegistry::Create(u"TQzStyledComboEdit"_s, &form));
    ASSERT_NE(comboEdit, nullptr);
    EXPECT_TRUE(comboEdit->isEditable());
}
