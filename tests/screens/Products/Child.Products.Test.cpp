// The products screen over the fake store and a real cache: the first page
// and the cache task, the layout and the grid's columns, the edits of a row
// saved when the user leaves it, the updates of the variants frame and the
// tabs, and pictures of product 1001 with its details and its quantities.

#include "Child.Products.h"
#include "Frame.Inventory.Quantity.h"
#include "Frame.Product.Variants.h"
#include "ProductFramesTestSupport.h"
#include "QtPrinters.h"
#include "Qz.Data.Bind.h"
#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.Platform.h"
#include "Qz.FMX.VerticalGrid.h"
#include "Shopify.CacheManager.h"
#include "Shopify.FilterCriteria.Product.h"
#include "Shopify.StoreScreen.Helpers.h"
#include "Shopify.ViewModel.InventoryLevels.h"
#include "TestGridDrag.h"

#include <QtCore/QRegularExpression>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

#include <algorithm>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The products screen with one more name to make a tab of.
class TestChildProductsExtraTab : public TChildProducts
{
    Q_OBJECT

public:
    using TChildProducts::TChildProducts;

protected:
    void InitControls() override
    {
        TChildProducts::InitControls();
        AddDetailFrame(u"TFrameNoSuchTab"_s);
    }
};

class ChildProductsTest : public ProductFramesTest
{
protected:
    void SetUp() override
    {
        ProductFramesTest::SetUp();
        SetUpScreenHost();
    }
    void TearDown() override
    {
        delete FFrame;
        if (FCacheManager) {
            FCacheManager->Clear();
            TPlatformServicesHelper::HRemovePlatformService(ICacheManager::IID());
        }
        TearDownScreenHost();
        ProductFramesTest::TearDown();
    }

    // The screen of class T in the window, shown, its first page read.
    template <class T = TChildProducts> TChildProducts& Open()
    {
        delete FFrame;
        // The main window makes the screen by name.
        if constexpr (std::is_same_v<T, TChildProducts>)
            Screen
                = qobject_cast<TChildProducts*>(TViewFactory::Create(u"TChildProducts"_s, &FHost));
        else
            Screen = TViewFactory::Create<T>(&FHost);
        EXPECT_NE(Screen, nullptr);
        FFrame = Screen;
        FHost.layout()->addWidget(Screen);
        FHost.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&FHost));
        EXPECT_TRUE(RefreshedBy([this] { Screen->Show(); }));
        EXPECT_TRUE(WaitForPoolIdle());
        return *Screen;
    }

    // A cache manager where the products view model looks for one.
    void RegisterCacheManager()
    {
        FCacheManager = std::make_shared<TCacheManager>();
        TPlatformServicesHelper::HAddPlatformService<ICacheManager>(ICacheManager::IID(),
                                                                    FCacheManager);
    }

    // Runs AStep and waits until the refresh it starts has ended and nothing
    // waits for the store.
    bool RefreshedBy(const std::function<void()>& AStep) const
    {
        TestListenerLog log(*Screen->GetViewModel());
        AStep();
        return log.WaitFor(TViewModelMessages::CViewDataChanged) && WaitForPoolIdle();
    }

    TDataSet& View() const { return *Screen->BindSource()->DataSet(); }
    QString Current(const QString& AField) const { return View().FieldByName(AField).AsString(); }
    // The id of the product in grid row ARow.
    QString RowID(int ARow) const
    {
        return TViewModelChanges::GetFieldValues(View(), u"id"_s).value(ARow);
    }

    // A click on grid row ARow, as the user makes it current; the detail
    // frames' store queries answered.
    void Select(int ARow) const
    {
        TStyledGrid& grid = *Screen->Grid();
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {},
                          grid.visualRect(grid.model()->index(ARow, 1)).center());
        ASSERT_EQ(Current(u"id"_s), RowID(ARow));
        ASSERT_TRUE(WaitForPoolIdle());
    }

    void ShowTab(const QString& AFrameClass) const
    {
        ShowDetailTab(*Screen->DetailsTabs(), AFrameClass);
        ASSERT_TRUE(WaitForPoolIdle());
    }

    // The editor of a row of the details tab.
    QLineEdit* DetailsEdit(const QString& AKey) const
    {
        auto* grid = Screen->DetailFrame(u"TFrameProductDetails"_s)
                         ->findChild<TQzKeyVerticalGrid*>(u"vgData"_s);
        return qobject_cast<QLineEdit*>(grid->GetRow(AKey)->GetInlineEditor());
    }

    // The requests of the store whose body holds every one of ATexts.
    static int Asked(const QStringList& ATexts)
    {
        int count = 0;
        for (const QJsonObject& entry : store().requestLog()) {
            const QString body = entry["body"].toString();
            count += std::all_of(ATexts.begin(), ATexts.end(),
                                 [&body](const QString& AText) { return body.contains(AText); })
                ? 1
                : 0;
        }
        return count;
    }
    // The store's answers of the variants and the images of the product.
    static int VariantsAsked(const QString& AProductID)
    {
        return Asked({u"variants(first:"_s, AProductID});
    }
    static int ImagesAsked(const QString& AProductID)
    {
        return Asked({u"mediaCount"_s, AProductID});
    }
    // A detail load may start from an event that follows an idle pool: waits
    // until the store has had the variants and the images of the product
    // asked at least as often as given, and the pool is idle again.
    static bool DetailsAskedAtLeast(const QString& AProductID, int AVariants, int AImages)
    {
        return QTest::qWaitFor(
                   [&] {
                       return VariantsAsked(AProductID) >= AVariants
                           && ImagesAsked(AProductID) >= AImages;
                   },
                   CTestSettleMs)
            && WaitForPoolIdle();
    }

    static bool Shown(const TFrameBase* AFrame)
    {
        return TStoreScreenHelper::HIsFlagSet(AFrame, TStoreScreenHelper::CShownFlag);
    }

    TChildProducts* Screen = nullptr;
    std::shared_ptr<TCacheManager> FCacheManager;
};

} // namespace

