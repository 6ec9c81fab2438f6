#pragma once

// Request records as the client builds them, for tests that send requests
// themselves.
#include "core/request_command.h"
#include "core/send_data.h"
#include "data/system_schema.h"

#include <QString>

namespace vesk::test {

inline CSendData RequestRecord(qint32 command, const QString &sql = QString())
{
    CSendData r;
    r.Command = command;
    r.SqlText = sql;
    return r;
}

// The administrator's login with the default password, as the login window sends it.
inline CSendData AdministratorLogin()
{
    CSendData r = RequestRecord(RequestCommand::Login);
    r.FileName = QStringLiteral("管理员");
    r.KeyValue = DefaultPasswordDigest();
    return r;
}

} // namespace vesk::test
