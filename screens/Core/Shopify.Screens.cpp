/*
 * Performs the store screens layer's registrations in one call. It pulls in the
 * placeholder-picture resource and registers two grid column styles under the style names their
 * classes declare. It also registers the image list items, the vertical grid properties, the glyph
 * looks and the product option styles. Then it registers each frame and child screen class with
 * TViewFactory, so the main window and the screens can make them by name.
 */
#include "Shopify.Screens.h"

#include "Child.Collections.h"
#include "Child.GraphQL.h"
#include "Child.Locations.h"
#include "Child.Products.h"
#include "Frame.Collection.Conditions.h"
#include "Frame.Collection.Details.h"
#include "Frame.Collection.Meta.h"
#include "Frame.Factory.h"
#include "Frame.Inventory.AdjustQuantity.h"
#include "Frame.Inventory.EditLocations.h"
#include "Frame.Inventory.LevelLocation.h"
#include "Frame.Inventory.Main.h"
#include "Frame.Inventory.Quantity.h"
#include "Frame.Location.Address.h"
#include "Frame.Location.Details.h"
#include "Frame.Product.Collections.h"
#include "Frame.Product.Details.h"
#include "Frame.Product.Images.h"
#include "Frame.Product.Meta.h"
#include "Frame.Product.Options.h"
#include "Frame.Product.Price.h"
#include "Frame.Product.Variants.h"
#include "Qz.FMX.Grid.Columns.h"
#include "Shopify.FMX.Glyphs.h"
#include "Shopify.Grid.Styles.Thumb.h"
#include "Shopify.Grid.Styles.h"
#include "Shopify.ListBoxItem.Image.h"
#include "Shopify.VerticalGrid.Properties.h"

void registerStoreScreens()
{
    // The placeholder pictures are compiled into the cache layer, a static
    // library, so they are brought in by hand (outside any namespace).
    Q_INIT_RESOURCE(thumbs);
    // Each column style is tied to the name its class declares, so a grid column that names
    // "ColumnStatus" or "ColumnThumb" gets that class.
    TGridColumnStyles::Register<TColumnStatus>(TColumnStatus::CStyleName);
    TGridColumnStyles::Register<TColumnThumb>(TColumnThumb::CStyleName);
    registerImageListBoxItems();
    registerVerticalGridProperties();
    registerGlyphLooks();
    TFrameProductOptions::RegisterStyles();
    // Each class listed from here on can be made by TViewFactory from its name; a class left out
    // of this list cannot be made that way.
    TViewFactory::Register<TFrameProductDetails>();
    TViewFactory::Register<TFrameProductMeta>();
    TViewFactory::Register<TFrameProductOptions>();
    TViewFactory::Register<TFrameProductPrice>();
    TViewFactory::Register<TFrameProductImages>();
    TViewFactory::Register<TFrameProductCollections>();
    TViewFactory::Register<TFrameInventoryMain>();
    TViewFactory::Register<TFrameInventoryQuantity>();
    TViewFactory::Register<TFrameInventoryLevelLocation>();
    TViewFactory::Register<TFrameInventoryAdjustQuantity>();
    TViewFactory::Register<TFrameInventoryEditLocations>();
    TViewFactory::Register<TChildLocations>();
    TViewFactory::Register<TFrameLocationDetails>();
    TViewFactory::Register<TFrameLocationAddress>();
    TViewFactory::Register<TChildGraphQL>();
    TViewFactory::Register<TFrameProductVariants>();
    TViewFactory::Register<TChildProducts>();
    TViewFactory::Register<TChildCollections>();
    TViewFactory::Register<TFrameCollectionDetails>();
    TViewFactory::Register<TFrameCollectionConditions>();
    TViewFactory::Register<TFrameCollectionMeta>();
}
