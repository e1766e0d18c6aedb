// The apply-or-discard bar over a view model with a view table: its buttons
// follow the view model's changes and save or discard them; collapsed, it
// keeps only a card of buttons at the right and lets other clicks through;
// its icons, and pictures of both states.

#include "../Common/ScreensTestSupport.h"
#include "Frame.ApplyChanges.h"
#include "Frame.Factory.h"
#include "Qz.DB.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Style.Path.h"
#include "Qz.PathIcons.h"
#include "Shopify.FMX.Glyphs.h"
#include "Shopify.ViewModel.Changes.h"
#include "TestShots.h"

#include <QtCore/QStringList>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A view model of one row (id, title) whose saves and discards are recorded.
class TTestEditsViewModel : public TViewModelChanges
{
public:
    // Titles recorded by ApplyChanges, one per save and in save order, so the tests can check
    // exactly what was saved and that a disabled click saved nothing more.
    QStringList Saved;
    int Cancels = 0;

    // Opens the view table and posts its one row, so the view model starts with no pending change;
    // that is why the bar's buttons stay disabled right after SetViewModel.
    void AfterConstruction() override
    {
        TViewModelChanges::AfterConstruction();
        OpenViewDataAtFirst();
        TFDMemTable& view = GetViewData();
        view.Append();
        view.FieldByName(u"id"_s).SetAsString(u"1"_s);
        view.FieldByName(u"title"_s).SetAsString(u"Oak Crate"_s);
        view.Post();
    }

    // Begins an edit of the row's title, as a bound editor does.
    void EditTitle(const QString& AValue)
    {
        // Edit without Post leaves the row in edit state, so the change stays pending until the
        // bar saves or discards it.
        GetViewData().Edit();
        GetViewData().FieldByName(u"title"_s).SetAsString(AValue);
    }
    QString Title() const { return GetViewData().FieldByName(u"title"_s).AsString(); }

protected:
    // The two fields that AfterConstruction and EditTitle write by name; a missing field here
    // would fail those lookups.
    std::unique_ptr<TFDMemTable> CreateViewData() const override
    {
        auto table = std::make_unique<TFDMemTable>();
        TQzDataSetHelper::HCreateField(*table, "id", TFieldType::WideString, 64);
        TQzDataSetHelper::HCreateField(*table, "title", TFieldType::WideString, 255);
        return table;
    }
    // Records the title as it stands at the save, e.g. "Pine Crate" after the first edit.
    void ApplyChanges(TEntityBase& /*AEntity*/) override { Saved.append(Title()); }
    // Counts the discard, then lets the base class drop the pending edit; the test expects the
    // title back at "Pine Crate".
    void DoCancel() override
    {
        ++Cancels;
        TViewModelChanges::DoCancel();
    }
    // Refresh reads nothing, so the one row is never replaced.
    void DoRefresh(const TModelArgs& /*AArgs*/) override { }
};

// The bar, 800 x 68, over a button that fills the window below it.
class ApplyChangesTest : public ScreensTest
{
protected:
    // Below is created before the bar, so the bar, a later sibling, lies on top of it; both fill
    // the 800 x CHeight window.
    ApplyChangesTest()
    {
        Window.resize(800, TFrameApplyChanges::CHeight);
        Below = new QPushButton(u"below"_s, &Window);
        Below->setGeometry(Window.rect());
        Bar = TViewFactory::Create<TFrameApplyChanges>(&Window);
        Bar->setGeometry(Window.rect());
        Bar->Show();
        Window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&Window));
    }

    // A missing control only records a failure; the caller still gets null.
    template <class T> T* Control(const QString& AName) const
    {
        T* control = Bar->findChild<T*>(AName);
        EXPECT_NE(control, nullptr) << qPrintable(AName);
        return control;
    }
    QRect Place(const QString& AName) const
    {
        // The control's rectangle in window coordinates; an empty QRect if it is missing.
        const QWidget* control = Control<QWidget>(AName);
        return control ? QRect(control->mapTo(&Window, QPoint(0, 0)), control->size()) : QRect();
    }
    // A click at APoint of the window, given to whatever lies there.
    void ClickAt(QPoint APoint)
    {
        // Clicks the window rather than a widget, so whichever widget lies at APoint gets it,
        // which is how click pass-through is tested.
        QTest::mouseClick(Window.windowHandle(), Qt::LeftButton, Qt::NoModifier, APoint);
    }

    // Declared before Window, so it is destroyed after Window and the bar, a child of Window,
    // never outlives its view model.
    std::unique_ptr<TTestEditsViewModel> ViewModel = TViewModel::Create<TTestEditsViewModel>();
    QWidget Window;
    QPushButton* Below;
    TFrameApplyChanges* Bar;
};

