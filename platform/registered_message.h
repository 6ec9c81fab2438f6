#pragma once

#include "platform/window_types.h"

#include <QString>

namespace platform {

// One message id per name, as Windows' registered messages: the first call for a name
// takes the next free id from 0xC000 upwards, later calls (any thread, any letter case)
// get the same id; 0 when the range is used up. Safe during static initialisation.
// The ids are never used as QEvent types, so they cannot meet Qt's own event numbers.
UINT RegisterWindowMessage(const QString &name);

} // namespace platform
