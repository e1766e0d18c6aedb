// A store's staff member's first day, end to end: the first run asks for a
// store, the products arrive from the store and fill the cache, a product's
// title is edited and applied, a newer version is announced, the window is
// closed. The run writes the pictures of the application under build/shots/
// (scripts/shots copies them into docs/screens/).

#include "App.Fixture.h"
#include "App.Widgets.h"
#include "Frame.ApplyChanges.h"
#include "Frame.Inventory.AdjustQuantity.h"
#include "Frame.Inventory.LevelLocation.h"
#include "Frame.NavMenu.h"
#include "Frame.Pagination.h"
#include "Frame.Product.Details.h"
#include "Frame.Product.Variants.h"
#include "Qz.Data.SQLite.h"
#include "Qz.FMX.Grid.Style.h"
#include "Qz.FMX.VerticalGrid.h"
#include "Shopify.Cache.Image.h"
#include "Shopify.Classes.h"
#include "Shopify.ViewModel.Interfaces.h"
#include "Shopify.ViewModel.h"
#include "TestHttpListener.h"
#include "TestShots.h"
#include "TestWaits.h"

#include <QtCore/QDir>
#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QApplication>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <functional>
#include <future>
#include <ostream>
#include <string>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QString CAppProductId = u"gid://shopify/Product/1004"_s;
const QString CAppProductTitle = u"Beech Classic Crate \"Café\" Édition"_s;
const QString CAppNewTitle = u"Café \"Neu\" — Édition"_s;
const QString CAppConnectionName = u"My Store Configuration"_s;

QTableView* AppProductsGrid()
{
    auto* grid = AppFind<QTableView>(u"ProductG"_s);
    return AppShown(grid) ? grid : nullptr;
}

// The products screen shows a whole page.
bool AppFirstPageShown()
{
    const QTableView* grid = AppProductsGrid();
    return grid && grid->model()->rowCount() == 50;
}

// The variants grid of the products screen, when it shows.
QTableView* AppVariantsGrid()
{
    const QWidget* window = AppMainWindow();
    if (!window)
        return nullptr;
    for (QTableView* grid : window->findChildren<QTableView*>(u"DataG"_s)) {
        const QWidget* frame = grid->parentWidget();
        while (frame && !frame->inherits("TFrameProductVariants"))
            frame = frame->parentWidget();
        if (frame && AppShown(grid))
            return grid;
    }
    return nullptr;
}

// The grid's row that shows AText in any column; -1 when none does.
int AppGridRowOf(const QTableView& AGrid, const QString& AText)
{
    const QAbstractItemModel* model = AGrid.model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            if (model->index(row, column).data().toString() == AText)
                return row;
        }
    }
    return -1;
}

QLineEdit* AppTitleEditor()
{
    QWidget* window = AppMainWindow();
    auto* details = window ? window->findChild<TFrameProductDetails*>() : nullptr;
    const TQzVerticalGridRow* row = details ? details->Grid()->GetRow(u"title"_s) : nullptr;
    return row ? qobject_cast<QLineEdit*>(row->GetInlineEditor()) : nullptr;
}

TFrameApplyChanges* AppApplyBar()
{
    QWidget* window = AppMainWindow();
    return window ? window->findChild<TFrameApplyChanges*>() : nullptr;
}

// The text of a label of the kit ("Text") or of Qt ("text").
QString AppLabelText(const QString& AName)
{
    const QWidget* label = AppFind(AName);
    if (!label)
        return QString();
    const QVariant kitText = label->property("Text");
    return kitText.isValid() ? kitText.toString() : label->property("text").toString();
}

// The product is chosen in the grid, its Details tab shown; the script goes
// on once the tab shows its title and its variants have loaded, unless the
// store cannot give them (AVariantsLoad false).
void AppChooseProduct(TAppScript& AScript, bool AVariantsLoad = true)
{
    AScript
        .Do(u"choose the product"_s,
            [] {
                QTableView* grid = AppProductsGrid();
                ASSERT_TRUE(grid);
                const int row = AppGridRowOf(*grid, CAppProductTitle);
                ASSERT_GE(row, 0) << "the first page does not show the product";
                grid->setCurrentIndex(grid->model()->index(row, 1));
                auto* tabs = AppFind<QTabWidget>(u"tcDetails"_s);
                ASSERT_TRUE(tabs);
                tabs->setCurrentIndex(0);
            })
        .WaitFor(u"the Details tab shows the product's title"_s,
                 [] {
                     const QLineEdit* title = AppTitleEditor();
                     return AppShown(title) && title->text() == CAppProductTitle;
                 })
        .WaitFor(u"the product's variants have loaded"_s, [AVariantsLoad] {
            const auto* variants = AppFind<QTableView>(u"DataG"_s);
            return !AVariantsLoad
                || (AppShown(variants) && variants->model() && variants->model()->rowCount() > 0);
        });
}

// The product is chosen and its title typed anew in the Details tab; the
// apply bar shows from the first keystroke.
void AppEditTitle(TAppScript& AScript, bool AVariantsLoad = true)
{
    AppChooseProduct(AScript, AVariantsLoad);
    AScript
        .Do(u"the first keystroke in the title"_s,
            [] {
                QLineEdit* title = AppTitleEditor();
                ASSERT_TRUE(title);
                title->setFocus();
                title->selectAll();
                AppType(title, CAppNewTitle.left(1));
            })
        .WaitFor(u"the apply bar"_s, [] { return AppShown(AppApplyBar()); })
        .Do(u"the rest of the title"_s, [] {
            QLineEdit* title = AppTitleEditor();
            ASSERT_TRUE(title);
            AppType(title, CAppNewTitle.mid(1));
            EXPECT_EQ(title->text(), CAppNewTitle);
        });
}

void AppClickApply()
{
    TFrameApplyChanges* bar = AppApplyBar();
    ASSERT_TRUE(bar);
    AppClick(bar->findChild<QAbstractButton*>(u"btnApply"_s), u"btnApply"_s);
}

// The menu's item of the main window's action AActionName.
TNavMenuItem* AppNavItem(const QString& AActionName)
{
    QWidget* window = AppMainWindow();
    if (!window)
        return nullptr;
    const QList<TNavMenuItem*> items = window->findChildren<TNavMenuItem*>();
    const auto found
        = std::find_if(items.cbegin(), items.cend(), [&AActionName](const TNavMenuItem* AItem) {
              return AItem->Action() && AItem->Action()->objectName() == AActionName;
          });
    return found != items.cend() ? *found : nullptr;
}

