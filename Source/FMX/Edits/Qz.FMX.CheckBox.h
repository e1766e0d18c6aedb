#pragma once

// TQzCheckBox: the kit's check box, a kit control (style lookup,
// applyStyleLookup) whose "background" and "border" parts go into its own
// widget sheet (TEditorParts), so that the helpers can blend it into a
// property-grid row. Default style lookup "checkboxstyle". Main thread only.

#include "Qz.FMX.Styles.h"

#include <QtCore/QObject>
#include <QtWidgets/QCheckBox>

class TQzCheckBox : public QCheckBox, public TStyledControl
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
    bool event(QEvent* AEvent) override;
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }
};
