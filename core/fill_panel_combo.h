#pragma once

class QComboBox;

// Fills a drop-down with the panels (model nodes of type 3) under a model node:
// an empty first entry, then one entry per panel in the order the query answers,
// its name, "-" and its id. Rows without an id or a name are left out; a failed
// query leaves the empty entry alone. The entry text is what designs store.
void FillPanelCombo(QComboBox *combo, int nodeId);