// A click on the menu's item of the action AActionName.
void AppClickNavItem(const QString& AActionName)
{
    TNavMenuItem* item = AppNavItem(AActionName);
    ASSERT_TRUE(AppShown(item)) << "no menu item for " << AActionName.toStdString();
    QTest::mouseClick(item, Qt::LeftButton);
}

TFrameProductVariants* AppVariantsFrame()
{
    QWidget* window = AppMainWindow();
    return window ? window->findChild<TFrameProductVariants*>() : nullptr;
}

// The first shown location of the variant's quantity tab.
TFrameInventoryLevelLocation* AppShownLevelLocation()
{
    TFrameProductVariants* variants = AppVariantsFrame();
    if (!variants)
        return nullptr;
    for (TFrameInventoryLevelLocation* location :
         variants->findChildren<TFrameInventoryLevelLocation*>()) {
        if (location->isVisible())
            return location;
    }
    return nullptr;
}

// The product's first variant chosen in the variants grid, its tab ATab shown.
void AppChooseFirstVariant(const QString& ATab)
{
    TFrameProductVariants* variants = AppVariantsFrame();
    ASSERT_TRUE(variants);
    variants->Grid()->setCurrentIndex(variants->Grid()->model()->index(0, 1));
    AppChooseTab(variants->DetailsTabs(), ATab);
}

// The product's first variant in its Quantity tab; the script goes on once
// its locations show and ALoaded holds.
void AppFirstVariantQuantity(TAppScript& AScript, std::function<bool()> ALoaded)
{
    AScript
        .WaitFor(u"the product's variants"_s,
                 [] {
                     const TFrameProductVariants* variants = AppVariantsFrame();
                     return AppShown(variants) && variants->Grid()->model()->rowCount() > 0;
                 })
        .Do(u"the first variant, its Quantity tab"_s, [] { AppChooseFirstVariant(u"Quantity"_s); })
        .WaitFor(u"the variant's locations"_s, [] { return AppShownLevelLocation() != nullptr; })
        .WaitFor(u"the locations have loaded"_s, std::move(ALoaded));
}

// The adjust popup of the first shown location, opened with its button.
void AppOpenAdjustPopup(TAppScript& AScript)
{
    AScript
        .Do(u"open the adjust popup"_s,
            [] {
                TFrameInventoryLevelLocation* location = AppShownLevelLocation();
                ASSERT_TRUE(location);
                AppClick(location->AdjustButton(), u"AdjustButton"_s);
            })
        .WaitFor(u"the adjust popup"_s, [] {
            const TFrameInventoryLevelLocation* location = AppShownLevelLocation();
            return location && AppShown(location->AdjustPopup());
        });
}

// The product's first variant in its quantity tab, pictured with the popup
// that adjusts a location's quantity; Escape closes it without a change.
void AppQuantityWithAdjustPopup(TAppScript& AScript)
{
    AppFirstVariantQuantity(AScript, AppSettled(1000));
    AppOpenAdjustPopup(AScript);
    AScript.Do(u"an adjustment typed; the picture; Escape"_s, [] {
        TFrameInventoryAdjustQuantityPopup* popup = AppShownLevelLocation()->AdjustPopup();
        ASSERT_TRUE(popup);
        AppType(popup->Frame()->AdjustBy(), u"5"_s);
        // The popup lies inside the window, clear of the field it adjusts.
        const QWidget* field = AppShownLevelLocation()->AdjustButton()->parentWidget();
        const QRect fieldArea(field->mapToGlobal(QPoint()), field->size());
        EXPECT_TRUE(AppMainWindow()->geometry().contains(popup->geometry()));
        EXPECT_FALSE(popup->geometry().intersects(fieldArea));
        AppShotMainWindowWith(*popup, u"app-quantity-adjust"_s);
        QTest::keyClick(popup, Qt::Key_Escape);
        EXPECT_FALSE(popup->isVisible());
    });
}

// The collections screen on an automated collection's conditions, then the
// locations screen, each pictured.
void AppCollectionsAndLocations(TAppScript& AScript)
{
    AScript.Do(u"open the collections"_s, [] { AppClickNavItem(u"aCollections"_s); })
        .WaitFor(u"the collections"_s,
                 [] {
                     const auto* grid = AppFind<QTableView>(u"CollectionsG"_s);
                     return AppShown(grid) && grid->model()->rowCount() > 0;
                 })
        .Do(u"an automated collection, its conditions"_s,
            [] {
                auto* grid = AppFind<QTableView>(u"CollectionsG"_s);
                ASSERT_TRUE(grid);
                const int row = AppGridRowOf(*grid, u"Crateline Brand"_s);
                ASSERT_GE(row, 0) << "the first page does not show the collection";
                grid->setCurrentIndex(grid->model()->index(row, 1));
                AppChooseTab(AppFind<QTabWidget>(u"tcDetails"_s), u"Products"_s);
            })
        .WaitFor(u"the collection's condition"_s,
                 [] { return AppFindShownClass("TConditionRules") != nullptr; })
        .WaitFor(u"the conditions have loaded"_s, AppSettled(1500))
        .Do(u"the conditions picture; open the locations"_s,
            [] {
                AppShotMainWindow(u"app-collections-conditions"_s);
                AppClickNavItem(u"aLocations"_s);
            })
        .WaitFor(u"the locations"_s,
                 [] {
                     const auto* grid = AppFind<QTableView>(u"DataG"_s);
                     return AppShown(grid) && grid->model()->rowCount() > 0;
                 })
        .WaitFor(u"the location's details have loaded"_s, AppSettled(1500))
        .Do(u"the locations picture"_s, [] { AppShotMainWindow(u"app-locations"_s); });
}

// The full settings over the window, pictured, then Cancel.
void AppSettingsAndBack(TAppScript& AScript)
{
    AScript.Do(u"open the settings"_s, [] { AppTrigger(u"aSettings"_s); })
        .WaitFor(u"the full settings, 900 x 600"_s,
                 [] {
                     const QWidget* box = AppFind(u"lViewData"_s);
                     return AppShown(box) && box->size() == QSize(900, 600);
                 })
        .Do(u"the settings picture; Cancel"_s,
            [] {
                const QImage shot = AppShotMainWindow(u"app-settings"_s);
                // The page menu lies on the view's light background, below
                // its items as beside them.
                QWidget* settings = AppFindShownClass("TViewSettings");
                ASSERT_TRUE(settings);
                const QWidget* pageMenu = settings->findChild<QWidget*>(u"lMenu"_s);
                ASSERT_TRUE(pageMenu);
                const QPoint below = pageMenu->mapTo(
                    AppMainWindow(), pageMenu->rect().bottomLeft() + QPoint(10, -10));
                EXPECT_GT(qGray(TestShots::ColorAt(shot, below)), 200);
                AppClick(u"btnCancel"_s);
            })
        .WaitFor(u"the settings have closed"_s, [] { return !AppShown(AppFind(u"lViewData"_s)); });
}

