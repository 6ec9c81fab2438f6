#pragma once

#include "shell/menu_node_item.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

// What a successful login establishes for the rest of the process: who the user
// is, the group's codes and rights, the server's design stamp and caption, and the
// model nodes the user may see. Written once; there is no second login.
struct SessionInfo {
    qint32 Token = 0;
    QString UserName;
    qint64 UserId = -1;      // the account's AutoID; -1 when the login did not say
    QString PasswordDigest;  // of the password the user typed
    QString GroupLevel;      // "CurLevel()"
    QString ParentLevel;     // "CurParentLevel()"
    QString MainWndCaption;  // the server's system name
    int DatabaseKind = -1;   // the server's dialect; -1 when the login did not say
    int MayDesign = 0;       // the group's design right
    QString AutoSet;         // the group's automatic transactions
    QString NavigateName;    // the group's navigation panel
    QDateTime LastTime;      // the server's design stamp; null when not given
    int IsLevel = 0;
    QList<MenuNodeItem> NodeList;
};

// Reads the login document ("ITEM" elements whose "KEY" names the value) into the
// session. Keys count in any letter case; unknown keys are skipped. A document that
// does not parse, and an empty or unreadable LASTTIME, leave the values as they are.
void ReadLoginDocument(const QString &xml, SessionInfo *session);

// Appends the rights rows of a result document whose NODESHOW is not 0, in document
// order; a document that does not parse adds nothing.
void ReadRightsRows(const QString &xml, QList<MenuNodeItem> *nodes);

// The session of this process; an empty one before the login.
SessionInfo CurrentSession();
// Makes the session current, with the request layer's login state (token, names,
// digest), the main window's caption and, when the login named it, the database
// dialect.
void SetCurrentSession(const SessionInfo &session);
