#include "Shopify.FMX.GridAutoWidth.h"

#include "Qz.Data.Bind.h"
#include "Qz.FMX.Grid.Style.h"

#include <QtCore/QList>
#include <QtGui/QResizeEvent>

#include <cmath>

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
        TGridAutoWidthItem {*this, AGrid, AGrid->viewport(), ALink, {}, {}});
    if (ALink)
        item->Applied = connect(ALink, &TLinkGridToDataSource::columnsApplied, this,
                                [grid = item.get()] { FitColumns(*grid); });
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

void TGridAutoWidth::FitColumns(TGridAutoWidthItem& AItem)
{
    // qobject_cast asks the object's own class, which is a mere QWidget once
    // the grid's destructor has run.
    auto* grid = qobject_cast<TStyledGrid*>(AItem.Grid.data());
    TLinkGridToDataSource* link = AItem.Link;
    if (!AItem.Guard.CanUpdate() || !grid || !link || grid->contentsRect().width() <= 0)
        return;
    const TSkipChangeScope guard(AItem.Guard);
    using TColumnHelper = TLinkGridToDataSourceColumnHelper;

    const int count = link->ColumnCount();
    const auto total = float(TLinkGridToDataSourceHelper::HCalcContentDefWidth(link));
    QList<float> shares;
    shares.reserve(count);
    for (int i = 0; i < count; ++i)
        shares.append(TColumnHelper::HWidthInPersent(link->Columns(i), total));

    const auto available = float(grid->viewport()->width());
    float rest = 0;
    QList<bool> limited(count, false);
    int limitedCount = 0;
    for (int i = 0; i < count; ++i) {
        TLinkGridToDataSourceColumn* column = link->Columns(i);
        const float width = shares.at(i) * available / 100;
        const float taken = width - TColumnHelper::HCheckWidth(column, width);
        rest += taken;
        if (taken != 0) {
            limited[i] = true;
            ++limitedCount;
        }
        TColumnHelper::HWidth(column, width);
    }

    if (rest != 0 && limitedCount < count) {
        const float share = std::ceil(rest) / float(count - limitedCount);
        for (int i = 0; i < count; ++i) {
            if (!limited.at(i))
                TColumnHelper::HInflateWidth(link->Columns(i), share);
        }
    }

    for (int i = 0; i < count && i < grid->ColumnCount(); ++i)
        grid->Columns(i)->SetWidth(link->Columns(i)->Width());
}
