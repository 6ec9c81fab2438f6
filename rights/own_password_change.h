#pragma once

#include <QString>

class QWidget;

// The logged-in user's own password change: the password dialog with the user's
// stored digest and name, then request 62, which stores the new digest only when
// the old one still matches. True, with the new digest, when it was changed; a
// refusal of the request is shown as its message.
bool ChangeOwnPassword(QWidget *parent, const QString &storedDigest, const QString &userName, QString *newDigest);

// Makes it the main frame's password change, and the rights management
// ("权限管理") the dialog of the frame's rights command for administrators. The
// program registers them before it starts.
void RegisterRightsDialogs();
