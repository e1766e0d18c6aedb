// TFormModal: a frame shown as a dialog over the dimmed main window.

#include "Form.Modal.h"
#include "FrameTestSupport.h"
#include "QtPrinters.h"
#include "TestDialogAnswerer.h"
#include "TestShots.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace FrameTest;

namespace {

// A small form: a heading and two edits.
class TModalContent : public TFrameBase
{
    Q_OBJECT

public:
    // A frame of 360 x 200 with a bold heading and two named edits, used as dialog content.
    explicit TModalContent(QWidget* AOwner = nullptr)
        : TFrameBase(AOwner)
    {
        // ShowDialog is given no size for this frame, so this size is what the panel gets.
        resize(360, 200);
        lClient->layout()->setSpacing(6);
        auto* heading = new QLabel(u"Rename the connection"_s, lClient);
        QFont font = heading->font();
        font.setPixelSize(18);
        font.setBold(true);
        heading->setFont(font);
        lClient->layout()->addWidget(heading);
        lClient->layout()->addWidget(new QLabel(u"Name"_s, lClient));
        auto* name = new QLineEdit(u"Main store"_s, lClient);
        name->setObjectName(u"name"_s);
        lClient->layout()->addWidget(name);
        lClient->layout()->addWidget(new QLabel(u"Store"_s, lClient));
        auto* store = new QLineEdit(u"main-store"_s, lClient);
        store->setObjectName(u"store"_s);
        lClient->layout()->addWidget(store);
        // The stretch keeps the heading and edits packed at the top of the client.
        static_cast<QVBoxLayout*>(lClient->layout())->addStretch();
    }
};

class FormModalTest : public OverlayFixture
{
};

} // namespace

// With neither owner nor content, the form still covers the fixture's main window, because the
// fixture made it the main form.
TEST_F(FormModalTest, EmptyFormDimsTheWindowAndReturnsOnEscape)
{
    TestDialogAnswerer answerer([&](QWidget& AModal) {
        auto* form = qobject_cast<TFormModal*>(&AModal);
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(form->parentWidget(), &FMain);
        EXPECT_EQ(form->geometry(), FMain.rect());
        EXPECT_TRUE(form->IsModal());
        // The three points lie at the left, the middle and the bottom-right corner of the 1200 x
        // 800 window, so the whole window must show the dimmed shade, within Near's tolerance of 2
        // per channel.
        const QImage shot = TestShots::Write(FMain, u"form_modal_empty"_s);
        for (const QPoint point : {QPoint(20, 400), QPoint(600, 400), QPoint(1190, 790)})
            EXPECT_TRUE(Near(TestShots::ColorAt(shot, point), 0xFFE5E7E9))
                << std::hex << TestShots::ColorAt(shot, point);
        // Escape ends the loop, and ShowDialog returns mrCancel.
        TestDialogAnswerer::PressKey(AModal, Qt::Key_Escape);
    });
    EXPECT_EQ(TFormModal::ShowDialog(nullptr, nullptr, QSize(400, 300), QPoint(10, 10)), mrCancel);
    EXPECT_TRUE(answerer.Answered());
    // The form is freed before ShowDialog returns.
    EXPECT_TRUE(FMain.findChildren<TFormModal*>().isEmpty());
}

// Content made from a class is shown at the frame's own size at the given point, and it is freed
// together with the form.
TEST_F(FormModalTest, FrameOfAClassIsShownAtItsSizeAndFreedAfterwards)
{
    QPointer<TFrameBase> content;
    TestDialogAnswerer answerer([&](QWidget& AModal) {
        auto* form = qobject_cast<TFormModal*>(&AModal);
        ASSERT_NE(form, nullptr);
        content = form->Content();
        ASSERT_TRUE(content);
        EXPECT_FALSE(content->isHidden());
        auto* panel = form->findChild<QWidget*>(u"pnlContent"_s);
        EXPECT_EQ(content->parentWidget(), panel);
        EXPECT_EQ(panel->geometry().size(), QSize(360, 200));
        // The panel's top-left corner is at the position passed to ShowDialog.
        EXPECT_EQ(panel->mapTo(form, QPoint()), QPoint(420, 300));
        // The content is inset by 20 on each side: 360 - 40 = 320 and 200 - 40 = 160.
        EXPECT_EQ(content->geometry(), QRect(20, 20, 320, 160));
        // The focus goes to the first focusable control, the "name" edit.
        EXPECT_EQ(form->focusWidget(), content->findChild<QLineEdit*>(u"name"_s));

        const QImage shot = TestShots::Write(FMain, u"form_modal"_s);
        EXPECT_TRUE(Near(TestShots::ColorAt(shot, QPoint(300, 400)), 0xFFE5E7E9));
        // (425, 450) lies inside the panel, which spans x 420..780 and y 300..500, so it is
        // painted white instead of the dim shade.
        EXPECT_EQ(TestShots::ColorAt(shot, QPoint(425, 450)), CWhite) << "the panel";
        // Setting the result ends the modal loop with that value.
        form->SetModalResult(mrOk);
    });
    EXPECT_EQ(
        TFormModal::ShowDialog(nullptr, TFrameViewClass::Of<TModalContent>(), QPoint(420, 300)),
        mrOk);
    EXPECT_TRUE(answerer.Answered());
    // The QPointer is null, so the content made from the class has been deleted.
    EXPECT_TRUE(content.isNull());
}

// A frame passed in by the caller is lent to the form only for the time it is shown. The
// unique_ptr keeps ownership throughout.
TEST_F(FormModalTest, CallersFrameIsNeitherFreedNorKept)
{
    const std::unique_ptr<TModalContent> content(TViewFactory::Create<TModalContent>());
    TestDialogAnswerer answerer([&](QWidget& AModal) {
        EXPECT_FALSE(content->isHidden());
        // While the dialog is open, the caller's frame is reparented inside the modal form.
        EXPECT_TRUE(AModal.isAncestorOf(content.get()));
        TestDialogAnswerer::PressKey(AModal, Qt::Key_Escape);
    });
    EXPECT_EQ(TFormModal::ShowDialog(&FMain, content.get(), QSize(400, 260), QPoint(0, 0)),
              mrCancel);
    EXPECT_TRUE(answerer.Answered());
    // After the dialog the frame is detached and hidden again, not deleted, so the unique_ptr can
    // free it.
    EXPECT_EQ(content->parentWidget(), nullptr);
    EXPECT_TRUE(content->isHidden());
}

#include "Form.Modal.Test.moc"
