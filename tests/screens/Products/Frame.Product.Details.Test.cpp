#include "Frame.Product.Details.h"
#include "ProductFramesTestSupport.h"
#include "QtPrinters.h"
#include "Qz.FMX.EditLink.h"
#include "Qz.FMX.VerticalGrid.h"
#include "Shopify.Messaging.h"
#include "Shopify.Model.Product.Data.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>

using namespace Qt::StringLiterals;

namespace {

class ProductDetailsFrameTest : public ProductFramesTest
{
protected:
    QWidget* Editor(const QString& AKey) const
    {
        const TQzVerticalGridRow* row = FDetails->Grid()->GetRow(AKey);
        return row ? row->GetInlineEditor() : nullptr;
    }
    QComboBox* Combo(const QString& AKey) const { return qobject_cast<QComboBox*>(Editor(AKey)); }

    // The keys of the rows, top to bottom.
    QStringList Keys() const
    {
        QStringList keys;
        for (const TQzVerticalGridRow* row : FDetails->Grid()->Rows())
            keys.append(row->TagString());
        return keys;
    }

    // The field the row's editor is bound to; empty when it is bound to none.
    QString BoundField(const QString& AKey) const
    {
        const TFieldEditLink* link = TFieldEditLink::Of(Editor(AKey));
        return link && link->Field() ? link->Field()->FieldName() : QString();
    }

    TFrameProductDetails* FDetails = nullptr;
};

} // namespace

// Each row is bound to the field of its key; the id row is there only while
// the store connection shows ids.
TEST_F(ProductDetailsFrameTest, RowsAndBindingsFollowShowIDs)
{
    for (const bool showIDs : {false, true}) {
        SCOPED_TRACE(showIDs);
        ShowIDs(showIDs);
        OpenProducts();
        ASSERT_TRUE(SelectProduct(1001));
        FDetails = MakeFrame<TFrameProductDetails>();
        QStringList expected {u"status"_s, u"title"_s, u"descriptionHtml"_s, u"vendor"_s,
                              u"productType"_s};
        if (showIDs)
            expected.prepend(u"id"_s);
        EXPECT_EQ(Keys(), expected);
        for (const QString& key : expected)
            EXPECT_EQ(BoundField(key), key);
        EXPECT_EQ(Editor(u"id"_s) != nullptr, showIDs);
        if (showIDs) {
            EXPECT_EQ(qobject_cast<QLineEdit*>(Editor(u"id"_s))->text(),
                      FakeCatalogue::productId(1001));
            EXPECT_TRUE(FDetails->Grid()->GetRow(u"id"_s)->IsRowReadOnly());
        }
        EXPECT_EQ(FDetails->Grid()->GetRow(u"status"_s)->Text(), u"Product status"_s);
        EXPECT_EQ(FDetails->Grid()->GetRow(u"descriptionHtml"_s)->height(),
                  TFrameProductDetails::CDescriptionHeight);
        EXPECT_EQ(FDetails->Grid()->NamesColumnWidth(), TFrameProductDetails::CNamesColumnWidth);
        EXPECT_EQ(FViewModel->GetViewData().State(), TDataSetState::Browse)
            << "showing a product starts no edit";
        delete FDetails;
        FBindSource.reset();
        FViewModel.reset();
        AppSettings()->Clear();
    }
}

// The store spells a status in upper case; the row shows its display name,
// whatever the letter case of the stored value, and writes the store's
// spelling.
TEST_F(ProductDetailsFrameTest, TheStatusRowShowsDisplayNamesAndWritesTheStoresSpelling)
{
    TFDMemTable table;
    table.CreateField(u"status"_s, TFieldType::WideString);
    table.Open();
    TDataSource source(&table);
    TComboBoxProductStatus combo;
    new TProductStatusLink(&combo, &source, u"status"_s);
    const struct
    {
        const char* Stored;
        const char* Shown;
    } cases[] = {{"DRAFT", "Draft"},   {"draft", "Draft"}, {"Archived", "Archived"},
                 {"ACTIVE", "Active"}, {"UNKNOWN", ""},    {"", ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Stored);
        table.Close();
        table.Open();
        table.Append();
        table.FieldByName(u"status"_s).SetAsString(QString::fromLatin1(c.Stored));
        table.Post();
        EXPECT_EQ(combo.currentText(), QString::fromLatin1(c.Shown));
    }
    EXPECT_EQ(combo.count(), 3);
    EXPECT_EQ(combo.itemText(0), u"Active"_s);
    EXPECT_EQ(combo.itemText(1), u"Draft"_s);
    EXPECT_EQ(combo.itemText(2), u"Archived"_s);

    // From none chosen, three steps down as the user takes them.
    for (int step = 0; step < 3; ++step)
        QTest::keyClick(&combo, Qt::Key_Down);
    EXPECT_EQ(table.FieldByName(u"status"_s).AsString(), u"ARCHIVED"_s);
}

