#pragma once

#include <QtGlobal>

struct ControlRenames;
class CDataService;

// A panel's rules and rights follow its controls' names (ControlRenames) inside
// the transaction that stores the node's design: the rows of TheTrigger, SQLCal,
// WorkFlow and Msg of the node under a removed name are deleted and those under
// a moved name take the new one, and every group's CtrlSet of the node loses and
// renames its entries alike. The statements run with the request's rights, the
// values bound. False after the database's words are reported; a CtrlSet that
// does not read stays as it is.
bool MoveControlRules(CDataService &service, qint64 nodeId, const ControlRenames &renames);
