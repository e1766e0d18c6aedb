#pragma once

// TQzNumberBox: the kit's number box, a spin box whose value never changes by
// dragging the mouse over it and whose wheel stepping can be switched off.
//
// - Its up and down buttons (the spin box's "buttonup" and "buttondown"
//   sub-controls, under the arrow cursor) step the value by one on a click: a
//   press and a release on the same button. A press that turns into a drag
//   (the pointer moves the drag distance) is dropped, so a drag changes
//   nothing; in the text a drag selects text.
// - The wheel steps the value only while its model's UseMouseWheel is true;
//   otherwise the wheel event is left unhandled and goes on to the parent.
// - Keys step as in any spin box; a pasted text comes in as one line
//   (TUserInput::OneLine), so that a copied cell's number is taken without
//   its line break.
// Its default style lookup is "numberboxstyle"; its "background" and
// "border" parts go into its own widget sheet (TEditorParts). The box owns
// its model.
// Defaults: range 0 ... 100, whole numbers, step 1. Main thread only.

#include "Qz.FMX.Styles.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QStyle>

#include <memory>

class TQzNumberBoxModel
{
public:
    // Stored for the forms that set it; nothing in the kit reads it.
    double VertIncrement() const { return FVertIncrement; }
    void SetVertIncrement(double AValue) { FVertIncrement = AValue; }
    bool UseMouseWheel() const { return FUseMouseWheel; }
    void SetUseMouseWheel(bool AValue) { FUseMouseWheel = AValue; }

private:
    double FVertIncrement = 5;
    bool FUseMouseWheel = true;
};

class TQzNumberBox : public TStyledWidget<QDoubleSpinBox>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)
    Q_PROPERTY(double VertIncrement READ VertIncrement WRITE SetVertIncrement)
    Q_PROPERTY(bool UseMouseWheel READ UseMouseWheel WRITE SetUseMouseWheel)

public:
    explicit TQzNumberBox(QWidget* AParent = nullptr);
    ~TQzNumberBox() override;

    TQzNumberBoxModel& Model() const { return *FModel; }

    double VertIncrement() const { return FModel->VertIncrement(); }
    void SetVertIncrement(double AValue) { FModel->SetVertIncrement(AValue); }
    bool UseMouseWheel() const { return FModel->UseMouseWheel(); }
    void SetUseMouseWheel(bool AValue) { FModel->SetUseMouseWheel(AValue); }

    // The default lookup without the leading "qz": "numberboxstyle".
    QString GetDefaultStyleLookupName() const override;

signals:
    void applyStyleLookup();

protected:
    void initStyleOption(QStyleOptionSpinBox* AOption) const override;
    void keyPressEvent(QKeyEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void mouseMoveEvent(QMouseEvent* AEvent) override;
    void mouseReleaseEvent(QMouseEvent* AEvent) override;
    void wheelEvent(QWheelEvent* AEvent) override;
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }

private:
    QStyle::SubControl ButtonAt(const QPoint& APosition) const;

    std::unique_ptr<TQzNumberBoxModel> FModel;
    // The button a press began on, until its release or a drag.
    QStyle::SubControl FPressedButton = QStyle::SC_None;
    QPoint FPressPosition;
};
