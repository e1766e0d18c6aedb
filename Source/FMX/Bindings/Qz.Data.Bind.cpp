/*
 * Builds grid columns from declared parameters and applies the column width rules on demand.
 * TColumnParams setters change the record and hand back a copy, and HBindGridColumn copies the
 * finished record into a new column of the link. Every width the column helpers write first goes
 * through CheckWidth (limits and least width), then FloorWidth (whole pixels), before SetWidth.
 * The limits live on the TQzLinkGridToDataSourceColumn itself. HFitFixedColumnsToTitles changes
 * those limits, so the link has to apply its columns again afterwards. The binding helpers only
 * create links and hand them to a list.
 */
#include "Qz.Data.Bind.h"

#include "Qz.FMX.BindingsList.h"
#include "Qz.FMX.EditLink.h"
#include "Qz.FMX.FillLink.h"
#include "Qz.FMX.Grid.Style.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The width a check gives where the limits leave none.
constexpr float CLeastWidth = 20;
constexpr float CSameWidthResolution = 0.0001F;

// Example: 100 against 100.005 gives epsilon max(0.0001, 0.01) = 0.01, so the widths count as the
// same. Near 0 the absolute floor of 0.0001 takes over.
bool SameWidth(float AA, float AB)
{
    const float epsilon = std::max(CSameWidthResolution,
                                   std::min(std::abs(AA), std::abs(AB)) * CSameWidthResolution);
    return std::abs(AA - AB) <= epsilon;
}

// The width check; AFits tells whether AValue came through unchanged.
float CheckWidth(const TLinkGridToDataSourceColumn& AColumn, float AValue, bool& AFits)
{
    // Only this class carries limits; any other column keeps the value and reports false.
    const auto* limited = qobject_cast<const TQzLinkGridToDataSourceColumn*>(&AColumn);
    if (!limited) {
        AFits = false;
        return AValue;
    }
    float result = AValue;
    // The minimum is applied before the maximum so that crossed limits end at the maximum.
    // Example: MinWidth 300, MaxWidth 200, v 100 gives 300, then 200.
    if (float(limited->MinWidth()) > result)
        result = float(limited->MinWidth());
    if (result > float(limited->MaxWidth()))
        result = float(limited->MaxWidth());
    // Reached only when the limits allow nothing positive. Example: MaxWidth 0 turns v 50 into 0,
    // and then into 20.
    if (result <= 0)
        result = CLeastWidth;
    // Compared with the proposed value, not with the column's earlier width.
    AFits = SameWidth(result, AValue);
    return result;
}

// A width in whole pixels, rounded down, within the range of int.
int FloorWidth(float AValue)
{
    // NaN has no integer value, and converting it to int is undefined, so it gives 0.
    if (std::isnan(AValue))
        return 0;
    // Clamping in double before the cast keeps the conversion defined for huge values. Example:
    // 3.9 gives 3, and -0.5 gives -1.
    const double floored = std::floor(double(AValue));
    return int(std::clamp(floored, double(std::numeric_limits<int>::min()),
                          double(std::numeric_limits<int>::max())));
}

} // namespace

// ---------------------------------------------------------------------------
// TColumnParams

TColumnParams TColumnParams::Create(const QString& AName)
{
    TColumnParams result;
    result.FName = AName;
    result.FCaption = AName;
    result.FColumnStyle = QStringLiteral("StringColumn");
    return result;
}

TColumnParams TColumnParams::SetCaption(const QString& ACaption)
{
    FCaption = ACaption;
    // The record itself changes too, but later calls in a chain act on the copy. So
    // p.SetCaption(a).SetWidth(5) leaves p with caption a and its old width.
    return *this;
}

TColumnParams TColumnParams::SetWidth(int AWidth)
{
    FWidth = AWidth;
    return *this;
}

TColumnParams TColumnParams::SetFixedWidth(int AWidth)
{
    // The limits are set as well, which is what HFitFixedColumnsToTitles later recognizes as a
    // fixed column.
    FWidth = AWidth;
    FMinWidth = AWidth;
    FMaxWidth = AWidth;
    return *this;
}

TColumnParams TColumnParams::SetColumnStyle(const TColumnStyle& AColumnStyle)
{
    FColumnStyle = AColumnStyle;
    return *this;
}

TColumnParams TColumnParams::SetReadOnly(bool AReadOnly)
{
    FReadOnly = AReadOnly;
    return *this;
}

TColumnParams TColumnParams::SetMinWidth(int AMinWidth)
{
    FMinWidth = AMinWidth;
    return *this;
}

TColumnParams TColumnParams::SetMaxWidth(int AMaxWidth)
{
    FMaxWidth = AMaxWidth;
    return *this;
}

// ---------------------------------------------------------------------------
// TLinkGridToDataSourceHelper

TQzLinkGridToDataSourceColumn*
TLinkGridToDataSourceHelper::HBindGridColumn(TLinkGridToDataSource* ALink,
                                             const TColumnParams& AParams)
{
    if (!ALink)
        return nullptr;
    auto* column = new TQzLinkGridToDataSourceColumn(ALink);
    column->SetMemberName(AParams.FName);
    column->SetHeader(AParams.FCaption);
    // The default -1 and any width of 0 or less leave the link's width and DefWidth 0.
    if (AParams.FWidth > 0) {
        column->SetWidth(AParams.FWidth);
        column->SetDefWidth(AParams.FWidth);
    }
    column->SetColumnStyle(AParams.FColumnStyle);
    column->SetReadOnly(AParams.FReadOnly);
    // The limits are copied unchecked, even when the minimum exceeds the maximum.
    column->SetMinWidth(AParams.FMinWidth);
    column->SetMaxWidth(AParams.FMaxWidth);
    return column;
}

