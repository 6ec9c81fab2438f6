/*
 * Opens the standard colour dialog on a 0x00BBGGRR colour and returns the pick in the same form.
 * When a handler has been installed, it answers instead of the dialog. The handler lives in one
 * function-local static, and setColorDialogHandler swaps it.
 */
#include "platform/color_dialog.h"

#include "platform/color_ref.h"

#include <QColorDialog>

namespace platform {

namespace {

ColorDialogHandler &handler()
{
    static ColorDialogHandler current;
    return current;
}

} // namespace

bool chooseColor(QWidget *parent, quint32 initial, quint32 *chosen)
{
    // A non-empty std::function converts to true, so only an empty handler falls through to the
    // real dialog.
    if (const ColorDialogHandler answer = handler())
        return answer(initial, chosen);
    const QColor picked = QColorDialog::getColor(colorFromColorRef(initial), parent);
    if (!picked.isValid())
        return false;
    *chosen = colorRefFromColor(picked);
    return true;
}

ColorDialogHandler setColorDialogHandler(ColorDialogHandler next)
{
    ColorDialogHandler previous = std::move(handler());
    handler() = std::move(next);
    return previous;
}

} // namespace platform
