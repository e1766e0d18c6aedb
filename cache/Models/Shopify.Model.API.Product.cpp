/*
 * Builds and queues productUpdate for an edited product row, and turns the store's answer back
 * into the row's column values. DoUpdate loads the edited entity into a product input and stops
 * when that input holds nothing but the id. It notes which seo values the input leaves unset, and
 * GetDocument selects seo with only the values the input sets. RowValues, run on the answer,
 * leaves the unset seo columns out of the values it gives back. An answer counts only when the
 * product comes back with an id and an updatedAt that reads as a valid local time.
 */
#include "Shopify.Model.API.Product.h"

#include "Qz.JSON.h"
#include "Qz.Variants.h"
#include "Shopify.API.Payload.Types.h"
#include "Shopify.API.Types.h"

#include <QtCore/QDateTime>

QString TModelProductApiData::GetDocument(const TShopifySEOInput& ASeo)
{
    // Kept as a variable rather than one chain, because the seo selection depends on ASeo and must
    // go inside the fragment before its closing fields.
    auto document = TGraphQLObject::Mutation(CMutationName);
    // Declares the variable $input of type ProductInput! and passes it to productUpdate. The
    // selection is the product through the fragment ProductData, plus userErrors, which
    // PayloadSelection adds. The fragment stays open after these fields so that seo and the stamps
    // can follow.
    document.AddArgument(TGQLParam(QStringLiteral("input")), QStringLiteral("ProductInput!"))
        .EnterField(CMutationName)
        .AddArgument(QStringLiteral("input"), TGQLParam(QStringLiteral("input")))
        .Add(PayloadSelection(QStringLiteral("product"), QStringLiteral("ProductData")))
        .ExitField()
        .EnterFragmentDefinition(QStringLiteral("ProductData"), QStringLiteral("Product"))
        .AddField({QStringLiteral("id"), QStringLiteral("title"), QStringLiteral("status"),
                   QStringLiteral("productType"), QStringLiteral("vendor"),
                   QStringLiteral("descriptionHtml"), QStringLiteral("description"),
                   QStringLiteral("tracksInventory"), QStringLiteral("totalInventory"),
                   QStringLiteral("totalVariants"), QStringLiteral("hasOnlyDefaultVariant"),
                   QStringLiteral("hasOutOfStockVariants"), QStringLiteral("isGiftCard"),
                   QStringLiteral("handle"), QStringLiteral("tags")});
    // An input with neither seo value gets no seo selection at all. One with only a title gets seo
    // with title alone.
    if (!ASeo.IsEmpty()) {
        document.EnterField(QStringLiteral("seo"));
        if (ASeo.FTitle.HasValue())
            document.AddField(QStringLiteral("title"));
        if (ASeo.FDescription.HasValue())
            document.AddField(QStringLiteral("description"));
        document.ExitField();
    }
    document
        .AddField({QStringLiteral("createdAt"), QStringLiteral("updatedAt"),
                   QStringLiteral("publishedAt")})
        .ExitFragmentDefinition();
    return std::move(document).ToString();
}