// Product 1002 is a draft: "Active" chosen and saved goes to the store as the
// store spells it, and the store takes it.
TEST_F(ProductDetailsFrameTest, AStatusChosenIsSavedAsTheStoreSpellsIt)
{
    OpenProducts();
    ASSERT_TRUE(SelectProduct(1002));
    FDetails = MakeFrame<TFrameProductDetails>();
    QComboBox* status = Combo(u"status"_s);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->currentText(), u"Draft"_s);
    TestShots::Write(FHost, u"screens_product_details"_s);

    status->setFocus();
    QTest::keyClick(status, Qt::Key_Up);
    EXPECT_EQ(status->currentText(), u"Active"_s);
    EXPECT_EQ(Field(u"status"_s).AsString(), u"ACTIVE"_s);
    FViewModel->Save();

    ASSERT_TRUE(WaitForRequests(u"productUpdate"_s));
    const QList<QJsonObject> updates = Requests(u"productUpdate"_s);
    ASSERT_EQ(updates.size(), 1);
    EXPECT_EQ(Variables(updates[0]),
              R"({"input":{"id":"gid://shopify/Product/1002","status":"ACTIVE"}})");
    EXPECT_EQ(updates[0]["status"].toInt(), 200);
    const TestHttpReply reply
        = store().postGraphQL(u"{ product(id: \"gid://shopify/Product/1002\") { status } }"_s);
    EXPECT_EQ(reply.json()["data"]["product"]["status"].toString(), u"ACTIVE"_s);
}

// The vendor and product-type lists are the shop's, refilled on every
// announcement of the shared product data; a vendor typed that the list
// lacks stays and is saved.
TEST_F(ProductDetailsFrameTest, TypedVendorsStayThroughRefillsAndAreSaved)
{
    MakeProducts();
    FDetails = MakeFrame<TFrameProductDetails>();
    QComboBox* vendor = Combo(u"vendor"_s);
    QComboBox* productType = Combo(u"productType"_s);
    LoadProducts();
    ASSERT_TRUE(QTest::qWaitFor([&] { return vendor->count() > 0; }, CWaitMs));
    const auto* productData = ModelFactory().GetModel<TModelProductData>(false);
    ASSERT_NE(productData, nullptr);
    QStringList vendors;
    for (int i = 0; i < vendor->count(); ++i)
        vendors.append(vendor->itemText(i));
    EXPECT_EQ(vendors, productData->Vendors());
    EXPECT_EQ(productType->count(), productData->ProductTypes().size());

    ASSERT_TRUE(SelectProduct(1003));
    vendor->setFocus();
    vendor->lineEdit()->selectAll();
    QTest::keyClicks(vendor, u"Harbour Goods"_s);
    EXPECT_EQ(Field(u"vendor"_s).AsString(), u"Harbour Goods"_s);

    TMessageManager::DefaultManager().SendMessage(TMessageProductDataRefresh());
    EXPECT_EQ(vendor->currentText(), u"Harbour Goods"_s);
    EXPECT_EQ(vendor->count(), vendors.size());
    FViewModel->Save();

    ASSERT_TRUE(WaitForRequests(u"productUpdate"_s));
    EXPECT_EQ(Variables(Requests(u"productUpdate"_s).first()),
              R"({"input":{"id":"gid://shopify/Product/1003","vendor":"Harbour Goods"}})");
}
