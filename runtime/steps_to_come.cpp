#include "runtime/panel_host.h"
#include "runtime/panel_steps.h"

// The default-value markers and the Word export are their own parts of the
// engine. Until they are here these steps do nothing, so that a panel loads,
// asks for and shows its record as it will with them.

void ExportToWord(const QString &, const QString &)
{
}

void PanelHost::ApplyLoadFormulas()
{
}
