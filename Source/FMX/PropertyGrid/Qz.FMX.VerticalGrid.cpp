/*
 * Implements a Qt scroll-area property grid. A content widget holds a stack of row widgets. Each
 * row has a name cell (a caption and an optional detail text), a draggable devider, and an editor
 * space on its right that a row-properties object fills. The grid owns the row list, the selected
 * row, the names column width and an update count. Rows find their grid by walking up their
 * parents and read its width, minimum height, read-only and detail settings from it. Layout runs
 * both ways: LayoutRows places each row and calls its Realign, and a row whose height changes
 * calls RowLayoutChanged. Both loops are bounded by CLayoutPasses and guarded against reentry, and
 * BeginUpdate/EndUpdate defer the grid layout until the outermost EndUpdate. The key grid adds a
 * map from trimmed string keys to rows.
 */
#include "Qz.FMX.VerticalGrid.h"

#include "Qz.Classes.h"
#include "Qz.FMX.Controls.h"
#include "Qz.FMX.Style.Shapes.h"
#include "Qz.FMX.TextMetrics.h"
#include "Qz.FMX.VerticalGrid.Properties.h"
#include "Qz.SysUtils.h"

#include <QtCore/QEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QStyle>
#include <QtWidgets/QStyleOption>

#include <cmath>