// The first show reads a page of 50 from the store and starts the task that
// caches all 250; the strip then lists five pages, and the second comes from
// the cache.
TEST_F(ChildProductsTest, TheFirstPageComesFromTheStoreTheRestFromTheCacheTask)
{
    RegisterCacheManager();
    TChildProducts& screen = Open();
    EXPECT_EQ(View().RecordCount(), 50);
    EXPECT_EQ(Current(u"id"_s), FakeCatalogue::productId(1001));

    auto* pages = screen.findChild<TQzComboBox*>(u"cbPages"_s);
    ASSERT_NE(pages, nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [this] {
            return FDatabase.Value(u"SELECT COUNT(*) FROM products"_s).toInt()
                == FakeCatalogue::Products;
        },
        60000));
    TPaginations& pagination = screen.ViewModelIntf()->GetPagination();
    ASSERT_TRUE(QTest::qWaitFor([&pagination] { return pagination.GetPageCount() == 5; }, CWaitMs));
    ASSERT_TRUE(WaitForPoolIdle());

    // The second page, from the cache: no page is asked of the store.
    const qsizetype asked = store().requestLog().size();
    ASSERT_TRUE(RefreshedBy([pages] { pages->setCurrentIndex(1); }));
    EXPECT_EQ(Current(u"id"_s), FakeCatalogue::productId(1051));
    EXPECT_EQ(View().RecordCount(), 50);
    for (const QJsonObject& entry : store().requestLog().mid(asked))
        EXPECT_FALSE(entry["body"].toString().contains(u"products("_s))
            << entry["body"].toString().toStdString();
    EXPECT_FALSE(screen.findChild<QWidget*>(u"lPagination"_s)->isHidden());
    QStringList listed;
    for (int index = 0; index < pages->count(); ++index)
        listed.append(pages->itemText(index));
    EXPECT_EQ(listed, QStringList({u"1"_s, u"2"_s, u"3"_s, u"4"_s, u"5"_s}));
    EXPECT_EQ(pages->currentIndex(), 1);
}

