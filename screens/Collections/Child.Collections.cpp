/*
 * Fills in the Collections list screen on top of TChildListView: its title, the details splitter
 * below the grid, the three detail tabs, the grid's columns and the arguments each tab is updated
 * with. The base class calls the overrides. The constructor adds splDetails to lClient's layout
 * with stretch 1, so it takes the room that is left.
 */
#include "Child.Collections.h"

#include "Frame.Collection.Conditions.h"
#include "Frame.Collection.Details.h"
#include "Frame.Collection.Meta.h"
#include "Frame.Filter.Collections.h"
#include "Qz.Data.Model.h"
#include "Qz.FMX.GridLink.h"
#include "Shopify.ViewModel.Collections.h"
#include "Shopify.ViewModel.h"

#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QSplitter>

using namespace Qt::StringLiterals;

TChildCollections::TChildCollections(QWidget* AOwner)
    : TChildListView(AOwner, u"pnlContainer"_s, u"CollectionsG"_s)
{
    LabelTitle->setText(u"Collections"_s);
    splDetails = NewDetailsSplitter(u"splDetails"_s, pnlGrid, CDetailsHeight, lClient);
    static_cast<QBoxLayout*>(lClient->layout())->addWidget(splDetails, 1);
}

TFrameFilterCollections* TChildCollections::Filter() const
{
    // The cast relies on CreateFilter, which makes the filter panel as a TFrameFilterCollections.
    return static_cast<TFrameFilterCollections*>(FilterPanel());
}

void TChildCollections::InitControls()
{
    TChildListView::InitControls();
    // The template arguments give the tabs in their order: details, products and conditions, then
    // meta.
    AddDetailFrames<TFrameCollectionDetails, TFrameCollectionConditions, TFrameCollectionMeta>();
    FollowViewData();
    // Nothing saves a collection: what was typed into the row being left is
    // dropped before the grid moves on, rather than posted into the list as
    // if it had been sent.
    LinkGridToDataSource->OnSelectCell = [this](TStyledGrid&, int, int, bool&) {
        // This runs on every cell move, and Cancel runs only when there are edits, so an ordinary
        // move changes nothing.
        if (ViewModelIntf()->HasChanges())
            ViewModelIntf()->Cancel();
    };
}

TViewModelChildClass TChildCollections::GetViewModelClass() const
{
    return TViewModelChildClass::Of<TViewModelCollections>();
}

TFrameFilter* TChildCollections::CreateFilter(QWidget* ADrawer) const
{
    return TViewFactory::Create<TFrameFilterCollections>(ADrawer);
}

void TChildCollections::DeclareColumns()
{
    using enum TColumnDescription::TStyle;
    using enum TColumnDescription::TFlag;
    // Field, header, width, minimum, maximum, style, flags.
    static constexpr TColumnDescription columns[] = {
        TStoreScreenHelper::CThumbnailColumn,
        {u"title", "title", 250, 20, 800, String, ReadOnly | Verbatim},
        {u"isCustom", QT_TR_NOOP("Is Manual"), 80, 80, 80, Check, ReadOnly},
        {u"updatedAt", QT_TR_NOOP("Last Updated"), 145, 20, 800, String, ReadOnly},
    };
    // The class name is passed with the columns; it is the context under which the QT_TR_NOOP
    // headers are marked.
    TStoreScreenHelper::HDeclareColumns(LinkGridToDataSource, columns,
                                        staticMetaObject.className());
}

TModelArgs TChildCollections::DetailArgs(const QString& AID, const TFrameBase& /*AFrame*/) const
{
    // Each tab gets the same argument, the collection's id, whatever the frame.
    return {{TModelArgNames::CollectionID, AID}};
}
