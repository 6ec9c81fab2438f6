#pragma once

#include <QtGlobal>

struct ControlRenames;
class CDataService;

// What other rows name of a panel's controls follows the controls' renames and
// removals (ControlRenames) in the transaction that stores the panel's design:
// - the report nodes under the panel (model rows of NodeType 4 whose ParentID
//   is the panel's node): the control that delivers the report's rows (the
//   design's Name, ROWLISTCTRL), the further list controls (its Caption,
//   ATTACHLISTCTRL, ";" between them) and the sources of its bands and cells
//   that name them; a removed control leaves the row list empty and the
//   further lists;
// - the automatic transactions that open the panel (Auto.RunCode
//   "node@control=parameter;..."): the control each parameter is handed to; a
//   removed control's item goes;
// - the messages of every other panel's design that open the panel (message 8,
//   "node@key=value;..."): the control each key hands its value to; a removed
//   control's item goes.
// The rows are read for update on PostgreSQL, written only when they change.
// False after the database's words are reported.
bool MoveNodeReferences(CDataService &service, qint64 nodeId, const ControlRenames &renames);
