/*
 * The base mutation's destructor and its default error report.
 */
#include "Shopify.Mutations.h"

TShopifyMutation::~TShopifyMutation() = default;

void TShopifyMutation::DoError(const QString& AMessage)
{
    // With no OnError set, the message goes nowhere.
    if (FOnError)
        FOnError(*this, AMessage);
}
