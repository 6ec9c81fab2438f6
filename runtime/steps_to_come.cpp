#include "runtime/panel_steps.h"

// The Word export is its own part of the engine. Until it is here this step does
// nothing, so that a panel loads, asks for and shows its record as it will with it.

void ExportToWord(const QString &, const QString &)
{
}
