#pragma once

#include <QSet>
#include <QString>
#include <QStringList>

// What other panels' openings of a panel hand to its controls: the stored
// designs of every other panel whose message lists open the panel (message 8,
// "node@key=value;...", each key a control of the opened panel) and name one
// of `names` (the names the controls are stored under) by a key. One line per
// such panel, "panel: names", as the deletion question lists what it leaves
// pointing at nothing; the save drops those items. None when the designs
// cannot be read.
QStringList OpeningsNaming(int nodeId, const QSet<QString> &names);