// The connection AName chosen in the settings, Save & Connect; the script
// goes on once its store's products show.
void AppSwitchStore(TAppScript& AScript, const QString& AName)
{
    AScript.Do(u"open the settings"_s, [] { AppTrigger(u"aSettings"_s); })
        .WaitFor(u"the settings"_s, [] { return AppFindShownClass("TViewSettings") != nullptr; })
        .Do(u"the connection %1, Save & Connect"_s.arg(AName),
            [AName] {
                auto* names = AppFind<QComboBox>(u"cbConfigName"_s);
                ASSERT_TRUE(names);
                names->setCurrentIndex(names->findText(AName));
                QWidget* settings = AppFindShownClass("TViewSettings");
                ASSERT_TRUE(settings);
                AppClick(settings->findChild<QAbstractButton*>(u"btnApply"_s), u"btnApply"_s);
            })
        .WaitFor(u"the products of the store of %1"_s.arg(AName), [AName] {
            return AppFirstPageShown() && !AppFindShownClass("TViewSettings")
                && AppLabelText(u"LabelConfig"_s) == AName;
        });
}

// The menu announces the newer version that the update server offers; its
// release notes open from the notice, then the about box opens from the
// menu. Both are pictured and closed.
void AppNewVersionNotesAndAbout(TAppScript& AScript)
{
    AScript
        .WaitFor(u"the menu's notice of a newer version"_s,
                 [] { return AppShown(AppFind(u"lblNewVersionAvail"_s)); })
        .Do(u"open the release notes"_s, [] { AppClick(u"btnDownload"_s); })
        .WaitFor(u"the release notes"_s,
                 [] { return AppFindShownClass("TViewReleaseNotes") != nullptr; })
        .WaitFor(u"the notes have loaded"_s, AppSettled(1000))
        .Do(u"the release notes picture; Close"_s,
            [] {
                AppShotMainWindow(u"app-release-notes"_s);
                QWidget* notes = AppFindShownClass("TViewReleaseNotes");
                ASSERT_TRUE(notes);
                AppClick(notes->findChild<QAbstractButton*>(u"btnClose"_s), u"btnClose"_s);
            })
        .Do(u"open the about box"_s, [] { AppTrigger(u"aAbout"_s); })
        // The about box runs its own loop until it is clicked.
        .WaitFor(u"the about box"_s, [] { return AppFindShownClass("TViewSplash") != nullptr; })
        .Do(u"the about picture; click it away"_s,
            [] {
                QWidget* about = AppFindShownClass("TViewSplash");
                ASSERT_TRUE(about);
                AppShot(*about, u"app-about"_s);
                QTest::mouseClick(about, Qt::LeftButton);
            })
        .WaitFor(u"the about box has gone"_s,
                 [] { return AppFindShownClass("TViewSplash") == nullptr; });
}

// A newer version waits on the update server.
void AppOfferNewerVersion(FakeStore& AStore)
{
    AStore.control("POST", u"update"_s,
                   QJsonObject {{"version", "9.0.0.0"},
                                {"notes", "<h3>9.0</h3><p>Faster product lists.</p>"}});
}

class AppScenarioTest : public AppTest
{
public:
    // What the cache file holds: a number or a text of the first row, empty
    // while the file cannot be read.
    QVariant CacheValue(const QString& ASql) const
    {
        try {
            TSQLiteConnection cache;
            cache.Open(CacheFile(Store().storeName()));
            const TSQLiteResult result = cache.Query(ASql);
            return result.Rows.isEmpty() ? QVariant() : result.Rows.first().first();
        } catch (const std::exception&) {
            return {};
        }
    }

    // The store's Admin API requests whose root fields include AField.
    QList<QJsonObject> RequestsOf(const QString& AField) const
    {
        QList<QJsonObject> found;
        for (const QJsonObject& entry : Store().requestLog()) {
            if (entry.value(u"rootFields"_s).toArray().contains(AField))
                found.append(entry);
        }
        return found;
    }

    // The grid's thumbnail of a product on screen that has an image is that
    // image, fetched from the store into the image cache: the centre of its
    // cell has the colour of the file (the fake store's files are of one
    // colour).
    bool ThumbnailPaintsItsImage() const
    {
        const QTableView* grid = AppProductsGrid();
        if (!grid)
            return false;
        const QImage painted = grid->viewport()->grab().toImage();
        for (int row = 0; row < grid->model()->rowCount(); ++row) {
            const QModelIndex cell = grid->model()->index(row, 0);
            const QRect rect = grid->visualRect(cell);
            if (!grid->viewport()->rect().contains(rect))
                break;
            const QString url
                = CacheValue(u"SELECT originalSrc FROM images WHERE id_parent = '%1' "
                             "ORDER BY position LIMIT 1"_s.arg(cell.data().toString()))
                      .toString();
            if (url.isEmpty())
                continue;
            const QImage file(ImageCache().GetFilePath(TUtils::Url2FileName(url)));
            if (file.isNull())
                return false;
            const QColor expected = file.pixelColor(file.width() / 2, file.height() / 2);
            const QColor shown = painted.pixelColor(rect.center());
            return std::abs(shown.red() - expected.red()) <= 2
                && std::abs(shown.green() - expected.green()) <= 2
                && std::abs(shown.blue() - expected.blue()) <= 2;
        }
        return false;
    }

    // Two connections: "Shop", active, and "Other", which reaches the same
    // fake store under its store name in capitals: its cache is a file of
    // its own.
    void WriteShopAndOther() const
    {
        WriteSettings({{u"Shop"_s, Store().storeName(), Store().token()},
                       {u"Other"_s, Store().storeName().toUpper(), Store().token()}},
                      u"Shop"_s);
    }

    bool StoreServed(const QString& APathStart) const
    {
        const QList<QJsonObject> log = Store().requestLog();
        return std::any_of(log.cbegin(), log.cend(), [&APathStart](const QJsonObject& AEntry) {
            return AEntry.value(u"path"_s).toString().startsWith(APathStart)
                && AEntry.value(u"status"_s).toInt() == 200;
        });
    }
};

} // namespace

