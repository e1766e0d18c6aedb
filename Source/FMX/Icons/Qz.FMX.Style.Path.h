#pragma once

// Vector icons in the control kit's styles.
//
// TStylePath is the path object of a style: a part (usually named "ImgPath")
// that draws path data in a 16 x 16 box (the vector icon table's format,
// TPathIcons) scaled to fit its own rectangle, centred, at any size and device
// pixel ratio. It fills the path (even-odd rule) in its "fill" colour when
// one is set (qproperty-fill in the sheet), otherwise in the text colour of
// the kit control it belongs to (the sheet's "color" of that control), so an
// icon takes its control's look. It lets mouse events through to its control.
//
// TStylePathHelper gives a control the icon of a name: the "ImgPath" part
// gets the data and is shown only when there is some, and the part
// "lImgPath" (the layout that holds the icon, when the style has one)
// follows its visibility. The values go in as style data, so a style applied
// again keeps them. A plain widget (a button) gets an icon part of its own.
//
// Main thread only.

#include "Qz.UITypes.h"

#include <QtCore/QString>
#include <QtGui/QColor>
#include <QtGui/QImage>
#include <QtWidgets/QWidget>

#include <memory>

class QPainter;
class QSvgRenderer;
class TStyledControl;

class TStylePath : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QString Data READ Data WRITE SetData)
    // The style-data key "ImgPath.Data.Data" names the path data as well.
    Q_PROPERTY(QString DataData READ Data WRITE SetData STORED false)
    Q_PROPERTY(QColor fill READ Fill WRITE SetFill RESET ResetFill)

public:
    // A child of AParent named AName, with no data.
    TStylePath(const QString& AName, QWidget* AParent);
    ~TStylePath() override;

    QString Data() const { return FData; }
    void SetData(const QString& AValue);

    // The colour set, or an invalid colour: paint in the control's text colour.
    QColor Fill() const { return FFill; }
    void SetFill(const QColor& AValue);
    void ResetFill() { SetFill(QColor()); }
    // The colour the path is painted in now.
    QColor PaintColor() const;

    QSize sizeHint() const override { return {16, 16}; }

    // Paints AData, a path in a 16 x 16 box, into the largest square centred
    // in ARect, filled with AColor. Empty data paints nothing.
    static void Paint(QPainter& APainter, const QRectF& ARect, const QString& AData,
                      const QColor& AColor);
    // AData painted at ASize x ASize logical pixels in AColor on a transparent
    // picture of that size times ADevicePixelRatio.
    static QImage ToImage(const QString& AData, int ASize, TAlphaColor AColor,
                          qreal ADevicePixelRatio = 1);

protected:
    void paintEvent(QPaintEvent* AEvent) override;

private:
    QSvgRenderer& Renderer(const QColor& AColor) const;

    QString FData;
    QColor FFill;
    // Made for the data and colour painted last.
    mutable std::unique_ptr<QSvgRenderer> FRenderer;
    mutable QColor FRendererColor;
};

struct TStylePathHelper
{
    // AData into AControl's "ImgPath" part, shown exactly when AData is not
    // empty, and "lImgPath" shown alike. True when the style has an
    // "ImgPath" path; nothing happens for a null control.
    static bool HSetPathData(TStyledControl* AControl, const QString& AData);
    // The same with the icon that the vector icon table has for AIconName
    // (none for an unknown or empty name).
    static bool HSetPathIcon(TStyledControl* AControl, const QString& AIconName);
    // A new "ImgPath" part of AParent, a plain widget such as a button, at
    // AGeometry, with the icon of AIconName; AParent owns it.
    static TStylePath* HAddPathIcon(QWidget* AParent, const QString& AIconName,
                                    const QRect& AGeometry);
};
