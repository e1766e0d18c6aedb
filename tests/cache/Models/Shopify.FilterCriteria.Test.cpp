/*
 * Tests the filter criteria that carry a page request to the store: a page size, a cursor and a
 * list of node ids. It checks the defaults, the JSON variables built from the ids, and that Reset
 * clears the cursor and ids but keeps the page size.
 */
#include "Shopify.FilterCriteria.h"

#include <gtest/gtest.h>

TEST(FilterCriteriaTest, NewCriteriaAskForAPageOfFiftyFromTheStart)
{
    const TShopifyFilterCriteria criteria;
    EXPECT_EQ(criteria.GetRecCount(), 50);
    EXPECT_TRUE(criteria.GetCursor().isEmpty());
    EXPECT_FALSE(criteria.HasCursor());
    EXPECT_TRUE(criteria.GetNodeIDs().isEmpty());
    EXPECT_TRUE(criteria.GetCanUseCache());
    // With no ids, the query, its variables and its arguments are all empty.
    EXPECT_TRUE(criteria.BuildQuery().isEmpty());
    EXPECT_TRUE(criteria.BuildQueryVariables().isEmpty());
    EXPECT_TRUE(criteria.GetQueryArgs().isEmpty());
}

TEST(FilterCriteriaTest, VariablesListTheIdsCompactAndInAscii)
{
    struct Case
    {
        const char* name;
        QList<TShopifyID> ids;
        QString variables;
    };
    const Case cases[] = {
        {"no ids", {}, QString()},
        {"two ids", {QStringLiteral("a"), QStringLiteral("b")}, R"({"ids":["a","b"]})"},
        {"global ids in list order",
         {QStringLiteral("gid://shopify/Product/1002"),
          QStringLiteral("gid://shopify/Product/1001")},
         R"({"ids":["gid://shopify/Product/1002","gid://shopify/Product/1001"]})"},
        {"escapes", {QStringLiteral("Caf\u00e9 \"1\"\n")}, R"({"ids":["Caf\u00E9 \"1\"\u000A"]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TShopifyFilterCriteria criteria;
        // GetNodeIDs returns the list itself, so assigning to it sets the ids.
        criteria.GetNodeIDs() = c.ids;
        EXPECT_EQ(criteria.BuildQueryVariables(), c.variables);
    }
}

TEST(FilterCriteriaTest, ABlankCursorCountsAndResetKeepsThePageSize)
{
    TShopifyFilterCriteria criteria;
    // A cursor of one space still counts as set, because HasCursor does not trim.
    criteria.SetCursor(QStringLiteral(" "));
    EXPECT_TRUE(criteria.HasCursor());

    criteria.SetRecCount(100);
    criteria.SetCursor(QStringLiteral("eyJsYXN0X2lkIjo3fQ=="));
    criteria.GetNodeIDs() = {QStringLiteral("a"), QStringLiteral("b")};
    // Reset clears the cursor and ids set above but not the page size of 100.
    criteria.Reset();
    EXPECT_FALSE(criteria.HasCursor());
    EXPECT_TRUE(criteria.GetNodeIDs().isEmpty());
    EXPECT_TRUE(criteria.BuildQueryVariables().isEmpty());
    EXPECT_EQ(criteria.GetRecCount(), 100);
}