namespace {

// The devider reaches this far beyond its line on each side.
constexpr int CDeviderReach = 5;
// Tries to settle a row's height or the rows' layout.
constexpr int CLayoutPasses = 4;

// Compares within an absolute tolerance of 1e-4, so the setters treat 100.00005 and 100 as equal
// and do no work.
bool SameValue(float A_, float AB)
{
    return std::abs(A_ - AB) < 1e-4f;
}

// Starts at the parent, not at the widget itself, and returns the first ancestor castable to T. It
// returns nullptr for a null widget or when no such ancestor exists, so rows see no grid until
// they are parented under its content.
template <class T> T* Ancestor(const QWidget* AWidget)
{
    for (QWidget* w = AWidget ? AWidget->parentWidget() : nullptr; w; w = w->parentWidget()) {
        if (auto* found = qobject_cast<T*>(w))
            return found;
    }
    return nullptr;
}

// Parts are mouse-transparent unless AHitTest is set, so clicks on them fall through to the row;
// the devider is the only part made hit-testable.
QWidget* MakePart(const QString& AName, QWidget* AParent, bool AHitTest = false)
{
    auto* part = new QWidget(AParent);
    part->setObjectName(AName);
    part->setAttribute(Qt::WA_StyledBackground);
    part->setAttribute(Qt::WA_TransparentForMouseEvents, !AHitTest);
    return part;
}

// ARect less AMargins, never of negative size.
QRect Inset(const QRect& ARect, const QMarginsF& AMargins)
{
    // toMargins rounds each side, so a left margin of 7.6 becomes 8; a 100x20 rect with margins
    // (8,0,0,0) becomes x+8 and 92 wide.
    const QMargins m = AMargins.toMargins();
    return {ARect.left() + m.left(), ARect.top() + m.top(),
            qMax(0, ARect.width() - m.left() - m.right()),
            qMax(0, ARect.height() - m.top() - m.bottom())};
}

// Plain text format keeps captions and details from being read as rich text; the label takes no
// mouse input.
QLabel* MakeText(const QString& AName, QWidget* AParent)
{
    auto* text = new QLabel(AParent);
    text->setObjectName(AName);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    text->setTextFormat(Qt::PlainText);
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// TVerticalGridRowParams

TVerticalGridRowParams
TVerticalGridRowParams::Create(TVerticalGridRowPropertiesClass APropertiesClass)
{
    // Only the properties class is set; caption, details, value and read-only keep their member
    // defaults.
    TVerticalGridRowParams params;
    params.FPropertiesClass = APropertiesClass;
    return params;
}

TVerticalGridRowParams TVerticalGridRowParams::Default()
{
    // The default row is an edit row.
    return Create(RowPropertiesClass<TVerticalGridRowEditProperties>());
}

// The lvalue overload returns a reference for chaining on a named object; each rvalue overload
// sets the field and moves the object out, so a chain on a temporary yields a value rather than a
// dangling reference.
TVerticalGridRowParams& TVerticalGridRowParams::SetCaption(const QString& AValue) &
{
    FCaption = AValue;
    return *this;
}

TVerticalGridRowParams TVerticalGridRowParams::SetCaption(const QString& AValue) &&
{
    // Inside an && member *this is an lvalue, so this calls the & overload; the moved result is
    // then returned by value.
    return std::move(SetCaption(AValue));
}

TVerticalGridRowParams& TVerticalGridRowParams::SetDetails(const QString& AValue) &
{
    FDetails = AValue;
    return *this;
}

TVerticalGridRowParams TVerticalGridRowParams::SetDetails(const QString& AValue) &&
{
    return std::move(SetDetails(AValue));
}

TVerticalGridRowParams& TVerticalGridRowParams::SetValue(const QVariant& AValue) &
{
    FValue = AValue;
    return *this;
}

TVerticalGridRowParams TVerticalGridRowParams::SetValue(const QVariant& AValue) &&
{
    return std::move(SetValue(AValue));
}

// Takes no argument: it can only turn read-only on.
TVerticalGridRowParams& TVerticalGridRowParams::SetReadOnly() &
{
    FReadOnly = true;
    return *this;
}

TVerticalGridRowParams TVerticalGridRowParams::SetReadOnly() &&
{
    return std::move(SetReadOnly());
}

// ---------------------------------------------------------------------------
// TVerticalGridSelection

TVerticalGridSelection::TVerticalGridSelection(QWidget* AParent)
    : QWidget(AParent)
    , FNamesSelectionArea(new TStyleShape(QStringLiteral("NamesSelectionArea"), this))
{
    // The overlay takes no mouse input, so clicks reach what lies beneath it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    FNamesSelectionArea->SetAlign(TStyleShape::TShapeAlign::None);
    // Applies the initial colour to both fill and stroke of the names area.
    SetSelectionColor(FSelectionColor);
}

void TVerticalGridSelection::SetSelectionColor(const QColor& AValue)
{
    FSelectionColor = AValue;
    FNamesSelectionArea->SetFill(AValue);
    FNamesSelectionArea->SetStroke(AValue);
}

TCustomVerticalGrid* TVerticalGridSelection::VerticalGrid() const
{
    return Ancestor<TCustomVerticalGrid>(this);
}

void TVerticalGridSelection::UpdateNamesSelectionArea()
{
    const TCustomVerticalGrid* grid = VerticalGrid();
    // The highlight spans only the grid's names column; with no grid ancestor it falls back to the
    // overlay's own width.
    const int width = grid ? qRound(grid->NamesColumnWidth()) : this->width();
    // One pixel is left at the bottom: a 24-high overlay gets a 23-high area, and a height of 0
    // stays 0.
    FNamesSelectionArea->setGeometry(0, 0, width, qMax(0, height() - 1));
    update();
}

bool TVerticalGridSelection::event(QEvent* AEvent)
{
    // The base handling runs first. The area is then re-placed on resize, on reparenting (a new
    // ancestor can mean a new column width) and on polish.
    const bool result = QWidget::event(AEvent);
    switch (AEvent->type()) {
    case QEvent::Resize:
    case QEvent::ParentChange:
    case QEvent::Polish:
        UpdateNamesSelectionArea();
        break;
    default:
        break;
    }
    return result;
}

void TVerticalGridSelection::paintEvent(QPaintEvent* AEvent)
{
    Q_UNUSED(AEvent)
    QPainter painter(this);
    // Only the style shapes are painted; no background is drawn.
    TStyleShape::PaintShapes(*this, painter);
}

// ---------------------------------------------------------------------------
// TQzVerticalGridRow

TQzVerticalGridRow::TQzVerticalGridRow(QWidget* AParent)
    : TStyledWidget(AParent)
{
    // The editor space first, so that the devider, made next, and the editor,
    // made later, lie above it; the devider is raised above the editor.
    FInlineEditorSpace = MakePart(TVerticalGridPartNames::CellInplaceEditorSpace, this);
    FCellName = MakePart(TVerticalGridPartNames::CellName, this);
    // The cell text is a child of the name cell and both labels are children of the cell text, so
    // their geometries are local to the part above them.
    FCellText = MakePart(TVerticalGridPartNames::CellText, FCellName);
    FTextObject = MakeText(QStringLiteral("text"), FCellText);
    FTextObject->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    FDetailText = MakeText(QStringLiteral("detail"), FCellText);
    FDetailText->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // The detail stays hidden until UpdateDetailParts finds the row has details.
    FDetailText->hide();
    // The event filter routes the devider's mouse events to the DeviderMouse methods.
    FDevider = MakePart(TVerticalGridPartNames::Devider, this, true);
    FDevider->installEventFilter(this);

    // The name cell is indented 8 px; the cell text gets 4 px top and bottom and 6 px right.
    TControlHelper::HSetMargins(FCellName, QMarginsF(8, 0, 0, 0));
    TControlHelper::HSetMargins(FCellText, QMarginsF(0, 4, 6, 4));
    for (QWidget* part :
         {FInlineEditorSpace, FCellName, FCellText, static_cast<QWidget*>(FTextObject),
          static_cast<QWidget*>(FDetailText), FDevider})
        AddStylePart(part);
    // A default size until the grid lays the row out.
    resize(CDefaultWidth, CDefaultHeight);
}

TQzVerticalGridRow::~TQzVerticalGridRow()
{
    TComponentHelper::HDestroying(this);
    // The grid forgets the row while it is whole.
    if (TCustomVerticalGrid* grid = Grid())
        grid->RowDestroyed(this);
    // The properties object is released here, while the row's part widgets still exist.
    FRowProperties.reset();
}

TCustomVerticalGrid* TQzVerticalGridRow::Grid() const
{
    return Ancestor<TCustomVerticalGrid>(this);
}

// No equality check: each call rebuilds the caption label and realigns.
void TQzVerticalGridRow::SetText(const QString& AValue)
{
    FText = AValue;
    UpdateTextPart();
    Realign();
}

void TQzVerticalGridRow::SetDetail(const QString& AValue)
{
    FDetail = AValue;
    // The label's text is set directly; whether it shows is decided by UpdateDetailParts through
    // HasDetails.
    FDetailText->setText(AValue);
    UpdateDetailParts();
    Realign();
}

void TQzVerticalGridRow::SetIsRequired(bool AValue)
{
    FIsRequired = AValue;
    UpdateTextPart();
    Realign();
}

void TQzVerticalGridRow::SetIsReadOnly(bool AValue)
{
    if (AValue == FIsReadOnly)
        return;
    FIsReadOnly = AValue;
    UpdateReadOnly();
}

void TQzVerticalGridRow::SetSelectable(bool AValue)
{
    // Making a selected row unselectable clears the grid's selection; making a row selectable
    // never selects it.
    FSelectable = AValue;
    TCustomVerticalGrid* grid = Grid();
    if (!AValue && grid && grid->Selected() == this)
        grid->SetSelected(nullptr);
}

bool TQzVerticalGridRow::IsHeading() const
{
    // A heading is a row whose properties have no inline editor; a row without properties is not a
    // heading.
    return FRowProperties && !FRowProperties->InlineEditor();
}

void TQzVerticalGridRow::ReInit(const QVariant& AValue)
{
    if (!FRowProperties) {
        // Captured before the properties exist, so this is always false here.
        const bool heading = IsHeading();
        // The grid's OnGetRowProperties is tried first; the row's properties class is the
        // fallback. Properties are made only once, and later calls just apply values.
        FRowProperties = DoGetRowProperties();
        if (!FRowProperties && FRowPropertiesClass)
            FRowProperties = FRowPropertiesClass(*this);
        // The sheet selects a heading by the property: a row styled before
        // it had its properties is styled again.
        if (IsHeading() != heading && StyleState() == TStyleState::Applied)
            NeedStyleLookup();
    }
    // Headings ignore the value.
    if (FRowProperties && FRowProperties->InlineEditor())
        FRowProperties->ApplyValue(AValue);

    TCustomVerticalGrid* grid = Grid();
    // The grid's default style can be replaced by the handler. After trimming, it is applied only
    // if non-empty and different ignoring case; " Heading " against "heading" changes nothing.
    // Otherwise a style that was never applied is applied now.
    QString lookup = grid ? grid->DefaultItemStyle() : QString();
    if (grid && grid->OnNeedItemStyleLookup)
        grid->OnNeedItemStyleLookup(this, lookup);
    lookup = TQzStringHelper::Trim(lookup);
    if (!lookup.isEmpty() && lookup.compare(StyleLookup(), Qt::CaseInsensitive) != 0)
        SetStyleLookup(lookup);
    else if (StyleState() == TStyleState::Unapplied)
        ApplyStyleLookup();
    Realign();
}

QWidget* TQzVerticalGridRow::GetInlineEditor() const
{
    return FRowProperties ? FRowProperties->InlineEditor() : nullptr;
}

QVariant TQzVerticalGridRow::GetValue() const
{
    // An empty QVariant when the row has no properties.
    return FRowProperties ? FRowProperties->GetValue() : QVariant();
}

std::unique_ptr<TVerticalGridRowProperties> TQzVerticalGridRow::DoGetRowProperties()
{
    // Stays null unless the handler fills it, which makes ReInit fall back to the properties
    // class.
    std::unique_ptr<TVerticalGridRowProperties> properties;
    TCustomVerticalGrid* grid = Grid();
    if (grid && grid->OnGetRowProperties)
        grid->OnGetRowProperties(grid, this, properties);
    return properties;
}

void TQzVerticalGridRow::DoConfigRowControl()
{
    TCustomVerticalGrid* grid = Grid();
    // Runs only with properties present; the editor passed may be null for a heading.
    if (grid && grid->OnConfigRowControl && FRowProperties)
        grid->OnConfigRowControl(grid, this, GetInlineEditor());
}

void TQzVerticalGridRow::UpdateReadOnly()
{
    if (!FRowProperties)
        return;
    // The grid's read-only state overrides the row's. A read-only row is also unselectable, which
    // clears the selection if the row held it.
    const bool readOnly = IsRowReadOnly();
    SetSelectable(!readOnly);
    FRowProperties->SetEditorEnabled(!readOnly);
}

bool TQzVerticalGridRow::IsRowReadOnly() const
{
    const TCustomVerticalGrid* grid = Grid();
    return FIsReadOnly || (grid && grid->IsReadOnly());
}

bool TQzVerticalGridRow::HasDetails() const
{
    const TCustomVerticalGrid* grid = Grid();
    // Needs a grid with ShowDetails, a detail label and non-blank detail text; whitespace-only
    // detail counts as none, and a row without a grid has none.
    return grid && grid->ShowDetails() && FDetailText && !TQzStringHelper::Trim(FDetail).isEmpty();
}

bool TQzVerticalGridRow::IsRowAutoHeight() const
{
    const TCustomVerticalGrid* grid = Grid();
    return grid && grid->RowAutoHeight();
}

float TQzVerticalGridRow::NamesColumnWidth() const
{
    const TCustomVerticalGrid* grid = Grid();
    return grid ? grid->NamesColumnWidth() : TCustomVerticalGrid::CDefaultNamesColumnWidth;
}

float TQzVerticalGridRow::RowMinHeight() const
{
    const TCustomVerticalGrid* grid = Grid();
    return grid ? grid->RowMinHeight() : 0;
}

// Only auto-height rows with details are measured. Other rows only grow to the minimum: height 20
// with minimum 24 becomes 24, while height 30 stays 30.
void TQzVerticalGridRow::RecalcHeight()
{
    float wanted = 0;
    if (IsRowAutoHeight() && HasDetails())
        wanted = CalcAutoSize();
    else
        wanted = qMax<float>(height(), RowMinHeight());
    // Rounded up; a result of 0 or the current height leaves the row alone.
    const int value = int(std::ceil(wanted));
    if (value > 0 && value != height())
        SetHeight(value);
}

float TQzVerticalGridRow::CalcAutoSize()
{
    // While measuring is switched off or a label is being destroyed, the current height is
    // returned and nothing moves.
    if (!FCalcAutoSize || TComponentHelper::HIsDestroyingState(FTextObject)
        || TComponentHelper::HIsDestroyingState(FDetailText))
        return float(height());
    const float captionHeight = float(TTextHelper::HCalcAutoSize(FTextObject).height());
    const float detailHeight = float(TTextHelper::HCalcAutoSize(FDetailText).height());
    const QMarginsF cellMargins = TControlHelper::HGetMargins(FCellText);
    float total = captionHeight + detailHeight + float(cellMargins.top() + cellMargins.bottom());
    // The row never shrinks below its current height or the grid minimum. For example, caption 16
    // + detail 30 + margins 4+4 = 54; a current height of 40 gives 54, as does a minimum of 24.
    total = std::ceil(qMax<float>(total, height()));
    total = qMax(total, RowMinHeight());

    // Caption and detail sit as a centred block.
    const float spare = total - captionHeight - detailHeight - float(cellMargins.top());
    const int half = int(std::floor(spare / 2));
    const QMarginsF captionMargins = TControlHelper::HGetMargins(FTextObject);
    const QMarginsF detailMargins = TControlHelper::HGetMargins(FDetailText);
    // Label heights without their own margins; the detail starts below the caption plus the
    // caption's bottom and the detail's top margins.
    const int captionText = qRound(captionHeight - captionMargins.top() - captionMargins.bottom());
    const int detailText = qRound(detailHeight - detailMargins.top() - detailMargins.bottom());
    FTextObject->setGeometry(FTextObject->x(), half, FTextObject->width(), captionText);
    FDetailText->setGeometry(FDetailText->x(),
                             half + captionText
                                 + qRound(captionMargins.bottom() + detailMargins.top()),
                             FDetailText->width(), detailText);
    return total;
}

float TQzVerticalGridRow::ClampNamesWidth(float AX) const
{
    const TCustomVerticalGrid* grid = Grid();
    const float minimum = grid ? float(grid->NamesColumnMinWidth()) : 0;
    // Clamps between the grid's minimum and CNamesColumnMaxShare of the row width; with a minimum
    // of 50, a pointer at x 20 gives 50.
    return qMax(minimum, qMin(AX, TCustomVerticalGrid::CNamesColumnMaxShare * float(width())));
}

// Inside Realign only another pass is flagged, which avoids recursion; the grid is told of the
// change in either case.
void TQzVerticalGridRow::SetHeight(int AValue)
{
    if (AValue == height())
        return;
    resize(width(), AValue);
    if (FRealigning)
        FRealignAgain = true;
    else
        Realign();
    if (TCustomVerticalGrid* grid = Grid())
        grid->RowLayoutChanged();
}

// Reentrant calls only flag another pass. PlaceParts and RecalcHeight repeat while a pass changed
// the height, for at most CLayoutPasses passes, and may stop unsettled.
void TQzVerticalGridRow::Realign()
{
    if (FRealigning) {
        FRealignAgain = true;
        return;
    }
    FRealigning = true;
    for (int pass = 0; pass < CLayoutPasses; ++pass) {
        FRealignAgain = false;
        PlaceParts();
        RecalcHeight();
        if (!FRealignAgain)
            break;
    }
    FRealigning = false;
}

void TQzVerticalGridRow::PlaceParts()
{
    const int names = qRound(NamesColumnWidth());
    const int rowHeight = height();

    const QMarginsF nameMargins = TControlHelper::HGetMargins(FCellName);
    // The right margin is not subtracted: with names 150 and left margin 8 the cell is at x 8 and
    // 142 wide.
    const QRect nameRect(qRound(nameMargins.left()), qRound(nameMargins.top()),
                         qMax(0, names - qRound(nameMargins.left())),
                         qMax(0, rowHeight - qRound(nameMargins.top() + nameMargins.bottom())));
    FCellName->setGeometry(nameRect);

    // In name-cell coordinates: a 142xH cell less (0,4,6,4) gives a cell text 136 wide and H-8
    // high.
    FCellText->setGeometry(
        Inset(QRect(QPoint(0, 0), nameRect.size()), TControlHelper::HGetMargins(FCellText)));

    const QMarginsF captionMargins = TControlHelper::HGetMargins(FTextObject);
    const QMarginsF detailMargins = TControlHelper::HGetMargins(FDetailText);
    const int cellWidth = FCellText->width();
    const int cellHeight = FCellText->height();
    const int captionWidth
        = qMax(0, cellWidth - qRound(captionMargins.left() + captionMargins.right()));
    const int detailWidth
        = qMax(0, cellWidth - qRound(detailMargins.left() + detailMargins.right()));
    // Here only x and width are set; CalcAutoSize then sets the vertical positions.
    if (HasDetails() && IsRowAutoHeight()) {
        // Widths first: CalcAutoSize measures the texts at them.
        FTextObject->setGeometry(qRound(captionMargins.left()), FTextObject->y(), captionWidth,
                                 FTextObject->height());
        FDetailText->setGeometry(qRound(detailMargins.left()), FDetailText->y(), detailWidth,
                                 FDetailText->height());
        CalcAutoSize();
    } else {
        // Without auto height the detail is pinned to the cell's bottom at its size hint, and the
        // caption fills the space above it.
        int captionBottom = cellHeight;
        if (!FDetailText->isHidden()) {
            const int detailHeight = FDetailText->sizeHint().height();
            FDetailText->setGeometry(qRound(detailMargins.left()),
                                     cellHeight - qRound(detailMargins.bottom()) - detailHeight,
                                     detailWidth, detailHeight);
            captionBottom = FDetailText->y() - qRound(detailMargins.top());
        }
        FTextObject->setGeometry(
            qRound(captionMargins.left()), qRound(captionMargins.top()), captionWidth,
            qMax(0, captionBottom - qRound(captionMargins.top() + captionMargins.bottom())));
    }

    // The devider is 11 px wide, centred on the column line: names 150 gives x 145 to 155.
    FDevider->setGeometry(names - CDeviderReach, 0, 2 * CDeviderReach + 1, rowHeight);
    // The editor space starts one pixel right of the column line and is inset by its own margins.
    FInlineEditorSpace->setGeometry(
        Inset(QRect(names + 1, 0, qMax(0, width() - names - 1), rowHeight),
              TControlHelper::HGetMargins(FInlineEditorSpace)));
    if (FRowProperties)
        FRowProperties->PlaceInlineEditor(FInlineEditorSpace);
    FDevider->raise();
}

void TQzVerticalGridRow::UpdateTextPart()
{
    // Required rows show " *" after the caption; FText itself keeps the plain caption.
    FTextObject->setText(FIsRequired ? FText + QStringLiteral(" *") : FText);
}

void TQzVerticalGridRow::UpdateDetailParts()
{
    const bool details = HasDetails();
    // Both labels wrap only when details show and rows have auto height.
    const bool wraps = details && IsRowAutoHeight();
    FDetailText->setVisible(details);
    FDetailText->setWordWrap(wraps);
    FTextObject->setWordWrap(wraps);
}

void TQzVerticalGridRow::ApplyStyle()
{
    // Measuring stays off while the detail parts change, and is back on for the Realign that
    // follows.
    FCalcAutoSize = false;
    UpdateDetailParts();
    FCalcAutoSize = true;
    Realign();
}

void TQzVerticalGridRow::DeviderMouseDown()
{
    if (!Grid())
        return;
    // Capturing lets moves that leave the devider still reach the row's mouseMoveEvent.
    TControlHelper::HCapture(this);
    setCursor(Qt::SizeHorCursor);
}

void TQzVerticalGridRow::DeviderMouseMove(float AX)
{
    TCustomVerticalGrid* grid = Grid();
    if (!grid || !TControlHelper::HIsCaptured(this))
        return;
    // Marks that a drag happened, so the release sets the width; a press and release without a
    // move leaves the width alone.
    FResizeNamesColumn = true;
    const float wanted = ClampNamesWidth(AX);
    // A jump (the pointer left the window and came back elsewhere) is not
    // followed; the release puts the column where the pointer is.
    if (std::abs(wanted - grid->NamesColumnWidth()) < TCustomVerticalGrid::CNamesColumnDragStep)
        grid->SetNamesColumnWidth(wanted);
}

void TQzVerticalGridRow::DeviderMouseUp(float AX)
{
    if (FResizeNamesColumn) {
        FResizeNamesColumn = false;
        if (TCustomVerticalGrid* grid = Grid())
            grid->SetNamesColumnWidth(ClampNamesWidth(AX));
    }
    // Capture and cursor are released on every release, dragged or not.
    TControlHelper::HSetCaptured(this, false);
    unsetCursor();
}

bool TQzVerticalGridRow::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AWatched != FDevider)
        return QWidget::eventFilter(AWatched, AEvent);
    switch (AEvent->type()) {
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(AEvent)->button() == Qt::LeftButton)
            DeviderMouseDown();
        // The press is consumed for any button, so it never reaches the row and a devider click
        // does not select the row.
        return true;
    case QEvent::MouseMove:
        // Only while the row has not taken the mouse; then it hears it itself.
        DeviderMouseMove(
            float(FDevider->mapTo(this, static_cast<QMouseEvent*>(AEvent)->position()).x()));
        return true;
    case QEvent::MouseButtonRelease:
        DeviderMouseUp(
            float(FDevider->mapTo(this, static_cast<QMouseEvent*>(AEvent)->position()).x()));
        return true;
    default:
        return QWidget::eventFilter(AWatched, AEvent);
    }
}

