#pragma once

// The shell's additions to the control kit that the shell and the store
// screens share: the grid auto-width service (TGridAutoWidth), the list
// hot-track service (TListBoxHotTrack), the icon list item (TQzListBoxItem)
// and the drawer (TQzMultiView).
//
// registerShellControls() registers the controls made by name (the list item
// and the drawer) in the kit's class registry; the shell's registration
// calls it. Main thread only.

#include "Shopify.FMX.GridAutoWidth.h"
#include "Shopify.FMX.ListBoxHotTrack.h"
#include "Shopify.FMX.ListBoxItem.h"
#include "Shopify.FMX.MultiView.h"

void registerShellControls();
