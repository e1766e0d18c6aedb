#pragma once

// TFrameDetail, the base of the detail frames that edit the current row of
// their screen's list in place (the product's details and its SEO and tags).
//
// Such a frame has two owners: its Qt parent (the screen's tab), which frees
// it, and the screen's bind source, whose current row its editors show and
// change. The factory gives a frame only its Qt parent, so detail frames are
// made through Create, which makes the frame (both construction steps), then
// hands it the bind source once; the frame binds its editors then
// (BindSource). Create makes frames of any class, so that a screen makes all
// its tabs the same way; a frame that is no TFrameDetail ignores the bind
// source.
//
// The bind source is not owned and may go first: the frame's editors then
// show and take nothing.
//
// Main thread only.

#include "Frame.Base.h"
#include "Qz.Data.Model.h"

#include <QtCore/QPointer>

#include <concepts>

class TFrameDetail : public TFrameBase
{
    Q_OBJECT

public:
    explicit TFrameDetail(QWidget* AOwner = nullptr);

    // A new frame of AClass, a child of AParent, given ABindSource when it is
    // a TFrameDetail; null for an empty class.
    static TFrameBase* Create(const TFrameViewClass& AClass, TBindSourceDB* ABindSource,
                              QWidget* AParent = nullptr);
    template <std::derived_from<TFrameBase> T>
    static T* Create(TBindSourceDB* ABindSource, QWidget* AParent = nullptr)
    {
        return static_cast<T*>(Create(TFrameViewClass::Of<T>(), ABindSource, AParent));
    }

    // The bind source the frame was given; null before, and once it is gone.
    TBindSourceDB* BindSourceDB() const { return FBindSourceDB; }

protected:
    // Binds the frame's editors to ABindSource's current row; runs once, after
    // AfterConstruction. Nothing here.
    virtual void BindSource(TBindSourceDB& ABindSource);

private:
    QPointer<TBindSourceDB> FBindSourceDB;
};
