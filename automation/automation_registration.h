#pragma once

// Makes the main frame's automatic transactions run with this part's runner. The
// client program calls it before the frame is created.
void RegisterAutomation();
