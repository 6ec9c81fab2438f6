#pragma once

#include "runtime/control_factory.h"

#include <functional>

// Hands the stand-in builder of every run-time control kind to `add`: the control
// table starts with these, and each kind's own class replaces its stand-in.
void RegisterPlaceholderKinds(const std::function<void(int kind, ControlBuilder builder)> &add);
