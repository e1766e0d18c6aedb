// A store's staff member's first day, end to end: the first run asks for a
// store, the products arrive from the store and fill the cache, a product's
// title is edited and applied, a newer version is announced, the window is
// closed. The run writes the pictures of the application under build/shots/
// (scripts/shots copies them into docs/screens/).

#include "App.Fixture.h"
#include "App.Widgets.h"
#include "Frame.ApplyChanges.h"
#include "Frame.NavMenu.h"
#include "Frame.Pagination.h"
#include "Frame.Product.Details.h"
#include "Qz.Data.SQLite.h"
#include "Qz.FMX.VerticalGrid.h"
#include "TestShots.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QRegularExpression>
#include <QtGui/QAction>
#include <QtTest/QTest>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTableView>

#include <algorithm>
#include <csignal>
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

QString AppLabelText(const QString& AName)
{
    const QWidget* label = AppFind(AName);
    return label ? label->property("Text").toString() : QString();
}

// The product is chosen in the grid and its title typed anew in the Details
// tab; the apply bar shows from the first keystroke.
void AppEditTitle(TAppScript& AScript)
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
        .Do(u"the first keystroke in the title"_s,
            [] {
                QLineEdit* title = AppTitleEditor();
                ASSERT_TRUE(title);
                title->setFocus();
                title->selectAll();
                QTest::keyClicks(title, CAppNewTitle.left(1));
            })
        .WaitFor(u"the apply bar"_s, [] { return AppShown(AppApplyBar()); })
        .Do(u"the rest of the title"_s, [] {
            QLineEdit* title = AppTitleEditor();
            ASSERT_TRUE(title);
            QTest::keyClicks(title, CAppNewTitle.mid(1));
            EXPECT_EQ(title->text(), CAppNewTitle);
        });
}

void AppClickApply()
{
    TFrameApplyChanges* bar = AppApplyBar();
    ASSERT_TRUE(bar);
    AppClick(bar->findChild<QAbstractButton*>(u"btnApply"_s), u"btnApply"_s);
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
    script
        .WaitFor(u"the products screen with 50 rows"_s,
                 [] {
                     const QTableView* grid = AppProductsGrid();
                     return grid && grid->model()->rowCount() == 50;
                 })
        .Do(u"the Products item is the active one"_s,
            [] {
                QWidget* window = AppMainWindow();
                ASSERT_TRUE(window);
                const QList<TNavMenuItem*> items = window->findChildren<TNavMenuItem*>();
                const auto products
                    = std::find_if(items.cbegin(), items.cend(), [](const TNavMenuItem* AItem) {
                          return AItem->Action() && AItem->Action()->objectName() == u"aProducts";
                      });
                ASSERT_NE(products, items.cend());
                EXPECT_TRUE((*products)->IsActive());
            })
        .WaitFor(u"the cache task has written 250 products"_s,
                 [this] { return CacheValue(u"SELECT COUNT(*) FROM products"_s).toInt() == 250; })
        .WaitFor(u"the pagination lists five pages"_s,
                 [] {
                     const auto* pages = AppFind<QComboBox>(u"cbPages"_s);
                     return pages && pages->count() == 5;
                 })
        .WaitFor(u"thumbnails downloaded"_s, [this] { return StoreServed(u"/cdn/"_s); })
        .WaitFor(u"the throttle points and the connection in the status bar"_s,
                 [] {
                     static const QRegularExpression points(u"^Throttle points: .*\\d"_s);
                     return points.match(AppLabelText(u"LabelThrottle"_s)).hasMatch()
                         && AppLabelText(u"LabelConfig"_s) == CAppConnectionName;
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

    AppSettingsAndBack(script);
    // 5. The newer version is announced; its notes and the about box.
    AppNewVersionNotesAndAbout(script);
    script.Do(u"close the main window"_s, [] { AppMainWindow()->close(); });

    const int exitCode = RunApplication(script, {u"TChildProducts"_s});
    if (!MissingForScript().isEmpty())
        GTEST_SKIP() << "this build lacks: " << MissingForScript().join(u", ").toStdString();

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
    if (!MissingForScript().isEmpty())
        GTEST_SKIP() << "this build lacks: " << MissingForScript().join(u", ").toStdString();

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
        .WaitFor(u"the cached products"_s,
                 [] {
                     const QTableView* grid = AppProductsGrid();
                     return grid && grid->model()->rowCount() == 50;
                 })
        .Do(u"close the main window"_s, [] { AppMainWindow()->close(); });

    const int exitCode = RunApplication(script, {u"TChildProducts"_s});
    if (!MissingForScript().isEmpty())
        GTEST_SKIP() << "this build lacks: " << MissingForScript().join(u", ").toStdString();

    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(RunMode(), TAppRunMode::Settings);
    EXPECT_TRUE(script.Finished()) << script.Failure().toStdString();
}

TEST_F(AppScenarioTest, TerminatedRightAfterApplyStillSendsTheEdit)
{
    WriteActiveStore();
    TAppScript script;
    script.WaitFor(u"the products screen with 50 rows"_s, [] {
        const QTableView* grid = AppProductsGrid();
        return grid && grid->model()->rowCount() == 50;
    });
    AppEditTitle(script);
    script.Do(u"Apply, then SIGTERM at once"_s, [] {
        AppClickApply();
        ::kill(::getpid(), SIGTERM);
    });

    const int exitCode = RunApplication(script, {u"TChildProducts"_s});
    if (!MissingForScript().isEmpty())
        GTEST_SKIP() << "this build lacks: " << MissingForScript().join(u", ").toStdString();

    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(RunMode(), TAppRunMode::Data);
    EXPECT_TRUE(script.Finished()) << script.Failure().toStdString();
    const QList<QJsonObject> updates = RequestsOf(u"productUpdate"_s);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(updates.first().value(u"status"_s).toInt(), 200);
    ExpectWholeRunLogged();
}
