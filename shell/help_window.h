#pragma once

#include <QString>

class QWidget;

// The help page in the program's own browser window, for a desktop that has no
// program to open it with. One window, raised again on the next call; null when
// the page does not exist.
QWidget *ShowHelpWindow(QWidget *owner, const QString &page);
