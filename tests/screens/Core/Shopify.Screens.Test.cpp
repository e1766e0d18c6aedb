/*
 * Checks what registering the kit classes and the store screens sets up: the grid column styles,
 * named style builders, a thumbnail resource, the edit-row text alignment and the product detail
 * frame classes looked up by name. The registrations must run before any lookup, and a second
 * registration must leave each column style name listed once. The last test checks that the test
 * run has a single 1600×1000 primary screen.
 */
#include "Frame.Base.h"
#include "Qz.FMX.Grid.Columns.h"
#include "Qz.FMX.Grid.Style.h"
#include "Qz.FMX.Kit.h"
#include "Qz.FMX.Styles.h"
#include "Qz.FMX.VerticalGrid.Properties.h"
#include "Shopify.Grid.Styles.Thumb.h"
#include "Shopify.Grid.Styles.h"
#include "Shopify.ListBoxItem.Image.h"
#include "Shopify.Screens.h"

#include <QtCore/QFile>
#include <QtCore/QScopedPointer>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

TEST(StoreScreensTest, RegistersTheColumnStylesLooksAndEditRowAlignment)
{
    registerKitClasses();
    registerStoreScreens();
    // Registering a second time lets the Names check below prove that no style name is added
    // twice.
    registerStoreScreens();

    TStyledGrid grid;
    // Creates a column style by name for the one grid, so each qobject_cast checks the class
    // registered under that name.
    const auto delegate = [&grid](const QString& AName) {
        return TGridColumnStyles::Create(AName, grid);
    };
    EXPECT_NE(qobject_cast<TColumnStatus*>(delegate(u"ColumnStatus"_s)), nullptr);
    EXPECT_NE(qobject_cast<TColumnThumb*>(delegate(u"ColumnThumb"_s)), nullptr);
    // The kit's styles stay as they were.
    EXPECT_NE(qobject_cast<TCheckColumn*>(delegate(u"CheckColumn"_s)), nullptr);
    // The expected list holds the kit's two styles and the store's two, in alphabetical order and
    // with no duplicates.
    EXPECT_EQ(
        TGridColumnStyles::Names(),
        QStringList({u"CheckColumn"_s, u"ColumnStatus"_s, u"ColumnThumb"_s, u"StringColumn"_s}));

    EXPECT_TRUE(TStyleBuilders::Find(u"list.item.image"_s));
    EXPECT_TRUE(TStyleBuilders::Find(u"list.item.details.with.image"_s));
    EXPECT_TRUE(QFile::exists(u":/RCDATA/thumb_load_image"_s));
    // ASSERT ends the test before Value is read when no alignment was set.
    ASSERT_TRUE(TVerticalGridRowEditProperties::EditTextAlign.HasValue());
    EXPECT_EQ(TVerticalGridRowEditProperties::EditTextAlign.Value(), TQzEdit::TTextAlign::Leading);
}

// The products screen makes its detail tabs by name and takes each tab's
// caption and icon from its frame.
TEST(StoreScreensTest, RegistersTheProductDetailFramesByName)
{
    registerKitClasses();
    registerStoreScreens();
    // Each row holds a frame class name, its expected caption and its image name; the pricing
    // frame expects an empty image name.
    const struct
    {
        const char* Name;
        const char* Title;
        const char* Image;
    } frames[] = {
        {"TFrameProductDetails", "Details", "details"},
        {"TFrameProductOptions", "Options", "options"},
        {"TFrameProductCollections", "Collections", "collactions"},
        {"TFrameProductImages", "Media", "media"},
        {"TFrameProductMeta", "SEO & Tags", "seo"},
        {"TFrameProductPrice", "Pricing", ""},
    };
    for (const auto& f : frames) {
        // Tags any failure in this iteration with the frame's class name.
        SCOPED_TRACE(f.Name);
        const TFrameViewClass frameClass
            = TFrameBase::GetFrameViewClass(QString::fromLatin1(f.Name));
        ASSERT_FALSE(frameClass.IsEmpty());
        // QScopedPointer deletes each frame at the end of its iteration.
        const QScopedPointer<TFrameBase> frame(frameClass.Create());
        EXPECT_EQ(frame->GetTitle(), QString::fromLatin1(f.Title));
        EXPECT_EQ(frame->GetImageName(), QString::fromLatin1(f.Image));
        EXPECT_TRUE(frame->isHidden());
    }
    EXPECT_TRUE(TStyleBuilders::Find(u"edit.with.label"_s));
}

TEST(StoreScreensTest, RunOnTheScreenTheWindowsAreMadeFor)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    // Stops the test before geometry is read from a null screen.
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->geometry(), QRect(0, 0, 1600, 1000));
    EXPECT_EQ(QGuiApplication::screens().size(), 1);
}
