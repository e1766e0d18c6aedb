#include "QtPrinters.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Kit.h"
#include "Shopify.FMX.Classes.h"
#include "TestApplicationSheet.h"
#include "TestShots.h"

#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString CHover = u"list.item.menu.hover"_s;
const QString CDefault = u"qzlistboxitemstyle"_s;

// A settings-like menu of four icon items in a form on screen, with room
// beside it where the pointer is outside the list.
class ListBoxHotTrackTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        registerKitClasses();
        registerShellControls();
        Form.resize(420, 240);
        List = new QListWidget(&Form);
        List->setGeometry(16, 16, 200, 180);
        TControlHelper::HSetStyleLookup(List, u"list.box.menu"_s);
        for (const auto& [text, icon] : {std::pair {"Store connection", "path_store_connection"},
                                         {"View settings", "path_view"},
                                         {"Notifications", "path_notifications"},
                                         {"About", "path_about"}})
            AddItem(QString::fromLatin1(text), QString::fromLatin1(icon));
        Form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
        List->setCurrentRow(0);
    }

    void TearDown() override { TListBoxHotTrack::Instance().Clear(); }

    TQzListBoxItem* AddItem(const QString& AText, const QString& AIcon)
    {
        auto* item = new TQzListBoxItem(List);
        item->SetText(AText);
        item->SetImagePathName(AIcon);
        item->SetItemHeight(33);
        return item;
    }

    TQzListBoxItem* Item(int ARow) const
    {
        return qobject_cast<TQzListBoxItem*>(List->itemWidget(List->item(ARow)));
    }

    QStringList Lookups() const
    {
        QStringList result;
        for (int row = 0; row < List->count(); ++row)
            result.append(Item(row)->StyleLookup());
        return result;
    }

    // The pointer moves onto the middle of the row.
    void Hover(int ARow)
    {
        QTest::mouseMove(List->viewport(), List->visualItemRect(List->item(ARow)).center());
    }
    // The pointer moves out of the list.
    void LeaveList() { QTest::mouseMove(&Form, QPoint(380, 220)); }

    QWidget Form;
    QListWidget* List = nullptr;
};

} // namespace

TEST_F(ListBoxHotTrackTest, HoverLookFollowsThePointer)
{
    const TestApplicationSheet sheet;
    TListBoxHotTrack::Instance().ApplyHotTrack(List, CHover, QString());
    EXPECT_TRUE(List->viewport()->hasMouseTracking());

    Hover(2);
    EXPECT_EQ(Lookups(), QStringList({CDefault, CDefault, CHover, CDefault}));
    const QImage shot = TestShots::Write(Form, u"listbox_hottrack"_s);
    // The hovered row is lit, the others are not.
    const QPoint hovered = List->mapTo(&Form, List->visualItemRect(List->item(2)).topLeft());
    const QPoint plain = List->mapTo(&Form, List->visualItemRect(List->item(3)).topLeft());
    EXPECT_EQ(TestShots::ColorAt(shot, hovered + QPoint(150, 16)), 0xFFEEF2F6U);
    EXPECT_NE(TestShots::ColorAt(shot, plain + QPoint(150, 16)), 0xFFEEF2F6U);

    Hover(3);
    EXPECT_EQ(Lookups(), QStringList({CDefault, CDefault, CDefault, CHover}));

    // The selected row keeps its look; the others go back to theirs.
    Hover(0);
    EXPECT_EQ(Lookups(), QStringList({CDefault, CDefault, CDefault, CDefault}));

    Hover(1);
    EXPECT_EQ(Lookups(), QStringList({CDefault, CHover, CDefault, CDefault}));
    LeaveList();
    EXPECT_EQ(Lookups(), QStringList({CDefault, CDefault, CDefault, CDefault}));
}

TEST_F(ListBoxHotTrackTest, SelectedRowTakesTheNormalLook)
{
    const QString normal = u"list.item.menu"_s;
    TListBoxHotTrack::Instance().ApplyHotTrack(List, CHover, normal);
    Hover(1);
    EXPECT_EQ(Lookups(), QStringList({CDefault, CHover, CDefault, CDefault}));

    // Chosen while lit: it takes the normal look, and so does the row
    // selected before once it is left to itself.
    QTest::mouseClick(List->viewport(), Qt::LeftButton, {},
                      List->visualItemRect(List->item(1)).center());
    EXPECT_EQ(List->currentRow(), 1);
    EXPECT_EQ(Lookups(), QStringList({CDefault, normal, CDefault, CDefault}));

    // Only rows with a look of their own get the normal one back.
    Hover(3);
    EXPECT_EQ(Lookups(), QStringList({CDefault, normal, CDefault, CHover}));
    LeaveList();
    EXPECT_EQ(Lookups(), QStringList({CDefault, normal, CDefault, normal}));
}

TEST_F(ListBoxHotTrackTest, RegisteredOnceUntilRemovedOrDestroyed)
{
    TListBoxHotTrack& service = TListBoxHotTrack::Instance();
    service.ApplyHotTrack(nullptr, CHover, QString());
    service.ApplyHotTrack(List, CHover, QString());
    service.ApplyHotTrack(List, u"other.hover"_s, QString());
    EXPECT_TRUE(service.IsRegistered(List));

    // A row added later is lit too.
    AddItem(u"Logs"_s, u"path_meta"_s);
    QCoreApplication::processEvents();
    Hover(4);
    EXPECT_EQ(Item(4)->StyleLookup(), CHover);
    LeaveList();

    service.Remove(List);
    service.Remove(List);
    EXPECT_FALSE(service.IsRegistered(List));
    EXPECT_FALSE(List->viewport()->hasMouseTracking());
    Hover(2);
    EXPECT_EQ(Item(2)->StyleLookup(), CDefault);

    service.ApplyHotTrack(List, CHover, QString());
    const QListWidget* gone = List;
    delete List;
    List = nullptr;
    EXPECT_FALSE(service.IsRegistered(gone));

    // Plain rows: the look is a property of the row's widget.
    QListWidget plain(&Form);
    plain.setGeometry(230, 16, 100, 100);
    plain.show();
    auto* row = new QListWidgetItem(u"Plain"_s, &plain);
    auto* label = new QLabel(u"Plain"_s);
    plain.setItemWidget(row, label);
    service.ApplyHotTrack(&plain, CHover, QString());
    QTest::mouseMove(plain.viewport(), plain.visualItemRect(row).center());
    EXPECT_EQ(TControlHelper::HGetStyleLookup(label), CHover);
    LeaveList();
    EXPECT_TRUE(TControlHelper::HGetStyleLookup(label).isEmpty());
    service.Clear();
    EXPECT_FALSE(service.IsRegistered(&plain));
}