TEST_F(AppScenarioTest, FirstRunConnectsEditsAProductAndCloses)
{
    AppOfferNewerVersion(Store());

    TAppScript script;
    // 1. The first run asks for a store.
    script
        .WaitFor(u"the first-run settings, 600 x 400"_s,
                 [] {
                     const QWidget* box = AppFind(u"lViewData"_s);
                     return AppShown(box) && box->size() == QSize(600, 400);
                 })
        .Do(u"the first-run picture and the new connection"_s,
            [] {
                AppShotMainWindow(u"app-first-run"_s);
                const auto* names = AppFind<QComboBox>(u"cbConfigName"_s);
                ASSERT_TRUE(names);
                EXPECT_EQ(names->currentText(), CAppConnectionName);
            })
        .Do(u"shop name and token typed, Connect & Apply"_s, [this] {
            QLineEdit* shop = AppLineEdit(u"edtStore"_s);
            ASSERT_TRUE(shop);
            QTest::keyClicks(shop, Store().storeName());
            QLineEdit* token = AppLineEdit(u"edtPassword"_s);
            ASSERT_TRUE(token);
            QTest::keyClicks(token, Store().token());
            AppClick(u"btnOk"_s);
        });

    // 2. The products arrive and fill the cache.
    script.WaitFor(u"the products screen with 50 rows"_s, AppFirstPageShown)
        .Do(u"the Products item is the active one"_s,
            [] {
                const TNavMenuItem* products = AppNavItem(u"aProducts"_s);
                ASSERT_TRUE(products);
                EXPECT_TRUE(products->IsActive());
            })
        .WaitFor(u"the cache task has written 250 products"_s,
                 [this] { return CacheValue(u"SELECT COUNT(*) FROM products"_s).toInt() == 250; })
        // The grid, told when the image cache task has the URLs, paints
        // again and downloads the files.
        .WaitFor(u"the thumbnails arrive from the store's files"_s,
                 [this] { return StoreServed(u"/cdn/"_s) && ThumbnailPaintsItsImage(); })
        // The first page came from the store, which pages by cursor: the
        // pagination lists the pages known so far and the next one. The
        // cache task's counts reach the pagination, which the bar shows at
        // the screen's next update: after Refresh, the five pages of 250
        // products.
        .WaitFor(u"the pagination lists the next page"_s,
                 [] {
                     const auto* pages = AppFind<QComboBox>(u"cbPages"_s);
                     return pages && pages->count() >= 2;
                 })
        .Do(u"Refresh"_s, [] { AppClick(u"btnRefresh"_s); })
        .WaitFor(u"the pagination lists five pages"_s,
                 [] {
                     const auto* pages = AppFind<QComboBox>(u"cbPages"_s);
                     return pages && pages->count() == 5 && pages->itemText(4) == u"5"
                         && AppFirstPageShown();
                 })
        .WaitFor(u"the throttle points and the connection in the status bar"_s,
                 [] {
                     static const QRegularExpression points(u"^Throttle points: .*\\d"_s);
                     return points.match(AppLabelText(u"LabelThrottle"_s)).hasMatch()
                         && AppLabelText(u"LabelConfig"_s) == CAppConnectionName;
                 })
        // The first product's nine variants need the most room of the sample
        // store's: beside them the products grid and the variants grid show
        // every title and value whole.
        .WaitFor(u"the first product's nine variants are shown"_s,
                 [] {
                     const QTableView* variants = AppVariantsGrid();
                     return variants && variants->model()->rowCount() == 9;
                 })
        .Do(u"nothing is cut beside them"_s,
            [] {
                const QStringList cut = AppCutTexts(*AppMainWindow());
                EXPECT_TRUE(cut.isEmpty()) << cut.join(u'\n').toStdString();
            })
        .Do(u"open the filter drawer"_s, [] { AppClick(u"btnFilter"_s); })
        .WaitFor(u"the drawer has slid in"_s, AppSettled(800))
        .Do(u"the products with the drawer open"_s,
            [] {
                AppShotMainWindow(u"app-products-filter"_s);
                AppClick(u"btnFilter"_s);
            })
        .WaitFor(u"the drawer has slid out"_s, AppSettled(800));

    // 3. A product's title is edited in the Details tab and applied.
    AppEditTitle(script);
    script
        .Do(u"the edited product's picture"_s, [] { AppShotMainWindow(u"app-product-details"_s); })
        .Do(u"Apply"_s, [] { AppClickApply(); })
        .WaitFor(u"the store has the new title"_s,
                 [this] { return !RequestsOf(u"productUpdate"_s).isEmpty(); })
        .WaitFor(u"the cache row has the new title"_s, [this] {
            return CacheValue(u"SELECT title FROM products WHERE id = '%1'"_s.arg(CAppProductId))
                       .toString()
                == CAppNewTitle;
        });

    // The other tabs of the product, each as it has loaded.
    const QStringList tabPictures {u"app-product-options"_s, u"app-product-collections"_s,
                                   u"app-product-media"_s, u"app-product-seo"_s};
    for (int tab = 1; tab <= tabPictures.size(); ++tab) {
        script
            .Do(u"tab %1"_s.arg(tab),
                [tab] {
                    auto* tabs = AppFind<QTabWidget>(u"tcDetails"_s);
                    ASSERT_TRUE(tabs);
                    ASSERT_GT(tabs->count(), tab);
                    tabs->setCurrentIndex(tab);
                })
            .WaitFor(u"tab %1 has loaded"_s.arg(tab), AppSettled(1500))
            .Do(u"the picture of tab %1"_s.arg(tab),
                [picture = tabPictures[tab - 1]] { AppShotMainWindow(picture); });
    }

    AppQuantityWithAdjustPopup(script);
    AppCollectionsAndLocations(script);
    AppSettingsAndBack(script);
    // 5. The newer version is announced; its notes and the about box.
    AppNewVersionNotesAndAbout(script);
    script.Do(u"close the main window"_s, [] { AppMainWindow()->close(); });

    const int exitCode = RunApplication(script);

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(script.Finished()) << script.Failure().toStdString();
    EXPECT_EQ(RunMode(), TAppRunMode::FirstRun);

    // 4. Exactly one productUpdate, the title escaped in plain ASCII.
    const QList<QJsonObject> updates = RequestsOf(u"productUpdate"_s);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_TRUE(updates.first().value(u"bodyAscii"_s).toBool());
    EXPECT_EQ(
        updates.first().value(u"variables"_s).toObject(),
        QJsonDocument::fromJson(
            R"({"input":{"id":"gid://shopify/Product/1004","title":"Café \"Neu\" — Édition"}})")
            .object());
    const QJsonObject product
        = Store()
              .postGraphQL(u"{ product(id: \"%1\") { title } }"_s.arg(CAppProductId))
              .json()[u"data"_s][u"product"_s]
              .toObject();
    EXPECT_EQ(product.value(u"title"_s).toString(), CAppNewTitle);
    EXPECT_EQ(
        CacheValue(u"SELECT title FROM products WHERE id = '%1'"_s.arg(CAppProductId)).toString(),
        CAppNewTitle);

    // 5. The update check asked the update server.
    EXPECT_TRUE(StoreServed(u"/update-check"_s));
    ExpectWholeRunLogged();
}

TEST_F(AppScenarioTest, ANewerVersionIsAnnouncedWithItsNotes)
{
    AppOfferNewerVersion(Store());
    WriteActiveStore();
    TAppScript script;
    AppSettingsAndBack(script);
    AppNewVersionNotesAndAbout(script);
    script.Do(u"close the main window"_s, [] { AppMainWindow()->close(); });

    const int exitCode = RunApplication(script);

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(script.Finished()) << script.Failure().toStdString();
    EXPECT_EQ(RunMode(), TAppRunMode::Data);
    EXPECT_TRUE(StoreServed(u"/update-check"_s));
    ExpectWholeRunLogged();
}

TEST_F(AppScenarioTest, RefusedTokenGivesTheSettingsAndCancelShowsTheCachedProducts)
{
    FillCacheAsAnEarlierRun();
    if (HasFatalFailure())
        return;
    WriteActiveStore(u"shpat_revoked_token"_s);
    TAppScript script;
    script
        .WaitFor(u"the full settings"_s,
                 [] {
                     const QWidget* box = AppFind(u"lViewData"_s);
                     return AppShown(box) && box->size() == QSize(900, 600);
                 })
        .Do(u"Cancel"_s, [] { AppClick(u"btnCancel"_s); })
        .WaitFor(u"the cached products"_s, AppFirstPageShown)
        .Do(u"close the main window"_s, [] { AppMainWindow()->close(); });

    const int exitCode = RunApplication(script);

    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(RunMode(), TAppRunMode::Settings);
    EXPECT_TRUE(script.Finished()) << script.Failure().toStdString();
}

TEST_F(AppScenarioTest, TerminatedRightAfterApplyStillSendsTheEdit)
{
    WriteActiveStore();
    TAppScript script;
    script.WaitFor(u"the products screen with 50 rows"_s, AppFirstPageShown);
    AppEditTitle(script);
    script.Do(u"Apply, then SIGTERM at once"_s, [] {
        AppClickApply();
        ::kill(::getpid(), SIGTERM);
    });

    const int exitCode = RunApplication(script);

    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(RunMode(), TAppRunMode::Data);
    EXPECT_TRUE(script.Finished()) << script.Failure().toStdString();
    const QList<QJsonObject> updates = RequestsOf(u"productUpdate"_s);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.first().value(u"status"_s).toInt(), 200);
    ExpectWholeRunLogged();
}

