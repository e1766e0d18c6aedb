#pragma once

// What the tests of the collections screen and its tabs share: the list
// screen's fixture over the fake store's collections, the filter drawer's
// text applied, the titles listed and the tabs' frames by class. Main thread
// only.

#include "../Common/ListScreenTestSupport.h"
#include "Child.Collections.h"
#include "Frame.Filter.Collections.h"
#include "Qz.FMX.Edit.h"
#include "Shopify.ViewModel.Collection.Products.h"

#include <QtWidgets/QPushButton>

class CollectionsScreenTest : public ListScreenTest<TChildCollections>
{
protected:
    // The list shows the collections whose title holds AText (the filter
    // drawer's text, applied).
    bool Filtered(const QString& AText)
    {
        return RefreshedBy([this, &AText] {
            Screen->Filter()->findChild<TQzEdit*>(QStringLiteral("edtFilter"))->setText(AText);
            QTest::mouseClick(Screen->Filter()->findChild<QPushButton*>(QStringLiteral("btnApply")),
                              Qt::LeftButton);
        });
    }

    // The titles the grid lists, in order.
    QStringList Titles() const { return ColumnTexts(1); }

    // A click on the collection's title makes it the current row.
    void Select(const QString& ATitle) const { SelectRow(1, QStringLiteral("title"), ATitle); }

    template <class T> T* Frame() const { return Screen->DetailFrame<T>(); }
};
