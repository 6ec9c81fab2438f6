#pragma once

#include <QString>

class CADOConnection;
class CDlgFile;
class QWidget;

// The "系统监测" check of the debug window: every SQL text stored in the own database
// (automatic transactions, calculations, triggers, and the statements inside every
// panel design) is opened once, and the first one that fails is reported with where
// it lives. Stored statements change nothing: each statement of a text (split as
// the engine splits it) is prepared and described by the engine, never run, and
// statements that control a transaction (and SQLite's pragmas) are left out.

// Looks at the text's statements on the connection without running them; false
// with the connection's error text (in the recordset's error form) for the first
// one that the engine cannot prepare, and for a text of blanks.
bool LookWithoutRunning(CADOConnection &connection, const QString &sql, QString *errorText);

// The check of the three rule tables and every panel design; true when it ran to
// "核查完毕", false when it stopped at a reported failure.
bool CheckStoredDefinitions(QWidget *window, CADOConnection &connection);

// One panel design (its stored Base64 text): 1 when every text passed (or the design
// is empty or unreadable), 0 after a reported failure.
int CheckNodeDesign(QWidget *window, CADOConnection &connection, const QString &nodeName, int nodeId,
                    const QString &design);
// The same for the child records of a design record.
int CheckControlDesigns(QWidget *window, CADOConnection &connection, const QString &nodeName, int nodeId,
                        const CDlgFile &parent);