namespace {

// What frees the products screen while a typed title waits to be applied.
struct TPendingEditGesture
{
    const char* Name;
    void (*Add)(TAppScript& AScript);
};

void PrintTo(const TPendingEditGesture& AGesture, std::ostream* AStream)
{
    *AStream << AGesture.Name;
}

const TPendingEditGesture PendingEditGestures[] = {
    {"StoreSwitch",
     [](TAppScript& AScript) {
         AppSwitchStore(AScript, u"Other"_s);
         AScript.Do(u"close the main window"_s, [] { AppMainWindow()->close(); });
     }},
    {"WindowClosed",
     [](TAppScript& AScript) {
         AScript.Do(u"close the main window"_s, [] { AppMainWindow()->close(); });
     }},
};

class AppPendingEditTest : public AppScenarioTest,
                           public ::testing::WithParamInterface<TPendingEditGesture>
{
};

} // namespace

// A title typed, not applied, and then the products screen goes: the title
// is saved to the store it was typed for, as a change of row saves it.
TEST_P(AppPendingEditTest, ATypedTitleReachesTheStoreItWasTypedFor)
{
    WriteShopAndOther();
    TAppScript script;
    script.WaitFor(u"the products screen with 50 rows"_s, AppFirstPageShown);
    AppEditTitle(script);
    GetParam().Add(script);

    const int exitCode = RunApplication(script);

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(script.Finished()) << script.Failure().toStdString();
    const QList<QJsonObject> updates = RequestsOf(u"productUpdate"_s);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.first().value(u"status"_s).toInt(), 200);
    EXPECT_EQ(updates.first()[u"variables"_s][u"input"_s][u"title"_s].toString(), CAppNewTitle);
    EXPECT_EQ(Store()
                  .postGraphQL(u"{ product(id: \"%1\") { title } }"_s.arg(CAppProductId))
                  .json()[u"data"_s][u"product"_s][u"title"_s]
                  .toString(),
              CAppNewTitle);
    EXPECT_EQ(
        CacheValue(u"SELECT title FROM products WHERE id = '%1'"_s.arg(CAppProductId)).toString(),
        CAppNewTitle);
    ExpectWholeRunLogged();
}

INSTANTIATE_TEST_SUITE_P(Gestures, AppPendingEditTest, ::testing::ValuesIn(PendingEditGestures),
                         [](const ::testing::TestParamInfo<TPendingEditGesture>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

namespace {

// How the store fails a run that starts over a cache holding a failed edit.
struct TStoreDownCase
{
    const char* Name;
    // The store cannot be reached at all: the program starts in the
    // settings, and Cancel shows the cache. Otherwise it answers 500 to the
    // list's reads by id and to the edit.
    bool Unreachable;
};

void PrintTo(const TStoreDownCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Name;
}

const TStoreDownCase StoreDownCases[] = {
    {"Unreachable", true},
    {"Answers500", false},
};

// The text of a toast.
QString AppToastText(const QWidget& AToast)
{
    const QWidget* text = AToast.findChild<QWidget*>(u"lbText"_s);
    if (!text)
        return QString();
    const QVariant kitText = text->property("Text");
    return kitText.isValid() ? kitText.toString() : text->property("text").toString();
}

// The toasts shown now.
QList<QWidget*> AppToasts()
{
    QList<QWidget*> toasts;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->inherits("TFormNotification") && window->isVisible())
            toasts.append(window);
    }
    return toasts;
}

// The texts of the toasts shown now.
QStringList AppToastTexts()
{
    QStringList texts;
    for (const QWidget* toast : AppToasts())
        texts.append(AppToastText(*toast));
    return texts;
}

// The first toast shown now whose text starts so; null for none.
QWidget* AppToastStarting(const QString& AStart)
{
    const QList<QWidget*> toasts = AppToasts();
    const auto found
        = std::find_if(toasts.cbegin(), toasts.cend(), [&AStart](const QWidget* AToast) {
              return AppToastText(*AToast).startsWith(AStart);
          });
    return found != toasts.cend() ? *found : nullptr;
}

// How many toasts shown now tell that the store could not be reached.
qsizetype AppStoreUnreachableToasts()
{
    const QStringList texts = AppToastTexts();
    return std::count_if(texts.cbegin(), texts.cend(), [](const QString& AText) {
        return AText.startsWith(u"The store could not be reached"_s)
            || AText.startsWith(u"The store cannot be reached"_s);
    });
}

// The first page's first product's title, as the grid shows it.
QString AppFirstShownTitle()
{
    const QTableView* grid = AppProductsGrid();
    return grid && grid->model()->rowCount() > 0 ? grid->model()->index(0, 1).data().toString()
                                                 : QString();
}

// The pagination bar offers the page before: it shows a page after the first.
bool AppPageBackEnabled()
{
    const auto* back = AppFind<QAbstractButton>(u"btnPagePrev"_s);
    return AppShown(back) && back->isEnabled();
}

// How the notice that the product's new title was not saved begins.
QString NotSavedStart()
{
    return u"The change to product \"%1\" was not saved: "_s.arg(CAppNewTitle);
}

class AppStoreDownTest : public AppScenarioTest,
                         public ::testing::WithParamInterface<TStoreDownCase>
{
};

} // namespace

