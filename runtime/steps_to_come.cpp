#include "runtime/panel_host.h"
#include "runtime/panel_steps.h"

// The configured messages, initial calculations, default-value markers and the
// Word export are their own parts of the engine. Until they are here these steps
// do nothing, so that a panel loads, asks for and shows its record as it will
// with them.

void SendControlMessages(const QString &, QWidget *)
{
}

void ExportToWord(const QString &, const QString &)
{
}

void PanelHost::RunInitialCalculations()
{
}

void PanelHost::ApplyLoadFormulas()
{
}
