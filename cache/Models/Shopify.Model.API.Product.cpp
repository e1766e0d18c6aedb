#include "Shopify.Model.API.Product.h"

#include "Qz.JSON.h"
#include "Shopify.API.Payload.Types.h"

QString TModelProductApiData::GetDocument(const TShopifySEOInput& ASeo)
{
    auto document = TGraphQLObject::Mutation(CMutationName);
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

int TModelProductApiData::DoUpdate(const TEntityBase* AEntity)
{
    if (!AEntity || EntityID(*AEntity).IsEmpty())
        return 0;
    TShopifyProductInput input;
    input.LoadData(*AEntity);
    TJsonValue inputJson = TQzJsonConverter::CreateJSON(&input);
    if (ChangesNothing(inputJson))
        return 0;
    TJsonValue variables = TJsonValue::Object();
    variables.Add(QStringLiteral("input"), std::move(inputJson));
    const TShopifyID id = EntityID(*AEntity);
    const QString title = AEntity->GetValueAsString(QStringLiteral("title"));
    return QueueMutation(id, CMutationName, id, GetDocument(*input.FSeo), variables.ToJsonString(),
                         title.isEmpty() ? QString() : QStringLiteral("product \"%1\"").arg(title))
        ? 1
        : 0;
}

std::shared_ptr<const TShopifyObjectID>
TModelProductApiData::TakeAnswer(TShopifyPayload& APayload) const
{
    auto* answer = dynamic_cast<TShopifyProductUpdatePayload*>(&APayload);
    if (!answer || !answer->FProduct || answer->FProduct->FID.IsEmpty()
        || !answer->FProduct->FUpdatedAt.ToLocal().isValid())
        return nullptr;
    return std::shared_ptr<const TShopifyObjectID>(std::move(answer->FProduct));
}
