#pragma once

// Scalar types of the store's API. The API sends each of them as text, and the
// program keeps that text as it came: none is parsed into a native type when
// stored.

#include <QtCore/QString>

// A global object id, opaque: never split or rebuilt.
using TShopifyID = QString;
// An ISO 8601 date-time.
using TShopifyDateTime = QString;
// A decimal amount with a full stop as decimal separator.
using TShopifyMoney = QString;
// An ISO 4217 currency code.
using TShopifyCurrencyCode = QString;
// "CONTINUE" or "DENY".
using TShopifyProductVariantInventoryPolicy = QString;
