#pragma once

class QWidget;

// Makes a control read-only for the user where its widget has no read-only state
// of its own (a check box, a radio button, a drop-down): the mouse's presses, the
// wheel, the keys, a shortcut of its caption, a context menu and a drop never
// reach the control or the widgets inside it. Tab, Enter and Escape still pass,
// so the focus moves on as before, and the program still sets the value.
void BlockUserInput(QWidget *control);
