#pragma once

// TFormModal: a frame shown as a dialog, over the dimmed parent form
// (TFormOverlay). The frame lies in pnlContent (20 px inside it, style
// "container.shadow"), which fills lContent, placed and sized by the caller
// (and not shown without a frame).
// The form never frees the frame: it gives it back, without a parent, when it
// is destroyed. Nothing of the application opens one yet; it is the base for
// hosting a frame as a dialog.
//
// Main thread only.

#include "Form.Overlay.h"
#include "Frame.Base.h"

#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtCore/QSize>

class TQzStyledControl;

class TFormModal : public TFormOverlay
{
    Q_OBJECT

public:
    static constexpr int CContentPadding = 20;

    explicit TFormModal(QWidget* AOwner = nullptr);
    // Detaches the content frame first.
    ~TFormModal() override;

    // Nothing for a null frame. Otherwise lContent takes ASize at ATopLeft,
    // and AContent fills pnlContent and is shown (the frame protocol's Show).
    void SetContent(TFrameBase* AContent, const QSize& ASize, const QPoint& ATopLeft);
    TFrameBase* Content() const { return FContent; }

    // A new form over AOwner's form with AContent (ASize at ATopLeft), shown
    // modally, then freed; the modal result. The frame stays the caller's.
    static TModalResult ShowDialog(QWidget* AOwner, TFrameBase* AContent, const QSize& ASize,
                                   const QPoint& ATopLeft);
    // The same with a new frame of AContentClass, at its own size, freed
    // afterwards; an empty class shows an empty form.
    static TModalResult ShowDialog(QWidget* AOwner, const TFrameViewClass& AContentClass,
                                   const QPoint& ATopLeft);

protected:
    void InitStyleLookups() override;

    QWidget* lContent = nullptr;
    TQzStyledControl* pnlContent = nullptr;

private:
    QPointer<TFrameBase> FContent;
};