TEST_F(ChildProductsTest, LayoutTabsAndColumns)
{
    TChildProducts& screen = Open();
    EXPECT_EQ(screen.findChild<QLabel*>(u"LabelTitle"_s)->text(), u"Products"_s);
    for (const auto& [name, size] :
         {std::pair {u"btnRefresh"_s, QSize(80, 32)}, std::pair {u"btnFilter"_s, QSize(70, 32)}})
        EXPECT_EQ(screen.findChild<QPushButton*>(name)->size(), size) << name.toStdString();

    QTabWidget& tabs = *screen.DetailsTabs();
    QStringList captions;
    for (int index = 0; index < tabs.count(); ++index) {
        captions.append(tabs.tabText(index));
        EXPECT_FALSE(tabs.tabIcon(index).isNull()) << index;
    }
    EXPECT_EQ(
        captions,
        QStringList({u"Details"_s, u"Options"_s, u"Collections"_s, u"Media"_s, u"SEO && Tags"_s}));
    EXPECT_EQ(tabs.tabBar()->height(), 33);
    EXPECT_EQ(tabs.parentWidget()->height(), TChildProducts::CDetailsHeight);
    ASSERT_NE(screen.VariantsFrame(), nullptr);
    EXPECT_EQ(screen.VariantsFrame()->parentWidget()->width(), TChildProducts::CRightSideWidth);
    EXPECT_EQ(screen.VariantsFrame()->ParentViewModel(), screen.GetViewModel());
    EXPECT_EQ(screen.DetailFrame(u"TFrameProductCollections"_s)->ParentViewModel(),
              screen.GetViewModel());

    // A narrow window leaves the list its least width.
    FHost.resize(900, 1000);
    QTest::qWait(0);
    FHost.layout()->activate();
    EXPECT_LE(screen.VariantsFrame()->parentWidget()->width(),
              screen.width() - TChildProducts::CVariantsSplitterMinSize);
    FHost.resize(CScreenSize);

    TStyledGrid& grid = *screen.Grid();
    const QAbstractItemModel& model = *grid.model();
    QStringList headers;
    for (int column = 0; column < model.columnCount(); ++column)
        headers.append(model.headerData(column, Qt::Horizontal).toString());
    EXPECT_EQ(
        headers,
        QStringList({QString(), u"PRODUCT TITLE"_s, u"STATUS"_s, u"PRODUCT TYPE"_s, u"VENDOR"_s}));
    EXPECT_EQ(grid.Columns(0)->Padding().left(), TChildProducts::CColumnPadding);
    EXPECT_EQ(grid.Columns(4)->Padding().right(), TChildProducts::CColumnPadding);
    struct TCase
    {
        int Column;
        int Dragged;
        int Width;
    };
    // The status column is 68 wide, or as wide as its values need; a drag
    // leaves it so.
    const int status = grid.Columns(2)->Width();
    EXPECT_GE(status, 68);
    for (const TCase& drag : {TCase {3, 50, 90}, TCase {3, 400, 300}, TCase {3, 150, 150},
                              TCase {0, 120, 50}, TCase {2, 20, status}, TCase {1, 60, 100}}) {
        SCOPED_TRACE(testing::Message() << drag.Column << " dragged to " << drag.Dragged);
        TestGridDrag::ColumnBorder(grid, *grid.Columns(drag.Column), drag.Dragged);
        EXPECT_EQ(grid.Columns(drag.Column)->Width(), drag.Width);
    }

    // A column dragged elsewhere: the declarations follow the grid's order.
    grid.Header()->moveSection(4, 1);
    QStringList members;
    for (int index = 0; index < screen.GridLink()->ColumnCount(); ++index)
        members.append(screen.GridLink()->Columns(index)->MemberName());
    EXPECT_EQ(members,
              QStringList({u"image"_s, u"vendor"_s, u"title"_s, u"status"_s, u"productType"_s}));
}

// A title typed for the first product is saved to that product when the user
// clicks the second: its cache row, one productUpdate with its id; the
// second product keeps its own title.
TEST_F(ChildProductsTest, LeavingARowSavesItsEditsOnThatRow)
{
    TChildProducts& screen = Open();
    ASSERT_NE(screen.ApplyChangesView(), nullptr);
    EXPECT_TRUE(screen.ApplyChangesView()->isHidden());
    const QString first = RowID(0);
    const QString second = RowID(1);
    const QString secondTitle
        = FDatabase.Value(u"SELECT title FROM products WHERE id = '%1'"_s.arg(second)).toString();
    QLineEdit* title = DetailsEdit(u"title"_s);
    title->setFocus();
    title->selectAll();
    QTest::keyClicks(title, u"Oak Crate Renamed"_s);
    // The bar offers to save or discard while the edit waits.
    EXPECT_FALSE(screen.ApplyChangesView()->isHidden());

    Select(1);
    EXPECT_TRUE(screen.ApplyChangesView()->isHidden());
    EXPECT_EQ(FDatabase.Value(u"SELECT title FROM products WHERE id = '%1'"_s.arg(first)),
              u"Oak Crate Renamed"_s);
    EXPECT_EQ(FDatabase.Value(u"SELECT title FROM products WHERE id = '%1'"_s.arg(second)),
              secondTitle);
    EXPECT_EQ(Current(u"title"_s), secondTitle);
    EXPECT_EQ(title->text(), secondTitle);

    FCore->ShutDownMutationController();
    const QList<QJsonObject> updates = Requests(u"productUpdate"_s);
    ASSERT_EQ(updates.size(), 1);
    const QByteArray variables = Variables(updates.first());
    EXPECT_TRUE(variables.contains(first.toUtf8())) << variables.toStdString();
    EXPECT_TRUE(variables.contains("Oak Crate Renamed")) << variables.toStdString();
}

