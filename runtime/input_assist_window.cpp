#include "runtime/input_assist_window.h"

#include <utility>

namespace {

// Used on the user-interface thread only.
InputAssistMaker &maker()
{
    static InputAssistMaker registered;
    return registered;
}

} // namespace

void SetInputAssistMaker(InputAssistMaker made)
{
    maker() = std::move(made);
}

InputAssistMaker InputAssistMakerOf()
{
    return maker();
}
