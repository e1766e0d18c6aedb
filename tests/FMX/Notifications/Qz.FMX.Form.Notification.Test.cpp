/*
 * Tests the notification window on its own, without a display centre. It covers the window's
 * flags, its fixed layout, height fitting, the colour and icon of each message kind, which closes
 * it accepts, and how a click on the countdown ring keeps it open. The fixture holds the
 * application's sheet for each test. It shows a window the way the display does: the notice is
 * applied, the timer interval is set from its timeout, and the window is shown and waited for.
 * Screenshots check colours at fixed points of the tile and the card.
 */
#include "Qz.FMX.Form.Notification.h"
#include "TestAppSheet.h"
#include "TestShots.h"
#include "TestStyleSheet.h"
#include "ToastTestSupport.h"

#include <QtCore/QTimer>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using namespace ToastTest;

namespace {

class FormNotificationTest : public ::testing::Test
{
protected:
    // A window showing ANotice, shown as the display shows it.
    static std::unique_ptr<TFormNotification> Shown(const TQzNotificationInternal& ANotice)
    {
        auto window = std::make_unique<TFormNotification>();
        window->ApplyNotification(&ANotice);
        window->SetTimerInterval(ANotice.ShowTimeout());
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // Each test gets its own TestStyleSheet built from the application's sheet, alive for as long
    // as the test's windows.
    const TestStyleSheet FSheet {TestAppSheet()};
};

} // namespace

TEST_F(FormNotificationTest, ABareWindow)
{
    TFormNotification window;
    EXPECT_TRUE(window.isWindow());
    EXPECT_EQ(window.windowType(), Qt::Tool);
    EXPECT_TRUE(window.windowFlags().testFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint));
    // Deleting on close is what frees a closed window, and not quitting on close keeps the
    // application running after the last toast.
    EXPECT_TRUE(window.testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_FALSE(window.testAttribute(Qt::WA_QuitOnClose));
    EXPECT_EQ(window.size(), QSize(200, 70));
    EXPECT_EQ(window.minimumSize(), QSize(200, 70));
    EXPECT_EQ(window.maximumHeight(), 1024);
    EXPECT_FALSE(window.StopShowTimer().isActive());
    // A window that was never given a notice has a 1000 ms interval and no running timer.
    EXPECT_EQ(window.TimerInterval(), 1000);
    EXPECT_EQ(window.Kind(), TMsgDlgType::mtInformation);

    // Padding 4 around the client; the text beside the icon, below the header.
    EXPECT_EQ(window.findChild<QWidget*>(u"lMain"_s)->geometry(), QRect(4, 4, 192, 62));
    EXPECT_EQ(Client(window).geometry(), QRect(0, 0, 192, 62));
    EXPECT_EQ(window.findChild<QWidget*>(u"lText"_s)->geometry(), QRect(62, 32, 118, 20));
    EXPECT_TRUE(TextLabel(window).wordWrap());
    // The text is plain and wrapped, so markup in a notice is shown as typed.
    EXPECT_EQ(TextLabel(window).textFormat(), Qt::PlainText);
}

TEST_F(FormNotificationTest, TheHeightFollowsTheText)
{
    enum class Height
    {
        Minimum,
        TextAndFrame,
        Maximum
    };
    QStringList hundred;
    for (int i = 1; i <= 100; ++i)
        hundred << QString::number(i);
    const struct
    {
        const char* name;
        QString text;
        int lines; // at least
        Height height;
    } cases[] = {
        {"one short line", u"Saved"_s, 1, Height::Minimum},
        {"five lines", u"one\ntwo\nthree\nfour\nfive"_s, 5, Height::TextAndFrame},
        {"a long sentence wraps",
         u"The product could not be saved because the store refused its variants"_s, 3,
         Height::TextAndFrame},
        {"a hundred lines", hundred.join(u'\n'), 100, Height::Maximum},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto window = Shown(*Notice(c.text));
        const QLabel& text = TextLabel(*window);
        EXPECT_GE(text.height(), c.lines * text.fontMetrics().height());
        // The window height is the text label's height plus 45, never below 70 and never above
        // 1024. "Saved" gives less than 70, so the window stays at 70. A hundred lines reach the
        // 1024 cap. The width stays 200 in every case.
        switch (c.height) {
        case Height::Minimum:
            EXPECT_LT(text.height() + 45, 70);
            EXPECT_EQ(window->height(), 70);
            break;
        case Height::TextAndFrame:
            EXPECT_GT(text.height() + 45, 70);
            EXPECT_EQ(window->height(), text.height() + 45);
            break;
        case Height::Maximum:
            EXPECT_EQ(window->height(), 1024);
            break;
        }
        EXPECT_EQ(window->width(), 200);
    }

    // A new text on a shown window fits it again, keeping its top.
    const auto window = Shown(*Notice(u"Saved"_s));
    // Moving the window first lets the check show that refitting keeps the top-left at (600, 300)
    // and changes only the height.
    window->move(600, 300);
    window->SetText(u"one\ntwo\nthree\nfour\nfive"_s);
    EXPECT_EQ(window->geometry(), QRect(600, 300, 200, TextLabel(*window).height() + 45));
}

TEST_F(FormNotificationTest, EachKindHasItsColourAndIcon)
{
    constexpr TAlphaColor grey = 0xFF8A96A3;
    const struct
    {
        TMsgDlgType kind;
        const char* shot;
        TAlphaColor color;
        QString icon;
    } cases[] = {
        {TMsgDlgType::mtWarning, "warning", 0xFFE8920C, u"notification.icon.warning"_s},
        {TMsgDlgType::mtError, "error", 0xFFD64545, u"notification.icon.error"_s},
        {TMsgDlgType::mtInformation, "information", 0xFF2F80ED, u"notification.icon.information"_s},
        {TMsgDlgType::mtConfirmation, "confirmation", 0xFF27AB63,
         u"notification.icon.confirmation"_s},
        {TMsgDlgType::mtCustom, "custom", grey, u"qzstyledcontrolstyle"_s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shot);
        const auto window = Shown(*Notice(u"Five products were updated."_s, {}, c.kind));
        // Every kind keeps the same form style and changes only the title, tile fill, ring stroke
        // and icon lookup.
        EXPECT_EQ(Client(*window).StyleLookup(), u"notification.form"_s);
        EXPECT_EQ(Part<QLabel>(*window, u"title"_s)->text(), TMsgDlgTypeHelper::ToString(c.kind));
        EXPECT_EQ(Part<TStyleShape>(*window, u"tile"_s)->Fill().rgba(), c.color);
        EXPECT_EQ(Part<TStyleShape>(*window, u"CountDown"_s)->Stroke().rgba(), c.color);
        auto* icon = Part<TQzStyledControl>(*window, u"icon.area"_s);
        EXPECT_EQ(icon->StyleLookup(), c.icon);
        // Only mtCustom falls back to a style with no glyph resource, paired with the grey colour.
        EXPECT_EQ(icon->FindStyleResource(u"glyph"_s) != nullptr, c.kind != TMsgDlgType::mtCustom);

        const QImage shot
            = TestShots::Write(*window, u"fmx_notification_form_"_s + QLatin1StringView(c.shot));
        // (5, 40) lies in the coloured tile, and (160, 8) lies on the white card.
        EXPECT_EQ(TestShots::ColorAt(shot, QPoint(5, 40)), c.color); // the tile
        EXPECT_EQ(TestShots::ColorAt(shot, QPoint(160, 8)), 0xFFFFFFFFu); // the card
    }

    // A window given a notice of another kind takes that kind's look.
    const auto window = Shown(*Notice(u"Saving"_s, {}, TMsgDlgType::mtInformation));
    // A second ApplyNotification replaces the title, tile colour and icon, and Kind follows the
    // new notice.
    window->ApplyNotification(Notice(u"Failed"_s, {}, TMsgDlgType::mtError).get());
    EXPECT_EQ(window->Kind(), TMsgDlgType::mtError);
    EXPECT_EQ(Part<TStyleShape>(*window, u"tile"_s)->Fill().rgba(), 0xFFD64545);
    EXPECT_EQ(Part<TQzStyledControl>(*window, u"icon.area"_s)->StyleLookup(),
              u"notification.icon.error"_s);
    EXPECT_EQ(Part<QLabel>(*window, u"title"_s)->text(), u"Error"_s);
}

TEST_F(FormNotificationTest, OnlyTheWindowsOwnClosesAreAccepted)
{
    // release gives ownership to the window, which deletes itself on close; the QPointer clears
    // when that happens.
    QPointer<TFormNotification> window = Shown(*Notice(u"Saved"_s)).release();
    // A close from outside is refused, leaving the window shown and not closing.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->IsClosing());

    // The close button sets Tag 1; the closed window frees itself.
    Part<QAbstractButton>(*window, u"close"_s)->click();
    EXPECT_EQ(window->Tag(), 1);
    EXPECT_TRUE(window->IsClosing());
    EXPECT_FALSE(window->isVisible());
    // WA_DeleteOnClose deletes through the event loop, so the test waits for the pointer to clear.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window.isNull(); }, 5000));
}

TEST_F(FormNotificationTest, ClickingTheCountDownKeepsTheWindow)
{
    // A 200 ms timeout starts the timer and shows the countdown arc.
    const auto window = Shown(*Notice(u"Saved"_s, {}, TMsgDlgType::mtInformation, 200));
    auto* arc = Part<TStyleShape>(*window, u"CountDown"_s);
    ASSERT_TRUE(window->StopShowTimer().isActive());
    EXPECT_EQ(window->TimeToShow(), 200);
    EXPECT_TRUE(arc->Shown());

    // The ring, outside the icon it surrounds.
    const QPoint ring = arc->ShapeRect().toRect().center() - QPoint(0, 19);
    QTest::mouseClick(&Client(*window), Qt::LeftButton, {}, ring);
    EXPECT_FALSE(window->StopShowTimer().isActive());
    EXPECT_FALSE(arc->Shown());
    // 400 ms is twice the timeout, long enough for the window to have closed had its timer still
    // been running.
    QTest::qWait(400);
    EXPECT_TRUE(window->isVisible());

    // A new style keeps the arc hidden.
    Client(*window).ApplyStyleLookup();
    EXPECT_FALSE(Part<TStyleShape>(*window, u"CountDown"_s)->Shown());
}