void TQzVerticalGridRow::paintEvent(QPaintEvent* AEvent)
{
    Q_UNUSED(AEvent)
    QPainter painter(this);
    QStyleOption option;
    option.initFrom(this);
    // The style sheet background is drawn through PE_Widget, then the style shapes over it.
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    PaintStyleShapes(painter);
}

void TQzVerticalGridRow::resizeEvent(QResizeEvent* AEvent)
{
    QWidget::resizeEvent(AEvent);
    Realign();
}

void TQzVerticalGridRow::mousePressEvent(QMouseEvent* AEvent)
{
    if (AEvent->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(AEvent);
        return;
    }
    // A click on the row (not on its editor) selects it, where it may be.
    if (TCustomVerticalGrid* grid = Grid())
        grid->SetSelected(this);
    // Accepted so the click does not propagate to the content.
    AEvent->accept();
}

void TQzVerticalGridRow::mouseMoveEvent(QMouseEvent* AEvent)
{
    // Ignored unless the row holds the capture, so plain hovering does nothing.
    DeviderMouseMove(float(AEvent->position().x()));
    QWidget::mouseMoveEvent(AEvent);
}

void TQzVerticalGridRow::mouseReleaseEvent(QMouseEvent* AEvent)
{
    if (TControlHelper::HIsCaptured(this) || FResizeNamesColumn)
        DeviderMouseUp(float(AEvent->position().x()));
    // Only a left release is accepted; other releases propagate.
    AEvent->setAccepted(AEvent->button() == Qt::LeftButton);
}

