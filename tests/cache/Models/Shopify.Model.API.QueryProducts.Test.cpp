/*
 * Tests a product search model against a fake store. Each test refreshes the model with query
 * arguments, waits on the main thread for its search-finished message, and then checks the items
 * and the GraphQL documents the store logged. The tests cover searches with and without a
 * collection id, blank searches that send nothing, a held older reply that is dropped when it
 * arrives after a newer search, and a failed search that still sends its message.
 */
#include "QtPrinters.h"
#include "Shopify.Model.API.QueryProducts.h"
#include "TestModels.h"
#include "TestWaits.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

namespace {

class QueryProductsModelTest : public FakeStoreTest
{
protected:
    // Parses each logged request body as JSON and takes its "query" string, in the order the store
    // received the requests.
    QStringList SentQueries()
    {
        QStringList queries;
        for (const QJsonObject& entry : store().requestLog())
            queries.append(
                QJsonDocument::fromJson(entry["body"].toString().toUtf8())["query"].toString());
        return queries;
    }

    static QStringList Titles(const TModelQueryProducts& AModel)
    {
        QStringList titles;
        for (const auto& product : AModel.Items())
            titles.append(product->FTitle);
        return titles;
    }

    const TestStoreConnection FConnection;
};

} // namespace

TEST_F(QueryProductsModelTest, SearchesSendTheDocumentWithAndWithoutACollection)
{
    TModelQueryProducts model;
    TestListenerLog messages(model);
    const QString collection = FakeCatalogue::collectionId(5002);

    // The leading space in " oak" is not trimmed: the expected document below carries query: \"
    // oak\". With ColID set, each node also selects inCollection for that id.
    model.Refresh({{"QueryArgs", " oak"}, {"ColID", collection}});
    ASSERT_TRUE(messages.WaitFor(TModelQueryProducts::CMessageSearchFinished));
    ASSERT_EQ(model.Items().size(), 25u);
    int inCollection = 0;
    for (const auto& product : model.Items()) {
        EXPECT_TRUE(product->FTitle.contains("Oak"));
        inCollection += product->FInCollection ? 1 : 0;
    }
    // A count strictly between 0 and 25 shows the flag is read per product rather than set the
    // same for every result.
    EXPECT_GT(inCollection, 0);
    EXPECT_LT(inCollection, 25);

    model.Refresh({{"QueryArgs", "vendor:\"Oak & Iron\""}});
    // The log already holds the first search's message, so the test waits for the count to reach
    // two to be sure it sees the second search.
    ASSERT_TRUE(TMainThread::WaitFor([&messages] { return messages.Messages().size() == 2; },
                                     CTestSettleMs));
    EXPECT_EQ(model.Items().size(), 32u);
    // A refresh without ColID clears the collection id, so the second document has no inCollection
    // selection.
    EXPECT_TRUE(model.GetColID().isEmpty());

    // The vendor quotes are escaped twice, once inside the GraphQL string and once in the C++
    // literal: \\\" in the source is \" in the document.
    EXPECT_EQ(SentQueries(),
              QStringList({
                  "{ products(first: 50, query: \" oak\") { pageInfo { hasNextPage "
                  "hasPreviousPage } edges { cursor node { id title status inCollection(id: \""
                      + collection
                      + "\")  featuredImage { id transformedSrc(maxWidth: 80, maxHeight: 80)  } } "
                        "} } }",
                  "{ products(first: 50, query: \"vendor:\\\"Oak & Iron\\\"\") { pageInfo { "
                  "hasNextPage hasPreviousPage } edges { cursor node { id title status "
                  "featuredImage { id transformedSrc(maxWidth: 80, maxHeight: 80)  } } } } }",
              }));
}

TEST_F(QueryProductsModelTest, ABlankSearchSendsNothingAndKeepsTheResults)
{
    TModelQueryProducts model;
    TestListenerLog messages(model);
    model.Refresh({{"QueryArgs", "crate"}});
    ASSERT_TRUE(messages.WaitFor(TModelQueryProducts::CMessageSearchFinished));
    ASSERT_EQ(model.Items().size(), 50u);

    // A null string, spaces and a tab with a newline all count as blank, and each leaves the 50
    // earlier results in place.
    for (const QString& blank : {QString(), QStringLiteral("   "), QStringLiteral("\t\n")}) {
        model.Refresh({{"QueryArgs", blank}});
        EXPECT_EQ(model.Items().size(), 50u);
    }
    // After the blank searches and this argument-less refresh, the log still holds one request,
    // there is still one message and the query arg is still "crate", so none of them sent
    // anything.
    model.Refresh();
    // Waiting for the pool and then running queued main-thread calls lets any late reply or
    // message arrive before the counts are checked.
    ASSERT_TRUE(WaitForPoolIdle());
    TMainThread::ProcessPendingCalls();
    EXPECT_EQ(store().requestLog().size(), 1);
    EXPECT_EQ(messages.Messages().size(), 1);
    EXPECT_EQ(model.GetQueryArg(), "crate");
}

TEST_F(QueryProductsModelTest, OnlyTheLatestSearchIsKeptAndAFailureStillTells)
{
    TModelQueryProducts model;
    TestListenerLog messages(model);
    // The hold fault makes the store keep the crate request until release("first"), so the walnut
    // search finishes first.
    store().queueFault(FakeFault::hold("first"));
    model.Refresh({{"QueryArgs", "crate"}});
    ASSERT_TRUE(store().waitForHold("first"));
    model.Refresh({{"QueryArgs", "walnut"}});
    ASSERT_TRUE(messages.WaitFor(TModelQueryProducts::CMessageSearchFinished));
    // The crate reply is released only after walnut has finished. One message and only Walnut
    // titles show that the stale reply was discarded.
    store().release("first");
    ASSERT_TRUE(WaitForPoolIdle());
    TMainThread::ProcessPendingCalls();
    EXPECT_EQ(messages.Messages().size(), 1);
    const QStringList walnut = Titles(model);
    ASSERT_EQ(walnut.size(), 25);
    for (const QString& title : walnut)
        EXPECT_TRUE(title.startsWith("Walnut")) << title.toStdString();

    // A 500 reply still produces a second message, and the model is left with no items.
    store().queueFault(FakeFault::status(500));
    model.Refresh({{"QueryArgs", "oak"}});
    ASSERT_TRUE(TMainThread::WaitFor([&messages] { return messages.Messages().size() == 2; },
                                     CTestSettleMs));
    EXPECT_TRUE(model.Items().empty());
}
