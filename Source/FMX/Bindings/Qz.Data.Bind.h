#pragma once

// Grid columns declared in code, and the binding helpers the screens build
// their grids and editors with.
//
// TColumnParams describes one grid column as a value; its setters change the
// record and return a copy of it, so that a declaration chains from Create:
//     TColumnParams::Create(u"title"_s).SetCaption(u"Product title"_s)
//         .SetWidth(230).SetMinWidth(100)
//
// TQzLinkGridToDataSourceColumn is a grid-link column that keeps the width it
// was declared with (DefWidth; 0 or less: its current width stands for it)
// and the limits (MinWidth, MaxWidth) that every width set through
// TLinkGridToDataSourceColumnHelper stays within.
//
// The width check of a column, given a proposed width v: a column of another
// class keeps v and reports false. Otherwise v is raised to MinWidth when
// below it, then lowered to MaxWidth when above it (so the maximum wins when
// the limits cross), then a v of 0 or less becomes 20; the check reports
// whether v still equals the proposed width (within max(0.0001, 0.0001 x the
// smaller magnitude)). Widths are computed as floats and assigned as whole
// pixels, rounded down.
//
// The base width of a column: DefWidth when it is above 0, else the current
// width; for a column of another class, the current width.
//
// Main thread only. Every helper takes a null link, column or control as
// nothing to do (null, 0 or false).

#include "Qz.FMX.GridLink.h"

#include <QtCore/QString>

class QComboBox;
class QWidget;
class TBindingsList;
class TFieldEditLink;
class TLinkFillControlToField;

// The name of a registered grid column style ("StringColumn", "CheckColumn").
using TColumnStyle = QString;

struct TColumnParams
{
    static constexpr int CDefaultMinWidth = 20;
    static constexpr int CDefaultMaxWidth = 800;

    // The field the column shows.
    QString FName;
    QString FCaption;
    // -1: no width declared.
    int FWidth = -1;
    TColumnStyle FColumnStyle;
    bool FReadOnly = false;
    int FMinWidth = CDefaultMinWidth;
    int FMaxWidth = CDefaultMaxWidth;

    // Caption AName, no width, "StringColumn", editable, limits 20 and 800.
    static TColumnParams Create(const QString& AName);

    TColumnParams SetCaption(const QString& ACaption);
    // The limits stay as they are.
    TColumnParams SetWidth(int AWidth);
    // Width, minimum and maximum all AWidth: the column neither shrinks nor
    // grows.
    TColumnParams SetFixedWidth(int AWidth);
    TColumnParams SetColumnStyle(const TColumnStyle& AColumnStyle);
    TColumnParams SetReadOnly(bool AReadOnly);
    TColumnParams SetMinWidth(int AMinWidth);
    TColumnParams SetMaxWidth(int AMaxWidth);
};

class TQzLinkGridToDataSourceColumn : public TLinkGridToDataSourceColumn
{
    Q_OBJECT
    Q_PROPERTY(int DefWidth READ DefWidth WRITE SetDefWidth)
    Q_PROPERTY(int MinWidth READ MinWidth WRITE SetMinWidth)
    Q_PROPERTY(int MaxWidth READ MaxWidth WRITE SetMaxWidth)

public:
    using TLinkGridToDataSourceColumn::TLinkGridToDataSourceColumn;

    // The declared width; 0 until one is declared.
    int DefWidth() const { return FDefWidth; }
    void SetDefWidth(int AValue) { FDefWidth = AValue; }
    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int AValue) { FMinWidth = AValue; }
    int MaxWidth() const { return FMaxWidth; }
    void SetMaxWidth(int AValue) { FMaxWidth = AValue; }

private:
    int FDefWidth = 0;
    int FMinWidth = TColumnParams::CDefaultMinWidth;
    int FMaxWidth = TColumnParams::CDefaultMaxWidth;
};

struct TLinkGridToDataSourceHelper
{
    // A new last column of ALink made from AParams, owned by the link: its
    // member name, header, width and DefWidth (both only for a width above 0;
    // otherwise the column keeps the link's default width and DefWidth 0),
    // column style, read-only flag and limits (as they are, unchecked).
    static TQzLinkGridToDataSourceColumn* HBindGridColumn(TLinkGridToDataSource* ALink,
                                                          const TColumnParams& AParams);
    // The sum of the base widths of ALink's columns; 0 without columns.
    static int HCalcContentDefWidth(const TLinkGridToDataSource* ALink);
    // A fixed column (its limits equal) narrower than its title in the
    // header's font is made as wide as the title, limits and declared width
    // included, so that no title is cut short; the columns are applied again
    // when one was widened. Nothing without a grid.
    static void HFitFixedColumnsToTitles(TLinkGridToDataSource* ALink);
};

struct TLinkGridToDataSourceColumnHelper
{
    // The column's base width.
    static int HBaseWidth(const TLinkGridToDataSourceColumn* AColumn);
    // ANewWidth after the column's width check.
    static float HCheckWidth(const TLinkGridToDataSourceColumn* AColumn, float ANewWidth);
    // The column's width grows by AValue, checked and rounded down; true when
    // the whole change fitted within the limits.
    static bool HInflateWidth(TLinkGridToDataSourceColumn* AColumn, float AValue);
    // The base width as a percentage of AFullWidth; 0 for a full width of 0.
    static float HWidthInPersent(const TLinkGridToDataSourceColumn* AColumn, float AFullWidth);
    // The column's width := AValue, checked and rounded down.
    static void HWidth(TLinkGridToDataSourceColumn* AColumn, float AValue);
};

struct TBindingsListHelper
{
    // A field edit link of AControl's USER property to AFieldName of
    // ADataSource, held by AList.
    static TFieldEditLink* HCreateControlBind(TBindingsList* AList, const QString& AFieldName,
                                              QWidget* AControl, TBindSourceDB* ADataSource);
    // AControl lists ALookupFieldName of every record of ALookupSource and
    // writes the chosen record's ALookupFieldKey into AFieldName of
    // ADataSource; the link is held by AList.
    static TLinkFillControlToField*
    HCreateLinkFillControlToField(TBindingsList* AList, const QString& AFieldName,
                                  const QString& ALookupFieldKey, const QString& ALookupFieldName,
                                  QComboBox* AControl, TBindSourceDB* ADataSource,
                                  TBindSourceDB* ALookupSource);
};
