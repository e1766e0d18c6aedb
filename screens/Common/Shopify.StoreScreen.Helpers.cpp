/*
 * Builds the widgets the store screens share and turns a screen's static tables into grid columns
 * and property-grid rows, translating each table text in the caller's context. Each widget is
 * parented to what the caller passes. HNewGrid, HNewPaginationStrip and HNewTabs add their widget
 * to the given holder's layout, so that holder must already have one; HNewLayout and HNewGridPanel
 * give it a vertical box. A frame tab stores its class name as tab data, and HActiveTabFrame reads
 * that name back to find the frame in the screen's dictionary. The frame flags are bits kept in
 * the frame's integer Tag.
 */
#include "Shopify.StoreScreen.Helpers.h"

#include "Frame.Detail.h"
#include "Qz.Data.Bind.h"
#include "Qz.FMX.Controls.h"
#include "Qz.SysUtils.Values.h"
#include "Qz.SysUtils.h"
#include "Shopify.Data.Styles.h"
#include "Shopify.FMX.MultiView.h"
#include "Shopify.Grid.Styles.Thumb.h"
#include "Shopify.Grid.Styles.h"
#include "Shopify.Settings.h"
#include "Shopify.VerticalGrid.Properties.h"

#include <QtCore/QCoreApplication>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QTabBar>
#include <QtWidgets/QTabWidget>

using namespace Qt::StringLiterals;

namespace {

// ASource translated in AContext, or as it stands when AVerbatim; empty for
// no text.
QString Text(const char* AContext, const char* ASource, bool AVerbatim)
{
    // A null source gives an empty string, so a column without a caption gets an empty header.
    if (!ASource)
        return QString();
    // Without Verbatim the text is translated; QCoreApplication::translate returns the source
    // itself when no translation exists.
    return AVerbatim ? QString::fromUtf8(ASource) : QCoreApplication::translate(AContext, ASource);
}

TColumnParams ColumnParams(const TColumnDescription& AColumn, const char* AContext)
{
    // The caption is upper-cased after translation, so translations are written in normal case.
    // Editable is 0, so only the ReadOnly bit decides the column's read-only state.
    TColumnParams params = TColumnParams::Create(QString::fromUtf16(AColumn.Field))
                               .SetCaption(Text(AContext, AColumn.Caption,
                                                AColumn.Flags & TColumnDescription::Verbatim)
                                               .toUpper())
                               .SetWidth(AColumn.Width)
                               .SetMinWidth(AColumn.MinWidth)
                               .SetMaxWidth(AColumn.MaxWidth)
                               .SetReadOnly(AColumn.Flags & TColumnDescription::ReadOnly);
    // String keeps the grid's default column style; every other style names a registered column
    // style.
    switch (AColumn.Style) {
    case TColumnDescription::TStyle::String:
        break;
    case TColumnDescription::TStyle::Check:
        params.SetColumnStyle(u"CheckColumn"_s);
        break;
    case TColumnDescription::TStyle::Thumb:
        params.SetColumnStyle(TColumnThumb::CStyleName);
        break;
    case TColumnDescription::TStyle::Status:
        params.SetColumnStyle(TColumnStatus::CStyleName);
        break;
    }
    return params;
}

TVerticalGridRowParams RowParams(const TPropertyRowDescription& ARow, const char* AContext)
{
    // StoreID takes precedence over Editor: such a row always uses the ID-edit defaults. Otherwise
    // a given Editor class builds the row, and without one the default edit row is used.
    TVerticalGridRowParams params = ARow.Flags & TPropertyRowDescription::StoreID
        ? TVerticalGridRowIDEditProperties::DefaultParams()
        : ARow.Editor ? TVerticalGridRowParams::Create(ARow.Editor)
                      : TVerticalGridRowParams::Default();
    // The caption is set only when the row names one, so a StoreID row keeps the caption its
    // defaults give.
    if (ARow.Caption)
        params.SetCaption(
            Text(AContext, ARow.Caption, ARow.Flags & TPropertyRowDescription::Verbatim));
    // Details are always translated; the Verbatim flag covers only the caption.
    if (ARow.Details)
        params.SetDetails(Text(AContext, ARow.Details, false));
    // An invalid QVariant means the row gets no initial value.
    if (ARow.Value.isValid())
        params.SetValue(ARow.Value);
    if (ARow.Flags & TPropertyRowDescription::ReadOnly)
        params.SetReadOnly();
    return params;
}

} // namespace

QWidget* TStoreScreenHelper::HNewLayout(const QString& AName, QWidget* AParent)
{
    auto* control = new QWidget(AParent);
    control->setObjectName(AName);
    auto* layout = new QVBoxLayout(control);
    // Zero margins and spacing let nested boxes stack flush; callers such as HNewGridPanel
    // overwrite the margins afterwards.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return control;
}

QPushButton* TStoreScreenHelper::HNewButton(const QString& AName, const QString& AText, int AWidth,
                                            int AHeight, QWidget* AParent)
{
    auto* button = new QPushButton(AText, AParent);
    button->setObjectName(AName);
    TControlHelper::HSetButtonSize(button, QSize(AWidth, AHeight));
    return button;
}