// ---------------------------------------------------------------------------
// TCustomVerticalGrid

TCustomVerticalGrid::TCustomVerticalGrid(QWidget* AParent)
    : TStyledWidget(AParent)
    , FContent(new QWidget)
    , FNamesBackground(MakePart(TVerticalGridPartNames::NamesBackground, FContent))
    , FSelection(new TVerticalGridSelection(FContent))
{
    // The content has no parent until setWidget takes it into the viewport.
    FContent->setObjectName(QStringLiteral("content"));
    FContent->setAttribute(Qt::WA_StyledBackground);
    FSelection->setObjectName(QStringLiteral("selection"));
    FSelection->hide();
    AddStylePart(FNamesBackground);
    AddStylePart(FSelection);

    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not resizable: LayoutRows sizes the content itself to the viewport width and the rows' total
    // height.
    setWidgetResizable(false);
    setWidget(FContent);
    // Focus moving into a row, such as into its editor, selects that row.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* AOld, QWidget* ANow) {
        Q_UNUSED(AOld)
        FocusChanged(ANow);
    });
    LayoutRows();
}

TCustomVerticalGrid::~TCustomVerticalGrid()
{
    TComponentHelper::HDestroying(this);
    // Disconnected first, so focus changes during teardown never reach a grid being destroyed.
    disconnect(qApp, nullptr, this, nullptr);
    // DestroyRows sets FDestroying, so the row notifications during deletion trigger no layout.
    DestroyRows();
}

