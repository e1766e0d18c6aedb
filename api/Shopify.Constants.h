#pragma once

// Named constant groups shared by the layers above the transport. Each group
// is a type of its own; the helper of a group holds its named values.

#include <QtCore/QString>

// Names a notification: the Name of a toast, and what TMessageNotification
// carries when the user clicks one.
using TNotificationName = QString;