QWidget* TStoreScreenHelper::HNewGridPanel(const QString& AName, QWidget* AParent)
{
    QWidget* panel = HNewLayout(AName, AParent);
    TControlHelper::HSetStyleLookup(panel, u"container.with.border"_s);
    // The margins are set after the style lookup so the border has its padding.
    panel->layout()->setContentsMargins(1, 3, 1, 3);
    return panel;
}

TStyledGrid* TStoreScreenHelper::HNewGrid(const QString& AName, QWidget* APanel)
{
    auto* grid = new TStyledGrid(APanel);
    grid->setObjectName(AName);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The header's minimum section size is the narrowest width a drag can reach.
    grid->Header()->setMinimumSectionSize(TColumnParams::CDefaultMinWidth);
    APanel->layout()->addWidget(grid);
    return grid;
}

QWidget* TStoreScreenHelper::HNewPaginationStrip(QWidget* APanel, int AHeight)
{
    QWidget* strip = HNewLayout(u"lPagination"_s, APanel);
    strip->setFixedHeight(AHeight);
    QWidget* line = HNewLayout(u"FooterLine"_s, strip);
    line->setFixedHeight(1);
    // The static_cast holds because HNewLayout always installs a QVBoxLayout.
    static_cast<QBoxLayout*>(strip->layout())->addWidget(line, 0, Qt::AlignTop);
    // The strip starts hidden; something else has to show it.
    strip->hide();
    APanel->layout()->addWidget(strip);
    return strip;
}

QTabWidget* TStoreScreenHelper::HNewTabs(const QString& AName, QWidget* AHolder)
{
    auto* tabs = new QTabWidget(AHolder);
    tabs->setObjectName(AName);
    tabs->setTabPosition(QTabWidget::North);
    AHolder->layout()->addWidget(tabs);
    return tabs;
}

QSplitter* TStoreScreenHelper::HNewSplitter(Qt::Orientation AOrientation, const QString& AName,
                                            const QString& ALookup, QWidget* AFirst,
                                            QWidget* ASecond, int AMinSize, int ASecondSize,
                                            QWidget* AParent)
{
    auto* splitter = new QSplitter(AOrientation, AParent);
    splitter->setObjectName(AName);
    TControlHelper::HSetStyleLookup(splitter, ALookup);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(AFirst);
    splitter->addWidget(ASecond);
    // AMinSize limits each pane across the splitter's orientation only: height when vertical,
    // width when horizontal.
    for (QWidget* pane : {AFirst, ASecond}) {
        if (AOrientation == Qt::Vertical)
            pane->setMinimumHeight(AMinSize);
        else
            pane->setMinimumWidth(AMinSize);
    }
    // With stretch 1 against 0, size changes of the splitter go to the first pane.
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    // These are only the starting sizes: the first pane at AMinSize and the second at ASecondSize.
    splitter->setSizes({AMinSize, ASecondSize});
    return splitter;
}

TQzMultiView* TStoreScreenHelper::HNewFilterDrawer(QWidget* AScreen, QAbstractButton* AMasterButton)
{
    auto* drawer = new TQzMultiView(AScreen);
    drawer->setObjectName(u"MultiView"_s);
    drawer->SetMode(TSlidingMode::OverlapDetailView);
    drawer->SetMasterButton(AMasterButton);
    drawer->SetPlacement(TPanelPlacement::Right);
    // The constant is an ARGB value, so fromRgba also takes its alpha byte.
    drawer->SetShadowColor(QColor::fromRgba(CDrawerShadowColor));
    drawer->SetShadowOpacity(CDrawerShadowOpacity);
    drawer->SetDrawerWidth(CDrawerWidth);
    drawer->hide();
    TControlHelper::HSetStyleLookup(drawer, u"multi.view.filter"_s);
    return drawer;
}

TFrameBase* TStoreScreenHelper::HAddFrameTab(QTabWidget* ATabs, const QString& AClassName,
                                             TBindSourceDB* ABindSource, int ATopMargin)
{
    const TFrameViewClass frameClass = TFrameBase::GetFrameViewClass(AClassName);
    // An unregistered name returns before any page is made, so ATabs is left unchanged.
    if (frameClass.IsEmpty())
        return nullptr;
    QWidget* page = HNewLayout(AClassName + u"Tab"_s);
    // Only the top margin is set, which places the frame ATopMargin below the tab bar.
    page->layout()->setContentsMargins(0, ATopMargin, 0, 0);
    TFrameBase* frame = TFrameDetail::Create(frameClass, ABindSource, page);
    page->layout()->addWidget(frame);
    QIcon icon;
    // Without a styles module the tab gets an empty icon.
    if (const std::shared_ptr<IDataStyles> styles = TFrameBase::DataStyles())
        icon = styles->GetImageList().Icon(styles->GetImageIndex(frame->GetImageName()));
    // A tab's text marks its shortcut with "&": the title's own "&" is doubled.
    QString title = frame->GetTitle();
    const int index = ATabs->addTab(page, icon, title.replace(u'&', u"&&"_s));
    // HActiveTabFrame reads this data back to find the frame.
    ATabs->tabBar()->setTabData(index, AClassName);
    // The frame is shown only after its page is in the tabs.
    frame->Show();
    return frame;
}

