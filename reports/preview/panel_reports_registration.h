#pragma once

// Makes the panels' print and preview commands (codes 6 and 7) offer the
// panel's reports and show them in the print preview, or print them at once.
// The client program calls it before it opens panels.
void RegisterPanelReports();
