/*
 * Creates a control's "background" and "border" style shapes, seeded from its palette (Base fill
 * with no stroke; Mid stroke with no fill), and registers them as style parts. When a shape
 * changes, its flag is set and Mirror rebuilds one widget sheet from every part flagged so far.
 * The sheet is keyed on the widget's class name, so a style can restyle the Qt widget. A part that
 * has never changed adds no declaration and leaves the widget's own look.
 */
#include "Qz.FMX.EditorParts.h"

#include "Qz.FMX.Style.Shapes.h"
#include "Qz.FMX.Styles.h"

#include <QtGui/QPalette>
#include <QtWidgets/QWidget>

namespace {

QString Rgba(const QColor& AColor)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(AColor.red())
        .arg(AColor.green())
        .arg(AColor.blue())
        .arg(AColor.alpha());
}

} // namespace

TEditorParts::TEditorParts(TStyledControl& AControl)
    : QObject(&AControl.Widget())
    , FControl(AControl)
    , FBackground(new TStyleShape(QStringLiteral("background"), &AControl.Widget()))
    , FBorder(new TStyleShape(QStringLiteral("border"), &AControl.Widget()))
{
    const QPalette& palette = AControl.Widget().palette();
    FBackground->SetFill(palette.color(QPalette::Base));
    FBackground->SetStrokeKind(TBrushKind::None);
    FBorder->SetFillKind(TBrushKind::None);
    FBorder->SetStroke(palette.color(QPalette::Mid));
    AControl.AddStylePart(FBackground);
    AControl.AddStylePart(FBorder);

    connect(FBackground, &TStyleShape::Changed, this, [this] {
        FBackgroundChanged = true;
        Mirror();
    });
    connect(FBorder, &TStyleShape::Changed, this, [this] {
        FBorderChanged = true;
        Mirror();
    });
}

void TEditorParts::Mirror()
{
    QStringList declarations;
    if (FBackgroundChanged) {
        // A hidden background, or any fill other than solid, becomes transparent.
        const bool filled = FBackground->Shown() && FBackground->FillKind() == TBrushKind::Solid;
        declarations.append(
            QStringLiteral("background: %1")
                .arg(filled ? Rgba(FBackground->Fill()) : QStringLiteral("transparent")));
    }
    if (FBorderChanged) {
        const int thickness = qRound(FBorder->StrokeThickness());
        // The thickness is rounded first: a stroke of 0.4 rounds to 0 and gives "border: none".
        if (!FBorder->Shown() || FBorder->StrokeKind() == TBrushKind::None || thickness == 0)
            declarations.append(QStringLiteral("border: none"));
        else
            declarations.append(QStringLiteral("border: %1px solid %2")
                                    .arg(thickness)
                                    .arg(Rgba(FBorder->Stroke())));
        // Only XRadius is read for the radius, and it is written even when the border itself is
        // none.
        if (FBorder->XRadius() > 0)
            declarations.append(
                QStringLiteral("border-radius: %1px").arg(qRound(FBorder->XRadius())));
    }
    QWidget& widget = FControl.Widget();
    const QString sheet = declarations.isEmpty()
        ? QString()
        : QStringLiteral("%1 { %2; }")
              .arg(QLatin1StringView(widget.metaObject()->className()), declarations.join(u"; "));
    // An unchanged sheet is not set again, so the widget is not restyled for nothing.
    if (sheet == FSheet)
        return;
    FSheet = sheet;
    widget.setStyleSheet(sheet);
}
