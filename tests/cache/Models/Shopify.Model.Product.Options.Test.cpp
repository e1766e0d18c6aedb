/*
 * Checks the product-options model. A refresh with a ProductID requests that product's options and
 * fills one row per option with id, name, position and comma-joined values. The change callback
 * runs after every load, failed or not. A refresh without a product sends nothing, and an answer
 * that arrives after the model is destroyed must not reach its callback.
 */
#include "QtPrinters.h"
#include "Shopify.Model.Product.Options.h"
#include "TestModels.h"
#include "TestWaits.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

namespace {

class ProductOptionsModelTest : public FakeStoreTest
{
protected:
    const TestStoreConnection FConnection;
};

// Copies every field of every row, so that whole tables can be compared.
QList<QVariantList> Rows(const TDataSet& ATable)
{
    QList<QVariantList> rows;
    for (int row = 0; row < ATable.RecordCount(); ++row) {
        QVariantList values;
        for (int field = 0; field < ATable.FieldCount(); ++field)
            values.append(ATable.RecordValue(row, field));
        rows.append(values);
    }
    return rows;
}

} // namespace

TEST_F(ProductOptionsModelTest, LoadsTheOptionsOfTheProductAndTellsAfterEveryLoad)
{
    TModelProductOptions model;
    int changes = 0;
    model.SetOnChangeData([&changes, &model](TModelProductOptions& ASender) {
        EXPECT_EQ(&ASender, &model);
        ++changes;
    });
    const QString product = FakeCatalogue::productId(1001);
    model.Refresh({{"ProductID", product}});
    ASSERT_TRUE(TMainThread::WaitFor([&changes] { return changes == 1; }, CTestSettleMs));

    EXPECT_EQ(
        QJsonDocument::fromJson(store().requestLog().first()["body"].toString().toUtf8())["query"]
            .toString(),
        "{ product(id: \"" + product + "\") { id options { id name position values } } }");
    const QList<QVariantList> rows = Rows(model.GetViewData());
    ASSERT_EQ(rows.size(), 2);
    // Column 0 holds a generated option id, so only its prefix is checked.
    EXPECT_EQ(rows[0].mid(1), QVariantList({"Size", 1, "S,M,L"}));
    EXPECT_EQ(rows[1].mid(1), QVariantList({"Colour", 2, "Natural,Black,White"}));
    EXPECT_TRUE(rows[0][0].toString().startsWith("gid://shopify/ProductOption/"));
    // GetValues matches names exactly; a different case or an unknown name gives an empty string.
    EXPECT_EQ(model.GetValues("Colour"), "Natural,Black,White");
    EXPECT_EQ(model.GetValues("colour"), "");
    EXPECT_EQ(model.GetValues("Material"), "");

    // A failure keeps the table and still tells.
    store().queueFault(FakeFault::status(500));
    model.Refresh({{"ProductID", FakeCatalogue::productId(1002)}});
    ASSERT_TRUE(TMainThread::WaitFor([&changes] { return changes == 2; }, CTestSettleMs));
    EXPECT_EQ(Rows(model.GetViewData()), rows);

    // Without a product nothing is asked.
    model.Refresh({{"ProductID", ""}});
    model.Refresh();
    ASSERT_TRUE(WaitForPoolIdle());
    EXPECT_EQ(store().requestLog().size(), 2);
    EXPECT_EQ(model.GetProductID(), FakeCatalogue::productId(1002));
}

TEST_F(ProductOptionsModelTest, AnAnswerForAFreedModelIsDropped)
{
    bool told = false;
    {
        // The model is destroyed while its request is held in the store; releasing the request
        // afterwards must not call the freed model's callback.
        TModelProductOptions model;
        model.SetOnChangeData([&told](TModelProductOptions&) { told = true; });
        store().queueFault(FakeFault::hold("options"));
        model.Refresh({{"ProductID", FakeCatalogue::productId(1001)}});
        ASSERT_TRUE(store().waitForHold("options"));
    }
    store().release("options");
    ASSERT_TRUE(WaitForPoolIdle());
    TMainThread::ProcessPendingCalls();
    EXPECT_FALSE(told);
}