TEST_F(ApplyChangesTest, ButtonsFollowTheChangesAndSaveOrDiscardThem)
{
    auto* apply = Control<TStyledButton>(u"btnApply"_s);
    auto* cancel = Control<TStyledButton>(u"btnCancel"_s);
    EXPECT_FALSE(apply->isEnabled()) << "no view model";
    EXPECT_FALSE(cancel->isEnabled());

    Bar->SetViewModel(ViewModel.get());
    EXPECT_FALSE(apply->isEnabled()) << "no changes";
    EXPECT_FALSE(cancel->isEnabled());

    ViewModel->EditTitle(u"Pine Crate"_s);
    EXPECT_TRUE(apply->isEnabled());
    EXPECT_TRUE(cancel->isEnabled());
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(ViewModel->Saved, QStringList({u"Pine Crate"_s}));
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());

    ViewModel->EditTitle(u"Birch Crate"_s);
    QTest::mouseClick(cancel, Qt::LeftButton);
    EXPECT_EQ(ViewModel->Cancels, 1);
    EXPECT_EQ(ViewModel->Title(), u"Pine Crate"_s);
    EXPECT_EQ(ViewModel->Saved.size(), 1);
    EXPECT_FALSE(apply->isEnabled());
    EXPECT_FALSE(cancel->isEnabled());

    // A disabled button does nothing.
    QTest::mouseClick(apply, Qt::LeftButton);
    EXPECT_EQ(ViewModel->Saved.size(), 1);
    // Detaches the view model before the fixture's members are destroyed.
    Bar->SetViewModel(nullptr);
}