// A product's variants and media are read from the store the first time and
// from the cache after that, until Refresh: from then on every change of
// product asks the store again.
TEST_F(ChildProductsTest, AfterRefreshEveryChangeOfProductAsksTheStore)
{
    // The first screen read the page from the store; this one reads it from
    // the cache.
    Open();
    TChildProducts& screen = Open();
    ShowTab(u"TFrameProductImages"_s);
    for (const TFrameBase* frame :
         {screen.VariantsFrame(), screen.DetailFrame(u"TFrameProductImages"_s)})
        EXPECT_FALSE(TStoreScreenHelper::HIsFlagSet(frame, TStoreScreenHelper::CReloadFlag));

    // Product 1003 (two images) seen twice: the store is asked once.
    const QString third = RowID(2);
    Select(2);
    Select(0);
    Select(2);
    ASSERT_TRUE(DetailsAskedAtLeast(third, 1, 1));
    EXPECT_EQ(VariantsAsked(third), 1);
    EXPECT_EQ(ImagesAsked(third), 1);

    ASSERT_TRUE(RefreshedBy([&screen] {
        QTest::mouseClick(screen.findChild<QPushButton*>(u"btnRefresh"_s), Qt::LeftButton);
    }));
    for (const int row : {0, 2, 0, 2}) {
        SCOPED_TRACE(row);
        const QString id = RowID(row);
        const int variants = VariantsAsked(id);
        const int images = ImagesAsked(id);
        if (Current(u"id"_s) == id)
            continue;
        Select(row);
        ASSERT_TRUE(DetailsAskedAtLeast(id, variants + 1, images + 1));
        EXPECT_EQ(VariantsAsked(id), variants + 1);
        EXPECT_EQ(ImagesAsked(id), images + 1);
    }
}

// The active tab is updated once per product, another when it becomes active
// for it; a name without a registered frame class adds no tab.
TEST_F(ChildProductsTest, ATabIsUpdatedOncePerProduct)
{
    TChildProducts& screen = Open<TestChildProductsExtraTab>();
    EXPECT_EQ(screen.DetailsTabs()->count(), 5);
    TFrameBase* details = screen.DetailFrame(u"TFrameProductDetails"_s);
    TFrameBase* collections = screen.DetailFrame(u"TFrameProductCollections"_s);
    EXPECT_TRUE(Shown(details));
    EXPECT_FALSE(Shown(collections));
    TestListenerLog updates(*collections->GetViewModel());
    const auto updated = [&updates] {
        return updates.Messages().count(TViewModelMessages::CRefreshRequested);
    };

    ShowTab(u"TFrameProductCollections"_s);
    EXPECT_EQ(updated(), 1);
    ShowTab(u"TFrameProductDetails"_s);
    ShowTab(u"TFrameProductCollections"_s);
    EXPECT_EQ(updated(), 1);

    Select(1);
    EXPECT_EQ(updated(), 2);
    EXPECT_FALSE(Shown(details));
    Select(0);
    ShowTab(u"TFrameProductDetails"_s);
    ShowTab(u"TFrameProductCollections"_s);
    EXPECT_EQ(updated(), 3);
}

