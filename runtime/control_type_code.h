#pragma once

#include "core/control_kinds.h"

#include <QString>

class QObject;

// The class of a kind ("CEditCh" for 3); empty for codes outside the table
// (16 to 19 are designer tools and have no class).
QString ControlClassName(int kind);

// The kind of a live object: its run-time class name compared, in the order of
// the table, with each class name; -1 for null, for objects without a run-time
// class and for classes outside the table.
int GetControlTypeCode(const QObject *object);
