/*
 * Tests the styles module TdmStyles as made after registerShellClasses: the font it gives the
 * application, the sheet its style book lends to the application and takes back when the module is
 * destroyed, its image list of seventeen named icons at two sizes, and a sheet rule for each
 * styleLookup the windows use. The fixture restores the application font after each test, because
 * making the module changes it. Two tests build widget pictures and write them through TestShots
 * to compare by eye; one also checks two pixel colours of its picture.
 */
#include "QtPrinters.h"
#include "Qz.FMX.Graphics.h"
#include "Qz.FMX.Grid.Style.h"
#include "Shopify.Data.Styles.h"
#include "Shopify.Shell.h"
#include "TestAppSheet.h"
#include "TestShots.h"

#include <QtCore/QRegularExpression>
#include <QtGui/QPainter>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabWidget>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Global because qInstallMessageHandler takes a plain function, which cannot capture a list.
QStringList GWarnings;

// Records warnings only; messages of other types are dropped while this handler is installed.
void RecordWarnings(QtMsgType AType, const QMessageLogContext&, const QString& AMessage)
{
    if (AType == QtWarningMsg)
        GWarnings.append(AMessage);
}

// The styles module as the composition root makes it, after the layers'
// registrations; the application's font is put back afterwards.
class DataStylesTest : public ::testing::Test
{
protected:
    void SetUp() override { registerShellClasses(); }
    void TearDown() override { QApplication::setFont(FFont); }

    // Initialized when the fixture is built, before SetUp and before any TdmStyles exists, so
    // TearDown puts back the font the test started with.
    const QFont FFont = QApplication::font();
};

TEST_F(DataStylesTest, TheDefaultFontAndRowHeightHoldBeforeAnyForm)
{
    // The constants are checked before any module exists; after one is made, the application font
    // must name Segoe UI followed by the fallback families, at pixel size 13 rather than a point
    // size.
    EXPECT_EQ(TFontService::DefaultFontFamily, u"Segoe UI"_s);
    EXPECT_EQ(TFontService::DefaultFontSize, 13);
    EXPECT_EQ(TStyledGrid::MinRowHeight, 36);

    const TdmStyles styles;
    const QFont font = QApplication::font();
    ASSERT_FALSE(font.families().isEmpty());
    EXPECT_EQ(font.families().first(), u"Segoe UI"_s);
    EXPECT_EQ(font.families(), QStringList {u"Segoe UI"_s} + TFontService::FallbackFamilies);
    EXPECT_EQ(font.pixelSize(), 13);
}

// The whole sheet reaches the application without a warning, and leaves it
// with the module.
TEST_F(DataStylesTest, TheStyleBookLendsTheWholeSheetToTheApplication)
{
    const QString sheet = TestAppSheet();
    ASSERT_FALSE(sheet.isEmpty());
    // The sheet before the module exists, to check that the module's destruction at the end of the
    // block restores it.
    const QString before = qApp->styleSheet();

    GWarnings.clear();
    // Installed before the module is made, so warnings from setting the sheet and from polishing
    // the widgets below are all caught.
    const QtMessageHandler previous = qInstallMessageHandler(RecordWarnings);
    {
        const TdmStyles styles;
        EXPECT_EQ(styles.StyleBook()->Style(), sheet);
        EXPECT_TRUE(styles.StyleBook()->UseStyleManager());
        EXPECT_EQ(qApp->styleSheet(), sheet);
        // Widgets of every kind take the sheet.
        QWidget form;
        // The button gets a styleLookup property so that a property selector in the sheet is
        // applied, not only type rules; processEvents lets the form be polished and painted while
        // the sheet is active.
        auto* button = new QPushButton(u"Refresh"_s, &form);
        button->setProperty("styleLookup", u"button.green"_s);
        new QLabel(u"Products"_s, &form);
        form.show();
        QApplication::processEvents();
    }
    qInstallMessageHandler(previous);
    // Comparing with an empty list prints any caught warning texts in the failure message.
    EXPECT_EQ(GWarnings, QStringList());
    EXPECT_EQ(qApp->styleSheet(), before);
}

