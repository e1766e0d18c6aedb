#include "Shopify.FMX.GridAutoWidth.h"

#include "Qz.Data.Bind.h"
#include "Qz.FMX.Grid.Style.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QList>
#include <QtGui/QResizeEvent>

#include <cmath>

TGridAutoWidth::TGridAutoWidth(QObject* AOwner)
    : QObject(AOwner)
{
}

TGridAutoWidth::~TGridAutoWidth()
{
    Clear();
}

TGridAutoWidth& TGridAutoWidth::Instance()
{
    static QPointer<TGridAutoWidth> instance;
    if (!instance)
        instance = new TGridAutoWidth(QCoreApplication::instance());
    return *instance;
}

void TGridAutoWidth::Add(TStyledGrid* AGrid, TLinkGridToDataSource* ALink)
{
    if (!AGrid || FItems.contains(AGrid))
        return;
    auto item = std::make_unique<TGridAutoWidthItem>();
    item->Grid = AGrid;
    item->Viewport = AGrid->viewport();
    item->Link = ALink;
    item->Destroyed = connect(AGrid, &QObject::destroyed, this, [this](QObject* AGridObject) {
        const auto found = FItems.find(AGridObject);
        if (found == FItems.end())
            return;
        Release(*found->second, false);
        FItems.erase(found);
    });
    AGrid->viewport()->installEventFilter(this);
    FItems.emplace(AGrid, std::move(item));
}

void TGridAutoWidth::Remove(TStyledGrid* AGrid)
{
    const auto found = FItems.find(AGrid);
    if (found == FItems.end())
        return;
    Release(*found->second, true);
    FItems.erase(found);
}

void TGridAutoWidth::Clear()
{
    for (auto& [grid, item] : FItems)
        Release(*item, true);
    FItems.clear();
}

bool TGridAutoWidth::IsRegistered(const TStyledGrid* AGrid) const
{
    return FItems.contains(AGrid);
}

void TGridAutoWidth::Release(TGridAutoWidthItem& AItem, bool AGridAlive)
{
    disconnect(AItem.Destroyed);
    if (AGridAlive && AItem.Viewport)
        AItem.Viewport->removeEventFilter(this);
}

bool TGridAutoWidth::eventFilter(QObject* AWatched, QEvent* AEvent)
{
    if (AEvent->type() == QEvent::Resize) {
        const auto* resize = static_cast<const QResizeEvent*>(AEvent);
        if (resize->size().width() != resize->oldSize().width()) {
            for (auto& [grid, item] : FItems) {
                if (item->Viewport == AWatched) {
                    FitColumns(*item);
                    break;
                }
            }
        }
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
