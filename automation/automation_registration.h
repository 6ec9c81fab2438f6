#pragma once

// Makes the main frame's automatic transactions run with this part's runner, and
// the rights management assign them to groups with its editor. The
// client program calls it before the frame is created.
void RegisterAutomation();
