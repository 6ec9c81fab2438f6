#include "runtime/panel_host.h"
#include "runtime/panel_steps.h"

// The verification tips, configured messages, initial calculations, default-value
// markers and the Word export are their own parts of the engine. Until they are
// here the tips let every action pass and the other steps do nothing, so that a
// panel loads, asks for and shows its record as it will with them.

bool CheckTipConditions(int, const QString &, const QString &, QWidget *)
{
    return true;
}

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
