#pragma once

#include <QString>

// The program's string table: texts by resource id, empty for an id it lacks.
// A command's entry holds its status-bar text and its tooltip separated by "\n".
QString LoadResourceString(int id);

// The parts of a command's entry: before the first "\n" (status-bar text) and after
// it (tooltip); an entry without "\n" is all status text.
QString CommandStatusText(int id);
QString CommandTooltip(int id);