TEST_F(ChildProductsTest, PicturesOfProduct1001)
{
    TChildProducts& screen = Open();
    ASSERT_EQ(Current(u"id"_s), FakeCatalogue::productId(1001));
    // The columns are fitted to the rows in a queued call once the rows are in.
    QCoreApplication::sendPostedEvents();
    const QImage details = TestShots::Write(FHost, u"screens_products"_s);
    EXPECT_EQ(TestShots::ColorAt(details, QPoint(4, 4)), 0xFFF4F6F8u);
    const QPushButton& refresh = *screen.findChild<QPushButton*>(u"btnRefresh"_s);
    EXPECT_EQ(TestShots::ColorAt(details, refresh.mapTo(&FHost, QPoint(6, 16))), 0xFF27AB63u);

    auto& variants = *static_cast<TFrameProductVariants*>(screen.VariantsFrame());
    variants.DetailsTabs()->setCurrentIndex(1);
    ASSERT_TRUE(WaitForPoolIdle());
    QTest::qWait(50);
    TestShots::Write(FHost, u"screens_products_quantity"_s);
}

// A filter that matches nothing leaves no product current: the variants, the
// quantities and the media are emptied, and nothing offers to change them.
TEST_F(ChildProductsTest, WithNoCurrentProductTheTabsAndVariantsAreEmptyAndIdle)
{
    TChildProducts& screen = Open();
    ShowTab(u"TFrameProductImages"_s);
    TFrameBase& media = *screen.DetailFrame(u"TFrameProductImages"_s);
    auto& variants = *static_cast<TFrameProductVariants*>(screen.VariantsFrame());
    const auto rows = [](const TFrameBase& AFrame) {
        return AFrame.CastViewModelAs<TViewModelChanges>()->GetViewData().RecordCount();
    };
    auto* images = media.findChild<QListWidget*>(u"lbData"_s);
    auto* add = media.findChild<QPushButton*>(u"btnAdd"_s);
    auto* details = variants.findChild<TQzKeyVerticalGrid*>(u"vgVariantDetails"_s);
    auto* quantity = variants.findChild<TFrameInventoryQuantity*>();
    ASSERT_TRUE(images && add && details && quantity);
    // The tabs are filled by answers that may follow an idle pool.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return quantity->LevelsViewModel().GetViewData().RecordCount() > 0
                && rows(variants) == 9 && images->count() == 11;
        },
        CTestSettleMs))
        << rows(variants) << " variants, " << images->count() << " images";
    ASSERT_TRUE(add->isEnabled());

    static_cast<TFilterCriteriaProduct&>(screen.ViewModelIntf()->GetFilterCriteria())
        .SetSearchTerms(u"no such product"_s);
    ASSERT_TRUE(RefreshedBy(
        [] { TMessageManager::DefaultManager().SendMessage(TMessageProductsRefresh()); }));

    EXPECT_EQ(View().RecordCount(), 0);
    EXPECT_EQ(rows(variants), 0);
    EXPECT_FALSE(details->isEnabled()) << "no variant to edit";
    EXPECT_EQ(images->count(), 0);
    EXPECT_FALSE(add->isEnabled()) << "no product to add images to";
    EXPECT_EQ(quantity->LevelsViewModel().GetViewData().RecordCount(), 0);
    for (const QString& tab : {u"TFrameProductCollections"_s, u"TFrameProductOptions"_s}) {
        ShowTab(tab);
        const auto* list = screen.DetailFrame(tab)->findChild<QListWidget*>();
        ASSERT_NE(list, nullptr) << tab.toStdString();
        EXPECT_EQ(list->count(), 0) << tab.toStdString();
    }
    EXPECT_FALSE(screen.DetailFrame(u"TFrameProductCollections"_s)
                     ->findChild<QWidget*>(u"edtSearchCollection"_s)
                     ->isEnabled())
        << "no product to add to a collection";
}

