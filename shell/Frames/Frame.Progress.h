#pragma once

// IProgress, a screen's busy indicator, and TFrameProgress, its frame: an
// activity indicator in the middle of a veil that covers the whole screen
// while the screen's view model refreshes.
//
// TFrameProgress covers its owner (its Qt parent) entirely, following its
// size, and starts hidden; Start shows it and Stop hides it (the frame
// protocol's Show and Hide), nothing else of IProgress does anything.
// TAniIndicator spins while it is shown and enabled, in its style's text
// colour ("ani.indicator.logo").
//
// Main thread only. The owner owns the frame.

#include "Frame.Base.h"
#include "Qz.FMX.Styles.h"
#include "Qz.System.h"

#include <QtCore/QString>
#include <QtWidgets/QWidget>

class QVariantAnimation;

class IProgress : public virtual IInterface
{
    QZ_INTERFACE(IProgress, "{6F1C2B8E-3D4A-4E5F-9A7B-2C8D1E0F3A65}")

public:
    virtual int GetPosition() const = 0;
    virtual void SetPosition(int AValue) = 0;
    virtual void Start(int AMin, int AMax) = 0;
    virtual void StepIt() = 0;
    virtual void SetText(const QString& AText) = 0;
    virtual void Stop() = 0;
};

// A spinning arc, 64 x 64 in the progress frame. Default style lookup
// "aniindicatorstyle".
class TAniIndicator : public TStyledWidget<QWidget>
{
    Q_OBJECT
    Q_PROPERTY(QString styleLookup READ StyleLookup WRITE SetStyleLookup)

public:
    explicit TAniIndicator(QWidget* AParent = nullptr);
    ~TAniIndicator() override;

    // The angle of the arc's start, in degrees.
    int Angle() const { return FAngle; }

signals:
    void applyStyleLookup();

protected:
    void DoApplyStyleLookup() override { emit applyStyleLookup(); }
    bool event(QEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    // Spins exactly while the indicator is on screen and enabled.
    void FollowState();

    QVariantAnimation* FSpin = nullptr;
    int FAngle = 90;
};

class TFrameProgress : public TFrameBase, public IProgress
{
    Q_OBJECT

public:
    static constexpr int CIndicatorSize = 64;

    explicit TFrameProgress(QWidget* AOwner = nullptr);

    int GetPosition() const override { return 0; }
    void SetPosition(int /*AValue*/) override { }
    // Shows the frame.
    void Start(int AMin, int AMax) override;
    void StepIt() override { }
    void SetText(const QString& /*AText*/) override { }
    // Hides the frame.
    void Stop() override;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void InitStyleLookups() override;

private:
    TAniIndicator* AniIndicator = nullptr;
};
