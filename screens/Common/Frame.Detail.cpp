/*
 * Creates frames through their registered class and hands a detail frame the bind source once,
 * after which the frame binds its editors.
 */
#include "Frame.Detail.h"

TFrameDetail::TFrameDetail(QWidget* AOwner)
    : TFrameBase(AOwner)
{
}

TFrameBase* TFrameDetail::Create(const TFrameViewClass& AClass, TBindSourceDB* ABindSource,
                                 QWidget* AParent)
{
    TFrameBase* frame = AClass.Create(AParent);
    auto* detail = qobject_cast<TFrameDetail*>(frame);
    // A null bind source, or a frame that already has one, skips the binding.
    if (detail && ABindSource && !detail->FBindSourceDB) {
        detail->FBindSourceDB = ABindSource;
        detail->BindSource(*ABindSource);
    }
    return frame;
}

void TFrameDetail::BindSource(TBindSourceDB& /*ABindSource*/) { }