TEST_F(ApplyChangesTest, CollapsesToACardAtTheRightThatAloneTakesClicks)
{
    Bar->SetViewModel(ViewModel.get());
    ViewModel->EditTitle(u"Pine Crate"_s);
    const QSignalSpy belowClicks(Below, &QPushButton::clicked);
    auto* showHide = Control<TStyledButton>(u"btnShowHide"_s);
    auto* info = Control<QLabel>(u"txtInfo"_s);

    // Expanded: the card fills the bar; the message shows.
    EXPECT_FALSE(Bar->IsCollapsed());
    EXPECT_EQ(Place(u"pnlBack"_s), Window.rect());
    EXPECT_FALSE(info->isHidden());
    EXPECT_EQ(info->text(), u"You have made changes. Do you want to discard or save them?"_s);
    EXPECT_EQ(showHide->StyleLookup(), u"spinrightbutton"_s);
    // Apply sits 8 px in from the right, at x = 800 - 8 - 32 = 760, with 8 px above and below in
    // the 68 px bar (8 + 52 + 8); cancel sits 6 px further left, at x = 722.
    EXPECT_EQ(Place(u"btnApply"_s), QRect(800 - 8 - 32, 8, 32, 52));
    EXPECT_EQ(Place(u"btnCancel"_s), QRect(800 - 8 - 32 - 6 - 32, 8, 32, 52));
    EXPECT_EQ(Place(u"btnShowHide"_s), QRect(8, 14, 20, 40));
    QImage shot = TestShots::Write(Window, u"apply_bar_expanded"_s);
    // 0xFF27AB63 is read as an opaque ARGB colour at the button's centre.
    EXPECT_EQ(TestShots::ColorAt(shot, Place(u"btnApply"_s).center()), 0xFF27AB63u)
        << "the apply button is green";
    // Expanded, the card covers (300, 34), so the button below gets nothing.
    ClickAt(QPoint(300, 34));
    EXPECT_EQ(belowClicks.size(), 0) << "the card takes its clicks";

    QTest::mouseClick(showHide, Qt::LeftButton);
    EXPECT_TRUE(Bar->IsCollapsed());
    // Collapsed, the card spans x = 688 to 800 at full height.
    EXPECT_EQ(Place(u"pnlBack"_s), QRect(800 - 112, 0, 112, 68));
    EXPECT_TRUE(info->isHidden());
    EXPECT_EQ(showHide->StyleLookup(), u"spinleftbutton"_s);
    EXPECT_EQ(Place(u"btnApply"_s), QRect(800 - 8 - 32, 8, 32, 52));
    EXPECT_TRUE(Place(u"pnlBack"_s).contains(Place(u"btnShowHide"_s)));
    shot = TestShots::Write(Window, u"apply_bar_collapsed"_s);
    EXPECT_EQ(TestShots::ColorAt(shot, Place(u"btnApply"_s).center()), 0xFF27AB63u);
    // x = 300 lies left of 688, outside the collapsed card, so this click reaches Below.
    ClickAt(QPoint(300, 34));
    EXPECT_EQ(belowClicks.size(), 1) << "left of the card, the click reaches the widget below";
    ClickAt(Place(u"btnApply"_s).center());
    EXPECT_EQ(ViewModel->Saved, QStringList({u"Pine Crate"_s}));

    QTest::mouseClick(showHide, Qt::LeftButton);
    EXPECT_FALSE(Bar->IsCollapsed());
    EXPECT_EQ(Place(u"pnlBack"_s), Window.rect());
    EXPECT_FALSE(info->isHidden());
    EXPECT_EQ(showHide->StyleLookup(), u"spinrightbutton"_s);
    // Expanded again, the card covers the point, so the count stays at 1.
    ClickAt(QPoint(300, 34));
    EXPECT_EQ(belowClicks.size(), 1);
    Bar->SetViewModel(nullptr);
}

TEST_F(ApplyChangesTest, ButtonsShowTheIconsTheirTagsName)
{
    for (const auto& [name, icon] : {std::pair {u"btnApply"_s, u"path_apply"_s},
                                     std::pair {u"btnCancel"_s, u"path_delete"_s}}) {
        SCOPED_TRACE(name.toStdString());
        auto* button = Control<TStyledButton>(name);
        EXPECT_EQ(button->TagString(), icon);
        auto* path = button->FindStyleResource<TStylePath>(u"ImgPath"_s);
        ASSERT_NE(path, nullptr);
        EXPECT_EQ(path->Data(), PathIcons().GetPathData(icon));
        EXPECT_FALSE(path->isHidden());
        // The glyph is a 16 x 16 square at (8, 18) inside the button.
        EXPECT_EQ(path->geometry(), QRect(8, 18, 16, 16));
    }

    // An icon name without path data, and a look without an icon, show no
    // glyph and raise nothing.
    auto* cancel = Control<TStyledButton>(u"btnCancel"_s);
    // A tag naming no path data must leave the glyph hidden rather than throw.
    cancel->SetTagString(u"path_no_such_icon"_s);
    EXPECT_NO_THROW(TStyledControlHelper::HApplyStyleLookup(cancel, true));
    EXPECT_TRUE(cancel->FindStyleResource<TStylePath>(u"ImgPath"_s)->isHidden());
    // A look with no ImgPath resource: the lookup returns null instead of raising.
    EXPECT_NO_THROW(TControlHelper::HSetStyleLookup(cancel, u"button.green"_s));
    EXPECT_EQ(cancel->FindStyleResource(u"ImgPath"_s), nullptr);
}

} // namespace
