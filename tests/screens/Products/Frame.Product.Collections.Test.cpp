#include "Frame.Product.Collections.h"
#include "ProductFramesTestSupport.h"
#include "QtPrinters.h"
#include "Qz.FMX.Edit.Autocomplete.h"
#include "Shopify.Model.Collection.Manual.h"
#include "Shopify.ViewModel.Product.Collections.h"

#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QListWidget>

using namespace Qt::StringLiterals;

namespace {

// Product 1100 is in "Summer Sale"'s neighbour 5015 only; "Home page" (5001)
// holds 1001 to 1060, and 1001 is in 5002 and 5003 too.
class ProductCollectionsFrameTest : public ProductFramesTest
{
protected:
    // The frame as the products screen holds it: its view model a child of
    // the screen's, whose view model is the frame's parent.
    void MakeCollections()
    {
        FCollections = MakeFrame<TFrameProductCollections>();
        EXPECT_TRUE(FCollections->SearchEdit()->LookupValues().isEmpty())
            << "empty until the manual collections are announced";
        MakeProducts();
        FViewModel->AddChild(&FCollections->ViewModel());
        FCollections->SetParentViewModel(FViewModel.get());
        FCollections->ViewModel().Subscribe(
            TQzMessageListenerEvent(this, &ProductCollectionsFrameTest::OnMessage));
        FParentLog = std::make_unique<TestListenerLog>(*FViewModel);
    }

    void TearDown() override
    {
        if (FCollections) {
            FCollections->ViewModel().UnSubscribe(
                TQzMessageListenerEvent(this, &ProductCollectionsFrameTest::OnMessage));
            FViewModel->RemoveChild(&FCollections->ViewModel());
        }
        FParentLog.reset();
        ProductFramesTest::TearDown();
    }

    void ShowProduct(int ANumber)
    {
        const int before = FLoads;
        FCollections->UpdateView(ProductArgs(ANumber));
        ASSERT_TRUE(QTest::qWaitFor([&] { return FLoads > before; }, CWaitMs));
    }

    // The products list is loaded, which announces the manual collections.
    void WaitForLookups()
    {
        LoadProducts();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !FCollections->SearchEdit()->LookupValues().isEmpty(); }, CWaitMs));
    }

    // Types into the search and chooses the first title offered.
    void Choose(const QString& ATyped)
    {
        TStyledAutocompleteEdit* search = FCollections->SearchEdit();
        search->setFocus();
        QTest::keyClicks(search, ATyped);
        QTest::keyClick(search, Qt::Key_Return);
    }

    QStringList Titles() const
    {
        QStringList titles;
        QListWidget* list = FCollections->CollectionList();
        for (int row = 0; row < list->count(); ++row)
            titles.append(FCollections->Item(row)->Text());
        return titles;
    }

    // The variables of the productUpdate requests the store was sent.
    static QList<QByteArray> Updates()
    {
        QList<QByteArray> updates;
        for (const QJsonObject& entry : Requests(u"productUpdate"_s))
            updates.append(Variables(entry));
        return updates;
    }

    TFrameProductCollections* FCollections = nullptr;
    std::unique_ptr<TestListenerLog> FParentLog;
    int FLoads = 0;

private:
    void OnMessage(TQzMessageID AMsgID, const TMessageBase*)
    {
        if (AMsgID == TViewModelMessages::CViewDataChanged)
            ++FLoads;
    }
};

} // namespace

