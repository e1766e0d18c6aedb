/*
 * Builds the bar's row and keeps it in step with the pagination. A leading stretch pushes the row
 * to the right end: the previous and next buttons, each an arrow glyph in a square button, then
 * the page drop-down. Clicks and drop-down choices reach the pagination only while FViewModel is
 * set. DoUpdateView reads the pagination back into the controls and shows or hides the parent
 * strip. FPagesChange marks the drop-down changes the bar makes itself, so that cbPagesChange does
 * not turn them into page moves.
 */
#include "Frame.Pagination.h"

#include "Qz.FMX.ComboBox.h"
#include "Qz.FMX.Style.Path.h"
#include "Shopify.FMX.Glyphs.h"
#include "Shopify.Pagination.h"

#include <QtCore/QPointer>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QPushButton>

using namespace Qt::StringLiterals;

namespace {

// A button holding an arrow glyph that leaves the clicks to the button.
QPushButton* NewPageButton(const QString& AName, const QString& AGlyphName,
                           const QString& AGlyphData, TStylePath*& AGlyph, QWidget* AParent)
{
    // The glyph sits in a layout of the button's own, inset by CGlyphMargin on each side, so a
    // 28-square button leaves it 16 x 16.
    auto* button = new QPushButton(AParent);
    button->setObjectName(AName);
    button->setFixedSize(TFramePagination::CButtonSize, TFramePagination::CButtonSize);
    button->setCursor(Qt::PointingHandCursor);
    auto* layout = new QHBoxLayout(button);
    constexpr int margin = TFramePagination::CGlyphMargin;
    layout->setContentsMargins(margin, margin, margin, margin);
    // AGlyph is an out-parameter, so the caller's PathPagePrev or PathPageNext field ends up
    // pointing at the glyph made here.
    AGlyph = new TStylePath(AGlyphName, button);
    AGlyph->SetData(AGlyphData);
    AGlyph->SetFill(QColor::fromRgba(TFramePagination::CGlyphColor));
    layout->addWidget(AGlyph);
    return button;
}

} // namespace

TFramePagination::TFramePagination(QWidget* AOwner)
    : TFrameBase(AOwner)
{
    layout()->setContentsMargins(CMargins);
    // The bar's height is 8 + 28 + 8 = 44.
    setFixedHeight(CMargins.top() + CHeight + CMargins.bottom());
    lClient->setFixedHeight(CHeight);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    qobject_cast<QBoxLayout*>(lClient->layout())->addLayout(row);

    btnPagePrev = NewPageButton(u"btnPagePrev"_s, u"PathPagePrev"_s, TStyledButton::CArrowLeftPath,
                                PathPagePrev, lClient);
    btnPageNext = NewPageButton(u"btnPageNext"_s, u"PathPageNext"_s, TStyledButton::CArrowRightPath,
                                PathPageNext, lClient);
    cbPages = new TQzComboBox(lClient);
    cbPages->setObjectName(u"cbPages"_s);
    cbPages->setFixedSize(CPagesWidth, CHeight);
    // The stretch comes first so that the buttons and the drop-down sit at the right end.
    row->addStretch();
    row->addWidget(btnPagePrev);
    row->addSpacing(CButtonSpacing);
    row->addWidget(btnPageNext);
    row->addSpacing(CPagesSpacing);
    row->addWidget(cbPages);

    connect(btnPagePrev, &QPushButton::clicked, this, &TFramePagination::btnPagePrevClick);
    connect(btnPageNext, &QPushButton::clicked, this, &TFramePagination::btnPageNextClick);
    connect(cbPages, &QComboBox::currentIndexChanged, this, &TFramePagination::cbPagesChange);
}

void TFramePagination::SetPaginations(TPaginations* AValue)
{
    FViewModel = AValue;
    if (FViewModel)
        FViewModel->SetOnChangePages([bar = QPointer<TFramePagination>(this)] {
            if (bar)
                bar->UpdateView();
        });
}

void TFramePagination::DoUpdateView(const TModelArgs& AArgs)
{
    TFrameBase::DoUpdateView(AArgs);
    // Visibility is set on the parent strip, not on the bar; without a parent nothing is updated.
    QWidget* strip = parentWidget();
    if (!strip)
        return;
    // A null pagination hides the strip, so the FViewModel calls below are only reached with one
    // set.
    strip->setVisible(FViewModel && FViewModel->GetHasPagination());
    if (strip->isHidden())
        return;
    Show();
    btnPagePrev->setEnabled(FViewModel->GetHasPreviousPage());
    btnPageNext->setEnabled(FViewModel->GetHasNextPage());
    // Clearing, filling and selecting in the drop-down all emit currentIndexChanged; inside this
    // scope cbPagesChange ignores them.
    const TSkipChangeScope skip(FPagesChange);
    UpdatePages();
    cbPages->setCurrentIndex(FViewModel->GetPageIndex());
}

void TFramePagination::UpdatePages()
{
    // For example, 3 known pages whose last has a next page give 4 items, "1" to "4"; 0 pages give
    // 1 item.
    int count = FViewModel->GetPageCount() + (FViewModel->GetHasNextLastPage() ? 1 : 0);
    if (count < 2)
        count = 1;
    // The items are rebuilt only when their count changes, so the list is not rebuilt on every
    // update.
    if (cbPages->count() == count)
        return;
    cbPages->setUpdatesEnabled(false);
    cbPages->clear();
    for (int page = 1; page <= count; ++page)
        cbPages->addItem(QString::number(page));
    cbPages->setUpdatesEnabled(true);
}

void TFramePagination::btnPagePrevClick()
{
    if (FViewModel)
        FViewModel->PrevPage();
}

void TFramePagination::btnPageNextClick()
{
    if (FViewModel)
        FViewModel->NextPage();
}

void TFramePagination::cbPagesChange()
{
    if (FPagesChange.CanUpdate() && FViewModel)
        FViewModel->SetPageIndex(cbPages->currentIndex());
}