TQzVerticalGridRow* TCustomVerticalGrid::AddRow(const TVerticalGridRowParams& AParams)
{
    // A row needs a caption or details; with both empty nothing is made.
    if (AParams.FCaption.isEmpty() && AParams.FDetails.isEmpty())
        return nullptr;
    const TVerticalGridRowClass rowClass = GetRowClass();
    if (!rowClass)
        return nullptr;

    // Each setter below realigns the row, and the layouts it asks for are deferred until
    // EndUpdate.
    BeginUpdate();
    TQzVerticalGridRow* row = rowClass();
    // Parenting before the setters lets Grid() work in ReInit and the other setters.
    row->setParent(FContent);
    FRowList.append(row);
    // This and the row destructor both report the row; the later report finds nothing to remove
    // and returns.
    connect(row, &QObject::destroyed, this, [this](QObject* ARow) { RowDestroyed(ARow); });
    // Starts at least as tall as both the grid minimum and the default height, rounded up.
    row->resize(TQzVerticalGridRow::CDefaultWidth,
                int(std::ceil(qMax<float>(FRowMinHeight, TQzVerticalGridRow::CDefaultHeight))));
    row->SetText(AParams.FCaption);
    row->SetDetail(AParams.FDetails);
    row->SetRowPropertiesClass(AParams.FPropertiesClass);
    row->ReInit(AParams.FValue);
    // Read-only is set after ReInit because UpdateReadOnly does nothing without properties.
    row->SetIsReadOnly(AParams.FReadOnly);
    row->show();
    FLayoutPending = true;
    EndUpdate();
    return row;
}

