#pragma once

// TFrameLocationRecord, the base of the locations screen's detail tabs
// (TFrameLocationDetails, TFrameLocationAddress): a keyed property grid that
// shows the current location of the screen's bind source and changes nothing.
//
// The grid shows details, grows its rows to fit them (36 at least) and has a
// names column at least 100 wide; it lies 10 below the frame's top edge.
// A descendant adds its rows (InitRows), each keyed by the view-table field
// it shows. Once they are there every row's editor is disabled, so that no
// editor takes keys or clicks; given the bind source, every row is bound to
// the field of its key, so that each shows the current location's value (and
// none a value of another location, or none at all where the location has
// one).
//
// Made by TFrameDetail::Create with the screen's bind source; without one the
// rows stay empty. Main thread only; the Qt parent owns the frame.

#include "Frame.Detail.h"

class TBindingsList;
class TQzKeyVerticalGrid;

class TFrameLocationRecord : public TFrameDetail
{
    Q_OBJECT

public:
    static constexpr int CTopMargin = 10;
    static constexpr int CRowMinHeight = 36;
    static constexpr int CNamesColumnMinWidth = 100;

    TQzKeyVerticalGrid* Grid() const { return vgData; }

protected:
    // A names column ANamesColumnWidth wide.
    TFrameLocationRecord(QWidget* AOwner, int ANamesColumnWidth);

    // The rows, then every editor disabled.
    void InitControls() override;
    // Every row bound to the field of its key.
    void BindSource(TBindSourceDB& ABindSource) override;

    // Adds the frame's rows to vgData, keyed by field.
    virtual void InitRows() = 0;

    TQzKeyVerticalGrid* vgData = nullptr;

private:
    TBindingsList* BindingsList = nullptr;
};
