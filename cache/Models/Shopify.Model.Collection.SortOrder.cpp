/*
 * Provides the fixed list of collection sort orders as rows of an in-memory table, with a data
 * source over it for list controls. The constructor creates the two string fields and opens the
 * table. DoRefresh rebuilds the rows from SortOrders in array order. DoClear empties the table and
 * leaves it open.
 */
#include "Shopify.Model.Collection.SortOrder.h"

#include "Qz.DB.h"

namespace {

const QString SortOrderField = QStringLiteral("sortOrder");
const QString SortOrderTitleField = QStringLiteral("sort_order_title");

struct TSortOrder
{
    const char* Value;
    const char* Title;
};

// The array order is the row order shown. Value is the store's sort key and Title is the text
// shown for it.
constexpr TSortOrder SortOrders[] = {
    {"BEST_SELLING", "By best-selling products"},
    {"ALPHA_ASC", "Alphabetically, in ascending order (A - Z)"},
    {"ALPHA_DESC", "Alphabetically, in descending order (Z - A)"},
    {"PRICE_DESC", "By price, in descending order (highest - lowest)"},
    {"PRICE_ASC", "By price, in ascending order (lowest - highest)"},
    {"CREATED_DESC", "By date created, in descending order (newest - oldest)"},
    {"CREATED", "By date created, in ascending order (oldest - newest)"},
    {"MANUAL", "In the order set manually by the merchant"},
};

} // namespace

// FViewData is declared before FBindSourceDB, so the table exists when the data source is given
// its pointer.
TModelCollectionSortOrder::TModelCollectionSortOrder()
    : FViewData(std::make_unique<TFDMemTable>())
    , FBindSourceDB(std::make_unique<TDataSource>(FViewData.get()))
{
    TQzDataSetHelper::HCreateField(*FViewData, SortOrderField, TFieldType::WideString, 20);
    TQzDataSetHelper::HCreateField(*FViewData, SortOrderTitleField, TFieldType::WideString, 128);
    FViewData->Open();
}

// The data source goes before the table it shows.
TModelCollectionSortOrder::~TModelCollectionSortOrder() = default;

void TModelCollectionSortOrder::DoRefresh(const TModelArgs& /*Args*/)
{
    FViewData->BeginBatch();
    try {
        // Close and Open drop the previous rows, so repeated refreshes never duplicate the eight
        // entries.
        FViewData->Close();
        FViewData->Open();
        TField& value = FViewData->FieldByName(SortOrderField);
        TField& title = FViewData->FieldByName(SortOrderTitleField);
        for (const TSortOrder& order : SortOrders) {
            FViewData->Append();
            // The literals are plain ASCII, so fromLatin1 converts them unchanged.
            value.SetValue(QString::fromLatin1(order.Value));
            title.SetValue(QString::fromLatin1(order.Title));
            FViewData->Post();
        }
    } catch (...) {
        // EndBatch also runs when filling throws, before the exception propagates.
        FViewData->EndBatch();
        throw;
    }
    FViewData->EndBatch();
}

void TModelCollectionSortOrder::DoClear()
{
    FViewData->Close();
    FViewData->Open();
}