TEST_F(DataStylesTest, TheImageListHoldsSeventeenPicturesByName)
{
    const TdmStyles styles;
    const TImageList& images = styles.GetImageList();
    const QStringList names
        = {u"back"_s,     u"back_all"_s, u"forward"_s,     u"forward_all"_s, u"details"_s,
           u"seo"_s,      u"options"_s,  u"collactions"_s, u"media"_s,       u"conditions"_s,
           u"quantity"_s, u"location"_s, u"address"_s,     u"about"_s,       u"edit"_s,
           u"delete"_s,   u"add"_s};
    // Asserted first, so the loops below index a list of known size.
    ASSERT_EQ(images.Count(), 17);
    EXPECT_EQ(TdmStyles::ImageNames(), names);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(images.Name(i), names.at(i));

    // Lookup by name is exact and case-sensitive: "collactions", spelled as stored, is at 7, while
    // "collections", "Add", "add " and the empty name each give -1.
    const struct
    {
        QString name;
        int index;
    } cases[] = {
        {u"collactions"_s, 7}, {u"collections"_s, -1}, {u"back"_s, 0},  {u"add"_s, 16},
        {u"Add"_s, -1},        {u"add "_s, -1},        {QString(), -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(styles.GetImageIndex(c.name), c.index) << qPrintable(c.name);
    // Both sides out of range, one past the end (17) and -1, give a null icon and an empty name.
    EXPECT_TRUE(images.Icon(17).isNull());
    EXPECT_TRUE(images.Icon(-1).isNull());
    EXPECT_EQ(images.Name(17), QString());

    // Each picture at 16 x 16 for scale 1 and drawn anew at 32 x 32 for
    // scale 2: a stroke 2 px wide at 32 has pixels of full cover that the
    // 16 px picture, enlarged, would blur.
    QImage sheet(17 * 40 + 8, 64, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(Qt::white);
    QPainter painter(&sheet);
    for (int i = 0; i < images.Count(); ++i) {
        SCOPED_TRACE(qPrintable(images.Name(i)));
        const QIcon icon = images.Icon(i);
        EXPECT_EQ(icon.availableSizes(), (QList<QSize> {QSize(16, 16), QSize(32, 32)}));
        const QImage small = icon.pixmap(QSize(16, 16), 1.0).toImage();
        // A 16 x 16 pixmap at device pixel ratio 2 comes back as a 32 x 32 image.
        const QImage large = icon.pixmap(QSize(16, 16), 2.0).toImage();
        EXPECT_EQ(small.size(), QSize(16, 16));
        EXPECT_EQ(large.size(), QSize(32, 32));
        // Counting fully opaque pixels at 32 x 32: a 16-pixel picture scaled up would give few or
        // none, so more than 20 shows the large size was drawn at its own size.
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                opaque += qAlpha(large.pixel(x, y)) == 255 ? 1 : 0;
        EXPECT_GT(opaque, 20) << "something is drawn, sharp";
        painter.drawImage(QPoint(8 + i * 40, 8), small);
        QImage enlarged = large;
        // Without this the painter would draw the 32-pixel image at its 16-pixel logical size.
        enlarged.setDevicePixelRatio(1); // shown at its own 32 pixels
        painter.drawImage(QPoint(8 + i * 40, 28), enlarged);
    }
    painter.end();
    QLabel strip;
    strip.setPixmap(QPixmap::fromImage(sheet));
    strip.resize(sheet.size());
    TestShots::Write(strip, u"shell_styles_image_list"_s);
}

// Every style lookup that the shell's windows and the store screens name has
// its look in the sheet; the grids' "grid.style" is the look of the grid class.
TEST_F(DataStylesTest, TheSheetHasARuleForEveryLookupTheWindowsName)
{
    // Only the sheet's text is checked here; no widget is styled.
    const TdmStyles styles;
    const QString sheet = styles.StyleBook()->Style();
    const QStringList lookups = {
        u"view.main"_s,
        u"menu.item.style"_s,
        u"menu.item.small.style"_s,
        u"menu.item.active.style"_s,
        u"menu.item.small.active.style"_s,
        u"menu.button.collapse"_s,
        u"menu.button.expand"_s,
        u"sys.mac.close"_s,
        u"sys.mac.min"_s,
        u"sys.mac.max"_s,
        u"container.dark"_s,
        u"container.style"_s,
        u"container.with.border"_s,
        u"container.shadow"_s,
        u"pushpanel"_s,
        u"multi.view.filter"_s,
        u"button.menu.close"_s,
        u"button.green"_s,
        u"button.green.only.icon"_s,
        u"button.only.icon"_s,
        u"button.active.style"_s,
        u"button.dot.active"_s,
        u"button.dot.non.active"_s,
        u"button.back"_s,
        u"button.more"_s,
        u"button.close"_s,
        u"button.delete"_s,
        u"toolbutton"_s,
        u"arrowdowntoolbutton"_s,
        u"spinleftbutton"_s,
        u"spinrightbutton"_s,
        u"label.header"_s,
        u"label.descr"_s,
        u"listboxitemdetaillabel"_s,
        u"edit.search"_s,
        u"edit.with.suffix"_s,
        u"edit.with.label"_s,
        u"list.box.menu"_s,
        u"list.item.menu"_s,
        u"list.item.menu.hover"_s,
        u"list.box.data"_s,
        u"list.item.data"_s,
        u"list.item.image"_s,
        u"list.item.details.with.image"_s,
        u"listboxitem.country"_s,
        u"ListBoxTransparentstyle"_s,
        u"combopopupshadowstyle"_s,
        u"LabeledContainerStyle"_s,
        u"splitter.horizontal"_s,
        u"splitter.vertical"_s,
        u"expander.right"_s,
        u"ani.indicator.logo"_s,
    };
    // For each lookup, the selector [styleLookup="..."] must be followed by a brace, with any
    // non-brace text such as sub-controls or pseudo-states in between; escaping keeps the dots in
    // a lookup literal.
    for (const QString& lookup : lookups) {
        const QRegularExpression selector(
            u"\\[styleLookup=\"%1\"\\][^{]*\\{"_s.arg(QRegularExpression::escape(lookup)));
        EXPECT_TRUE(sheet.contains(selector)) << qPrintable(lookup);
    }
    // MultilineOption lets ^ match at any line start, so the grid rule must begin a line.
    EXPECT_TRUE(sheet.contains(
        QRegularExpression(u"^TStyledGrid \\{"_s, QRegularExpression::MultilineOption)));
}

// The application's looks on plain widgets, as the windows put them
// together: a picture to hold against the windows.
TEST_F(DataStylesTest, TheLookupsLookAsOneApplication)
{
    const TdmStyles styles;
    // Returns the widget with its own type, so the result can be passed straight to addWidget or
    // used further.
    const auto styled = [](auto* AWidget, const QString& ALookup) {
        AWidget->setProperty("styleLookup", ALookup);
        return AWidget;
    };
    // A plain widget that paints its look's background.
    const auto styledPanel = [&](const QString& ALookup) {
        auto* result = styled(new QWidget, ALookup);
        result->setAttribute(Qt::WA_StyledBackground);
        return result;
    };
    // A fixed height of 32 keeps the buttons comparable in the picture; an empty lookup leaves the
    // default look beside the styled ones.
    const auto button = [&](const QString& AText, const QString& ALookup) {
        auto* result = new QPushButton(AText);
        result->setFixedHeight(32);
        return ALookup.isEmpty() ? result : styled(result, ALookup);
    };

    QWidget window;
    styled(&window, u"view.main"_s);
    window.resize(980, 620);
    auto* columns = new QHBoxLayout(&window);
    columns->setContentsMargins(0, 0, 0, 0);
    columns->setSpacing(0);

    auto* menu = new QWidget;
    // The menu has no styleLookup; it gets an object name and WA_StyledBackground, so a sheet rule
    // that selects it can paint its background.
    menu->setObjectName(u"lMenu"_s);
    menu->setAttribute(Qt::WA_StyledBackground);
    menu->setFixedWidth(260);
    auto* menuItems = new QVBoxLayout(menu);
    menuItems->setContentsMargins(0, 120, 0, 20);
    menuItems->setSpacing(0);
    // The first item uses the active look and the rest the normal one, so both appear in the
    // picture.
    for (const auto& [text, lookup] : {std::pair {u"Products"_s, u"menu.item.active.style"_s},
                                       {u"Collections"_s, u"menu.item.style"_s},
                                       {u"Locations"_s, u"menu.item.style"_s},
                                       {u"Settings"_s, u"menu.item.style"_s}}) {
        QWidget* item = button(text, lookup);
        item->setFixedHeight(52);
        menuItems->addWidget(item);
    }
    menuItems->addStretch();
    auto* notice = styledPanel(u"container.dark"_s);
    auto* noticeLayout = new QVBoxLayout(notice);
    noticeLayout->addWidget(new QLabel(u"New version available!"_s));
    noticeLayout->addWidget(button(u"Download now"_s, u"button.green"_s));
    auto* noticeMargins = new QHBoxLayout;
    noticeMargins->setContentsMargins(20, 0, 20, 16);
    noticeMargins->addWidget(notice);
    menuItems->addLayout(noticeMargins);
    auto* demo = styled(new QLabel(u"Alpha version!"_s), u"container.style"_s);
    demo->setContentsMargins(16, 8, 16, 8);
    auto* demoMargins = new QHBoxLayout;
    demoMargins->setContentsMargins(20, 0, 20, 0);
    demoMargins->addWidget(demo);
    menuItems->addLayout(demoMargins);
    columns->addWidget(menu);

    auto* page = styledPanel(u"pushpanel"_s);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(16, 16, 16, 16);
    auto* header = new QHBoxLayout;
    header->addWidget(button(u"Back"_s, u"button.back"_s));
    header->addStretch();
    header->addWidget(button(u"Refresh"_s, u"button.green"_s));
    header->addWidget(button(u"Filter"_s, QString()));
    header->addWidget(button(u"Edit locations"_s, u"toolbutton"_s));
    header->addWidget(button(u"\u22EF"_s, u"button.more"_s));
    header->addWidget(button(u"X"_s, u"button.close"_s));
    pageLayout->addLayout(header);

    auto* body = new QHBoxLayout;
    auto* pages = styled(new QListWidget, u"list.box.menu"_s);
    pages->addItems({u"Store connection"_s, u"View"_s});
    pages->setCurrentRow(0);
    pages->setFixedWidth(200);
    body->addWidget(pages);
    auto* panel = styledPanel(u"container.with.border"_s);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(24, 24, 24, 24);
    panelLayout->addWidget(styled(new QLabel(u"Connect to Shopify"_s), u"label.header"_s));
    panelLayout->addWidget(styled(
        new QLabel(
            u"Specify your private app credentials to start working with your Shopify store."_s),
        u"label.descr"_s));
    auto* search = new QLineEdit;
    search->setPlaceholderText(u"Search products"_s);
    panelLayout->addWidget(styled(search, u"edit.search"_s));
    auto* data = styled(new QListWidget, u"list.box.data"_s);
    data->addItems({u"Summer collection"_s, u"Linen"_s, u"Sale"_s});
    data->setCurrentRow(1);
    panelLayout->addWidget(data);
    auto* tabs = new QTabWidget;
    // Indexes 4, 6 and 7 are details, options and collactions in the image list's order.
    tabs->addTab(new QWidget, styles.GetImageList().Icon(4), u"Details"_s);
    tabs->addTab(new QWidget, styles.GetImageList().Icon(6), u"Options"_s);
    tabs->addTab(new QWidget, styles.GetImageList().Icon(7), u"Collections"_s);
    tabs->setFixedHeight(80);
    panelLayout->addWidget(tabs);
    auto* footer = new QHBoxLayout;
    footer->addWidget(button(u"Save && Connect"_s, u"button.green"_s));
    // A disabled green button beside the enabled one shows both states of the look.
    QWidget* disabled = button(u"Apply"_s, u"button.green"_s);
    disabled->setEnabled(false);
    footer->addWidget(disabled);
    footer->addWidget(button(u"Cancel"_s, QString()));
    footer->addStretch();
    panelLayout->addLayout(footer);
    body->addWidget(panel);
    pageLayout->addLayout(body);

    auto* card = styledPanel(u"container.shadow"_s);
    auto* cardLayout = new QHBoxLayout(card);
    cardLayout->setContentsMargins(8, 8, 8, 8);
    cardLayout->addWidget(
        new QLabel(u"You have made changes. Do you want to discard or save them?"_s));
    cardLayout->addStretch();
    cardLayout->addWidget(button(u"\u2715"_s, u"button.only.icon"_s));
    cardLayout->addWidget(button(u"\u2713"_s, u"button.green.only.icon"_s));
    pageLayout->addWidget(card);
    columns->addWidget(page);

    window.show();
    // The window must be exposed before it is grabbed, or the picture may be blank.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QImage shot = TestShots::Write(window, u"shell_styles_lookups"_s);
    // (130, 20) lies in the 260-pixel-wide menu above its 120-pixel top margin, and (600, 610) in
    // the page near the bottom of the 620-pixel-high window, so each point samples only its
    // panel's background.
    EXPECT_EQ(TestShots::ColorAt(shot, QPoint(130, 20)), 0xFF26384Bu) << "the navy menu";
    EXPECT_EQ(TestShots::ColorAt(shot, QPoint(600, 610)), 0xFFF4F6F8u) << "the page";
}

} // namespace