namespace {

// What a request the store received asked for: the kind of document and
// the records it names.
struct TAsked
{
    QString Kind;
    QStringList Records;
};

// The most a query may cost at the store.
constexpr double CMaxQueryCost = 1000;

TAsked AskedOf(const QJsonObject& AEntry)
{
    const QString body = AEntry["body"].toString();
    const QJsonArray roots = AEntry["rootFields"].toArray();
    TAsked asked;
    // A request the store throttled is asked again once its bucket has
    // room, and a batch the store finds too costly is halved and asked
    // again: neither first ask was answered.
    if (AEntry["throttled"].toBool())
        asked.Kind = u"throttled"_s;
    else if (roots.contains(u"nodes"_s))
        asked.Kind = AEntry["cost"]["requested"].toDouble() > CMaxQueryCost ? u"too costly"_s
                                                                            : u"images"_s;
    else if (body.contains(u"variants(first:"_s))
        asked.Kind = u"variants"_s;
    else if (body.contains(u"mediaCount"_s))
        asked.Kind = u"media"_s;
    else if (body.contains(u"collections(first:"_s))
        asked.Kind = u"collections"_s;
    else if (body.contains(u"inventoryLevels("_s))
        asked.Kind = u"levels"_s;
    else if (roots.contains(u"inventoryItem"_s))
        asked.Kind = u"item"_s;
    else if (roots.contains(u"product"_s))
        asked.Kind = u"options"_s;
    else
        asked.Kind = roots.isEmpty() ? AEntry["path"].toString() : roots.first().toString();
    static const QRegularExpression record(u"(Product|InventoryItem)/(\\d+)\\b"_s);
    for (auto match = record.globalMatch(body); match.hasNext();)
        asked.Records.append(match.next().captured(2));
    asked.Records.removeDuplicates();
    return asked;
}

// The answer of a store whose bucket is short, as the store words it.
QJsonObject ThrottledAnswer()
{
    return FakeFault::status(
        200,
        R"({"errors":[{"message":"Throttled","extensions":{"code":"THROTTLED"}}],)"
        R"("extensions":{"cost":{"requestedQueryCost":404,"actualQueryCost":null,)"
        R"("throttleStatus":{"maximumAvailable":1000.0,"currentlyAvailable":1000,)"
        R"("restoreRate":50.0}}}})",
        "application/json");
}

// A burst of a busy clerk's gestures, and at most how often the store may
// be asked for a record by a kind of request from the screen's first show
// on.
struct TBurstCase
{
    const char* Name;
    std::function<void(class ChildProductsBurstTest&)> Gestures;
    // Kind, record, most requests.
    QList<std::tuple<QString, QString, int>> Allowed;
};

void PrintTo(const TBurstCase& ACase, std::ostream* AStream)
{
    *AStream << ACase.Name;
}

class ChildProductsBurstTest : public ChildProductsTest,
                               public ::testing::WithParamInterface<TBurstCase>
{
public:
    using ChildProductsTest::Open;
    using ChildProductsTest::RegisterCacheManager;

    // The products of the shop cached, page 1 shown and all it asked for
    // answered; the store's bucket full, its clock stopped.
    void OpenCached()
    {
        RegisterCacheManager();
        Open();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                return FDatabase.Value(u"SELECT COUNT(*) FROM products"_s).toInt()
                    == FakeCatalogue::Products;
            },
            CTestSettleMs));
        Settle();
    }

    // Every cache task has ended, or the one that runs waits for a token the
    // store refused, and everything asked has been answered; the store's
    // clock stands still with its bucket full.
    void Settle() const
    {
        ASSERT_TRUE(QTest::qWaitFor(
            [this] {
                const QList<QJsonObject> log = store().requestLog();
                const TCacheTask* running
                    = FCacheManager ? FCacheManager->GetActiveTask() : nullptr;
                return (!FCacheManager || FCacheManager->GetCount() == 0
                        || (running && running->IsWaitingForToken()))
                    && std::all_of(log.cbegin(), log.cend(), [](const QJsonObject& AEntry) {
                           return !AEntry["finishedAt"].isNull();
                       });
            },
            CTestSettleMs));
        ASSERT_TRUE(WaitForPoolIdle());
        store().freezeClock();
        store().advanceClock(60000);
    }

    // The store refuses the token in a connection test, as at a start.
    void RefuseToken(const QString& AToken)
    {
        FConnection.Connection().SetCredentials(
            TShopifyCredentials::Create(store().storeName(), u"api-key"_s, AToken));
        ASSERT_FALSE(FConnection.Connection().TestConnection());
    }

    // The page of the pagination strip, from 1.
    void Page(int ANumber) const
    {
        Screen->findChild<TQzComboBox*>(u"cbPages"_s)->setCurrentIndex(ANumber - 1);
    }

    void FilterByStatus(const QString& AStatus) const
    {
        static_cast<TFilterCriteriaProduct&>(Screen->ViewModelIntf()->GetFilterCriteria())
            .SetStatus(AStatus);
        TMessageManager::DefaultManager().SendMessage(TMessageProductsRefresh());
    }

    void ClickRefresh() const
    {
        QTest::mouseClick(Screen->findChild<QPushButton*>(u"btnRefresh"_s), Qt::LeftButton);
    }

    // The requests of the kind that named the record; of the kind "token",
    // those that carried the token ARecord.
    static int Count(const QString& AKind, const QString& ARecord)
    {
        int count = 0;
        for (const QJsonObject& entry : store().requestLog()) {
            const TAsked asked = AskedOf(entry);
            if (AKind == u"token")
                count += entry["headers"]["x-shopify-access-token"].toString() == ARecord;
            else
                count += asked.Kind == AKind && asked.Records.contains(ARecord);
        }
        return count;
    }
};

} // namespace

