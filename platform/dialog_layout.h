#pragma once

#include "platform/control_id.h"
#include "platform/dialog_units.h"

#include <QRect>
#include <QWidget>

#include <utility>

namespace platform {

// Creates a control of a dialog as a template would: a child of `dialog` at a
// rectangle in dialog units of the dialog's font, carrying the control id (0: none).
// The constructor arguments come before the parent, as Qt widgets take them.
template <class W, class... Args>
W *createDialogControl(QWidget *dialog, int id, const QRect &dialogUnits, Args &&...args)
{
    auto *control = new W(std::forward<Args>(args)..., dialog);
    control->setGeometry(mapDialogRect(dialogUnits, dialog->font()));
    if (id != 0)
        setControlId(control, id);
    return control;
}

// Gives a dialog the fixed client size of its template, in dialog units.
inline void setDialogClientSize(QWidget *dialog, int width, int height)
{
    dialog->setFixedSize(mapDialogSize(QSize(width, height), dialog->font()));
}

} // namespace platform
