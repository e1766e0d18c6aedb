#pragma once

// TChildView, the base of the store screens (products, collections,
// locations, GraphQL console).
//
// A screen names its view model's class (GetViewModelClass); the view model is
// made at the start of AfterConstruction, before InitStyleLookups and
// InitControls, so that those hooks find it, and the screen follows its
// messages: while it refreshes (CBeginRefresh to CEndRefresh) the progress
// frame covers the screen, a view update (CViewDataChanged) also updates the
// pagination bar, and an edit (CEditBegan) or a save or cancel (CChangesDone)
// shows the apply-or-discard bar exactly while the view model has changes. The
// bars come from CreatePaginationView and CreateApplyChangesView, after
// InitControls; a screen parents its apply bar to lChanges, a strip anchored
// to the screen's bottom edge that is there only while something in it is
// shown, so that it never covers the grid for nothing. Each show activates the
// view model and sends a statistics screen view under the screen's class name.
//
// Layout: inner margins 16 on the left, top and right; lHeader (32 high, 16
// above lClient) holds LabelTitle, the screen's title (22 px, no wrap), shown
// exactly while it has a text ("Child Title" when the screen has no title).
//
// Main thread only. The screen owns its view model and its bars; the view
// model goes first when the screen is destroyed, unsubscribed.

#include "Frame.Base.h"
#include "Frame.Progress.h"
#include "Qz.API.Types.h"
#include "Shopify.ViewModel.Child.h"

#include <QtCore/QPointer>
#include <QtCore/QString>

#include <memory>

class QLabel;

// The class of a screen's view model.
using TViewModelChildClass = TClassOf<TViewModelChild>;

// A class that descends from TChildView, as the registry finds it by name.
class TChildView;
using TChildViewClass = TViewClassOf<TChildView>;

class TChildView : public TFrameBase
{
    Q_OBJECT

public:
    static constexpr int CMargin = 16;
    static constexpr int CHeaderHeight = 32;
    static constexpr int CChangesHeight = 48;
    static constexpr int CTitleFontSize = 22;

    explicit TChildView(QWidget* AOwner = nullptr);
    // Frees the bars, then unsubscribes from the view model and frees it.
    ~TChildView() override;

    // The view model and its title first, then InitStyleLookups and
    // InitControls, then the bars.
    void AfterConstruction() override;

    TViewModel* GetViewModel() const override;
    // The screen's view model as a list view model; null without one.
    IViewModelChild* ViewModelIntf() const { return FViewModelIntf; }
    // The busy indicator.
    IProgress* Progress() const { return FProgress; }
    TFrameBase* PaginationView() const { return FPaginationView; }
    TFrameBase* ApplyChangesView() const { return FApplyChangesView; }

    // The class registered under AViewName when it descends from TChildView;
    // empty otherwise. Raises nothing.
    static TChildViewClass GetChildViewClass(const QString& AViewName);

    // The inherited handling, then CEditBegan and CChangesDone: the apply bar,
    // when there is one, is shown exactly while the view model has changes.
    void OnViewModelMessaging(TQzMessageID AMsgID, const TMessageBase* AData) override;

protected:
    // The inherited DoShow, the view model's ActivateView, then the screen view.
    void DoShow() override;
    // Starts the busy indicator.
    void DoViewBeginUpdate() override;
    // Stops the busy indicator.
    void DoViewEndUpdate() override;
    // Then updates the pagination bar.
    void DoUpdateView(const TModelArgs& AArgs) override;

    // The screen's bars, made once after InitControls; null here.
    virtual TFrameBase* CreatePaginationView() { return nullptr; }
    virtual TFrameBase* CreateApplyChangesView() { return nullptr; }
    // The class of the screen's view model; empty here (no view model).
    virtual TViewModelChildClass GetViewModelClass() const { return {}; }

    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

    QWidget* lHeader = nullptr;
    QLabel* LabelTitle = nullptr;
    QWidget* lChanges = nullptr;

private:
    // lChanges is there exactly while one of its children is shown.
    void FollowChanges();

    QPointer<TFrameBase> FPaginationView;
    QPointer<TFrameBase> FApplyChangesView;
    TFrameProgress* FProgress = nullptr;
    std::unique_ptr<TViewModelChild> FViewModel;
    IViewModelChild* FViewModelIntf = nullptr;
};