TFrameBase* TStoreScreenHelper::HActiveTabFrame(const QTabWidget* ATabs,
                                                const TDictionaryFrames& AFrames)
{
    // currentIndex is -1 when ATabs has no tabs.
    const int index = ATabs->currentIndex();
    if (index < 0)
        return nullptr;
    const QString key = TQzStringHelper::Trim(ATabs->tabBar()->tabData(index).toString());
    // Blank tab data yields null without consulting AFrames.
    return key.isEmpty() ? nullptr : AFrames.Value(key);
}

bool TStoreScreenHelper::HNamesNoRecord(const TModelArgs& AArgs, const QString& AArgName)
{
    // The result is true if any argument with this key is blank after trimming. With duplicate
    // keys, one blank is enough; with no such key, the result is false.
    return std::any_of(AArgs.cbegin(), AArgs.cend(), [&AArgName](const auto& AArg) {
        return AArg.Key == AArgName && TQzStringHelper::Trim(AArg.Value.toString()).isEmpty();
    });
}

bool TStoreScreenHelper::HIsFlagSet(const TFrameBase* AFrame, quint32 AFlag)
{
    // Tag is an int; casting it to quint32 treats it as a bit set. HSetFlag and HClearFlag cast
    // back the same way.
    return TBitwise::IsFlagSet(quint32(AFrame->Tag()), AFlag);
}

void TStoreScreenHelper::HSetFlag(TFrameBase* AFrame, quint32 AFlag)
{
    AFrame->SetTag(int(TBitwise::SetFlag(quint32(AFrame->Tag()), AFlag)));
}

void TStoreScreenHelper::HClearFlag(TFrameBase* AFrame, quint32 AFlag)
{
    AFrame->SetTag(int(TBitwise::UnSetFlag(quint32(AFrame->Tag()), AFlag)));
}

void TStoreScreenHelper::HDeclareColumns(TLinkGridToDataSource* ALink,
                                         std::span<const TColumnDescription> AColumns,
                                         const char* AContext)
{
    // Each column is appended in table order, so the table's order is the grid's column order.
    for (const TColumnDescription& column : AColumns)
        TLinkGridToDataSourceHelper::HBindGridColumn(ALink, ColumnParams(column, AContext));
}

void TStoreScreenHelper::HAddPropertyRows(TQzKeyVerticalGrid& AGrid,
                                          std::span<const TPropertyRowDescription> ARows,
                                          const char* AContext)
{
    // With no active config, ids are hidden.
    const TConfigItem* config = AppSettings()->GetActiveConfig();
    const bool showIDs = config && config->ShowIDs();
    // BeginUpdate and EndUpdate bracket all the rows, so the grid updates once for the whole
    // table.
    AGrid.BeginUpdate();
    for (const TPropertyRowDescription& row : ARows) {
        // StoreID rows are skipped entirely, not merely hidden, when ids are not shown.
        if ((row.Flags & TPropertyRowDescription::StoreID) && !showIDs)
            continue;
        TQzVerticalGridRow* added = AGrid.AddRow(row.Key, RowParams(row, AContext));
        // A height of 0 or less keeps the grid's default row height.
        if (row.Height > 0)
            added->SetHeight(row.Height);
    }
    AGrid.EndUpdate();
}

void TStoreScreenHelper::HPadColumns(TStyledGrid* AGrid, int APadding)
{
    // Only the columns that exist at call time are padded, so this runs after the columns are
    // declared.
    for (int index = 0; index < AGrid->ColumnCount(); ++index) {
        TColumn* column = AGrid->Columns(index);
        QMarginsF padding = column->Padding();
        // Only left and right change; the top and bottom padding are kept.
        padding.setLeft(APadding);
        padding.setRight(APadding);
        column->SetPadding(padding);
    }
}

void TStoreScreenHelper::HSetColumnResizeHandler(TStyledGrid* AGrid, TLinkGridToDataSource* ALink)
{
    // QPointers let the stored handler detect that the grid or the link has been destroyed.
    const QPointer<TStyledGrid> grid = AGrid;
    const QPointer<TLinkGridToDataSource> link = ALink;
    AGrid->SetModelData(u"on_column_resize"_s,
                        QVariant::fromValue(TStyledGrid::TResizeItemEvent(
                            [grid, link](TColumn& ASender, int& ANewSize) {
                                // The handler does nothing if the link is gone or the resized
                                // column belongs to another grid. Either case leaves ANewSize as
                                // the user dragged it.
                                if (!link || &ASender.Grid() != grid.data())
                                    return;
                                // Columns are matched by index, so the link's columns must follow
                                // the grid's order.
                                TLinkGridToDataSourceColumn* column
                                    = link->Columns(ASender.Index());
                                if (!column)
                                    return;
                                TLinkGridToDataSourceColumnHelper::HWidth(column, float(ANewSize));
                                // Writing ANewSize back makes the grid use the width HWidth
                                // accepted rather than the dragged one.
                                ANewSize = column->Width();
                            })));
}
