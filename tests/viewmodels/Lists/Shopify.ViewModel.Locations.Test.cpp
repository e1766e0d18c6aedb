/*
 * Tests the locations list view model against a real cache file and the fake store. A list that
 * includes inactive locations is read from the store straight into the view, while an active-only
 * list reads the locations table. TTestLocations makes PopulateFromResponse public, so a test can
 * write a store answer into the cache dataset and compare the table's rows with the direct view.
 * ExpectRowIsNode compares every view field with the store's node by field type. Other tests cover
 * a refused insert, an answer that comes after a store switch, the factory's shared list, page
 * counts and edits that stay local.
 */
#include "QtPrinters.h"
#include "Shopify.FilterCriteria.Locations.h"
#include "Shopify.ViewModel.Locations.h"
#include "TestListViewModels.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QMap>

#include <gtest/gtest.h>

namespace {

// The single mapping from a location number to its store id, used by the view, cache and store
// lookups alike.
QString LocationId(int ANumber)
{
    return FakeCatalogue::locationId(ANumber);
}

// Lets a test write a store answer into a dataset of its choice.
class TTestLocations : public TViewModelLocations
{
public:
    using TViewModelLocations::PopulateFromResponse;
};

// The locations list over a real cache file and the fake store.
class ViewModelLocationsTest : public ListViewModelTest<TTestLocations>
{
protected:
    TFilterCriteriaLocations& Filter()
    {
        // A reference cast: a filter of any other type throws std::bad_cast.
        return dynamic_cast<TFilterCriteriaLocations&>(FViewModel->GetFilterCriteria());
    }
    // Every row of a view table by id, each field's value as read.
    static QMap<QString, QVariantList> Rows(TDataSet& AView)
    {
        // Keyed by id, so comparing two maps ignores row order; each list keeps the view's field
        // order.
        QMap<QString, QVariantList> rows;
        TQzDataSetHelper::HIterate(AView, [&rows](TDataSet& ARow) {
            QVariantList values;
            for (const TField* field : ARow.Fields())
                values.append(field->Value());
            rows.insert(ARow.FieldByName("id").AsString(), values);
        });
        return rows;
    }
    static QStringList Names(TDataSet& AView)
    {
        // Names in the view's order, so comparing the list also checks how the rows are sorted.
        QStringList names;
        TQzDataSetHelper::HIterate(
            AView, [&names](TDataSet& ARow) { names.append(ARow.FieldByName("name").AsString()); });
        return names;
    }

    // The answer's data to the list's own document.
    QJsonObject StoreAnswer()
    {
        // Posts the query the filter builds now, so it matches the refresh's answer only while the
        // filter is unchanged.
        return store().postGraphQL(Filter().BuildQuery()).json()["data"].toObject();
    }

    QVariantList CacheRow(int ANumber, const QString& AColumns)
    {
        // The first row holding that id, or an empty list when there is none.
        return FDatabase
            .Rows("SELECT " + AColumns + " FROM locations WHERE id = '" + LocationId(ANumber) + "'")
            .value(0);
    }
    int CacheCount() { return FDatabase.Value("SELECT COUNT(*) FROM locations").toInt(); }
};

// Compares the view's current row with the store's node, field by field, by
// the type of the view's field.
void ExpectRowIsNode(TDataSet& AView, const QJsonObject& ANode)
{
    // The view holds address fields flat. A field name missing from the node's top level is looked
    // up in its address object.
    const QJsonObject address = ANode["address"].toObject();
    for (const TField* field : AView.Fields()) {
        const QString name = field->FieldName();
        SCOPED_TRACE((ANode["name"].toString() + "." + name).toStdString());
        const QJsonValue value = ANode.contains(name) ? ANode[name] : address[name];
        switch (field->DataType()) {
        case TFieldType::Boolean:
            EXPECT_EQ(field->Value(), QVariant(value.toBool()));
            break;
        case TFieldType::Float:
            EXPECT_EQ(field->Value(), QVariant(value.toDouble()));
            break;
        case TFieldType::LargeInt:
            // LargeInt values come as JSON text and are compared after toLongLong.
            EXPECT_EQ(field->Value(), QVariant(value.toString().toLongLong()));
            break;
        case TFieldType::DateTime:
            // A null store date must give a null field; any other date is compared in local time.
            if (value.isNull())
                EXPECT_TRUE(field->IsNull());
            else
                EXPECT_EQ(field->AsDateTime(),
                          QDateTime::fromString(value.toString(), Qt::ISODate).toLocalTime());
            break;
        default:
            // formatted is an array of lines in the node and one string joined with ", " in the
            // view.
            if (name == "formatted") {
                QStringList lines;
                for (const QJsonValue& line : value.toArray())
                    lines.append(line.toString());
                EXPECT_EQ(field->AsString(), lines.join(", "));
            } else {
                EXPECT_EQ(field->AsString(), value.toString());
            }
        }
    }
}

} // namespace

