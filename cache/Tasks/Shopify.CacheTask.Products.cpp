/*
 * Supplies the product list's parts to the paged cache task: the columns of the products table,
 * the fields asked of each product, the binding of each row and the count message. WriteRows loads
 * the page into product objects, binds all twenty columns by name and runs the upsert once per
 * product. Each row reports to TRowErrors whether it was written or failed, so one bad product
 * does not stop the rest of the page, and Check runs once after every edge was tried.
 */
#include "Shopify.CacheTask.Products.h"

#include "Qz.GraphQL.h"
#include "Shopify.Classes.h"
#include "Shopify.Messaging.h"

QStringList TProductCacheTask::GetColumns() const
{
    // id must stay first, because UpsertSQL takes the first column as the conflict key and leaves
    // it out of the updates; each name is bound by WriteRows under the same name.
    return {QStringLiteral("id"),
            QStringLiteral("handle"),
            QStringLiteral("title"),
            QStringLiteral("status"),
            QStringLiteral("productType"),
            QStringLiteral("vendor"),
            QStringLiteral("description"),
            QStringLiteral("descriptionHtml"),
            QStringLiteral("tracksInventory"),
            QStringLiteral("totalInventory"),
            QStringLiteral("totalVariants"),
            QStringLiteral("hasOnlyDefaultVariant"),
            QStringLiteral("hasOutOfStockVariants"),
            QStringLiteral("isGiftCard"),
            QStringLiteral("tags"),
            QStringLiteral("seo_title"),
            QStringLiteral("seo_description"),
            QStringLiteral("createdAt"),
            QStringLiteral("updatedAt"),
            QStringLiteral("publishedAt")};
}

QString TProductCacheTask::GetStampColumn() const
{
    // With this stamp, the upsert leaves alone a row whose updatedAt is Null (stale) or later than
    // the page's.
    return QStringLiteral("updatedAt");
}

void TProductCacheTask::AddNodeFields(TGraphQLObject& ANode) const
{
    // The seo object is entered for its title and description and left again before the date
    // fields, which belong to the product itself.
    ANode
        .AddField({QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("status"),
                   QStringLiteral("productType"), QStringLiteral("defaultCursor"),
                   QStringLiteral("vendor"), QStringLiteral("description"),
                   QStringLiteral("descriptionHtml"), QStringLiteral("tracksInventory"),
                   QStringLiteral("totalInventory"), QStringLiteral("totalVariants"),
                   QStringLiteral("hasOnlyDefaultVariant"), QStringLiteral("hasOutOfStockVariants"),
                   QStringLiteral("isGiftCard"), QStringLiteral("handle"), QStringLiteral("tags")})
        .EnterField(QStringLiteral("seo"))
        .AddField({QStringLiteral("title"), QStringLiteral("description")})
        .ExitField()
        .AddField({QStringLiteral("createdAt"), QStringLiteral("updatedAt"),
                   QStringLiteral("publishedAt")});
}

TPagedCacheTask::TPageResult TProductCacheTask::WriteRows(const QJsonObject& AConnection,
                                                          TFDCommand& ACommand)
{
    TShopifyConnectionObj<TShopifyProduct> page;
    page.LoadFromJson(AConnection);
    // Every row reports to rowErrors as Written or Failed, and Check runs once after the loop.
    TRowErrors rowErrors(*this);
    const auto& edges = page.Edges();
    for (std::size_t i = 0; i < edges.size(); ++i) {
        // A missing edge passes a null product; positions count from 1, so edges[2] is reported as
        // product 3.
        const TShopifyProduct* product = edges[i] ? edges[i]->FNode.get() : nullptr;
        if (!IsWritable(product, qsizetype(i) + 1, QStringLiteral("product")))
            continue;
        try {
            // A product without seo binds empty texts to both seo columns.
            const TShopifySeo* seo = product->FSeo.get();
            TFDParams& params = ACommand.Params();
            params.ParamByName(QStringLiteral("id")).SetValue(QString(product->FID));
            params.ParamByName(QStringLiteral("handle")).SetValue(product->FHandle);
            // All twenty parameters are set for each row, so no value of the previous product is
            // left bound.
            params.ParamByName(QStringLiteral("title")).SetValue(product->FTitle);
            params.ParamByName(QStringLiteral("status")).SetValue(product->FStatus);
            params.ParamByName(QStringLiteral("productType")).SetValue(product->FProductType);
            params.ParamByName(QStringLiteral("vendor")).SetValue(product->FVendor);
            params.ParamByName(QStringLiteral("description")).SetValue(product->FDescription);
            params.ParamByName(QStringLiteral("descriptionHtml"))
                .SetValue(product->FDescriptionHtml);
            params.ParamByName(QStringLiteral("tracksInventory"))
                .SetValue(product->FTracksInventory);
            params.ParamByName(QStringLiteral("totalInventory")).SetValue(product->FTotalInventory);
            params.ParamByName(QStringLiteral("totalVariants")).SetValue(product->FTotalVariants);
            params.ParamByName(QStringLiteral("hasOnlyDefaultVariant"))
                .SetValue(product->FHasOnlyDefaultVariant);
            params.ParamByName(QStringLiteral("hasOutOfStockVariants"))
                .SetValue(product->FHasOutOfStockVariants);
            params.ParamByName(QStringLiteral("isGiftCard")).SetValue(product->FIsGiftCard);
            // The tags go into one text column.
            params.ParamByName(QStringLiteral("tags")).SetValue(product->TagsAsStr());
            params.ParamByName(QStringLiteral("seo_title")).SetValue(seo ? seo->FTitle : QString());
            params.ParamByName(QStringLiteral("seo_description"))
                .SetValue(seo ? seo->FDescription : QString());
            params.ParamByName(QStringLiteral("createdAt"))
                .SetValue(DateTimeValue(product->FCreatedAt));
            // An unreadable updatedAt binds Null; the upsert's comparison with Null is never true,
            // so such a product never updates a row that is already cached.
            params.ParamByName(QStringLiteral("updatedAt"))
                .SetValue(DateTimeValue(product->FUpdatedAt));
            params.ParamByName(QStringLiteral("publishedAt"))
                .SetValue(DateTimeValue(product->FPublishedAt));
            ACommand.Execute();
            rowErrors.Written();
        } catch (const std::exception& E) {
            rowErrors.Failed(E);
        }
    }
    rowErrors.Check();
    // The cursor comes from the last edge even when that product was skipped; when the last edge
    // is missing, the cursor is empty and stays where it was.
    return PageResultOf(page);
}

void TProductCacheTask::SendCountMessage(int ACount) const
{
    // Runs on the worker thread after each page, also after a page that failed.
    TMessageManager::DefaultManager().SendMessage(TMessageProductCountChange(ACount));
}
