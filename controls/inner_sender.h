#pragma once

#include "runtime/control_command.h"

class QWidget;

// Whether a control inside a container (a group box, a tab page, a tab control)
// sent the record to the container as its window, naming itself as the sender,
// rather than the panel or a container addressing the container itself by name.
// Such a command is the container's to serve for its own controls, and to pass on
// to its own window for the rest.
bool SentFromInside(const QWidget *container, const ControlCommandRecord &record);
