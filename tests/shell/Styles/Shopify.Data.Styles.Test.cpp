#include "QtPrinters.h"
#include "Qz.FMX.Graphics.h"
#include "Qz.FMX.Grid.Style.h"
#include "Shopify.Data.Styles.h"
#include "Shopify.Shell.h"
#include "TestShots.h"

#include <QtCore/QFile>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QStringList GWarnings;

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

    const QFont FFont = QApplication::font();
};

TEST_F(DataStylesTest, TheDefaultFontAndRowHeightHoldBeforeAnyForm)
{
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
    QFile file(u":/styles/app.qss"_s);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString sheet = QString::fromUtf8(file.readAll());
    ASSERT_FALSE(sheet.isEmpty());
    const QString before = qApp->styleSheet();

    GWarnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(RecordWarnings);
    {
        const TdmStyles styles;
        EXPECT_EQ(styles.StyleBook()->Style(), sheet);
        EXPECT_TRUE(styles.StyleBook()->UseStyleManager());
        EXPECT_EQ(qApp->styleSheet(), sheet);
        // Widgets of every kind take the sheet.
        QWidget form;
        auto* button = new QPushButton(u"Refresh"_s, &form);
        button->setProperty("styleLookup", u"button.green"_s);
        new QLabel(u"Products"_s, &form);
        form.show();
        QApplication::processEvents();
    }
    qInstallMessageHandler(previous);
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
    ASSERT_EQ(images.Count(), 17);
    EXPECT_EQ(TdmStyles::ImageNames(), names);
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(images.Name(i), names.at(i));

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
        const QImage large = icon.pixmap(QSize(16, 16), 2.0).toImage();
        EXPECT_EQ(small.size(), QSize(16, 16));
        EXPECT_EQ(large.size(), QSize(32, 32));
        int opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                opaque += qAlpha(large.pixel(x, y)) == 255 ? 1 : 0;
        EXPECT_GT(opaque, 20) << "something is drawn, sharp";
        painter.drawImage(QPoint(8 + i * 40, 8), small);
        QImage enlarged = large;
        enlarged.setDevicePixelRatio(1); // shown at its own 32 pixels
        painter.drawImage(QPoint(8 + i * 40, 28), enlarged);
    }
    painter.end();
    QLabel strip;
    strip.setPixmap(QPixmap::fromImage(sheet));
    strip.resize(sheet.size());
    TestShots::Write(strip, u"shell_styles_image_list"_s);
}

} // namespace
