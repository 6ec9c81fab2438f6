#pragma once

// The tracker is shared with the navigation panel designer of the shell.
#include "platform/rect_tracker.h"