TQzVerticalGridRow* TCustomVerticalGrid::AddRow(const QString& ACaption, const QString& ADetail,
                                                const QVariant& AValue,
                                                TVerticalGridRowPropertiesClass ARowPropertiesClass)
{
    // Chaining on a temporary uses the && setters.
    return AddRow(TVerticalGridRowParams::Create(ARowPropertiesClass)
                      .SetCaption(ACaption)
                      .SetDetails(ADetail)
                      .SetValue(AValue));
}

TVerticalGridRowClass TCustomVerticalGrid::GetRowClass() const
{
    return []() -> TQzVerticalGridRow* {
        return new TQzVerticalGridRow;
    };
}

TQzVerticalGridRow* TCustomVerticalGrid::Row(int AIndex) const
{
    // Out of range gives nullptr, so SetItemIndex(-1) clears the selection.
    return AIndex >= 0 && AIndex < FRowList.size() ? FRowList.at(AIndex) : nullptr;
}

void TCustomVerticalGrid::Clear()
{
    BeginUpdate();
    // A copy, since each deletion removes the row from FRowList through RowDestroyed.
    const QList<TQzVerticalGridRow*> rows = FRowList;
    qDeleteAll(rows);
    EndUpdate();
}

void TCustomVerticalGrid::DestroyRows()
{
    // No update bracket here: FDestroying alone stops all later layouts.
    FDestroying = true;
    const QList<TQzVerticalGridRow*> rows = FRowList;
    qDeleteAll(rows);
}

void TCustomVerticalGrid::SetSelected(TQzVerticalGridRow* ARow)
{
    // Null is always accepted and clears the selection; an unselectable row or one not in this
    // grid leaves the selection unchanged.
    if (ARow && (!ARow->Selectable() || !FRowList.contains(ARow)))
        return;
    FSelected = ARow;
    PlaceSelection();
}

int TCustomVerticalGrid::ItemIndex() const
{
    return FSelected ? int(FRowList.indexOf(FSelected.data())) : -1;
}

void TCustomVerticalGrid::SetItemIndex(int AIndex)
{
    SetSelected(Row(AIndex));
}

void TCustomVerticalGrid::BeginUpdate()
{
    ++FUpdateCount;
}

void TCustomVerticalGrid::EndUpdate()
{
    // An EndUpdate at count 0 is ignored; layout runs only when the outermost bracket closes with
    // work pending.
    if (FUpdateCount > 0 && --FUpdateCount == 0 && FLayoutPending)
        LayoutRows();
}

void TCustomVerticalGrid::SetIsReadOnly(bool AValue)
{
    if (AValue == FIsReadOnly)
        return;
    FIsReadOnly = AValue;
    // Each row recomputes its state, and a row turning read-only loses the selection.
    for (TQzVerticalGridRow* row : std::as_const(FRowList))
        row->UpdateReadOnly();
}

