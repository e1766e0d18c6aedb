#pragma once

// How screens and frames see their view models. A screen holds its view model
// through one of these interfaces without owning it (whoever created the view
// model frees it) and hears from it through the numbered messages of the
// listener the view model is (cast to IQzMessageListener to subscribe).
//
//   IViewModel        every view model: refresh, with or without arguments
//   IViewModelChanges detail view models: a view table, its pending edits,
//                     save and cancel
//   IViewModelChild   list view models: paging, filter criteria and the child
//                     view models saved and cancelled with the list
//
// Main thread only.

#include "Qz.Data.DataSet.h"
#include "Qz.Model.h"
#include "Qz.System.h"

#include <QtCore/QString>

class TPaginations;
class TShopifyFilterCriteria;

class IViewModel : public virtual IInterface
{
    QZ_INTERFACE(IViewModel, "{B35145FB-AFC4-43C8-87E5-681D12297002}")

public:
    // Reloads without arguments and tells nobody that it was asked to.
    virtual void Refresh() = 0;
    // Reloads with the arguments, then sends CRefreshRequested with the
    // "ReloadData" flag of the arguments (false when they hold none).
    virtual void Refresh(const TModelArgs& AArgs) = 0;
};

class IViewModelChanges : public virtual IViewModel
{
    QZ_INTERFACE(IViewModelChanges, "{E8255981-97AD-4999-ABB6-EAAC9B670022}")

public:
    // The key of the view table's current row as text; empty when there is
    // no row.
    virtual QString GetActiveID() const = 0;
    // The table the screen's grid or editors are bound to; it lives as long
    // as the view model.
    virtual TFDMemTable& GetViewData() const = 0;
    // A row is being edited, or something else waits to be saved.
    virtual bool HasChanges() const = 0;
    // Save when there are changes.
    virtual void AutoProcessChanges() = 0;
    // Posts the row being edited and sends what changed to the cache and the
    // store (queued); CChangesDone. An error raised while saving reaches the
    // caller, without CChangesDone; the view model saves and cancels as before
    // afterwards, and a later save of the same row sends its changes again.
    virtual void Save() = 0;
    // Drops the pending edits; CChangesDone.
    virtual void Cancel() = 0;
};

class IViewModelChild : public virtual IViewModelChanges
{
    QZ_INTERFACE(IViewModelChild, "{8C334FEB-2926-45B8-B453-537A76934576}")

public:
    virtual TPaginations& GetPagination() const = 0;
    virtual TShopifyFilterCriteria& GetFilterCriteria() const = 0;
    // Saves and cancels AChild together with this view model from now on;
    // anything but a view model with a view table is ignored. The child must
    // be removed before it is freed.
    virtual void AddChild(IViewModel* AChild) = 0;
    // Removes the first occurrence of AChild.
    virtual void RemoveChild(IViewModel* AChild) = 0;
};