TEST_F(ViewModelLocationsTest, InactiveLocationsLandInTheLocationsTableAndComeBackAlike)
{
    Make();
    // 25 fields in the view table before any refresh.
    EXPECT_EQ(View().FieldCount(), 25);

    // A new list includes the inactive locations and goes straight to the view.
    ASSERT_TRUE(RefreshAndWait());
    const QList<QJsonObject> requests = store().requestLog();
    ASSERT_EQ(requests.size(), 1);
    // The default list asks the store with includeInactive: true, and its rows stay out of the
    // table.
    EXPECT_TRUE(requests[0]["body"].toString().contains("includeInactive: true"));
    EXPECT_EQ(CacheCount(), 0);
    const QJsonObject answer = StoreAnswer();
    const QJsonArray edges = answer["locations"]["edges"].toArray();
    // The fake store has five locations, and the view shows each of them.
    ASSERT_EQ(edges.size(), 5);
    ASSERT_EQ(View().RecordCount(), 5);
    for (const QJsonValue& edge : edges) {
        const QJsonObject node = edge["node"].toObject();
        ASSERT_TRUE(View().Locate("id", node["id"].toString()));
        ExpectRowIsNode(View(), node);
    }
    ASSERT_TRUE(View().Locate("id", LocationId(7005)));
    // 7005 is the inactive one, with a deactivation date.
    EXPECT_FALSE(View().FieldByName("isActive").AsBoolean());
    EXPECT_FALSE(View().FieldByName("deactivatedAt").IsNull());
    // A snapshot of the direct rows, compared with the rows read back from the table at the end.
    const QMap<QString, QVariantList> direct = Rows(View());

    // The same answer written into the locations table: every location,
    // also over a cached row that said otherwise.
    FDatabase.Exec("INSERT INTO locations (id, name, isActive, Activatable, DeactivatedAt, "
                   "LegacyResourceId) VALUES ('"
                   + LocationId(7001) + "', 'Old name', 0, 1, '2021-06-01 10:00:00.000', 1)");
    TModelCacheData& cache = *FViewModel->GetCacheData();
    // Page 0 of 50 rows gives the cache dataset that PopulateFromResponse writes through to the
    // table.
    cache.Refresh({{TModelArgNames::PageIndex, 0}, {TModelArgNames::RecCount, 50}});
    FViewModel->PopulateFromResponse(answer, cache.GetCachedData());
    cache.Clear();
    // Five rows, not six: the answer overwrote the row already cached for 7001 instead of adding
    // one beside it.
    EXPECT_EQ(CacheCount(), 5);
    const QString columns = "name, isActive, Activatable, Deactivatable, DeactivatedAt IS NULL, "
                            "LegacyResourceId, typeof(LegacyResourceId)";
    // Every column, including Activatable and DeactivatedAt, follows the store and not the old
    // row, and LegacyResourceId is stored as an integer.
    EXPECT_EQ(CacheRow(7001, columns),
              QVariantList({"Main Warehouse", 1, 0, 1, 1, 7001, "integer"}));
    EXPECT_EQ(CacheRow(7005, columns),
              QVariantList({"Old Depot Leipzig", 0, 1, 0, 0, 7005, "integer"}));
    // DeactivatedAt is stored as local-time text with milliseconds.
    EXPECT_EQ(CacheRow(7005, "DeactivatedAt"),
              QVariantList {QDateTime::fromString("2022-05-02T09:00:00Z", Qt::ISODate)
                                .toLocalTime()
                                .toString("yyyy-MM-dd HH:mm:ss.zzz")});

    // A list of active locations reads the table, and shows every row as the
    // store's answer did.
    store().reset();
    Filter().SetIncludeInactive(false);
    ASSERT_TRUE(RefreshAndWait());
    // The active-only list reads the table, so the store is not asked.
    EXPECT_TRUE(store().requestLog().isEmpty());
    // The table gives back the same five rows and values as the direct answer, the inactive 7005
    // included.
    EXPECT_EQ(Rows(View()), direct);
}

