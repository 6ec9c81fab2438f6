/*
 * Gives the text a stopped request answers with, and tells whether the calling thread's request
 * must stop, saving that text as the latest database error.
 */
#include "data/request_time.h"

#include "data/last_database_error.h"
#include "platform/request_deadline.h"
#include "platform/request_memory.h"

QString RequestTimeUpText()
{
    // A memory refusal's own text is answered ahead of the time limit's.
    const QString refusal = platform::requestMemoryRefusal();
    if (!refusal.isEmpty())
        return refusal;
    return QStringLiteral("请求执行超过%1毫秒,已停止").arg(platform::requestLimitMs());
}

bool RequestTimeIsUp()
{
    if (!platform::requestTimeIsUp() && platform::requestMemoryRefusal().isEmpty())
        return false;
    SetLastDatabaseError(RequestTimeUpText());
    return true;
}
