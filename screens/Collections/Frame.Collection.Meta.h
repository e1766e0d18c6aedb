#pragma once

// TFrameCollectionMeta, the "SEO" tab of the collections screen: a keyed
// property grid whose editors are bound to the current collection row of the
// screen's bind source: "Page title" (seo_title), "Meta description"
// (seo_description, a memo, 90 high) and "URL & handle" (handle).
//
// Made by TFrameDetail::Create with the screen's bind source; the grid
// follows the bind source's current row, so the frame has no update of its
// own. Main thread only; the Qt parent owns the frame.

#include "Frame.Detail.h"

class TBindingsList;
class TQzKeyVerticalGrid;

class TFrameCollectionMeta : public TFrameDetail
{
    Q_OBJECT

public:
    static constexpr int CTopMargin = 10;
    static constexpr int CNamesColumnMinWidth = 150;
    static constexpr int CRowMinHeight = 36;
    static constexpr int CDescriptionHeight = 90;

    explicit TFrameCollectionMeta(QWidget* AOwner = nullptr);

    // "SEO", "seo".
    QString GetTitle() const override;
    QString GetImageName() const override;

    TQzKeyVerticalGrid* Grid() const { return vgData; }

protected:
    // The rows.
    void InitControls() override;
    // Every row bound to the field of its key.
    void BindSource(TBindSourceDB& ABindSource) override;

private:
    TQzKeyVerticalGrid* vgData = nullptr;
    TBindingsList* BindingsList = nullptr;
};
