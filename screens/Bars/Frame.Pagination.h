#pragma once

// TFramePagination: the page controls a list screen shows below its grid for
// its view model's pagination (TPaginations): the previous and next page
// buttons and a drop-down of the page numbers, at the strip's right end.
//
// Each view update (UpdateView; the screen runs it whenever its view model's
// data change) shows the strip exactly while the list has pages to move
// between (HasPagination): the frame's parent, the strip the screen gives
// the bar, is shown or hidden. While it shows, the buttons are enabled by
// whether a previous and a next page exist, and the drop-down lists "1" to n,
// n being the number of pages known plus one when the last of them has a
// next page (at least 1), on the current page. An update never moves the
// list to another page; choosing a page in the drop-down, or a button, does.
// Besides the screen's updates, the bar updates itself when the pagination's
// item count brings new pages (the cache task counting the rows it wrote),
// so that the pages of a list read from the cache show as soon as they are
// counted.
//
// Main thread only. Made by TViewFactory. The pagination belongs to the list
// view model, which outlives the bar, and is not owned here.

#include "Frame.Base.h"
#include "Qz.Classes.h"

#include <QtCore/QMargins>
#include <QtGui/QRgb>

class QPushButton;
class TPaginations;
class TQzComboBox;
class TStylePath;

class TFramePagination : public TFrameBase
{
    Q_OBJECT

public:
    static constexpr QMargins CMargins {16, 8, 16, 8};
    static constexpr int CHeight = 28;
    static constexpr int CButtonSize = 28;
    static constexpr int CButtonSpacing = 5;
    static constexpr int CGlyphMargin = 6;
    static constexpr QRgb CGlyphColor = 0xFF7C8E99;
    static constexpr int CPagesWidth = 62;
    static constexpr int CPagesSpacing = 8;

    explicit TFramePagination(QWidget* AOwner = nullptr);

    // The pagination the bar shows and moves; null for none. The bar follows
    // its new pages for as long as the bar lives.
    void SetPaginations(TPaginations* AValue);
    TPaginations* Paginations() const { return FViewModel; }

protected:
    // The inherited update, then the strip, the buttons and the page list as
    // the pagination says; without a pagination the strip is hidden.
    void DoUpdateView(const TModelArgs& AArgs) override;
    // The drop-down's items become "1" to n when it holds another number of
    // items.
    void UpdatePages();

    QPushButton* btnPagePrev = nullptr;
    TStylePath* PathPagePrev = nullptr;
    QPushButton* btnPageNext = nullptr;
    TStylePath* PathPageNext = nullptr;
    TQzComboBox* cbPages = nullptr;

private:
    void btnPagePrevClick();
    void btnPageNextClick();
    void cbPagesChange();

    TPaginations* FViewModel = nullptr;
    // Keeps the drop-down's changes made by the bar itself from paging.
    TSkipChange FPagesChange;
};