// The store is asked once for what the screen ends on: a detail load for a
// product passed over is not asked again, a refresh asks once for the
// product it shows, each batch of image ids is asked once, and nothing goes
// out with a token the store has refused.
TEST_P(ChildProductsBurstTest, TheStoreIsAskedOnceForWhatTheScreenEndsOn)
{
    GetParam().Gestures(*this);
    if (HasFatalFailure())
        return;
    Settle();
    QStringList asked;
    for (const QJsonObject& entry : store().requestLog()) {
        const TAsked what = AskedOf(entry);
        asked.append(what.Kind + u' ' + what.Records.join(u','));
    }
    for (const auto& [kind, record, most] : GetParam().Allowed) {
        EXPECT_LE(Count(kind, record), most)
            << kind.toStdString() << " " << record.toStdString() << "\n"
            << asked.join(u'\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Bursts, ChildProductsBurstTest,
    ::testing::Values(
        // The store holds the first product's variants, then finds its bucket
        // short; by then the user has moved on.
        TBurstCase {
            "PagesTwoThreeOne",
            [](ChildProductsBurstTest& AT) {
                AT.OpenCached();
                QJsonObject held = ThrottledAnswer();
                held.insert(u"hold"_s, u"page 2"_s);
                FakeStore::shared().queueFault(held);
                AT.Page(2);
                // The page is read on a pool thread and shown
                // on this one before its product is asked for.
                ASSERT_TRUE(QTest::qWaitFor(
                    [] { return FakeStore::shared().waitForHold(u"page 2"_s, 0); }, CTestSettleMs));
                AT.Page(3);
                AT.Page(1);
                // The user has moved on once page 1 asks for its
                // own product's variants; only then does the held
                // answer come.
                ASSERT_TRUE(QTest::qWaitFor(
                    [] { return ChildProductsBurstTest::Count(u"variants"_s, u"1001"_s) == 2; },
                    CTestSettleMs));
                FakeStore::shared().release(u"page 2"_s);
            },
            {{u"variants"_s, u"1051"_s, 1},
             {u"variants"_s, u"1101"_s, 1},
             {u"variants"_s, u"1001"_s, 2}}},
        // The filter's page and its first product come from the store; so
        // do they again for Refresh.
        TBurstCase {"AFilterThenRefresh",
                    [](ChildProductsBurstTest& AT) {
                        AT.OpenCached();
                        AT.FilterByStatus(u"DRAFT"_s);
                        AT.Settle();
                        AT.ClickRefresh();
                    },
                    {{u"variants"_s, u"1002"_s, 2},
                     {u"item"_s, u"400201"_s, 2},
                     {u"levels"_s, u"400201"_s, 2}}},
        // Products without images never get a picture's address: their ids
        // are asked for once all the same.
        TBurstCase {"PageTwoAndBack",
                    [](ChildProductsBurstTest& AT) {
                        AT.OpenCached();
                        AT.Page(2);
                        AT.Settle();
                        AT.Page(1);
                    },
                    {{u"images"_s, u"1006"_s, 1},
                     {u"images"_s, u"1011"_s, 1},
                     {u"images"_s, u"1056"_s, 1}}},
        // The store refused the token in the connection test at start.
        TBurstCase {"ARefusedToken",
                    [](ChildProductsBurstTest& AT) {
                        AT.RefuseToken(u"shpat_refused_at_start"_s);
                        AT.RegisterCacheManager();
                        AT.Open();
                    },
                    // The connection test only.
                    {{u"token"_s, u"shpat_refused_at_start"_s, 1}}}),
    [](const ::testing::TestParamInfo<TBurstCase>& AInfo) {
        return std::string(AInfo.param.Name);
    });

#include "Child.Products.Test.moc"
