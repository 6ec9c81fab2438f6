#include "runtime/panel_host.h"
#include "runtime/panel_steps.h"

// The default-value markers are their own part of the engine. Until they are
// here this step does nothing, so that a panel loads, asks for and shows its
// record as it will with them.

void PanelHost::ApplyLoadFormulas()
{
}