TEST_F(ViewModelLocationsTest, ALocationThatCannotBeWrittenEndsTheAnswerButNotTheRefresh)
{
    FDatabase.Exec("CREATE TRIGGER refuse_7001 BEFORE INSERT ON locations WHEN NEW.id = '"
                   + LocationId(7001) + "' BEGIN SELECT RAISE(ABORT, 'no room for 7001'); END");
    Make();
    // Active only, so the answer is written through the table, where the trigger refuses 7001.
    Filter().SetIncludeInactive(false);

    // By name, Main Warehouse (7001) comes second.
    ASSERT_TRUE(RefreshAndWait());
    // Writing stops at the refused row, so only the location sorted before it is stored and shown.
    EXPECT_EQ(Names(View()), QStringList {"Hamburg Depot"});
    EXPECT_EQ(CacheCount(), 1);
    // No page record is stored for an answer that was cut short.
    EXPECT_EQ(FViewModel->GetPagination().GetPageCount(), 0) << "no page record";
    bool logged = false;
    for (const QString& line : FLogRecorder->TakeLevel(TTestLogRecorder::Exception))
        logged = logged || (line.contains("no room for 7001") && line.contains("GetData"));
    EXPECT_TRUE(logged);

    // The list is not left refreshing: the next one asks the store again.
    FDatabase.Exec("DROP TRIGGER refuse_7001");
    // An explicit reload asks the store again once the trigger is gone, and all four active
    // locations are stored, sorted by name.
    ASSERT_TRUE(RefreshAndWait({TModelParamsHelper::ReloadData(true)}));
    EXPECT_EQ(Names(View()),
              (QStringList {"Hamburg Depot", "Main Warehouse", "Pop-up Wien", "Shop Kreuzberg"}));
    EXPECT_EQ(CacheCount(), 4);
}

// The store answers the page after the user has switched to another store:
// its rows belong to the cache of the store it was asked of, which is closed
// now. They are dropped, logged, and the cache open, the other store's, stays
// empty.
TEST_F(ViewModelLocationsTest, APageAnsweredAfterAStoreSwitchIsDroppedAndLogged)
{
    // The file of the store the page is asked of, taken before the switch.
    const QString askedOf = FDatabase.App()->FileName();
    Make();
    Filter().SetIncludeInactive(false);
    // The page request is held at the store, so the switch below happens while the answer is still
    // out.
    store().queueFault(FakeFault::hold("page"));
    TestListenerLog log(*FViewModel);
    FViewModel->Refresh();
    // The empty page is read from the cache on the pool first.
    ASSERT_TRUE(TMainThread::WaitFor([] { return store().waitForHold("page", 0); }, CTestSettleMs));

    FDatabase.SwitchStore("other-store");
    // Drops earlier log lines, so the warning count below covers only the late answer.
    FLogRecorder->Take();
    store().release("page");
    ASSERT_TRUE(log.WaitFor(TViewModelMessages::CViewDataChanged));

    // The cache open after the switch gets none of the answer's rows.
    EXPECT_TRUE(FDatabase.OpenFileRows("SELECT id FROM locations").isEmpty())
        << "the other store's cache";
    EXPECT_EQ(CacheCount(), 0) << "the closed cache";
    EXPECT_EQ(View().RecordCount(), 0);
    // Exactly one warning, naming the closed cache's file with native separators.
    EXPECT_EQ(FLogRecorder->TakeLevel(TTestLogRecorder::Warning)
                  .filter(".PopulateData: the answer belongs to the cache "
                          + QDir::toNativeSeparators(askedOf))
                  .size(),
              1);
}

