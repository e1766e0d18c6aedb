#pragma once

// TQzCheckBox: the kit's check box, a kit control (style lookup,
// applyStyleLookup) with a "background" and a "border" part, shapes it paints
// under its content, so that the helpers can blend it into a property-grid
// row. Both start invisible (a transparent fill, no stroke): until the sheet or the
// helpers change them the box looks as Qt draws it. (A sheet of the box's own,
// as the other kit editors keep, would hide Qt's indicator of an unchecked box
// on a transparent background.) Default style lookup "checkboxstyle". Main
// thread only.

#include "Qz.FMX.Styles.h"

#include <QtCore/QObject>
#include <QtWidgets/QCheckBox>

class TQzCheckBox : public TStyledWidget<QCheckBox>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)

public:
    explicit TQzCheckBox(QWidget* AParent = nullptr);
    ~TQzCheckBox() override;

    // The default lookup without the leading "qz": "checkboxstyle".
    QString GetDefaultStyleLookupName() const override;

signals:
    void applyStyleLookup();

protected:
    void paintEvent(QPaintEvent* AEvent) override;
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }
};
