/*
 * Implements the style shapes and brushes. Every shape setter stores its value and calls Touch,
 * which repaints the parent and emits Changed; setters for enum properties first pass the value
 * through IsKnown and drop an unknown one. Paint works out whether a stroke and a fill apply,
 * shrinks the rectangle by half the stroke and draws the chosen shape. PaintShapes is how a host
 * paints its shape children. TStyleBrush::Find makes a short-lived brush so that the sheet's rules
 * can give it a colour, then reads that colour.
 */
#include "Qz.FMX.Style.Shapes.h"

#include <QtCore/QMetaEnum>
#include <QtGui/QPainter>
#include <QtGui/QPainterPath>

#include <memory>

namespace {

// The sheet reads a bare word such as none or solid as one of its own
// keywords, which arrives here as a number outside the enumeration; enum
// values are written in quotes there ("None").
template <class E> bool IsKnown(E AValue)
{
    // valueToKey gives null for a number that no enumerator declares, so only declared values
    // pass.
    if (QMetaEnum::fromType<E>().valueToKey(int(AValue)))
        return true;
    qWarning("TStyleShape: %s %d is no value; write it in quotes in the style sheet",
             QMetaEnum::fromType<E>().name(), int(AValue));
    return false;
}

} // namespace

TStyleShape::TStyleShape(const QString& AName, QWidget* AParent, TShapeKind AShape)
    : QWidget(AParent)
    , FShape(AShape)
{
    setObjectName(AName);
    // The shape is never drawn as a widget; its parent paints it through Paint, so it stays hidden
    // and lets clicks through to the parent.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void TStyleShape::SetShape(TShapeKind AValue)
{
    // A rejected value keeps the previous shape, and Changed is not emitted.
    if (!IsKnown(AValue))
        return;
    FShape = AValue;
    Touch();
}

void TStyleShape::SetAlign(TShapeAlign AValue)
{
    if (!IsKnown(AValue))
        return;
    FAlign = AValue;
    Touch();
}

void TStyleShape::SetMargins(const QMarginsF& AValue)
{
    FMargins = AValue;
    Touch();
}

void TStyleShape::SetFill(const QColor& AValue)
{
    FFill = AValue;
    Touch();
}

void TStyleShape::SetFillKind(TBrushKind AValue)
{
    if (!IsKnown(AValue))
        return;
    FFillKind = AValue;
    Touch();
}

void TStyleShape::SetStroke(const QColor& AValue)
{
    FStroke = AValue;
    Touch();
}

void TStyleShape::SetStrokeKind(TBrushKind AValue)
{
    if (!IsKnown(AValue))
        return;
    FStrokeKind = AValue;
    Touch();
}

void TStyleShape::SetStrokeThickness(qreal AValue)
{
    // A negative thickness becomes 0, which Paint treats as no stroke.
    FStrokeThickness = qMax<qreal>(0, AValue);
    Touch();
}

void TStyleShape::SetXRadius(qreal AValue)
{
    FXRadius = AValue;
    Touch();
}

void TStyleShape::SetYRadius(qreal AValue)
{
    FYRadius = AValue;
    Touch();
}

void TStyleShape::SetShown(bool AValue)
{
    FShown = AValue;
    Touch();
}

void TStyleShape::SetStartAngle(qreal AValue)
{
    FStartAngle = AValue;
    Touch();
}

void TStyleShape::SetEndAngle(qreal AValue)
{
    FEndAngle = AValue;
    Touch();
}

void TStyleShape::Touch()
{
    // The parent draws the shape, so the parent must repaint.
    if (QWidget* parent = parentWidget())
        parent->update();
    emit Changed();
}

QRectF TStyleShape::ShapeRect() const
{
    // geometry() is already in parent coordinates, so both branches give the same frame.
    if (FAlign == TShapeAlign::None || !parentWidget())
        return QRectF(geometry());
    return QRectF(parentWidget()->rect()).marginsRemoved(FMargins);
}

void TStyleShape::Paint(QPainter& APainter) const
{
    if (!FShown)
        return;
    const bool stroked = FStrokeKind == TBrushKind::Solid && FStrokeThickness > 0;
    // An arc is never filled; only its stroke can draw it.
    const bool filled = FFillKind == TBrushKind::Solid && FShape != TShapeKind::Arc;
    if (!stroked && !filled)
        return;
    // The stroke lies inside the shape's rectangle, as the look is drawn.
    const qreal inset = stroked ? FStrokeThickness / 2 : 0;
    // For a ShapeRect of (0,0,100,20) and a stroke of 2, the inset is 1 and the rectangle becomes
    // (1,1,98,18).
    const QRectF rect = ShapeRect().adjusted(inset, inset, -inset, -inset);
    if (rect.width() <= 0 || rect.height() <= 0)
        return;

    // Saving and restoring keeps the caller's pen, brush and hints for the shapes painted after
    // this one.
    APainter.save();
    APainter.setRenderHint(QPainter::Antialiasing);
    APainter.setPen(stroked ? QPen(FStroke, FStrokeThickness) : QPen(Qt::NoPen));
    APainter.setBrush(filled ? QBrush(FFill) : QBrush(Qt::NoBrush));
    switch (FShape) {
    case TShapeKind::Rectangle:
        // With xRadius 4 and yRadius 0, both corner radii become 4.
        if (FXRadius > 0 || FYRadius > 0)
            APainter.drawRoundedRect(rect, FXRadius, FYRadius > 0 ? FYRadius : FXRadius);
        else
            APainter.drawRect(rect);
        break;
    case TShapeKind::Ellipse:
        APainter.drawEllipse(rect);
        break;
    case TShapeKind::Arc:
        // Qt counts degrees counter-clockwise in sixteenths.
        APainter.drawArc(rect, qRound(-FStartAngle * 16), qRound(-FEndAngle * 16));
        break;
    }
    APainter.restore();
}

void TStyleShape::PaintShapes(const QWidget& AHost, QPainter& APainter)
{
    // Children come in creation order, so a later shape paints over an earlier one. Grandchildren
    // are not painted.
    for (QObject* child : AHost.children()) {
        if (auto* shape = qobject_cast<TStyleShape*>(child))
            shape->Paint(APainter);
    }
}

TStyleBrush::TStyleBrush(const QString& AName, QWidget* AParent)
    : QWidget(AParent)
    , FName(AName)
{
    setAttribute(Qt::WA_DontShowOnScreen);
    hide();
}

bool TStyleBrush::Find(const QString& AName, TAlphaColor& AColor, QWidget* AContext)
{
    // A brush is a hidden widget for the time it takes the sheet's rules to
    // give it its colour.
    const std::unique_ptr<TStyleBrush> brush(new TStyleBrush(AName, AContext));
    // Polishing applies the sheet's rules, including qproperty-color, to the brush. An invalid
    // colour means that no rule matched. The unique_ptr deletes the brush on every return.
    brush->ensurePolished();
    if (!brush->FColor.isValid())
        return false;
    AColor = brush->FColor.rgba();
    return true;
}
