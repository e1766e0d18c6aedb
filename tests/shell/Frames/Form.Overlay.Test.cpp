// TFormOverlay, the modal form that lies over its window: input reaches only
// the form while it is open, Tab stays inside it, and the covered window's
// close request and the form's own end are handled.

#include "Form.Modal.h"
#include "FrameTestSupport.h"
#include "QtPrinters.h"
#include "TestDialogAnswerer.h"

#include <QtCore/QPointer>
#include <QtGui/QAction>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace FrameTest;

namespace {

// Two edits and a button.
class TOverlayContent : public TFrameBase
{
    Q_OBJECT

public:
    // A frame with the edits "first" and "second" and the button "apply", in that focus order, for
    // testing Tab and input blocking.
    explicit TOverlayContent(QWidget* AOwner = nullptr)
        : TFrameBase(AOwner)
    {
        // The edits come first in the layout, which gives the Tab order first, second, apply.
        for (const QString& name : {u"first"_s, u"second"_s}) {
            auto* edit = new QLineEdit(lClient);
            edit->setObjectName(name);
            lClient->layout()->addWidget(edit);
        }
        auto* button = new QPushButton(u"Apply"_s, lClient);
        button->setObjectName(u"apply"_s);
        lClient->layout()->addWidget(button);
    }
};

// The main window gets an edit, a button and a Ctrl+S action of its own.
class FormOverlayTest : public OverlayFixture
{
protected:
    // Adds controls to the main window that count clicks and Ctrl+S presses, so the tests can
    // prove that nothing reaches the window while a form is open.
    void SetUp() override
    {
        OverlayFixture::SetUp();
        // The base SetUp skips painting tests under the thread sanitizer. Then the window is not
        // set up, and adding controls would serve no purpose.
        if (IsSkipped())
            return;
        auto* layout = new QVBoxLayout(&FMain);
        FOutsideEdit = new QLineEdit(&FMain);
        layout->addWidget(FOutsideEdit);
        FOutsideButton = new QPushButton(u"Outside"_s, &FMain);
        layout->addWidget(FOutsideButton);
        // FClicks and FSaves stay 0 unless input gets past the overlay.
        QObject::connect(FOutsideButton, &QPushButton::clicked, [this] { ++FClicks; });
        auto* save = new QAction(&FMain);
        // A window-level action, so Ctrl+S fires from any focused child of FMain unless something
        // blocks it.
        save->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
        FMain.addAction(save);
        QObject::connect(save, &QAction::triggered, [this] { ++FSaves; });
        // The window is on screen already: what comes into it is shown by hand.
        FOutsideEdit->show();
        FOutsideButton->show();
        FOutsideEdit->setFocus();
        // The focus starts on the outside edit, so the test can check later that it comes back
        // there.
        ASSERT_EQ(QApplication::focusWidget(), FOutsideEdit);
    }

    // Shows the content over the main window; AAnswer answers it.
    TModalResult ShowContent(TestDialogAnswerer::TAnswer AAnswer)
    {
        const TestDialogAnswerer answerer(std::move(AAnswer));
        const TModalResult result = TFormModal::ShowDialog(
            &FMain, TFrameViewClass::Of<TOverlayContent>(), QPoint(400, 300));
        EXPECT_TRUE(answerer.Answered());
        return result;
    }

    QLineEdit* FOutsideEdit = nullptr;
    QPushButton* FOutsideButton = nullptr;
    int FClicks = 0;
    int FSaves = 0;
};

} // namespace

