#include "data/sms_requests.h"

#include "core/get_data.h"
#include "core/param_substitution.h"
#include "core/reply_status.h"
#include "core/result_rows.h"
#include "core/text_room.h"
#include "core/send_data.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/last_database_error.h"
#include "data/request_query.h"
#include "data/request_time.h"
#include "data/sms_outbox.h"
#include "data/values_as_read.h"
#include "platform/request_memory.h"

#include <QHash>
#include <QStringList>

#include <mutex>

namespace {

bool IsMobileNumber(const QString &number)
{
    return number.size() == 11 && number.startsWith(u'1');
}

} // namespace

void ExecuteSendSms(CDataService &service, CSendData &request, CGetData &reply)
{
    SmsQueueResult result;
    if (!QueueSms(service, request.FileName, request.TableName, &result)) {
        reply.Message = SmsOutboxProblem();
        return;
    }
    // Stopped at its time, or its outbox's transaction failed: nothing of
    // the list is queued, and a second try sends every message once.
    if (result.TimeUp) {
        reply.Message = RequestTimeUpText();
        return;
    }
    if (!result.Failure.isEmpty()) {
        reply.Message = SmsNothingQueuedText(result.Failure);
        return;
    }
    reply.Number3 = result.Queued;
    // The others are queued: the reply counts them and names in Text6 the
    // numbers not queued, which a second try sends alone.
    if (!result.Refused.isEmpty()) {
        reply.Message = SmsRefusedText(result.Refused, LastDatabaseError(), result.Queued);
        reply.Text6 = result.Refused.join(u',');
        return;
    }
    reply.Status = ReplyStatus::Succeeded;
}

void ExecuteQuerySms(CDataService &service, CSendData &request, CGetData &reply)
{
    const qsizetype at = request.KeyField.indexOf(u'@');
    if (request.SqlText.isEmpty() || at <= 0)
        return;
    const QString numberColumn = request.KeyField.left(at);
    const QString message = request.KeyField.mid(at + 1);
    if (message.isEmpty())
        return;

    CADORecordset rs(service.m_MainConnection);
    // The rows of a grid's query as its load found them: its "Filter()", the
    // filter and the master's values sent beside it are applied as for every
    // query the executor runs, so that only the rows the grid shows get a
    // message.
    bool opened;
    {
        std::lock_guard lock(service.m_Mutex);
        opened = OpenRequestQuery(service, rs, request);
    }
    if (!opened) {
        reply.Message = LastDatabaseError();
        return;
    }
    if (!rs.IsOpen() || rs.GetRecordCount() <= 0)
        return;
    if (!OpenSmsOutbox(service)) {
        reply.Message = SmsOutboxProblem();
        return;
    }

    // A column the query does not return reads as an empty text; every other
    // value as the row shows it to a person (a number with the digits it has,
    // a date without a time it does not have, true as -1), as the messages
    // after a write word it.
    const auto textOf = [&rs](const QString &column) {
        return StoredHeldValue(rs, column).value_or(HeldValue()).PersonText();
    };
    // "?" and a column name stands for the row's value, also glued to the text
    // around it ("尊敬的?Name,您好", "您好，?Name。"); a "?" before anything that
    // names no column is the message's own text ("有空吗?请回复").
    // The sending window's values come first (XmlData, "ITEM" by "KEY"); every
    // word is filled once, so a value's own "?Name" is its text.
    // The values are looked up by key, the first item of a key counting.
    // The values count in the request's memory while they are held.
    QHash<QString, QString> answered;
    platform::GrowingMeasure valuesHeld;
    if (!request.XmlData.isEmpty()) {
        QList<QPair<QString, QString>> items;
        if (!ReadKeyedItems(request.XmlData, QStringLiteral("KEY"), &items, &valuesHeld)
            && !platform::requestMemoryRefusal().isEmpty())
            return;
        if (!valuesHeld.add(int64_t(items.size()) * platform::kHashEntryBytes))
            return;
        answered.reserve(items.size());
        for (const auto &[key, value] : std::as_const(items)) {
            if (!answered.contains(key))
                answered.insert(key, value);
        }
    }
    const ParamLookup columnText = [&rs, &answered](const QString &name) -> std::optional<HeldValue> {
        const auto value = answered.constFind(name);
        if (value != answered.cend())
            return *value;
        return StoredHeldValue(rs, name);
    };
    // The rows' messages go in all together: stopped at its time, the
    // request queues none of them.
    SmsOutboxBatch batch(service);
    if (!batch.Begun()) {
        reply.Message = SmsNothingQueuedText(LastDatabaseError());
        return;
    }
    qint32 queued = 0;
    QStringList refused;
    QString refusal;
    for (rs.MoveFirst(); !rs.IsEof(); rs.MoveNext()) {
        if (RequestTimeIsUp()) {
            reply.Message = RequestTimeUpText();
            return;
        }
        const QString number = textOf(numberColumn);
        if (!IsMobileNumber(number))
            continue;
        // The message as filled counts in the request's memory while it is
        // made and queued (a template's word repeated takes its value as
        // often): one that would not fit stops the request, refused.
        QString text = message;
        TextRoom filled;
        ParamFillRules rules;
        rules.room = &filled;
        if (FillParams(text, ParamTarget::Text, columnText, rules).memoryRefused) {
            reply.Message = RequestTimeUpText();
            return;
        }
        if (text.isEmpty())
            continue;
        if (batch.Add(number, text)) {
            ++queued;
        } else if (RequestTimeIsUp()) { // refused for the request's memory: none is queued
            reply.Message = RequestTimeUpText();
            return;
        } else {
            refused << number;
            refusal = LastDatabaseError();
        }
    }
    if (!batch.Commit()) {
        reply.Message = SmsNothingQueuedText(LastDatabaseError());
        return;
    }
    reply.Status = ReplyStatus::Succeeded;
    reply.Number3 = queued;
    if (!refused.isEmpty()) {
        SetLastDatabaseError(refusal);
        reply.Message = SmsRefusedText(refused, refusal, queued);
        reply.Text6 = refused.join(u',');
    }
}