void TCustomVerticalGrid::SetShowDetails(bool AValue)
{
    if (AValue == FShowDetails)
        return;
    FShowDetails = AValue;
    // Each row re-applies its style, since whether it has details depends on ShowDetails.
    RestyleRows();
}

void TCustomVerticalGrid::SetRowAutoHeight(bool AValue)
{
    if (AValue == FRowAutoHeight)
        return;
    FRowAutoHeight = AValue;
    BeginUpdate();
    RestyleRows();
    // Auto-height rows are realigned to re-measure under the new setting.
    RecalcRowAutoHeight();
    FLayoutPending = true;
    EndUpdate();
}

void TCustomVerticalGrid::SetRowMinHeight(float AValue)
{
    if (SameValue(AValue, FRowMinHeight))
        return;
    FRowMinHeight = AValue;
    BeginUpdate();
    for (TQzVerticalGridRow* row : std::as_const(FRowList))
        row->RecalcHeight();
    FLayoutPending = true;
    EndUpdate();
}

void TCustomVerticalGrid::SetNamesColumnMinWidth(int AValue)
{
    if (AValue == FNamesColumnMinWidth)
        return;
    FNamesColumnMinWidth = AValue;
    // Raising the minimum above the stored width raises the width; lowering it leaves the width as
    // it is.
    if (float(AValue) > FNamesColumnWidth)
        SetNamesColumnWidth(float(AValue));
}

float TCustomVerticalGrid::NamesColumnWidth() const
{
    // The getter never reports less than the minimum, even when the stored width is less.
    return qMax(FNamesColumnWidth, float(FNamesColumnMinWidth));
}

void TCustomVerticalGrid::SetNamesColumnWidth(float AValue)
{
    if (SameValue(AValue, FNamesColumnWidth))
        return;
    // Clamped up to the minimum only. With minimum 80 and stored 80, setting 50 stores 80 again
    // but still schedules a layout.
    FNamesColumnWidth = qMax(AValue, float(FNamesColumnMinWidth));
    BeginUpdate();
    // Auto-height rows re-wrap at the new width.
    RecalcRowAutoHeight();
    FLayoutPending = true;
    EndUpdate();
}