// While the form is open, focus, keys, shortcuts and clicks meant for the window all go nowhere,
// and the window works again afterwards.
TEST_F(FormOverlayTest, InputReachesOnlyTheForm)
{
    EXPECT_EQ(ShowContent([&](QWidget& AModal) {
                  auto* first = AModal.findChild<QLineEdit*>(u"first"_s);
                  auto* second = AModal.findChild<QLineEdit*>(u"second"_s);
                  auto* apply = AModal.findChild<QPushButton*>(u"apply"_s);
                  ASSERT_EQ(QApplication::focusWidget(), first);

                  // Tab and Shift+Tab go round the form's own controls.
                  QList<QWidget*> order;
                  // Four Tabs from "first" wrap inside the form: second, apply, first, second. No
                  // control of the window is ever reached.
                  for (int step = 0; step < 4; ++step) {
                      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                      order.append(QApplication::focusWidget());
                  }
                  EXPECT_EQ(order, QList<QWidget*>({second, apply, first, second}));
                  // Two Shift+Tabs from "second" go back to "first" and then wrap round to
                  // "apply".
                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
                  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
                  EXPECT_EQ(QApplication::focusWidget(), apply);

                  // The window's shortcut and controls do not react; keys go to the form.
                  QTest::keyClick(first, Qt::Key_S, Qt::ControlModifier);
                  // The click is aimed straight at the window's button. Neither the click nor the
                  // Ctrl+S above may reach the window, and the click does not move the focus.
                  QTest::mouseClick(FOutsideButton, Qt::LeftButton);
                  EXPECT_EQ(QApplication::focusWidget(), apply) << "the focus stays";
                  // Keys sent straight to the outside edit are dropped, so its text stays empty.
                  QTest::keyClicks(FOutsideEdit, u"typed"_s);
                  EXPECT_EQ(FSaves, 0);
                  EXPECT_EQ(FClicks, 0);
                  EXPECT_TRUE(FOutsideEdit->text().isEmpty());
                  // The form's own edit still takes typing.
                  QTest::keyClicks(first, u"typed"_s);
                  EXPECT_EQ(first->text(), u"typed"_s);

                  // Escape closes the form with mrCancel.
                  TestDialogAnswerer::PressKey(*first, Qt::Key_Escape);
              }),
              mrCancel);

    // Once the form is gone the window works again and has its focus back.
    EXPECT_EQ(QApplication::focusWidget(), FOutsideEdit);
    // After the form is gone, the same click and shortcut that were blocked are counted.
    QTest::mouseClick(FOutsideButton, Qt::LeftButton);
    QTest::keyClick(FOutsideEdit, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(FClicks, 1);
    EXPECT_EQ(FSaves, 1);
}

// A second form opened from within the first one blocks the first one's input, and when it closes
// the outer form gets its input and focus back.
TEST_F(FormOverlayTest, FormOpenedFromAFormTakesTheInputUntilItCloses)
{
    EXPECT_EQ(ShowContent([&](QWidget& AOuter) {
                  auto* outerEdit = AOuter.findChild<QLineEdit*>(u"first"_s);
                  const TestDialogAnswerer inner([&](QWidget& AInner) {
                      EXPECT_NE(&AInner, &AOuter);
                      // The inner form is parented to the main window, not to the outer form, so
                      // both cover the same window.
                      EXPECT_EQ(AInner.parentWidget(), &FMain);
                      auto* innerEdit = AInner.findChild<QLineEdit*>(u"first"_s);
                      EXPECT_EQ(QApplication::focusWidget(), innerEdit);
                      // Typing into the outer form is blocked while the inner form is open.
                      QTest::keyClicks(outerEdit, u"outer"_s);
                      QTest::keyClicks(innerEdit, u"inner"_s);
                      EXPECT_TRUE(outerEdit->text().isEmpty());
                      EXPECT_EQ(innerEdit->text(), u"inner"_s);
                      TestDialogAnswerer::PressKey(*innerEdit, Qt::Key_Escape);
                  });
                  EXPECT_EQ(TFormModal::ShowDialog(&FMain, TFrameViewClass::Of<TOverlayContent>(),
                                                   QPoint(450, 350)),
                            mrCancel);
                  EXPECT_TRUE(inner.Answered());
                  // The outer form has its input and its focus back.
                  EXPECT_EQ(QApplication::focusWidget(), outerEdit);
                  QTest::keyClicks(outerEdit, u"outer"_s);
                  EXPECT_EQ(outerEdit->text(), u"outer"_s);
                  // AOuter is the overlay form, so the cast holds; setting mrOk ends the outer
                  // loop.
                  dynamic_cast<TFormOverlay&>(AOuter).SetModalResult(mrOk);
              }),
              mrOk);
}

// Closing the covered window first ends the form with mrCancel. Only after that does the window
// hide.
TEST_F(FormOverlayTest, ClosingTheWindowClosesTheFormFirst)
{
    EXPECT_EQ(ShowContent([&](QWidget& /*AModal*/) {
                  // The close request is held back while the form is open, so the window stays
                  // visible.
                  FMain.close();
                  EXPECT_TRUE(FMain.isVisible()) << "the window waits for the form";
              }),
              mrCancel);
    // The window is expected to close on its own within 5 seconds once the form has ended.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !FMain.isVisible(); }, 5000));
}

// Deleting the form while its loop runs makes ShowDialog return mrCancel and lifts the input
// block.
TEST_F(FormOverlayTest, FormFreedWhileOpenEndsItsLoop)
{
    EXPECT_EQ(ShowContent([&](QWidget& AModal) { delete &AModal; }), mrCancel);
    EXPECT_TRUE(FMain.findChildren<TFormOverlay*>().isEmpty());
    // The click is counted, so the window takes input again.
    QTest::mouseClick(FOutsideButton, Qt::LeftButton);
    EXPECT_EQ(FClicks, 1);
}

// With no main form set, the form has no parent form: it becomes a top-level window of the default
// form size.
TEST_F(FormOverlayTest, FormWithoutWindowIsAWindowOfItsOwn)
{
    TApplicationHelper::HSetMainForm(nullptr);
    QPointer<TFormModal> form = TViewFactory::Create<TFormModal>();
    EXPECT_EQ(form->ParentForm(), nullptr);
    EXPECT_TRUE(form->isWindow());
    EXPECT_EQ(form->size(), TFormBase::CDefaultSize);
    const TestDialogAnswerer answerer([&](QWidget& AModal) {
        EXPECT_EQ(&AModal, form.data());
        // Closing a top-level form ends ShowModal with mrCancel.
        AModal.close();
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_FALSE(form->isVisible());
    // ShowModal leaves the form alive but hidden, since isVisible was just called through it, so
    // the test frees it.
    delete form.data();
}

#include "Form.Overlay.Test.moc"
