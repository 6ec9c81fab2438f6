#pragma once

#include <QString>

class QWidget;

// The program's common message box under the caption "提示": kind 0 with OK
// (result false), kind 1 with Yes and No (true for Yes); other kinds show nothing.
bool ShowMessage(int kind, const QString &text);

// The main window owns the boxes once it exists.
void SetMessageOwner(QWidget *owner);
QWidget *MessageOwner();