void TCustomVerticalGrid::SetAutoHeigth(bool AValue)
{
    if (AValue == FAutoHeigth)
        return;
    FAutoHeigth = AValue;
    // Turning auto height off lifts the fixed height; turning it on lets LayoutRows pin the
    // minimum and maximum heights to the content.
    if (!AValue) {
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
    LayoutRows();
}

// Visible rows with margins, plus one pixel between neighbours, content margins, the frame on both
// sides and the grid's own margins; three 24-high rows give 72 + 2 = 74 before margins.
int TCustomVerticalGrid::CalcContentHeight() const
{
    int height = 0;
    int visible = 0;
    for (const TQzVerticalGridRow* row : FRowList) {
        if (row->isHidden())
            continue;
        height += qRound(TControlHelper::HGetHeightWithMargins(row));
        ++visible;
    }
    if (visible > 1)
        height += visible - 1;
    const QMargins content = FContent->contentsMargins();
    height += content.top() + content.bottom() + 2 * frameWidth();
    height += qRound(TControlHelper::HGetMarginsHeight(this));
    return height;
}

void TCustomVerticalGrid::RowLayoutChanged()
{
    if (FDestroying)
        return;
    // While updating or laying out, only a pending flag is set, which EndUpdate or the running
    // layout loop picks up.
    if (FUpdateCount > 0 || FLayingOut) {
        FLayoutPending = true;
        return;
    }
    LayoutRows();
}

void TCustomVerticalGrid::RecalcRowAutoHeight()
{
    // Only auto-height rows can change with the column width.
    if (!FRowAutoHeight)
        return;
    for (TQzVerticalGridRow* row : std::as_const(FRowList))
        row->Realign();
}

void TCustomVerticalGrid::RestyleRows()
{
    BeginUpdate();
    for (TQzVerticalGridRow* row : std::as_const(FRowList))
        row->ApplyStyleLookup();
    FLayoutPending = true;
    EndUpdate();
}

void TCustomVerticalGrid::LayoutRows()
{
    // Places the visible rows top to bottom at the viewport width, sizes the content, names
    // background and selection, then repeats for up to CLayoutPasses passes while any of that
    // asked for another layout.
    if (FDestroying)
        return;
    if (FUpdateCount > 0 || FLayingOut) {
        FLayoutPending = true;
        return;
    }
    FLayingOut = true;
    const QMargins content = FContent->contentsMargins();
    // A row that changes its height, or a grid that follows its rows, asks
    // for another pass.
    for (int pass = 0; pass < CLayoutPasses; ++pass) {
        FLayoutPending = false;
        // Read on each pass, since fixing the grid height can change the viewport.
        const int width = viewport()->width();
        int y = content.top();
        bool first = true;
        for (TQzVerticalGridRow* row : std::as_const(FRowList)) {
            if (row->isHidden())
                continue;
            // One pixel between visible rows, as CalcContentHeight counts them.
            if (!first)
                ++y;
            first = false;
            const QMarginsF margins = TControlHelper::HGetMargins(row);
            y += qRound(margins.top());
            const int left = content.left() + qRound(margins.left());
            row->setGeometry(left, y,
                             qMax(0, width - left - content.right() - qRound(margins.right())),
                             row->height());
            // A row whose height changes here reports back through RowLayoutChanged, which only
            // flags another pass.
            row->Realign();
            y += row->height() + qRound(margins.bottom());
        }
        // The content ends at the last row's bottom plus the bottom margin.
        FContent->resize(width, y + content.bottom());
        FNamesBackground->setGeometry(0, 0, qRound(NamesColumnWidth()), FContent->height());
        // Lowered so the names background lies beneath the rows and the selection.
        FNamesBackground->lower();
        PlaceSelection();
        if (FAutoHeigth) {
            const int height = CalcContentHeight();
            // Fixing the height can resize the viewport, and the resulting LayoutRows call during
            // this loop just flags another pass.
            setMinimumHeight(height);
            setMaximumHeight(height);
        }
        if (!FLayoutPending)
            break;
    }
    FLayingOut = false;
}

void TCustomVerticalGrid::PlaceSelection()
{
    const TQzVerticalGridRow* row = FSelected;
    // With no selected row or a hidden one, the overlay is hidden.
    if (!row || row->isHidden()) {
        FSelection->hide();
        return;
    }
    FSelection->setGeometry(row->x(), row->y(), qRound(FNamesColumnWidth), row->height());
    FSelection->UpdateNamesSelectionArea();
    // The list is non-empty here, as the selected row is always in it; stacking under the first
    // row puts the overlay beneath the rows.
    FSelection->stackUnder(FRowList.constFirst());
    FSelection->show();
}

void TCustomVerticalGrid::RowDestroyed(QObject* ARow)
{
    // The row is past its own destructor: compare it as the QObject it still
    // is, never cast it back.
    const auto isRow = [ARow](const QObject* ARowInList) {
        return ARowInList == ARow;
    };
    // Nothing removed means a row not in this list or one reported already.
    if (FRowList.removeIf(isRow) == 0)
        return;
    if (FSelected.data() == ARow)
        FSelected = nullptr;
    RowLayoutChanged();
}

void TCustomVerticalGrid::FocusChanged(QWidget* ANow)
{
    // The nearest row above the focused widget decides: a row of another grid, or an unselectable
    // row, ends the search without selecting.
    for (QWidget* w = ANow; w; w = w->parentWidget()) {
        if (auto* row = qobject_cast<TQzVerticalGridRow*>(w)) {
            if (FRowList.contains(row) && row->Selectable())
                SetSelected(row);
            return;
        }
    }
}

bool TCustomVerticalGrid::viewportEvent(QEvent* AEvent)
{
    const bool result = QScrollArea::viewportEvent(AEvent);
    // A resized viewport means a new width for every row.
    if (AEvent->type() == QEvent::Resize)
        LayoutRows();
    return result;
}

void TCustomVerticalGrid::ApplyStyle()
{
    LayoutRows();
}

// ---------------------------------------------------------------------------
// TQzVerticalGrid

TQzVerticalGrid::TQzVerticalGrid(QWidget* AParent)
    : TCustomVerticalGrid(AParent)
{
}

// ---------------------------------------------------------------------------
// TCustomKeyVerticalGrid

TCustomKeyVerticalGrid::TCustomKeyVerticalGrid(QWidget* AParent)
    : TCustomVerticalGrid(AParent)
{
}

TCustomKeyVerticalGrid::~TCustomKeyVerticalGrid()
{
    // The rows drop their keys as they go, while the keys are still here.
    DestroyRows();
}

TQzVerticalGridRow* TCustomKeyVerticalGrid::AddRow(const QString& AKey,
                                                   const TVerticalGridRowParams& AParams)
{
    // Keys are trimmed; a blank or duplicate key makes no row.
    const QString key = TQzStringHelper::Trim(AKey);
    if (key.isEmpty() || FRows.contains(key))
        return nullptr;
    BeginUpdate();
    // The base call returns nullptr when caption and details are both empty; no key is stored
    // then.
    TQzVerticalGridRow* row = TCustomVerticalGrid::AddRow(AParams);
    if (row) {
        FRows.insert(key, row);
        row->SetTagString(key);
        // The key is removed only while it still maps to this same row.
        connect(row, &QObject::destroyed, this, [this, key, row] {
            // Only the pointer is compared: the row is gone.
            if (FRows.value(key) == row)
                FRows.remove(key);
        });
    }
    EndUpdate();
    return row;
}

void TCustomKeyVerticalGrid::RemoveRow(const QString& ARowKey)
{
    // take removes the key before the delete; for an unknown key take yields null and the delete
    // does nothing.
    delete FRows.take(ARowKey);
}

TQzVerticalGridRow* TCustomKeyVerticalGrid::GetRow(const QString& ARowKey) const
{
    return FRows.value(ARowKey);
}

QVariant TCustomKeyVerticalGrid::GetRowValue(const QString& ARowKey) const
{
    const TQzVerticalGridRow* row = GetRow(ARowKey);
    // An empty QVariant for an unknown key or a row without properties.
    return row && row->Properties() ? row->GetValue() : QVariant();
}

void TCustomKeyVerticalGrid::SetRowValue(const QString& ARowKey, const QVariant& AValue)
{
    // Unknown keys are ignored. The existing properties are kept and only the value and style are
    // re-applied.
    if (TQzVerticalGridRow* row = GetRow(ARowKey))
        row->ReInit(AValue);
}

QString TCustomKeyVerticalGrid::GetDefaultStyleLookupName() const
{
    return QStringLiteral("qzverticalgridstyle");
}

// ---------------------------------------------------------------------------
// TQzKeyVerticalGrid

TQzKeyVerticalGrid::TQzKeyVerticalGrid(QWidget* AParent)
    : TCustomKeyVerticalGrid(AParent)
{
}