// The search offers the manual collections once they are announced; the
// title chosen adds a row, empties the search, tells the screen, and Save
// sends the join.
TEST_F(ProductCollectionsFrameTest, AManualCollectionChosenIsJoinedOnSave)
{
    MakeCollections();
    WaitForLookups();
    EXPECT_EQ(FCollections->SearchEdit()->LookupValues(),
              ModelFactory().GetModel<TModelCollectionManual>(false)->GetTitles());
    EXPECT_EQ(FCollections->SearchEdit()->placeholderText(), u"Search for collections"_s);
    EXPECT_EQ(FCollections->SearchEdit()->height(), TFrameProductCollections::CSearchHeight);

    ShowProduct(1100);
    const QStringList before = Titles();
    EXPECT_FALSE(before.contains(u"Home page"_s));
    Choose(u"Home p"_s);
    EXPECT_EQ(Titles(), before + QStringList {u"Home page"_s});
    EXPECT_TRUE(FCollections->SearchEdit()->text().isEmpty());
    EXPECT_TRUE(FParentLog->Messages().contains(TViewModelMessages::CEditBegan));
    EXPECT_TRUE(FViewModel->HasChanges());
    TestShots::Write(FHost, u"screens_product_collections"_s);

    FViewModel->Save();
    ASSERT_TRUE(WaitForRequests(u"productUpdate"_s));
    EXPECT_EQ(
        Updates(),
        QList<QByteArray> {R"({"input":{"collectionsToJoin":["gid://shopify/Collection/5001"],)"
                           R"("id":"gid://shopify/Product/1100"}})"});
    EXPECT_TRUE(FParentLog->Messages().contains(TViewModelMessages::CChangesDone));
}

// A title that names no manual collection, or none, adds nothing; the
// search is emptied all the same.
TEST_F(ProductCollectionsFrameTest, ATitleThatIsNoManualCollectionAddsNothing)
{
    MakeCollections();
    WaitForLookups();
    ShowProduct(1100);
    const QStringList before = Titles();
    FCollections->SearchEdit()->SetData(u"lookup_list"_s,
                                        QStringList {u"Harbour Finds"_s, u"Home page"_s});
    Choose(u"Harb"_s);
    EXPECT_EQ(Titles(), before);
    EXPECT_TRUE(FCollections->SearchEdit()->text().isEmpty());
    EXPECT_FALSE(FViewModel->HasChanges());
    EXPECT_FALSE(FParentLog->Messages().contains(TViewModelMessages::CEditBegan));
}

// A row's delete button takes the product out of that collection: the row is
// hidden at once and freed later; Cancel brings it back, Save sends the
// leave.
TEST_F(ProductCollectionsFrameTest, ARowsDeleteButtonLeavesTheCollection)
{
    MakeCollections();
    ShowProduct(1001);
    const QStringList all = Titles();
    ASSERT_GE(all.size(), 3);
    EXPECT_EQ(all.first(), u"Home page"_s);

    QPointer<TListBoxItemCollection> row = FCollections->Item(0);
    QAbstractButton* remove = row->DeleteButton();
    ASSERT_NE(remove, nullptr);
    QTest::mouseClick(remove, Qt::LeftButton);
    EXPECT_EQ(Titles(), all.mid(1));
    ASSERT_FALSE(row.isNull()) << "freed later, not inside its own click";
    EXPECT_TRUE(row->isHidden());
    EXPECT_TRUE(QTest::qWaitFor([&] { return row.isNull(); }, CWaitMs));
    EXPECT_TRUE(FParentLog->Messages().contains(TViewModelMessages::CEditBegan));

    const int loads = FLoads;
    FViewModel->Cancel();
    ASSERT_TRUE(QTest::qWaitFor([&] { return FLoads > loads; }, CWaitMs));
    EXPECT_EQ(Titles(), all);
    EXPECT_TRUE(Requests(u"productUpdate"_s).isEmpty());

    QTest::mouseClick(FCollections->Item(0)->DeleteButton(), Qt::LeftButton);
    FViewModel->Save();
    ASSERT_TRUE(WaitForRequests(u"productUpdate"_s));
    EXPECT_EQ(
        Updates(),
        QList<QByteArray> {R"({"input":{"collectionsToLeave":["gid://shopify/Collection/5001"],)"
                           R"("id":"gid://shopify/Product/1001"}})"});
}
