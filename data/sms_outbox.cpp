#include "data/sms_outbox.h"

#include "core/file_helpers.h"
#include "core/process_running.h"
#include "data/data_service.h"
#include "data/request_time.h"
#include "platform/program_folder.h"
#include "platform/request_memory.h"
#include "platform/shell_open.h"

#include <mutex>

namespace {

const QString kServerName = QStringLiteral("Sms_Server.exe");

} // namespace

QString SmsOutboxPath()
{
    return platform::programPath(QStringLiteral("Assist\\SMS\\Data.mdb"));
}

QString SmsServerPath()
{
    return platform::programPath(QStringLiteral("Assist\\SMS\\") + kServerName);
}

bool OpenSmsOutbox(CDataService &service)
{
    if (!IsProcessRunning(kServerName)) {
        if (!FileExists(SmsServerPath()))
            return false;
        platform::shellOpen(SmsServerPath());
    }
    std::lock_guard lock(service.m_SmsMutex);
    CADOConnection &outbox = service.m_SmsConnection;
    if (outbox.IsOpen())
        return true;
    // The outbox is the server program's: a file that is not there is not made
    // here, where no sender would read what it holds.
    const QString path = SmsOutboxPath();
    return outbox.Open(
        QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=%1;Jet OLEDB:Engine Type=5").arg(path));
}

QString SmsOutboxProblem()
{
    if (!IsProcessRunning(kServerName) && !FileExists(SmsServerPath()))
        return QStringLiteral("短信服务程序Assist\\SMS\\%1不存在,短信没有加入发送队列").arg(kServerName);
    return QStringLiteral("短信发送队列Assist\\SMS\\Data.mdb无法打开,短信没有加入发送队列");
}

namespace {

// The bytes of the text in UTF-8, as the engine is given it.
int64_t Utf8Bytes(QStringView text)
{
    int64_t bytes = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80)
            bytes += 1;
        else if (c < 0x800)
            bytes += 2;
        else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()))
            bytes += 4, ++i;
        else
            bytes += 3;
    }
    return bytes;
}

} // namespace

bool AddOutboxMessage(CDataService &service, const QString &number, const QString &text)
{
    // The message goes to the engine as UTF-8, which keeps a copy of its own:
    // both count in the request's memory while the message is queued.
    platform::ResultMeasure bound;
    if (!bound.grow(2 * Utf8Bytes(text)))
        return false;
    std::lock_guard lock(service.m_SmsMutex);
    CADOConnection &outbox = service.m_SmsConnection;
    const auto &connection = outbox.GetConnection();
    const QString sql = QStringLiteral("Insert into OutBox(Mbno,Msg,Report) values(%1,%2,0)")
                            .arg(connection->placeholder(1), connection->placeholder(2));
    platform::db::Error error;
    if (connection->execute(sql, {platform::db::Value::fromText(number), platform::db::Value::fromText(text)},
                            nullptr, nullptr, nullptr, &error))
        return true;
    outbox.ReportError(error);
    return false;
}

bool QueueSms(CDataService &service, const QString &numbers, const QString &text, SmsQueueResult *result)
{
    if (!OpenSmsOutbox(service))
        return false;
    QString list = numbers;
    list.replace(QStringLiteral("，"), QStringLiteral(","));
    // The list is walked by position: each number is taken where it stands,
    // and a request's walk ends at its time with what it queued so far.
    for (qsizetype from = 0; from < list.size();) {
        if (RequestTimeIsUp()) {
            if (result)
                result->TimeUp = true;
            break;
        }
        qsizetype comma = list.indexOf(u',', from);
        if (comma < 0)
            comma = list.size();
        const QString number = list.mid(from, comma - from);
        from = comma + 1;
        if (number.isEmpty())
            continue;
        const bool added = AddOutboxMessage(service, number, text);
        if (result && added)
            ++result->Queued;
        else if (result)
            result->Refused << number;
    }
    return true;
}
