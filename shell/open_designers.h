#pragma once

class QWidget;

// The designer windows open in the program (panel, report and navigation panel
// designers): each is a window of its own, and the program's exit closes them
// first.
void KeepOpenDesigner(QWidget *designer);

// Asks every open designer to close; each asks about its unsaved changes. False
// as soon as one stays open (its changes could not be saved), the later ones
// left open too.
bool CloseOpenDesigners();