// A cache from an earlier run holds a product whose edit did not reach the
// store (its row marked stale, showing the title of before the edit), and
// the store is down. The products screen shows the cached page, stale row
// included; one notice says that the store could not be reached; an edit
// applied now is told as not saved and its row shows the title of before;
// paging away and back changes none of it.
TEST_P(AppStoreDownTest, TheCachedProductsShowAndAnEditIsToldAsNotSaved)
{
    const TStoreDownCase& down = GetParam();
    FillCacheAsAnEarlierRun();
    if (HasFatalFailure())
        return;
    {
        TSQLiteConnection cache;
        cache.Open(CacheFile(Store().storeName()));
        cache.ExecSQL(u"UPDATE products SET updatedAt = NULL WHERE id = '%1'"_s.arg(CAppProductId));
    }
    WriteActiveStore();
    if (down.Unreachable) {
        WriteConfig({{"StoreDomain", u"localhost:%1"_s.arg(ClosedPort())}});
    } else {
        for (int read = 0; read < 4; ++read)
            Store().queueFault(FakeFault::on(u"nodes"_s, FakeFault::status(500)));
        Store().queueFault(FakeFault::on(u"productUpdate"_s, FakeFault::status(500)));
    }
    const QString shot = u"app-store-down-"_s + QString::fromLatin1(down.Name).toLower();

    TAppScript script;
    if (down.Unreachable) {
        script
            .WaitFor(u"the settings, the store cannot be reached"_s,
                     [] {
                         const QWidget* box = AppFind(u"lViewData"_s);
                         return AppShown(box) && box->size() == QSize(900, 600);
                     })
            .Do(u"Cancel"_s, [] { AppClick(u"btnCancel"_s); });
    }
    script
        .WaitFor(u"the cached products, the stale one among them"_s,
                 [] {
                     const QTableView* grid = AppProductsGrid();
                     return grid && grid->model()->rowCount() == 50
                         && AppGridRowOf(*grid, CAppProductTitle) >= 0;
                 })
        .WaitFor(u"the notice that the store could not be reached"_s,
                 [] { return AppToastStarting(u"The store could not be reached"_s) != nullptr; })
        .Do(u"one such notice; the picture"_s, [shot] {
            EXPECT_EQ(AppStoreUnreachableToasts(), 1) << AppToastTexts().join(u'\n').toStdString();
            QWidget* toast = AppToastStarting(u"The store could not be reached"_s);
            ASSERT_TRUE(toast);
            AppShotMainWindowWith(*toast, shot + u"-page"_s);
        });
    // The product's variants are not in the cache, and the store may not give them.
    AppEditTitle(script, false);
    script.Do(u"Apply"_s, [] { AppClickApply(); })
        .WaitFor(u"the notice that the edit was not saved"_s,
                 [] { return AppToastStarting(NotSavedStart()) != nullptr; })
        .WaitFor(u"the product's row shows its title of before"_s,
                 [] {
                     const QTableView* grid = AppProductsGrid();
                     return grid && AppGridRowOf(*grid, CAppProductTitle) >= 0
                         && AppGridRowOf(*grid, CAppNewTitle) < 0;
                 })
        .Do(u"the picture; the next page"_s,
            [shot] {
                QWidget* toast = AppToastStarting(NotSavedStart());
                ASSERT_TRUE(toast);
                AppShotMainWindowWith(*toast, shot + u"-not-saved"_s);
                AppClick(u"btnPageNext"_s);
            })
        // The bar shows the page once its refresh has ended; until then the
        // grid may still count the rows of the page before.
        .WaitFor(u"the second page"_s,
                 [] {
                     const QTableView* grid = AppProductsGrid();
                     return AppPageBackEnabled() && grid && grid->model()->rowCount() == 50
                         && AppGridRowOf(*grid, CAppProductTitle) < 0;
                 })
        .Do(u"the page before"_s, [] { AppClick(u"btnPagePrev"_s); })
        .WaitFor(u"the first page again, the product with its title of before"_s,
                 [] {
                     const QTableView* grid = AppProductsGrid();
                     return !AppPageBackEnabled() && grid && grid->model()->rowCount() == 50
                         && AppGridRowOf(*grid, CAppProductTitle) >= 0
                         && AppGridRowOf(*grid, CAppNewTitle) < 0;
                 })
        .WaitFor(u"the store has been asked again"_s, AppSettled(1500))
        .Do(u"no second notice that the store could not be reached; close"_s, [shot] {
            // The first may have closed by itself meanwhile.
            EXPECT_LE(AppStoreUnreachableToasts(), 1) << AppToastTexts().join(u'\n').toStdString();
            const QTableView* grid = AppProductsGrid();
            ASSERT_TRUE(grid);
            EXPECT_EQ(grid->model()->rowCount(), 50);
            EXPECT_FALSE(AppFirstShownTitle().isEmpty());
            AppShotMainWindow(shot + u"-back"_s);
            AppMainWindow()->close();
        });

    const int exitCode = RunApplication(script);

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(script.Finished()) << script.Failure().toStdString();
    EXPECT_EQ(RunMode(), down.Unreachable ? TAppRunMode::Settings : TAppRunMode::Data);
    // The cache holds the title of before, the row still marked for the
    // next read; the store never took the edit.
    EXPECT_EQ(
        CacheValue(u"SELECT title FROM products WHERE id = '%1'"_s.arg(CAppProductId)).toString(),
        CAppProductTitle);
    EXPECT_TRUE(CacheValue(u"SELECT updatedAt FROM products WHERE id = '%1'"_s.arg(CAppProductId))
                    .isNull());
    EXPECT_EQ(Store()
                  .postGraphQL(u"{ product(id: \"%1\") { title } }"_s.arg(CAppProductId))
                  .json()[u"data"_s][u"product"_s][u"title"_s]
                  .toString(),
              CAppProductTitle);
    if (!down.Unreachable) {
        const QList<QJsonObject> updates = RequestsOf(u"productUpdate"_s);
        ASSERT_EQ(updates.size(), 1);
        EXPECT_EQ(updates.first().value(u"status"_s).toInt(), 500);
        EXPECT_GE(RequestsOf(u"nodes"_s).size(), 2);
    }
}

