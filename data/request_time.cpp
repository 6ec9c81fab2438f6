#include "data/request_time.h"

#include "data/last_database_error.h"
#include "platform/request_deadline.h"

QString RequestTimeUpText()
{
    return QStringLiteral("请求执行超过%1毫秒,已停止").arg(platform::requestLimitMs());
}

bool RequestTimeIsUp()
{
    if (!platform::requestTimeIsUp())
        return false;
    SetLastDatabaseError(RequestTimeUpText());
    return true;
}
