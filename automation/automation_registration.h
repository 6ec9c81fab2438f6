#pragma once

// Makes the main frame's automatic transactions run with this part's runner, the
// rights management assign them to groups with its editor, and the frame open
// the short-message centre. The client program calls it before the frame is
// created.
void RegisterAutomation();

// The panel designer's workflow and short-message rule editors (part of
// RegisterAutomation).
void RegisterWorkflowAndSmsEditors();