INSTANTIATE_TEST_SUITE_P(StoreDown, AppStoreDownTest, ::testing::ValuesIn(StoreDownCases),
                         [](const ::testing::TestParamInfo<TStoreDownCase>& AInfo) {
                             return std::string(AInfo.param.Name);
                         });

namespace {

// The first variant of product 1004; the catalogue prices it 31.50 and keeps
// 21 of it in the Main Warehouse, its first location.
const QString CAppVariantId = u"gid://shopify/ProductVariant/200401"_s;
const QString CAppVariantName = u"%1 - S"_s.arg(CAppProductTitle);

// The editor of the details row AKey of the variant the variants frame shows.
QLineEdit* AppVariantEditor(const QString& AKey)
{
    TFrameProductVariants* variants = AppVariantsFrame();
    const TQzVerticalGridRow* row = variants ? variants->DetailsGrid()->GetRow(AKey) : nullptr;
    return row ? qobject_cast<QLineEdit*>(row->GetInlineEditor()) : nullptr;
}

// The texts of the toasts shown since Start, also of those shown while the
// program ends, when no script runs.
class TAppToastsShown : public QObject
{
public:
    // While the application runs.
    void Start() { QCoreApplication::instance()->installEventFilter(this); }
    const QStringList& Texts() const { return FTexts; }

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override
    {
        if (AEvent->type() == QEvent::Show && AWatched->inherits("TFormNotification"))
            FTexts.append(AppToastText(*static_cast<QWidget*>(AWatched)));
        return false;
    }

private:
    QStringList FTexts;
};

} // namespace

// A price that cannot be read ("12,50" where the decimal separator is ".")
// is typed into the first variant, and the main window is closed with the
// focus still in the box. The edit ends before the window saves what is
// pending: the text is refused, the box shows the price of before, and the
// window stays open, so that the user reads why; closed again, it closes.
// Nothing reaches the store, and the cache keeps the price.
TEST_F(AppScenarioTest, AnUnreadablePriceIsRefusedWhenTheWindowClosesAndNothingIsSent)
{
    WriteActiveStore();
    QString variantId;
    QVariant cachedPrice;
    QString shownPrice;
    TAppScript script;
    script
        .WaitFor(u"the first product's variant, its price shown"_s,
                 [] {
                     const QLineEdit* price = AppVariantEditor(u"price"_s);
                     return AppShown(AppProductsGrid()) && AppShown(price)
                         && !price->text().isEmpty();
                 })
        .Do(u"\"12,50\" typed over the price, the window closed"_s,
            [&] {
                QLineEdit* price = AppVariantEditor(u"price"_s);
                ASSERT_TRUE(price);
                const auto* variants = AppVariantsFrame()->CastViewModelAs<IViewModelChanges>();
                ASSERT_TRUE(variants);
                variantId = variants->GetActiveID();
                cachedPrice
                    = CacheValue(u"SELECT price FROM variants WHERE id = '%1'"_s.arg(variantId));
                ASSERT_TRUE(cachedPrice.isValid()) << variantId.toStdString();
                shownPrice = price->text();
                price->setFocus(Qt::MouseFocusReason);
                price->selectAll();
                AppType(price, u"12,50"_s);
                EXPECT_EQ(price->text(), u"12,50"_s);
                EXPECT_FALSE(AppMainWindow()->close());
            })
        .WaitFor(u"the notice that the price is no number"_s,
                 [] {
                     const QStringList toasts = AppToastTexts();
                     return std::any_of(toasts.cbegin(), toasts.cend(), [](const QString& AText) {
                         return AText.startsWith(u"\"12,50\" is not a number"_s);
                     });
                 })
        .Do(u"the price of before shown; the window closed again"_s, [&shownPrice] {
            QLineEdit* price = AppVariantEditor(u"price"_s);
            ASSERT_TRUE(price);
            EXPECT_EQ(price->text(), shownPrice);
            EXPECT_TRUE(AppShown(AppMainWindow()));
            AppMainWindow()->close();
        });

    const int exitCode = RunApplication(script);

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(script.Finished()) << script.Failure().toStdString();
    EXPECT_TRUE(RequestsOf(u"productVariantUpdate"_s).isEmpty());
    EXPECT_TRUE(RequestsOf(u"inventoryItemUpdate"_s).isEmpty());
    EXPECT_EQ(CacheValue(u"SELECT price FROM variants WHERE id = '%1'"_s.arg(variantId)),
              cachedPrice);
    ExpectWholeRunLogged();
}

