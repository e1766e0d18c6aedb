/*
 * Writes the pages of collections for TPagedCacheTask: it names the columns of a collections row,
 * says which fields the store is asked for, and binds each collection of a page to the insert
 * command, one execution per row. The nested seo object becomes two flat columns, and the rule set
 * becomes one JSON text. After each page the row count goes out as a collection count message.
 */
#include "Shopify.CacheTask.Collections.h"

#include "Qz.GraphQL.h"
#include "Shopify.Messaging.h"

QStringList TCollectionCacheTask::GetColumns() const
{
    // These names match the parameters that WriteRows binds; seo_title and seo_description hold
    // the two fields of the nested seo object.
    return {QStringLiteral("id"),
            QStringLiteral("title"),
            QStringLiteral("description"),
            QStringLiteral("descriptionHtml"),
            QStringLiteral("handle"),
            QStringLiteral("seo_title"),
            QStringLiteral("seo_description"),
            QStringLiteral("isCustom"),
            QStringLiteral("ruleSet"),
            QStringLiteral("sortOrder"),
            QStringLiteral("productsCount"),
            QStringLiteral("updatedAt")};
}

void TCollectionCacheTask::AddCollectionFields(TGraphQLObject& ANode)
{
    // Each EnterField opens a nested selection that the next ExitField closes: seo { title
    // description } and ruleSet { appliedDisjunctively rules { column relation condition } }; the
    // last three fields sit at the collection's level again.
    ANode
        .AddField({QStringLiteral("id"), QStringLiteral("handle"), QStringLiteral("title"),
                   QStringLiteral("description"), QStringLiteral("descriptionHtml")})
        .EnterField(QStringLiteral("seo"))
        .AddField({QStringLiteral("title"), QStringLiteral("description")})
        .ExitField()
        .EnterField(QStringLiteral("ruleSet"))
        .AddField(QStringLiteral("appliedDisjunctively"))
        .EnterField(QStringLiteral("rules"))
        .AddField(
            {QStringLiteral("column"), QStringLiteral("relation"), QStringLiteral("condition")})
        .ExitField()
        .ExitField()
        .AddField({QStringLiteral("productsCount"), QStringLiteral("sortOrder"),
                   QStringLiteral("updatedAt")});
}

void TCollectionCacheTask::AddNodeFields(TGraphQLObject& ANode) const
{
    AddCollectionFields(ANode);
}

TPagedCacheTask::TPageResult TCollectionCacheTask::WriteRows(const QJsonObject& AConnection,
                                                             TFDCommand& ACommand)
{
    TShopifyConnectionObj<TShopifyCollection> page;
    page.LoadFromJson(AConnection);
    const auto& edges = page.Edges();
    for (std::size_t i = 0; i < edges.size(); ++i) {
        // A null edge gives a null node, which IsWritable logs with its 1-based position and
        // skips. A failing Execute raises out of the loop, so the later rows of the page are not
        // written.
        TShopifyCollection* collection = edges[i] ? edges[i]->FNode.get() : nullptr;
        if (!IsWritable(collection, qsizetype(i) + 1, QStringLiteral("collection")))
            continue;
        const TShopifySeo* seo = collection->FSeo.get();
        TFDParams& params = ACommand.Params();
        params.ParamByName(QStringLiteral("id")).SetValue(QString(collection->FID));
        params.ParamByName(QStringLiteral("title")).SetValue(collection->FTitle);
        params.ParamByName(QStringLiteral("description")).SetValue(collection->FDescription);
        params.ParamByName(QStringLiteral("descriptionHtml"))
            .SetValue(collection->FDescriptionHtml);
        params.ParamByName(QStringLiteral("handle")).SetValue(collection->FHandle);
        // A collection without seo gets empty texts in both seo columns.
        params.ParamByName(QStringLiteral("seo_title")).SetValue(seo ? seo->FTitle : QString());
        params.ParamByName(QStringLiteral("seo_description"))
            .SetValue(seo ? seo->FDescription : QString());
        params.ParamByName(QStringLiteral("isCustom")).SetValue(collection->IsCustom());
        // A hand-picked collection has no rules: the empty text, not NULL.
        params.ParamByName(QStringLiteral("ruleSet"))
            .SetValue(collection->IsCustom() ? QStringLiteral("") : collection->FRuleSet->AsJson());
        params.ParamByName(QStringLiteral("sortOrder")).SetValue(collection->FSortOrder);
        params.ParamByName(QStringLiteral("productsCount")).SetValue(collection->FProductsCount);
        params.ParamByName(QStringLiteral("updatedAt"))
            .SetValue(DateTimeValue(collection->FUpdatedAt));
        // There is one execution per collection, and every parameter is bound again before it, so
        // no value carries over from the previous row.
        ACommand.Execute();
    }
    return PageResultOf(page);
}

void TCollectionCacheTask::SendCountMessage(int ACount) const
{
    TMessageManager::DefaultManager().SendMessage(TMessageCollectionCountChange(ACount));
}
