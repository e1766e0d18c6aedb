#pragma once

// Operations on any control and on the kit's styled controls, and
// TQzStyledControl, a plain control drawn entirely by its style.
//
// TControlHelper works on any widget: mouse capture, margins (the "Margins"
// property, QMarginsF; a dynamic property on plain widgets), the style lookup
// (the "styleLookup" property), and two operations on the parts of a kit
// control's style: turning its border off and recolouring its background.
// TStyledControlHelper works on kit controls (TStyledControl). Every
// operation takes a null control as "nothing to do". Main thread only.

#include "Qz.Classes.h"
#include "Qz.FMX.Styles.h"
#include "Qz.UITypes.h"

#include <QtCore/QMarginsF>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

struct TFmxObjectHelper : TComponentHelper
{
};

struct TControlHelper : TFmxObjectHelper
{
    static void HCapture(QWidget* AControl);
    // The control's window reports it as the holder of the mouse capture;
    // false while the control has no window on screen.
    static bool HIsCaptured(const QWidget* AControl);
    static void HSetCaptured(QWidget* AControl, bool AValue);

    // AButton ASize high and at least ASize wide, or as wide as its caption
    // needs in the look its sheet gives it, whichever is wider: a designed
    // width never cuts a caption short in another font or language.
    static void HSetButtonSize(QWidget* AButton, const QSize& ASize);

    static QMarginsF HGetMargins(const QWidget* AControl);
    static void HSetMargins(QWidget* AControl, const QMarginsF& AMargins);
    // Top + bottom margin; 0 while the control is being destroyed.
    static float HGetMarginsHeight(const QWidget* AControl);
    // Left + right margin; 0 while the control is being destroyed.
    static float HGetMarginsWidth(const QWidget* AControl);
    static float HGetWidthWithMargins(const QWidget* AControl);
    static float HGetHeightWithMargins(const QWidget* AControl);

    // The style lookup of a kit control (the name set or its default), or the
    // "styleLookup" property of a plain widget.
    static QString HGetStyleLookup(const QWidget* AControl);
    // A kit control applies the new lookup at once; a plain widget keeps it as
    // a property and is polished again with everything inside it.
    static void HSetStyleLookup(QWidget* AControl, const QString& AValue);

    // The first of the parts "border", "background", "content": a shape
    // loses its stroke; true (also when that part is no shape). Without any
    // of them a kit control's style data "background.Stroke.Kind" := None;
    // false.
    static bool HTryTurnOffBorder(QWidget* AControl);
    // The first shape among the parts "background", "border", "content" gets
    // AColor as its fill (AFill) or stroke colour; the result is the colour
    // it had. Without such a shape nothing changes and the result is AColor.
    static TAlphaColor HTrySetBGColor(QWidget* AControl, TAlphaColor AColor, bool AFill);
};

struct TStyledControlHelper : TControlHelper
{
    // Marks the style for lookup; with AForceReload it is applied at once,
    // otherwise before the next paint.
    static void HApplyStyleLookup(TStyledControl* AControl, bool AForceReload);
    static bool HIsStyleApplied(const TStyledControl* AControl);
    // The style data "text.visible".
    static bool HGetTextVisible(const TStyledControl* AControl);
    static void HSetTextVisible(TStyledControl* AControl, bool AValue);
    // The lookup differs, ignoring case, from the control's default; an empty
    // lookup is the default.
    static bool HIsCustomStyleLookup(const TStyledControl* AControl);
};

// A control with no behaviour of its own, drawn by its style: the sheet's
// background and border of its lookup, then the shapes of its parts (built by
// the builder registered for its lookup), then its children. Panels and icons
// whose look is named by a style lookup. Default lookup "qzstyledcontrolstyle".
class TQzStyledControl : public TStyledWidget<QWidget>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)
    Q_PROPERTY(QMarginsF Margins READ Margins WRITE SetMargins)
    Q_PROPERTY(qreal Opacity READ Opacity WRITE SetOpacity)
    Q_PROPERTY(bool HitTest READ HitTest WRITE SetHitTest)

public:
    explicit TQzStyledControl(QWidget* AParent = nullptr);
    ~TQzStyledControl() override;

    QMarginsF Margins() const { return FMargins; }
    void SetMargins(const QMarginsF& AValue) { FMargins = AValue; }
    // 0 (transparent) to 1 (opaque), the control with its children.
    qreal Opacity() const { return FOpacity; }
    void SetOpacity(qreal AValue);
    // False lets mouse events through to what lies below.
    bool HitTest() const;
    void SetHitTest(bool AValue);

signals:
    void applyStyleLookup();

protected:
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }

private:
    QMarginsF FMargins;
    qreal FOpacity = 1;
};
