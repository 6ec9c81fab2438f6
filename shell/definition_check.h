#pragma once

#include <QString>

class CADOConnection;
class CDlgFile;
class QWidget;

// The "系统监测" check of the debug window: every SQL text stored in the own database
// (automatic transactions, calculations, triggers, and the statements inside every
// panel design) is opened once, and the first one that fails is reported with where
// it lives. Stored statements change nothing: each text runs inside a transaction
// that is always rolled back, and statements that would end that transaction are
// left out.

// Opens the text as a recordset on the connection and undoes whatever it did; false
// with the recordset's error text when it fails.
bool OpenWithoutChanges(CADOConnection &connection, const QString &sql, QString *errorText);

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
