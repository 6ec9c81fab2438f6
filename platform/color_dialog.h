#pragma once

#include <QtGlobal>

#include <functional>

class QWidget;

namespace platform {

// The standard colour dialog, opened on `initial` (0x00BBGGRR). True, with the
// chosen colour in the same form, on OK.
bool chooseColor(QWidget *parent, quint32 initial, quint32 *chosen);

// Replaces the dialog (tests): the handler gets the initial colour and answers as
// the dialog would. An empty handler brings the dialog back. Returns the previous
// handler.
using ColorDialogHandler = std::function<bool(quint32 initial, quint32 *chosen)>;
ColorDialogHandler setColorDialogHandler(ColorDialogHandler handler);

} // namespace platform
