#pragma once

// What the navigation designer's tests share: the frame fixtures, and the
// controls of a dialog found by their ids.
#include "frame_commands_fixture.h"

#include "platform/control_id.h"

#include <QPushButton>

namespace vesk::test {

template <class T> T *Control(QWidget *dialog, int id)
{
    T *control = platform::controlById<T>(dialog, id);
    EXPECT_NE(control, nullptr) << id;
    return control;
}

inline void ClickOk(QWidget *dialog)
{
    Control<QPushButton>(dialog, 1)->click();
}

} // namespace vesk::test
