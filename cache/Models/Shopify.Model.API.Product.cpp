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
                   QStringLiteral("descriptionHtml"), QStringLiteral("tracksInventory"),
                   QStringLiteral("totalInventory"), QStringLiteral("totalVariants"),
                   QStringLiteral("hasOnlyDefaultVariant"), QStringLiteral("hasOutOfStockVariants"),
                   QStringLiteral("isGiftCard"), QStringLiteral("handle"), QStringLiteral("tags")});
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

bool TModelProductApiData::DoUpdate(const TEntityBase* AEntity)
{
    if (!AEntity || EntityID(*AEntity).IsEmpty())
        return false;
    TShopifyProductInput input;
    input.LoadData(*AEntity);
    TJsonValue inputJson = TQzJsonConverter::CreateJSON(&input);
    if (ChangesNothing(inputJson))
        return false;
    TJsonValue variables = TJsonValue::Object();
    variables.Add(QStringLiteral("input"), std::move(inputJson));
    return QueueMutation(CMutationName, EntityID(*AEntity), GetDocument(*input.FSeo),
                         variables.ToJsonString());
}

QDateTime TModelProductApiData::AnsweredUpdatedAt(const TShopifyPayload& APayload) const
{
    const auto* answer = dynamic_cast<const TShopifyProductUpdatePayload*>(&APayload);
    return answer && answer->FProduct ? answer->FProduct->FUpdatedAt.ToLocal() : QDateTime();
}
