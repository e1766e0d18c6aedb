/*
 * Implements the widget helpers. Margins and style lookups are kept in Qt properties and read back
 * through QVariant, while kit controls found by TStyledControl::Of take their lookup and style
 * parts directly. The border and colour helpers search named style parts in a fixed order and stop
 * at the first hit. TQzStyledControl gets its opacity from a QGraphicsOpacityEffect, created only
 * below full opacity, and its hit testing from WA_TransparentForMouseEvents.
 */
#include "Qz.FMX.Controls.h"

#include "Qz.FMX.Style.Shapes.h"

#include <QtGui/QWindow>
#include <QtWidgets/QGraphicsOpacityEffect>
#include <QtWidgets/QStyle>

namespace {

// On TQzStyledControl these names match its Q_PROPERTYs, so property() and setProperty() reach its
// own members; on other widgets they are dynamic properties.
constexpr char MarginsProperty[] = "Margins";
constexpr char StyleLookupProperty[] = "styleLookup";

// Unpolishing and polishing again makes the style re-read the widget's properties; recursing over
// the direct children reaches every descendant.
void PolishTree(QWidget& AWidget)
{
    AWidget.style()->unpolish(&AWidget);
    AWidget.style()->polish(&AWidget);
    AWidget.update();
    for (QWidget* child : AWidget.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        PolishTree(*child);
}

} // namespace

// --- TControlHelper ------------------------------------------------------------

void TControlHelper::HCapture(QWidget* AControl)
{
    if (AControl)
        AControl->grabMouse();
}

bool TControlHelper::HIsCaptured(const QWidget* AControl)
{
    // Without a native window handle the window has not been created, and the control counts as
    // not captured.
    if (!AControl || !AControl->window()->windowHandle())
        return false;
    return QWidget::mouseGrabber() == AControl;
}

void TControlHelper::HSetCaptured(QWidget* AControl, bool AValue)
{
    if (!AControl)
        return;
    if (AValue)
        HCapture(AControl);
    else
        AControl->releaseMouse();
}

void TControlHelper::HSetButtonSize(QWidget* AButton, const QSize& ASize)
{
    // The width is only a floor, so a longer caption can still widen the button; the height is
    // fixed.
    AButton->setMinimumWidth(ASize.width());
    AButton->setFixedHeight(ASize.height());
    // A layout gives a fixed policy its size hint, which the sheet's padding
    // and the caption make, and never less than the minimum.
    AButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QMarginsF TControlHelper::HGetMargins(const QWidget* AControl)
{
    if (!AControl)
        return {};
    const QVariant value = AControl->property(MarginsProperty);
    // A stored QMarginsF is returned as is, integer QMargins are widened, and anything else, an
    // unset property included, gives empty margins.
    if (value.canConvert<QMarginsF>())
        return value.value<QMarginsF>();
    return value.canConvert<QMargins>() ? QMarginsF(value.value<QMargins>()) : QMarginsF();
}

void TControlHelper::HSetMargins(QWidget* AControl, const QMarginsF& AMargins)
{
    if (AControl)
        AControl->setProperty(MarginsProperty, QVariant::fromValue(AMargins));
}

float TControlHelper::HGetMarginsHeight(const QWidget* AControl)
{
    if (!AControl || HIsDestroyingState(AControl))
        return 0;
    const QMarginsF margins = HGetMargins(AControl);
    return float(margins.top() + margins.bottom());
}

float TControlHelper::HGetMarginsWidth(const QWidget* AControl)
{
    if (!AControl || HIsDestroyingState(AControl))
        return 0;
    const QMarginsF margins = HGetMargins(AControl);
    return float(margins.left() + margins.right());
}

float TControlHelper::HGetWidthWithMargins(const QWidget* AControl)
{
    // Example: a control 100 px wide with margins of 4 left and 6 right gives 110.
    return AControl ? float(AControl->width()) + HGetMarginsWidth(AControl) : 0;
}

float TControlHelper::HGetHeightWithMargins(const QWidget* AControl)
{
    return AControl ? float(AControl->height()) + HGetMarginsHeight(AControl) : 0;
}

QString TControlHelper::HGetStyleLookup(const QWidget* AControl)
{
    if (!AControl)
        return {};
    if (const TStyledControl* styled = TStyledControl::Of(AControl))
        return styled->StyleLookup();
    return AControl->property(StyleLookupProperty).toString();
}

void TControlHelper::HSetStyleLookup(QWidget* AControl, const QString& AValue)
{
    if (!AControl)
        return;
    if (TStyledControl* styled = TStyledControl::Of(AControl)) {
        styled->SetStyleLookup(AValue);
        return;
    }
    AControl->setProperty(StyleLookupProperty, AValue);
    PolishTree(*AControl);
}

bool TControlHelper::HTryTurnOffBorder(QWidget* AControl)
{
    TStyledControl* styled = TStyledControl::Of(AControl);
    if (!styled)
        return false;
    // The first part found ends the search, even one that is no shape; that part keeps its stroke,
    // yet the result is still true.
    for (const QString& name :
         {QStringLiteral("border"), QStringLiteral("background"), QStringLiteral("content")}) {
        if (QWidget* part = styled->FindStyleResource(name)) {
            if (auto* shape = qobject_cast<TStyleShape*>(part))
                shape->SetStrokeKind(TBrushKind::None);
            return true;
        }
    }
    // When no part matched, the setting goes into the style data instead and the result is false.
    styled->SetStyleData(QStringLiteral("background.Stroke.Kind"),
                         QVariant::fromValue(TBrushKind::None));
    return false;
}

TAlphaColor TControlHelper::HTrySetBGColor(QWidget* AControl, TAlphaColor AColor, bool AFill)
{
    TStyledControl* styled = TStyledControl::Of(AControl);
    if (!styled)
        return AColor;
    // Unlike HTryTurnOffBorder, this tries the background first, and a part that is no shape is
    // skipped rather than ending the search.
    for (const QString& name :
         {QStringLiteral("background"), QStringLiteral("border"), QStringLiteral("content")}) {
        auto* shape = styled->FindStyleResource<TStyleShape>(name);
        if (!shape)
            continue;
        const QColor color = QColor::fromRgba(AColor);
        // Only one of fill or stroke changes; the old colour is returned so the caller can put it
        // back with a second call.
        if (AFill) {
            const TAlphaColor old = shape->Fill().rgba();
            shape->SetFill(color);
            return old;
        }
        const TAlphaColor old = shape->Stroke().rgba();
        shape->SetStroke(color);
        return old;
    }
    return AColor;
}

// --- TStyledControlHelper ------------------------------------------------------

void TStyledControlHelper::HApplyStyleLookup(TStyledControl* AControl, bool AForceReload)
{
    if (!AControl)
        return;
    // NeedStyleLookup only marks the control; ApplyStyleLookup does the work now instead of at the
    // next paint.
    AControl->NeedStyleLookup();
    if (AForceReload)
        AControl->ApplyStyleLookup();
}

bool TStyledControlHelper::HIsStyleApplied(const TStyledControl* AControl)
{
    return AControl && AControl->StyleState() == TStyleState::Applied;
}

bool TStyledControlHelper::HGetTextVisible(const TStyledControl* AControl)
{
    return AControl && AControl->GetStyleData(QStringLiteral("text.visible")).toBool();
}

void TStyledControlHelper::HSetTextVisible(TStyledControl* AControl, bool AValue)
{
    if (AControl)
        AControl->SetStyleData(QStringLiteral("text.visible"), AValue);
}

bool TStyledControlHelper::HIsCustomStyleLookup(const TStyledControl* AControl)
{
    // Example: the lookup "CheckBoxStyle" against the default "checkboxstyle" compares equal, so
    // it is not custom.
    return AControl
        && AControl->StyleLookup().compare(AControl->GetDefaultStyleLookupName(),
                                           Qt::CaseInsensitive)
        != 0;
}

// --- TQzStyledControl ----------------------------------------------------------

TQzStyledControl::TQzStyledControl(QWidget* AParent)
    : TStyledWidget(AParent)
{
}

TQzStyledControl::~TQzStyledControl()
{
    TComponentHelper::HDestroying(this);
}

void TQzStyledControl::SetOpacity(qreal AValue)
{
    // Example: 1.5 is clamped to 1 and drops the effect; -0.2 becomes 0, fully transparent.
    FOpacity = qBound<qreal>(0, AValue, 1);
    if (FOpacity >= 1) {
        // Setting a null effect deletes the one the widget had, so full opacity paints without any
        // effect.
        setGraphicsEffect(nullptr);
        return;
    }
    // An existing opacity effect is reused; any other kind of effect is replaced by a new one, and
    // Qt deletes the old one.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
    if (!effect) {
        effect = new QGraphicsOpacityEffect(this);
        setGraphicsEffect(effect);
    }
    effect->setOpacity(FOpacity);
}

bool TQzStyledControl::HitTest() const
{
    return !testAttribute(Qt::WA_TransparentForMouseEvents);
}

void TQzStyledControl::SetHitTest(bool AValue)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, !AValue);
}
