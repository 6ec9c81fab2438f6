#pragma once

// Puts the control classes into the panel engine's table of control kinds, each
// in place of its stand-in: the edit field, check box, group box and date field.
// The client program registers them before it starts; so do tests.
void RegisterControls();
