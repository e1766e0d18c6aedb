#include "Child.Collections.h"

#include "Frame.Filter.Collections.h"
#include "Qz.Data.Bind.h"
#include "Qz.Data.Model.h"
#include "Qz.FMX.GridLink.h"
#include "Shopify.ViewModel.Collections.h"
#include "Shopify.ViewModel.h"

#include <QtWidgets/QBoxLayout>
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
    return static_cast<TFrameFilterCollections*>(FilterPanel());
}

void TChildCollections::InitControls()
{
    TChildListView::InitControls();
    AddDetailFrames(
        {u"TFrameCollectionDetails"_s, u"TFrameCollectionConditions"_s, u"TFrameCollectionMeta"_s});
    FollowViewData();
    // Nothing saves a collection: what was typed into the row being left is
    // dropped before the grid moves on, rather than posted into the list as
    // if it had been sent.
    LinkGridToDataSource->OnSelectCell = [this](TStyledGrid&, int, int, bool&) {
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
    DeclareThumbnailColumn();
    TLinkGridToDataSourceHelper::HBindGridColumn(LinkGridToDataSource,
                                                 TColumnParams::Create(u"title"_s)
                                                     .SetCaption(u"title"_s.toUpper())
                                                     .SetWidth(250)
                                                     .SetReadOnly(true));
    TLinkGridToDataSourceHelper::HBindGridColumn(LinkGridToDataSource,
                                                 TColumnParams::Create(u"isCustom"_s)
                                                     .SetCaption(tr("Is Manual").toUpper())
                                                     .SetFixedWidth(80)
                                                     .SetColumnStyle(u"CheckColumn"_s)
                                                     .SetReadOnly(true));
    TLinkGridToDataSourceHelper::HBindGridColumn(LinkGridToDataSource,
                                                 TColumnParams::Create(u"updatedAt"_s)
                                                     .SetCaption(tr("Last Updated").toUpper())
                                                     .SetWidth(145)
                                                     .SetReadOnly(true));
}

TModelArgs TChildCollections::DetailArgs(const QString& AID, const TFrameBase& /*AFrame*/) const
{
    return {{TModelArgNames::CollectionID, AID}};
}
