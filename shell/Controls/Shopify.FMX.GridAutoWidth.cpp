#include "Shopify.FMX.GridAutoWidth.h"

#include "Qz.Data.Bind.h"
#include "Qz.FMX.Grid.Style.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtGui/QResizeEvent>

#include <utility>

TGridAutoWidth::TGridAutoWidth(QObject* AOwner)
    : QObject(AOwner)
{
}

TGridAutoWidth::~TGridAutoWidth() = default;

TGridAutoWidth& TGridAutoWidth::Instance()
{
    return TServiceInstance<TGridAutoWidth>();
}

void TGridAutoWidth::Add(TStyledGrid* AGrid, TLinkGridToDataSource* ALink)
{
    if (!AGrid || FItems.Contains(AGrid))
        return;
    auto item = std::make_unique<TGridAutoWidthItem>(
        TGridAutoWidthItem {*this, AGrid, AGrid->viewport(), ALink, {}, {}, {}, {}, false});
    if (ALink) {
        item->Applied = connect(ALink, &TLinkGridToDataSource::columnsApplied, this,
                                [grid = item.get()] { FitColumns(*grid); });
        // What a screen sets on the columns once the link shows its data set
        // (their padding) counts as well.
        item->Activated = connect(ALink, &TLinkGridToDataSource::activated, this,
                                  [this, grid = item.get()] { FitLater(*grid); });
    }
    // New rows or values may need other widths: fitted once the changes of
    // the moment are all in.
    item->ContentChanged = connect(AGrid, &TStyledGrid::contentChanged, this,
                                   [this, grid = item.get()] { FitLater(*grid); });
    AGrid->viewport()->installEventFilter(this);
    FItems.Add(AGrid, std::move(item));
}

void TGridAutoWidth::Remove(TStyledGrid* AGrid)
{
    FItems.Remove(AGrid);
}

void TGridAutoWidth::Clear()
{
    FItems.Clear();
}

bool TGridAutoWidth::IsRegistered(const TStyledGrid* AGrid) const
{
    return FItems.Contains(AGrid);
}

void TGridAutoWidth::TGridAutoWidthItem::Release(bool AGridAlive)
{
    QObject::disconnect(Applied);
    QObject::disconnect(Activated);
    QObject::disconnect(ContentChanged);
    if (AGridAlive && Viewport)
        Viewport->removeEventFilter(&Service);
}

bool TGridAutoWidth::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::Resize) {
        const auto* resize = static_cast<const QResizeEvent*>(AEvent);
        TGridAutoWidthItem* item = FItems.Find(
            [AWatched](const TGridAutoWidthItem& AItem) { return AItem.Viewport == AWatched; });
        if (item && resize->size().width() != resize->oldSize().width())
            FitColumns(*item);
    }
    return QObject::eventFilter(AWatched, AEvent);
}

void TGridAutoWidth::FitLater(TGridAutoWidthItem& AItem)
{
    if (std::exchange(AItem.FitQueued, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this, grid = AItem.Grid] {
            if (TGridAutoWidthItem* item = FItems.Find(
                    [&grid](const TGridAutoWidthItem& AQueued) { return AQueued.Grid == grid; })) {
                item->FitQueued = false;
                FitColumns(*item);
            }
        },
        Qt::QueuedConnection);
}

void TGridAutoWidth::FitColumns(TGridAutoWidthItem& AItem)
{
    // qobject_cast asks the object's own class, which is a mere QWidget once
    // the grid's destructor has run.
    auto* grid = qobject_cast<TStyledGrid*>(AItem.Grid.data());
    TLinkGridToDataSource* link = AItem.Link;
    if (!AItem.Guard.CanUpdate() || !grid || !link || grid->contentsRect().width() <= 0)
        return;
    const TSkipChangeScope guard(AItem.Guard);

    // Each shown column: the least width that shows its title whole and the
    // most its limits allow, and in between what its content needs.
    struct TFit
    {
        int Index;
        int Least;
        int Most;
        int Width;
    };
    QList<TFit> fits;
    for (int i = 0; i < link->ColumnCount() && i < grid->ColumnCount(); ++i) {
        if (!grid->Columns(i)->Visible())
            continue;
        auto* limited = qobject_cast<TQzLinkGridToDataSourceColumn*>(link->Columns(i));
        const int content = grid->ContentWidth(i);
        // A column the user cannot size (its limits equal) shows its whole
        // content, its limits widened with it, so that a drag keeps it so;
        // the others show their whole title at least.
        if (limited && limited->MinWidth() == limited->MaxWidth()
            && limited->MaxWidth() < content) {
            limited->SetMinWidth(content);
            limited->SetMaxWidth(content);
        }
        const int least = qMax(limited ? limited->MinWidth() : 0,
                               grid->Header()->TitleWidth(grid->Columns(i)->ModelColumn()));
        const int most = qMax(limited ? limited->MaxWidth() : QWIDGETSIZE_MAX, least);
        fits.append({i, least, most, qBound(least, content, most)});
    }

    int rest = grid->viewport()->width();
    for (const TFit& fit : std::as_const(fits))
        rest -= fit.Width;
    // Room left goes to the last column that can take it; room missing is
    // taken from the widest column, down to its least width, one pixel at a
    // time, so that narrow columns keep their whole content.
    for (auto fit = fits.rbegin(); rest > 0 && fit != fits.rend(); ++fit) {
        const int grown = qMin(rest, fit->Most - fit->Width);
        fit->Width += grown;
        rest -= grown;
    }
    while (rest < 0) {
        TFit* widest = nullptr;
        for (TFit& fit : fits) {
            if (fit.Width > fit.Least && (!widest || fit.Width >= widest->Width))
                widest = &fit;
        }
        if (!widest)
            break;
        --widest->Width;
        ++rest;
    }

    for (const TFit& fit : std::as_const(fits)) {
        link->Columns(fit.Index)->SetWidth(fit.Width);
        grid->Columns(fit.Index)->SetWidth(fit.Width);
    }
}
