#pragma once

// TLabeledContainer: a container with a label column on its left. The
// container's text is drawn in the label column (its style's "LabelRect"
// part, a label unless the style's builder makes another control, as wide as
// the column and as high as the container); child controls
// are laid out to the right of it, because the left padding (the contents
// margins, which a layout keeps free) always equals LabelColumnLength.
//
// Padding set from outside keeps its top, right and bottom sides and is
// remembered (FSavedPadding); its left side always gives way to the label
// column. Changing LabelColumnLength lays the padding out again from the
// remembered one and gives "LabelRect" the new width.
//
// Default size 250 x 38, label column 150, style lookup "groupboxstyle".
// TCustomLabeledContainer is the base; TLabeledContainer publishes
// LabelColumnLength. Main thread only.

#include "Qz.FMX.Styles.h"

#include <QtCore/QMarginsF>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtWidgets/QWidget>

class TCustomLabeledContainer : public TStyledWidget<QWidget>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)
    Q_PROPERTY(QString Text READ Text WRITE SetText)
    Q_PROPERTY(QMarginsF Padding READ Padding WRITE SetPadding)

public:
    explicit TCustomLabeledContainer(QWidget* AParent = nullptr);
    ~TCustomLabeledContainer() override;

    QString Text() const { return FText; }
    void SetText(const QString& AValue);

    QMarginsF Padding() const { return QMarginsF(contentsMargins()); }
    void SetPadding(const QMarginsF& AValue);

    QString GetDefaultStyleLookupName() const override;
    QSize sizeHint() const override { return {250, 38}; }

signals:
    void applyStyleLookup();

protected:
    float LabelColumnLength() const { return FLabelColumnLength; }
    void SetLabelColumnLength(float AValue);

    bool event(QEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void BuildStyle() override;
    void ApplyStyle() override;
    void FreeStyle() override;
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }

private:
    // Lays the padding out from FSavedPadding with the label column on the left.
    void UpdatePadding();
    void PaddingChanged();
    void UpdateLabelColumnRect();

    bool FUpdatingPadding = false;
    QMarginsF FSavedPadding;
    QPointer<QWidget> FLabelColumnRect;
    float FLabelColumnLength = 150;
    QString FText;
};

class TLabeledContainer : public TCustomLabeledContainer
{
    Q_OBJECT
    Q_PROPERTY(float LabelColumnLength READ LabelColumnLength WRITE SetLabelColumnLength)

public:
    explicit TLabeledContainer(QWidget* AParent = nullptr);

    using TCustomLabeledContainer::LabelColumnLength;
    using TCustomLabeledContainer::SetLabelColumnLength;
};
