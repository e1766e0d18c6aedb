#pragma once

// The look objects of the control kit's styles. Structure is built in code,
// look comes from the application's style sheet:
//
// - TStyleShape: a rectangle, ellipse or arc that a kit control holds as a
//   hidden, named child (a style part such as "background" or "border") and
//   paints under its content. The sheet sets its look through properties:
//       TQzStyledControl[styleLookup="notification.form"] TStyleShape#tile {
//           qproperty-fill: #FFE7EDF3; qproperty-strokeKind: "None"; qproperty-xRadius: 4;
//       }
//   Code sets its structure: Align (Client: the parent's rectangle less
//   Margins; None: its own geometry), Margins, Shape and the arc's angles.
//   Colours are ARGB, "#AARRGGBB" in the sheet. Enum values are quoted in
//   the sheet ("None", "Solid"): bare, the sheet takes none and solid for
//   keywords of its own, and the shape ignores them with a warning.
// - TStyleBrush: a named colour of the sheet, a rule on
//   TStyleBrush[name="notification.error"] { qproperty-color: #FFE0534A; }.
//
// Main thread only. A shape belongs to its parent widget.

#include "Qz.UITypes.h"

#include <QtCore/QMarginsF>
#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtWidgets/QWidget>

class QPainter;

class TStyleShape : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(TShapeKind Shape READ Shape WRITE SetShape)
    Q_PROPERTY(TShapeAlign Align READ Align WRITE SetAlign)
    Q_PROPERTY(QColor fill READ Fill WRITE SetFill)
    Q_PROPERTY(TBrushKind fillKind READ FillKind WRITE SetFillKind)
    Q_PROPERTY(QColor stroke READ Stroke WRITE SetStroke)
    Q_PROPERTY(TBrushKind strokeKind READ StrokeKind WRITE SetStrokeKind)
    Q_PROPERTY(qreal strokeThickness READ StrokeThickness WRITE SetStrokeThickness)
    Q_PROPERTY(qreal xRadius READ XRadius WRITE SetXRadius)
    Q_PROPERTY(qreal yRadius READ YRadius WRITE SetYRadius)
    Q_PROPERTY(bool shown READ Shown WRITE SetShown)
    Q_PROPERTY(qreal StartAngle READ StartAngle WRITE SetStartAngle)
    Q_PROPERTY(qreal EndAngle READ EndAngle WRITE SetEndAngle)

public:
    enum class TShapeKind
    {
        Rectangle,
        Ellipse,
        Arc
    };
    Q_ENUM(TShapeKind)

    enum class TShapeAlign
    {
        None,
        Client
    };
    Q_ENUM(TShapeAlign)

    // How a fill or a stroke is painted: not at all, or in one colour.
    enum class TBrushKind
    {
        None,
        Solid
    };
    Q_ENUM(TBrushKind)

    // A hidden child of AParent named AName; a grey rectangle with a black
    // one-pixel stroke until the sheet or code says otherwise.
    TStyleShape(const QString& AName, QWidget* AParent, TShapeKind AShape = TShapeKind::Rectangle);

    TShapeKind Shape() const { return FShape; }
    void SetShape(TShapeKind AValue);
    TShapeAlign Align() const { return FAlign; }
    void SetAlign(TShapeAlign AValue);
    // Space left free inside the parent when aligned to its client area.
    QMarginsF Margins() const { return FMargins; }
    void SetMargins(const QMarginsF& AValue);

    QColor Fill() const { return FFill; }
    void SetFill(const QColor& AValue);
    TBrushKind FillKind() const { return FFillKind; }
    void SetFillKind(TBrushKind AValue);
    QColor Stroke() const { return FStroke; }
    void SetStroke(const QColor& AValue);
    TBrushKind StrokeKind() const { return FStrokeKind; }
    void SetStrokeKind(TBrushKind AValue);
    qreal StrokeThickness() const { return FStrokeThickness; }
    void SetStrokeThickness(qreal AValue);
    // Corner radii of a rectangle; a yRadius of 0 takes xRadius.
    qreal XRadius() const { return FXRadius; }
    void SetXRadius(qreal AValue);
    qreal YRadius() const { return FYRadius; }
    void SetYRadius(qreal AValue);
    // Whether the shape is painted; the widget itself always stays hidden.
    bool Shown() const { return FShown; }
    void SetShown(bool AValue);
    // Arc: start and sweep in degrees, clockwise from three o'clock.
    qreal StartAngle() const { return FStartAngle; }
    void SetStartAngle(qreal AValue);
    qreal EndAngle() const { return FEndAngle; }
    void SetEndAngle(qreal AValue);

    // The rectangle the shape takes in its parent's coordinates.
    QRectF ShapeRect() const;
    // Paints the shape in its parent's coordinates; nothing when not shown.
    void Paint(QPainter& APainter) const;

    // Paints every shape that is a direct child of AHost, in child order.
    static void PaintShapes(const QWidget& AHost, QPainter& APainter);

signals:
    // Any property changed; the parent has been asked to repaint.
    void Changed();

private:
    void Touch();

    TShapeKind FShape;
    TShapeAlign FAlign = TShapeAlign::Client;
    QMarginsF FMargins;
    QColor FFill = QColor::fromRgba(0xFFE0E0E0);
    TBrushKind FFillKind = TBrushKind::Solid;
    QColor FStroke = QColor::fromRgba(0xFF000000);
    TBrushKind FStrokeKind = TBrushKind::Solid;
    qreal FStrokeThickness = 1;
    qreal FXRadius = 0;
    qreal FYRadius = 0;
    bool FShown = true;
    qreal FStartAngle = 0;
    qreal FEndAngle = -90;
};

using TBrushKind = TStyleShape::TBrushKind;

class TStyleBrush : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString name READ Name CONSTANT)
    Q_PROPERTY(QColor color READ Color WRITE SetColor)

public:
    // The colour the sheet gives the brush AName, through the rules that apply
    // inside AContext (the application's sheet alone without one). False, and
    // AColor unchanged, when no rule gives it one.
    static bool Find(const QString& AName, TAlphaColor& AColor, QWidget* AContext = nullptr);

    QString Name() const { return FName; }
    QColor Color() const { return FColor; }
    void SetColor(const QColor& AValue) { FColor = AValue; }

private:
    TStyleBrush(const QString& AName, QWidget* AParent);

    QString FName;
    QColor FColor;
};
