#pragma once

#include <QtGlobal>

struct ControlRenames;
struct DesignRenames;
class CDataService;
class CSendData;

// A panel's rules and rights follow its controls' names (ControlRenames) inside
// the transaction that stores the node's design: the rows of TheTrigger, SQLCal,
// WorkFlow and Msg of the node under a removed name are deleted and those under
// a moved name take the new one (SQLCal's Result too), and every group's CtrlSet
// of the node loses and renames its entries alike. The statements run with the request's rights, the
// values bound. False after the database's words are reported; a CtrlSet that
// does not read stays as it is.
bool MoveControlRules(CDataService &service, qint64 nodeId, const ControlRenames &renames);

// The stamp (DesignStamp) of the node's design as stored now, read inside the
// storing transaction before the save replaces it.
bool ReadStoredDesignStamp(CDataService &service, qint64 nodeId, QString *stamp);

// The save's renames applied against the design stored before it
// (`storedBefore`, read by ReadStoredDesignStamp in the same transaction), once
// the new design is stored: the set computed against that design; none when the
// stored design was this very design already; refused (false, with the words)
// when it is a design the sender never read.
bool FollowDesignRenames(CDataService &service, qint64 nodeId, const DesignRenames &renames, const QString &storedBefore);

// A write from a designer window that says which stored design it was made on
// (a rule stored at once, Text14 holding a DesignRead) goes ahead only while
// that design is still the node's stored one: read inside the write's
// transaction (for update on PostgreSQL), so that a design save waits for it
// or it for the save. Any other Text14 passes. False, with the words, when the
// design was saved elsewhere since the window read it.
bool WrittenOnDesignAsRead(CDataService &service, const CSendData &request);