QHash<QString, QVariant> TModelProductApiData::RowValues(const TShopifyProduct& AProduct,
                                                         const QSet<QString>& AUnasked)
{
    // Converts a store stamp to local time and gives Null instead of an invalid QDateTime, so a
    // stamp that does not read stores as Null.
    const auto stamp = [](const TShopifyDateTime& AValue) {
        const QDateTime value = AValue.ToLocal();
        return value.isValid() ? QVariant(value) : VarNull();
    };
    // The cache row keeps booleans as the integers 1 and 0.
    const auto flag = [](bool AValue) {
        return AValue ? 1 : 0;
    };
    // Keys are the cache row's column names; the id goes in as a plain string.
    QHash<QString, QVariant> values {
        {QStringLiteral("id"), QString(AProduct.FID)},
        {QStringLiteral("handle"), AProduct.FHandle},
        {QStringLiteral("title"), AProduct.FTitle},
        {QStringLiteral("status"), AProduct.FStatus},
        {QStringLiteral("productType"), AProduct.FProductType},
        {QStringLiteral("vendor"), AProduct.FVendor},
        {QStringLiteral("description"), AProduct.FDescription},
        {QStringLiteral("descriptionHtml"), AProduct.FDescriptionHtml},
        {QStringLiteral("tracksInventory"), flag(AProduct.FTracksInventory)},
        {QStringLiteral("totalInventory"), AProduct.FTotalInventory},
        {QStringLiteral("totalVariants"), AProduct.FTotalVariants},
        {QStringLiteral("hasOnlyDefaultVariant"), flag(AProduct.FHasOnlyDefaultVariant)},
        {QStringLiteral("hasOutOfStockVariants"), flag(AProduct.FHasOutOfStockVariants)},
        {QStringLiteral("isGiftCard"), flag(AProduct.FIsGiftCard)},
        {QStringLiteral("tags"), AProduct.TagsAsStr()},
        {QStringLiteral("createdAt"), stamp(AProduct.FCreatedAt)},
        {QStringLiteral("updatedAt"), stamp(AProduct.FUpdatedAt)},
    };
    // The answer may hold no seo object; the asked columns then get empty strings rather than
    // being left out.
    const TShopifySeo* seo = AProduct.FSeo.get();
    // A column in AUnasked is skipped, so the cache keeps what the row holds. With AUnasked
    // {"seo_title"}, only seo_description is written.
    if (!AUnasked.contains(QStringLiteral("seo_title")))
        values.insert(QStringLiteral("seo_title"), seo ? seo->FTitle : QString());
    if (!AUnasked.contains(QStringLiteral("seo_description")))
        values.insert(QStringLiteral("seo_description"), seo ? seo->FDescription : QString());
    // An unpublished product keeps what its row holds: Null in a new row.
    if (!AProduct.FPublishedAt.IsEmpty())
        values.insert(QStringLiteral("publishedAt"), stamp(AProduct.FPublishedAt));
    return values;
}

int TModelProductApiData::DoUpdate(const TEntityBase* AEntity)
{
    // A missing entity or an empty id sends nothing and reports 0 mutations.
    if (!AEntity || EntityID(*AEntity).IsEmpty())
        return 0;
    TShopifyProductInput input;
    input.LoadData(*AEntity);
    TJsonValue inputJson = TQzJsonConverter::CreateJSON(&input);
    // ChangesNothing is true when every member of the JSON is the id, so an edit whose changed
    // fields all stay out of the input queues nothing.
    if (ChangesNothing(inputJson))
        return 0;
    TJsonValue variables = TJsonValue::Object();
    variables.Add(QStringLiteral("input"), std::move(inputJson));
    const TShopifyID id = EntityID(*AEntity);
    // The title names the mutation to the user; an empty title leaves the subject empty.
    const QString title = AEntity->GetValueAsString(QStringLiteral("title"));
    // The answer holds seo only with the values the input sets.
    QSet<QString> unasked;
    if (!input.FSeo->FTitle.HasValue())
        unasked.insert(QStringLiteral("seo_title"));
    if (!input.FSeo->FDescription.HasValue())
        unasked.insert(QStringLiteral("seo_description"));
    // The row's id, each changed field (all but the id) with its value before and after, and a
    // reader for the answer. The reader captures unasked by value because it runs later, when the
    // mutation finishes.
    const TRowMutation row {
        id, EditedFields(ChangedFieldNames()),
        [unasked](TShopifyPayload& APayload) -> std::optional<TRowChanges::TAnswer> {
            const auto* answer = dynamic_cast<const TShopifyProductUpdatePayload*>(&APayload);
            // A payload of another type, a missing product, an empty id or an updatedAt that is
            // not valid gives no values, so the settled row takes nothing from the answer.
            if (!answer || !answer->FProduct || answer->FProduct->FID.IsEmpty()
                || !answer->FProduct->FUpdatedAt.ToLocal().isValid())
                return std::nullopt;
            return TRowChanges::TAnswer {RowValues(*answer->FProduct, unasked), true};
        }};
    // The document is built from the same seo input that filled unasked, so the answer's selection
    // and the skipped columns agree. The call returns 1 when queued and 0 otherwise.
    return QueueMutation(row, CMutationName, id, GetDocument(*input.FSeo), variables.ToJsonString(),
                         title.isEmpty() ? QString() : QStringLiteral("product \"%1\"").arg(title))
        ? 1
        : 0;
}