// A variant's price typed and applied; the store holds the change while the
// main window closes, and refuses it once the window has gone. The next start
// shows the variant as the store holds it (its price changed there
// meanwhile), and the cache keeps that, the row no longer marked.
TEST_F(AppScenarioTest, AVariantEditRefusedAfterTheWindowClosedShowsTheStoresPriceAtTheNextStart)
{
    TAppScript script;
    script.WaitFor(u"the products screen with 50 rows"_s, AppFirstPageShown);
    AppChooseProduct(script);
    if (IsNextStart()) {
        script
            .Do(u"the first variant's details"_s,
                [] { AppChooseFirstVariant(u"Variant Details"_s); })
            .WaitFor(u"the store's price"_s,
                     [] {
                         const QLineEdit* price = AppVariantEditor(u"price"_s);
                         return AppShown(price) && price->text() == u"32.4"_s;
                     })
            .Do(u"close the main window"_s, [] { AppMainWindow()->close(); });
        EXPECT_EQ(RunApplication(script), 0);
        EXPECT_TRUE(script.Finished()) << script.Failure().toStdString();
        return;
    }

    WriteActiveStore();
    Store().queueFault(FakeFault::on(u"productVariantUpdate"_s,
                                     QJsonObject {{"hold", "variant"}, {"status", 500}}));
    TAppToastsShown toasts;
    std::promise<void> windowGone;
    std::thread refusal;
    script
        .Do(u"the first variant's price typed"_s,
            [&toasts] {
                toasts.Start();
                AppChooseFirstVariant(u"Variant Details"_s);
                QLineEdit* price = AppVariantEditor(u"price"_s);
                ASSERT_TRUE(AppShown(price));
                EXPECT_EQ(price->text(), u"31.5"_s);
                price->setFocus();
                price->selectAll();
                AppType(price, u"44.75"_s);
            })
        .WaitFor(u"the apply bar"_s, [] { return AppShown(AppApplyBar()); })
        .Do(u"Apply"_s, [] { AppClickApply(); })
        .WaitFor(u"the store holds the change"_s,
                 [this] { return Store().waitForHold(u"variant"_s, 0); })
        .Do(u"close the main window; the store refuses the change once the window has gone"_s,
            [this, &windowGone, &refusal] {
                QObject::connect(AppMainWindow(), &QObject::destroyed,
                                 [&windowGone] { windowGone.set_value(); });
                refusal = std::thread([this, gone = windowGone.get_future()] {
                    if (gone.wait_for(std::chrono::milliseconds(CTestSettleMs))
                        == std::future_status::ready)
                        Store().release(u"variant"_s);
                });
                AppMainWindow()->close();
            });
    const int exitCode = RunApplication(script);
    if (refusal.joinable())
        refusal.join();

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(script.Finished()) << script.Failure().toStdString();
    const QList<QJsonObject> updates = RequestsOf(u"productVariantUpdate"_s);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.first().value(u"status"_s).toInt(), 500);
    const QString notSaved = u"The change to variant \"%1\" was not saved: "_s.arg(CAppVariantName);
    EXPECT_TRUE(
        std::any_of(toasts.Texts().cbegin(), toasts.Texts().cend(),
                    [&notSaved](const QString& AText) { return AText.startsWith(notSaved); }))
        << toasts.Texts().join(u'\n').toStdString();
    // The cache holds the price of before, the row marked to be read again.
    const QString staleMarks
        = u"SELECT COUNT(*) FROM stale_rows WHERE id = '%1'"_s.arg(CAppVariantId);
    const QString cachedPrice = u"SELECT price FROM variants WHERE id = '%1'"_s.arg(CAppVariantId);
    EXPECT_EQ(CacheValue(cachedPrice).toDouble(), 31.5);
    EXPECT_EQ(CacheValue(staleMarks).toInt(), 1);

    // Meanwhile the store's price changes.
    const TestHttpReply changed = Store().postGraphQL(
        u"mutation($input: ProductVariantInput!) { productVariantUpdate(input: $input) { "
        "productVariant { price } } }"_s,
        QJsonObject {{"input", QJsonObject {{"id", CAppVariantId}, {"price", "32.40"}}}});
    ASSERT_EQ(changed.json()[u"data"_s][u"productVariantUpdate"_s][u"productVariant"_s][u"price"_s],
              u"32.40"_s);
    EXPECT_TRUE(RunNextStart());
    EXPECT_EQ(CacheValue(cachedPrice).toDouble(), 32.4);
    EXPECT_EQ(CacheValue(staleMarks).toInt(), 0);
}

namespace {

// The quantity the first shown location shows as available, while its
// adjust button can be used; empty otherwise.
QString AppAdjustableQuantity()
{
    const TFrameInventoryLevelLocation* location = AppShownLevelLocation();
    if (!location || !AppShown(location->AdjustButton()) || !location->AdjustButton()->isEnabled())
        return QString();
    return location->Grid()->GetRowValue(location->RowKey(u"available"_s)).toString();
}

} // namespace

// A quantity adjusted by 5 in one store, which holds the adjustment while the
// other store is put in use and then takes it: the answer finds the first
// store's cache closed. Back in the first store, the variant's location shows
// the quantity the store holds, and so does the cache.
TEST_F(AppScenarioTest, AnAdjustmentAnsweredAfterAStoreSwitchShowsTheStoresQuantityBackInItsStore)
{
    WriteShopAndOther();
    Store().queueFault(FakeFault::on(u"inventoryAdjustQuantity"_s, FakeFault::hold(u"adjust"_s)));
    const QString dropped
        = u"TRowChanges.Settle: the answer belongs to the cache %1, which is closed"_s.arg(
            QDir::toNativeSeparators(CacheFile(Store().storeName())));

    TAppScript script;
    script.WaitFor(u"the products screen with 50 rows"_s, AppFirstPageShown);
    AppChooseProduct(script);
    AppFirstVariantQuantity(script, [] { return AppAdjustableQuantity() == u"21"_s; });
    AppOpenAdjustPopup(script);
    script
        .Do(u"5 typed into Adjust by; Apply"_s,
            [] {
                TFrameInventoryAdjustQuantityPopup* popup = AppShownLevelLocation()->AdjustPopup();
                ASSERT_TRUE(popup);
                AppType(popup->Frame()->AdjustBy(), u"5"_s);
                AppClick(popup->Frame()->ApplyButton(), u"btnOk"_s);
            })
        .WaitFor(u"the store holds the adjustment"_s,
                 [this] { return Store().waitForHold(u"adjust"_s, 0); });
    AppSwitchStore(script, u"Other"_s);
    script
        .Do(u"the store takes the adjustment"_s,
            [this] { EXPECT_EQ(Store().release(u"adjust"_s), 1); })
        .WaitFor(u"the answer is dropped: its store's cache is closed"_s, [this, dropped] {
            const QStringList lines = LogLines();
            return std::any_of(lines.cbegin(), lines.cend(), [&dropped](const QString& ALine) {
                return ALine.contains(dropped);
            });
        });
    AppSwitchStore(script, u"Shop"_s);
    AppChooseProduct(script);
    AppFirstVariantQuantity(script, [] { return AppAdjustableQuantity() == u"26"_s; });
    script.Do(u"close the main window"_s, [] { AppMainWindow()->close(); });

    const int exitCode = RunApplication(script);

    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(script.Finished()) << script.Failure().toStdString();
    const QString level = FakeCatalogue::inventoryLevelId(7001, 400401);
    EXPECT_EQ(
        CacheValue(u"SELECT available FROM inventory_levels WHERE id = '%1'"_s.arg(level)).toInt(),
        26);
    EXPECT_EQ(CacheValue(u"SELECT COUNT(*) FROM stale_rows WHERE id = '%1'"_s.arg(level)).toInt(),
              0);
}