TEST_F(ViewModelLocationsTest, TheModelFactoryKeepsOneSharedListAndRefreshesIt)
{
    // Starts from an empty factory, so the first GetModel call makes the shared list.
    FreeModelFactory();
    auto* shared = ModelFactory().GetModel<TViewModelLocations>(true);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(ModelFactory().GetModel<TViewModelLocations>(true), shared);

    {
        TestListenerLog log(*shared);
        // RefreshAll refreshes the shared list, which has no filter set, so all five locations
        // come back, the inactive one included.
        ModelFactory().RefreshAll();
        ASSERT_TRUE(log.WaitFor(TViewModelMessages::CViewDataChanged));
    }
    EXPECT_EQ(shared->GetViewData().RecordCount(), 5);
    EXPECT_TRUE(shared->GetViewData().Locate("isActive", false)) << "the inactive one included";
    // Freed again, so the next test starts without a shared list.
    FreeModelFactory();
}

TEST_F(ViewModelLocationsTest, CreatingAndShowingTheListSetUpItsCompanions)
{
    FDatabase.Exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                   "60) INSERT INTO locations (id, name) SELECT 'gid://shopify/Location/' || "
                   "(9000 + i), 'Cached ' || i FROM n");
    RegisterCacheManager().SetActiveGroup(TCacheTaskGroups::Products);
    Make();
    // The cached rows are not counted, because the new list includes inactive locations and reads
    // the store.
    EXPECT_EQ(FViewModel->GetPagination().GetPageCount(), 0)
        << "a new list (inactive locations included) is read from the store";

    FViewModel->ActivateView();
    // Showing the locations list also moves the active group to Collections.
    EXPECT_EQ(FCacheManager->GetActiveGroup(), TCacheTaskGroups::Collections);
    ASSERT_TRUE(RefreshAndWait());
    // Locations add no cache task to the manager.
    EXPECT_EQ(FCacheManager->GetCount(), 0) << "locations have no cache task";
    EXPECT_EQ(FViewModel->GetPagination().GetPageCount(), 1) << "the store's one page";

    // Read from the cache, the list has a page per 50 cached rows.
    Filter().SetIncludeInactive(false);
    TestListenerLog log(*FViewModel);
    // The refresh message makes the list read again, now from the table.
    TMessageManager::DefaultManager().SendMessage(TMessageLocationsRefresh());
    ASSERT_TRUE(log.WaitFor(TViewModelMessages::CViewDataChanged));
    // 60 cached rows at 50 a page give 2 pages.
    EXPECT_EQ(FViewModel->GetPagination().GetPageCount(), 2) << "60 cached rows";
}

TEST_F(ViewModelLocationsTest, AnEditedLocationReachesNeitherTheCacheNorTheStore)
{
    Make();
    Filter().SetIncludeInactive(false);
    ASSERT_TRUE(RefreshAndWait());
    store().reset();
    TestListenerLog log(*FViewModel);

    ASSERT_TRUE(View().Locate("id", LocationId(7001)));
    View().Edit();
    View().FieldByName("name").SetValue("Renamed");
    // isActive is changed as well as the name, and neither reaches the table.
    View().FieldByName("isActive").SetValue(false);
    EXPECT_NO_THROW(FViewModel->Save());
    EXPECT_EQ(
        log.Messages(),
        (QList<TQzMessageID> {TViewModelMessages::CEditBegan, TViewModelMessages::CChangesDone}));
    EXPECT_FALSE(FViewModel->HasChanges());
    EXPECT_EQ(CacheRow(7001, "name, isActive"), QVariantList({"Main Warehouse", 1}));

    // Checked only after the mutation controller is shut down, the store must have received no
    // request at all.
    FCore->ShutDownMutationController();
    EXPECT_TRUE(store().requestLog().isEmpty());
}
