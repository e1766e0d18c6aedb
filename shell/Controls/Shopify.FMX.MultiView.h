#pragma once

// TQzMultiView: the drawer that slides in over a screen from one of its sides
// (Placement, right by default) and holds a panel (the filter panels). It is
// an overlay child of the widget it lies over (its parent), as high as that
// parent and DrawerWidth wide, outside the layout; a panel added to its
// layout fills it.
//
// ShowMaster slides it in, HideMaster slides it out, each in 0.2 s for the
// whole way (a reversed slide takes the part of that time it has left); the
// master button (SetMasterButton) does either, whichever closes or opens it.
// shown is emitted when it is all the way in, hidden when it is all the way
// out, after which the drawer is hidden. While it is out, or sliding out,
// mouse events go to the widgets below it.
//
// The presentation depends on Mode alone, never on the window's size:
// - OverlapDetailView (the default): the drawer covers the parent's content
//   (TQzMultiViewDrawerOverlapPresentation);
// - PushingDetailView: the drawer pushes the detail view (TargetControl)
//   aside by the width it shows (TMultiViewDrawerPushingPresentation); the
//   detail view goes back to its place when the drawer is out.
// Either lays a shadow (ShadowColor at ShadowOpacity once the drawer is all
// the way in) over the parent's content under the drawer; a click on it
// closes the drawer while the drawer is showing.
//
// Default lookup "qzmultiviewstyle"; the sheet gives the drawer its look.
// Main thread only. The parent owns the drawer; the master button and the
// detail view are not owned (QPointer).

#include "Qz.FMX.Styles.h"

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointer>
#include <QtGui/QColor>
#include <QtWidgets/QAbstractButton>
#include <QtWidgets/QWidget>

class QMouseEvent;
class QVariantAnimation;
class TQzMultiView;

enum class TSlidingMode
{
    OverlapDetailView,
    PushingDetailView
};

enum class TPanelPlacement
{
    Left,
    Right
};

// How a drawer shows: its place for how far it is in, and the shadow over
// the parent's content. Made and owned by its multi-view.
class TMultiViewDrawerPresentation : public QObject
{
    Q_OBJECT

public:
    explicit TMultiViewDrawerPresentation(TQzMultiView& AMultiView);
    ~TMultiViewDrawerPresentation() override;

    TQzMultiView& MultiView() const { return FMultiView; }
    // The shadow: a sibling of the drawer, under it, over the parent's
    // content; shown while the drawer is.
    QWidget* Shadow() const { return FShadow; }

    // Places the drawer and the shadow for the drawer's progress.
    virtual void Realign();
    // The drawer starts to come in, or is all the way out.
    virtual void Opening();
    virtual void Closed();

    // A mouse press on the shadow: closes the drawer.
    virtual void MouseDown(QMouseEvent& AEvent);

protected:
    // How far the drawer shows, in pixels.
    int VisibleWidth() const;

private:
    TQzMultiView& FMultiView;
    QPointer<QWidget> FShadow;
};

// The drawer pushes the detail view aside by the width it shows.
class TMultiViewDrawerPushingPresentation : public TMultiViewDrawerPresentation
{
    Q_OBJECT

public:
    using TMultiViewDrawerPresentation::TMultiViewDrawerPresentation;
    ~TMultiViewDrawerPushingPresentation() override;

    void Realign() override;
    void Closed() override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    // Moves the detail view AShift pixels from its place.
    void ShiftTarget(int AShift);

    QPointer<QWidget> FTarget;
    // The detail view's place while it is not shifted.
    QPoint FRestPos;
    int FShift = 0;
    bool FMoving = false;
};

// The drawer covers the parent's content. The shadow's clicks close it only
// while it is showing; while it is hidden they are ignored.
class TQzMultiViewDrawerOverlapPresentation : public TMultiViewDrawerPresentation
{
    Q_OBJECT

public:
    using TMultiViewDrawerPresentation::TMultiViewDrawerPresentation;

    void MouseDown(QMouseEvent& AEvent) override;
};

class TQzMultiView : public TStyledWidget<QWidget>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)
    Q_PROPERTY(int DrawerWidth READ DrawerWidth WRITE SetDrawerWidth)
    Q_PROPERTY(QColor ShadowColor READ ShadowColor WRITE SetShadowColor)
    Q_PROPERTY(qreal ShadowOpacity READ ShadowOpacity WRITE SetShadowOpacity)
    Q_PROPERTY(qreal ShowProgress READ ShowProgress WRITE SetShowProgress)

public:
    // Seconds for the whole way in or out.
    static constexpr float CDuration = 0.2F;
    static constexpr int CDefaultWidth = 250;

    explicit TQzMultiView(QWidget* AParent = nullptr);
    ~TQzMultiView() override;

    TSlidingMode Mode() const { return FMode; }
    // Makes the presentation of the mode.
    void SetMode(TSlidingMode AValue);
    TPanelPlacement Placement() const { return FPlacement; }
    void SetPlacement(TPanelPlacement AValue);
    int DrawerWidth() const { return FDrawerWidth; }
    void SetDrawerWidth(int AValue);
    QColor ShadowColor() const { return FShadowColor; }
    void SetShadowColor(const QColor& AValue);
    qreal ShadowOpacity() const { return FShadowOpacity; }
    void SetShadowOpacity(qreal AValue);

    // The button that opens the drawer when it is out and closes it when it
    // is in (or coming in).
    QAbstractButton* MasterButton() const { return FMasterButton; }
    void SetMasterButton(QAbstractButton* AValue);
    // The detail view a pushing drawer moves aside.
    QWidget* TargetControl() const { return FTargetControl; }
    void SetTargetControl(QWidget* AValue);

    TMultiViewDrawerPresentation* Presentation() const { return FPresentation; }

    // The drawer is in or coming in.
    bool IsShowed() const { return FShowed; }
    void ShowMaster();
    void HideMaster();

    // How far the drawer is in: 0 out, 1 all the way in.
    qreal ShowProgress() const { return FShowProgress; }
    void SetShowProgress(qreal AValue);

signals:
    void shown();
    void hidden();
    void applyStyleLookup();

protected:
    bool event(QEvent* AEvent) override;
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }

private:
    void SlideTo(qreal ATarget);
    void SlideFinished();
    void WatchParent();

    TSlidingMode FMode = TSlidingMode::OverlapDetailView;
    TPanelPlacement FPlacement = TPanelPlacement::Right;
    int FDrawerWidth = CDefaultWidth;
    QColor FShadowColor = Qt::black;
    qreal FShadowOpacity = 0.3;
    QPointer<QAbstractButton> FMasterButton;
    QMetaObject::Connection FMasterClicked;
    QPointer<QWidget> FTargetControl;
    QPointer<QWidget> FWatchedParent;
    TMultiViewDrawerPresentation* FPresentation = nullptr;
    QVariantAnimation* FSlide;
    bool FShowed = false;
    qreal FShowProgress = 0;
};
