#include "data/sms_outbox.h"

#include "core/file_helpers.h"
#include "core/process_running.h"
#include "data/ado_connection.h"
#include "data/data_service.h"
#include "data/last_database_error.h"
#include "data/request_time.h"
#include "platform/program_folder.h"
#include "platform/request_deadline.h"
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

SmsOutboxBatch::SmsOutboxBatch(CDataService &service)
    : service_(service)
    , lock_(service.m_SmsMutex)
{
    open_ = service_.m_SmsConnection.BeginTrans();
}

SmsOutboxBatch::~SmsOutboxBatch()
{
    if (open_)
        service_.m_SmsConnection.RollbackTrans();
}

bool SmsOutboxBatch::Add(const QString &number, const QString &text)
{
    // The message goes to the engine as UTF-8, which keeps a copy of its own:
    // both count in the request's memory while the message is queued.
    platform::ResultMeasure bound;
    if (!bound.grow(2 * Utf8Bytes(text)))
        return false;
    CADOConnection &outbox = service_.m_SmsConnection;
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

bool SmsOutboxBatch::Commit()
{
    if (!open_)
        return false;
    open_ = false;
    CADOConnection &outbox = service_.m_SmsConnection;
    if (outbox.CommitTrans())
        return true;
    const QString failure = LastDatabaseError();
    outbox.RollbackTrans();
    SetLastDatabaseError(failure);
    return false;
}

namespace {

// Each number of a list separated by "," or the full-width "，", taken where
// it stands (the list is walked once); `each` answers false to stop the walk.
template <typename Each>
void ForEachNumber(const QString &numbers, Each each)
{
    QString list = numbers;
    list.replace(QStringLiteral("，"), QStringLiteral(","));
    for (qsizetype from = 0; from < list.size();) {
        qsizetype comma = list.indexOf(u',', from);
        if (comma < 0)
            comma = list.size();
        const QString number = list.mid(from, comma - from);
        from = comma + 1;
        if (!number.isEmpty() && !each(number))
            return;
    }
}

} // namespace

bool QueueSms(CDataService &service, const QString &numbers, const QString &text, SmsQueueResult *result)
{
    if (!OpenSmsOutbox(service))
        return false;
    SmsQueueResult own;
    SmsQueueResult &r = result ? *result : own;
    SmsOutboxBatch batch(service);
    if (!batch.Begun()) {
        r.Failure = LastDatabaseError();
        return true;
    }
    int added = 0;
    QStringList refused;
    ForEachNumber(numbers, [&](const QString &number) {
        if (RequestTimeIsUp()) {
            r.TimeUp = true;
            return false;
        }
        if (batch.Add(number, text)) {
            ++added;
        } else if (RequestTimeIsUp()) { // refused for the request's memory
            r.TimeUp = true;
            return false;
        } else {
            refused << number;
        }
        return true;
    });
    if (r.TimeUp)
        return true; // the batch is rolled back: nothing of the list is queued
    const QString refusal = refused.isEmpty() ? QString() : LastDatabaseError();
    if (!batch.Commit()) {
        r.Failure = LastDatabaseError();
        return true;
    }
    r.Queued = added;
    r.Refused = refused;
    if (!refusal.isEmpty())
        SetLastDatabaseError(refusal);
    return true;
}

void QueueCommittedSms(CDataService &service, const std::vector<PendingSms> &messages)
{
    if (messages.empty() || !OpenSmsOutbox(service))
        return;
    // The messages of what is stored go whole, past the request's time.
    const platform::RequestDeadlineScope past(0);
    SmsOutboxBatch batch(service);
    if (!batch.Begun())
        return;
    for (const PendingSms &message : messages) {
        ForEachNumber(message.Numbers, [&](const QString &number) {
            batch.Add(number, message.Text);
            return true;
        });
    }
    batch.Commit();
}
