#pragma once

// Named constant groups shared by the layers above the transport. Each group
// is a type of its own; the helper of a group holds its named values.

#include <QtCore/QString>

// Names a notification: the Name of a toast, and what TMessageNotification
// carries when the user clicks one.
using TNotificationName = QString;

// The names of the notices that several parts of the program show as one.
struct TNotificationNames
{
    TNotificationNames() = delete;

    // The store could not be reached: every part that met it updates the one
    // notice, so that the user is told once.
    static inline const TNotificationName StoreUnreachable = QStringLiteral("store_unreachable");
};

// Tables of the cache database, in the order they are created.
struct Ttn
{
    Ttn() = delete;

    static inline const QString Configuration = QStringLiteral("configuration");
    static inline const QString Products = QStringLiteral("products");
    static inline const QString Collections = QStringLiteral("collections");
    static inline const QString Variants = QStringLiteral("variants");
    static inline const QString Options = QStringLiteral("options");
    static inline const QString Images = QStringLiteral("images");
    static inline const QString CollectionImage = QStringLiteral("collection_image");
    static inline const QString VariantImage = QStringLiteral("variant_image");
    static inline const QString InventoryItems = QStringLiteral("inventory_items");
    static inline const QString InventoryLevels = QStringLiteral("inventory_levels");
    static inline const QString Locations = QStringLiteral("locations");
    static inline const QString StaleRows = QStringLiteral("stale_rows");
};

// Aliases of the cache tables in joined statements.
struct Ttna
{
    Ttna() = delete;

    static inline const QString Images = QStringLiteral("Ti");
    static inline const QString VariantImage = QStringLiteral("Tvi");
};

// Columns that several cache tables share.
struct Tfn
{
    Tfn() = delete;

    static inline const QString Id = QStringLiteral("id");
    static inline const QString IdParent = QStringLiteral("id_parent");
    static inline const QString Name = QStringLiteral("name");
    static inline const QString Value = QStringLiteral("value");
};
