#pragma once

#include <QString>

class CDataService;
class CGetData;
class CSendData;

// Command 62: the logged-in user changes their own password. KeyValue holds
// the digest of the old password, Text6 that of the new one (32 lower-case
// hexadecimal digits); the user is the one the request runs for, whatever the
// request names. Status 1 when the stored digest was the old one and now is
// the new one; otherwise Status 0 with "源密码不正确!" and nothing changed.
void ExecuteChangeOwnPassword(CDataService &service, CSendData &request, CGetData &reply);

// Whether the text is a stored password digest: 32 lower-case hexadecimal digits.
bool IsPasswordDigest(const QString &text);