int TLinkGridToDataSourceHelper::HCalcContentDefWidth(const TLinkGridToDataSource* ALink)
{
    int result = 0;
    // A null link fails the loop condition at once, so the result stays 0.
    for (int i = 0; ALink && i < ALink->ColumnCount(); ++i)
        result += TLinkGridToDataSourceColumnHelper::HBaseWidth(ALink->Columns(i));
    return result;
}

void TLinkGridToDataSourceHelper::HFitFixedColumnsToTitles(TLinkGridToDataSource* ALink)
{
    TStyledGrid* grid = ALink ? ALink->GridControl() : nullptr;
    if (!grid)
        return;
    bool widened = false;
    for (int index = 0; index < ALink->ColumnCount(); ++index) {
        auto* column = qobject_cast<TQzLinkGridToDataSourceColumn*>(ALink->Columns(index));
        if (!column || column->MinWidth() != column->MaxWidth())
            continue;
        // The header's size hint for the section at the column's index is the width its title
        // needs.
        const int title = grid->Header()->sectionSizeHint(index);
        // A title that already fits leaves the column as it is; columns are never narrowed here.
        if (title <= column->MaxWidth())
            continue;
        column->SetMinWidth(title);
        column->SetMaxWidth(title);
        column->SetDefWidth(title);
        column->SetWidth(title);
        widened = true;
    }
    // Applied once after the loop, and only when some column changed.
    if (widened)
        ALink->ApplyColumns();
}

// ---------------------------------------------------------------------------
// TLinkGridToDataSourceColumnHelper

int TLinkGridToDataSourceColumnHelper::HBaseWidth(const TLinkGridToDataSourceColumn* AColumn)
{
    if (!AColumn)
        return 0;
    const auto* limited = qobject_cast<const TQzLinkGridToDataSourceColumn*>(AColumn);
    return limited && limited->DefWidth() > 0 ? limited->DefWidth() : AColumn->Width();
}

float TLinkGridToDataSourceColumnHelper::HCheckWidth(const TLinkGridToDataSourceColumn* AColumn,
                                                     float ANewWidth)
{
    bool fits = false;
    // Whether the value fitted is dropped here.
    return AColumn ? CheckWidth(*AColumn, ANewWidth, fits) : ANewWidth;
}

bool TLinkGridToDataSourceColumnHelper::HInflateWidth(TLinkGridToDataSourceColumn* AColumn,
                                                      float AValue)
{
    if (!AColumn)
        return false;
    bool fits = false;
    // Example: width 100, AValue 50 and MaxWidth 120 check 150 down to 120; the width becomes 120
    // and the result is false.
    const float width = CheckWidth(*AColumn, float(AColumn->Width()) + AValue, fits);
    AColumn->SetWidth(FloorWidth(width));
    return fits;
}

float TLinkGridToDataSourceColumnHelper::HWidthInPersent(const TLinkGridToDataSourceColumn* AColumn,
                                                         float AFullWidth)
{
    // Without a full width there is nothing to be a share of.
    if (!AColumn || AFullWidth == 0)
        return 0;
    // Example: base width 50 of a full width of 200 gives 25.
    return float(HBaseWidth(AColumn) * 100) / AFullWidth;
}

void TLinkGridToDataSourceColumnHelper::HWidth(TLinkGridToDataSourceColumn* AColumn, float AValue)
{
    if (!AColumn)
        return;
    bool fits = false;
    AColumn->SetWidth(FloorWidth(CheckWidth(*AColumn, AValue, fits)));
}

// ---------------------------------------------------------------------------
// TBindingsListHelper

TFieldEditLink* TBindingsListHelper::HCreateControlBind(TBindingsList* AList,
                                                        const QString& AFieldName,
                                                        QWidget* AControl,
                                                        TBindSourceDB* ADataSource)
{
    if (!AControl)
        return nullptr;
    // A missing data source is passed on as a null data source.
    auto* link = new TFieldEditLink(AControl, ADataSource ? ADataSource->DataSource() : nullptr,
                                    AFieldName);
    // Without a list, the link is only returned.
    if (AList)
        AList->Add(link);
    return link;
}

TLinkFillControlToField* TBindingsListHelper::HCreateLinkFillControlToField(
    TBindingsList* AList, const QString& AFieldName, const QString& ALookupFieldKey,
    const QString& ALookupFieldName, QComboBox* AControl, TBindSourceDB* ADataSource,
    TBindSourceDB* ALookupSource)
{
    if (!AControl)
        return nullptr;
    auto* link = new TLinkFillControlToField(
        AControl, ADataSource ? ADataSource->DataSource() : nullptr, AFieldName,
        ALookupSource ? ALookupSource->DataSource() : nullptr, ALookupFieldKey, ALookupFieldName);
    if (AList)
        AList->Add(link);
    return link;
}
