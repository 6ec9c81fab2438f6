#include "data/rule_rows.h"

#include "core/send_data.h"
#include "data/ado_recordset.h"
#include "data/data_service.h"
#include "data/request_rights.h"
#include "data/rule_cache.h"
#include "data/sql_calculations.h"
#include "data/trigger_sql.h"
#include "data/strip_sql_prefix.h"
#include "data/workflow_rules.h"
#include "platform/db/connection.h"

#include <QRegularExpression>

#include <algorithm>

#include <vector>

QString BatchableStatement(const QString &sql)
{
    if (platform::db::currentStatementAccess() != platform::db::StatementAccess::Full)
        return QString();
    QString rest = sql;
    const QString statement = StripSqlPrefix(rest);
    return rest.trimmed().isEmpty() ? statement : QString();
}

RuleRows ReadRuleRows(CDataService &service, const CSendData &request, int calcMoment, int ruleMoment,
                      bool withTriggers, bool systemTable, RowQuery *row, bool readAhead)
{
    RuleRows rules;
    // The row's query runs with the request's rights: with the executor's own
    // rule queries only when those are full rights too.
    std::vector<platform::db::BatchQuery> batch;
    if (row) {
        const QString statement = BatchableStatement(row->Sql);
        if (!statement.isEmpty()) {
            batch.emplace_back();
            batch.back().sql = statement;
            batch.back().writesNothing = row->WritesNothing;
        } else {
            row->Opened = row->Recordset->OpenQuery(row->Sql);
            row = nullptr;
        }
    }
    const QString nodeId = QString::number(request.Number1);
    struct Wanted {
        std::optional<platform::db::RowSet> *rows;
        QString sql;
    };
    const Wanted wanted[] = {
        {&rules.Triggers, withTriggers ? TriggerRulesQuery(request) : QString()},
        {&rules.Calculations, systemTable ? QString() : CalculationRulesQuery(calcMoment, request)},
        {&rules.Workflow, systemTable ? QString() : WorkflowRulesQuery(nodeId, request.FileName, ruleMoment)},
        {&rules.Messages, systemTable ? QString() : SmsRulesQuery(nodeId, request.FileName, ruleMoment)},
    };
    // Rows kept from an earlier request stand in for their query while the
    // mark read first in this batch is the one they were read at.
    RuleCache &cache = service.m_RuleCache;
    const QString markQuery = cache.MarkQuery(service.m_MainConnection);
    const QString keptMark = markQuery.isEmpty() ? QString() : cache.KeptMark();
    const size_t markAt = batch.size();
    if (!markQuery.isEmpty()) {
        batch.emplace_back();
        batch.back().sql = markQuery;
        batch.back().writesNothing = true;
    }
    std::vector<const Wanted *> asked;
    std::vector<std::pair<const Wanted *, platform::db::RowSet>> kept;
    for (const Wanted &w : wanted) {
        if (w.sql.isEmpty())
            continue;
        if (std::optional<platform::db::RowSet> rows = markQuery.isEmpty() ? std::nullopt : cache.Kept(w.sql, keptMark)) {
            kept.emplace_back(&w, std::move(*rows));
            continue;
        }
        platform::db::BatchQuery q;
        q.sql = w.sql;
        q.writesNothing = true; // a select of a rule table
        batch.push_back(std::move(q));
        asked.push_back(&w);
    }
    // Everything kept, the row's columns too: served now, and read again at
    // the start of the write's transaction instead of in a round trip before it.
    if (readAhead && row && row->WritesNothing && asked.empty() && !keptMark.isEmpty()
        && !CurrentRequestRights().Restricted) {
        const QString columnsQuery = batch.front().sql;
        std::optional<platform::db::RowSet> columns = cache.Kept(columnsQuery, keptMark);
        if (columns
            && service.m_MainConnection.GetConnection()->readAtTransactionStart({markQuery, columnsQuery})) {
            for (auto &[w, rows] : kept)
                *w->rows = std::move(rows);
            rules.Unconfirmed = RuleRows::ReadAhead{keptMark, columnsQuery, columns->columns};
            platform::db::BatchQuery read;
            read.ok = true;
            read.produced = true;
            read.rows = std::move(*columns);
            row->Opened = row->Recordset->OpenResult(columnsQuery, read);
            return rules;
        }
    }
    if (batch.empty())
        return rules;
    {
        const ExecutorStatements own;
        service.m_MainConnection.GetConnection()->executeBatch(batch);
    }
    QString mark;
    if (!markQuery.isEmpty()) {
        const platform::db::BatchQuery &read = batch[markAt];
        if (read.ok && read.produced && read.rows.rowCount() == 1)
            mark = read.rows.value(0, 0).text();
        cache.MarkRead(read.ok, mark);
    }
    // Kept rows of another mark are left out: their reader asks itself.
    if (!mark.isEmpty() && mark == keptMark) {
        for (auto &[w, rows] : kept)
            *w->rows = std::move(rows);
    }
    const size_t first = markQuery.isEmpty() ? markAt : markAt + 1;
    for (size_t i = first; i < batch.size(); ++i) {
        if (batch[i].ok && batch[i].produced) {
            cache.Keep(asked[i - first]->sql, mark, batch[i].rows);
            *asked[i - first]->rows = std::move(batch[i].rows);
        }
    }
    // The columns of a table written are kept beside the rules, for a later
    // write that reads them again at its transaction's start.
    if (row && row->WritesNothing && batch[0].ok && batch[0].produced)
        cache.Keep(batch[0].sql, mark, batch[0].rows);
    // Last, so that its failure is the one reported.
    if (row)
        row->Opened = row->Recordset->OpenResult(batch[0].sql, batch[0]);
    return rules;
}

namespace {

bool sameColumns(const std::vector<platform::db::Column> &a, const std::vector<platform::db::Column> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const platform::db::Column &x, const platform::db::Column &y) {
                          return x.name == y.name && x.type == y.type && x.definedSize == y.definedSize
                                 && x.attributes == y.attributes && x.precision == y.precision
                                 && x.numericScale == y.numericScale && x.baseTable == y.baseTable
                                 && x.baseColumn == y.baseColumn;
                      });
}

} // namespace

ReadAheadCheck ConfirmReadAhead(CDataService &service, const RuleRows &rules)
{
    if (!rules.Unconfirmed)
        return ReadAheadCheck::Stands;
    const std::vector<platform::db::BatchQuery> reads =
        service.m_MainConnection.GetConnection()->takeTransactionStartReads();
    const RuleRows::ReadAhead &ahead = *rules.Unconfirmed;
    // Never sent: what failed came before anything reached the server, and
    // may have come of rules no longer standing.
    if (reads.size() != 2)
        return ReadAheadCheck::Changed;
    const platform::db::BatchQuery &mark = reads[0];
    const platform::db::BatchQuery &columns = reads[1];
    // A read that ran and failed read nothing that stands (ok, no rows): the
    // write is made again the way that reads them anew.
    if (!mark.ok)
        return ReadAheadCheck::Unread;
    RuleCache &cache = service.m_RuleCache;
    const QString markNow = mark.produced && mark.rows.rowCount() == 1 ? mark.rows.value(0, 0).text() : QString();
    if (markNow != ahead.mark) {
        cache.MarkRead(true, markNow);
        return ReadAheadCheck::Changed;
    }
    if (!columns.ok)
        return ReadAheadCheck::Unread;
    if (!columns.produced || !sameColumns(columns.rows.columns, ahead.columns)) {
        cache.Forget(ahead.columnsQuery);
        return ReadAheadCheck::Changed;
    }
    return ReadAheadCheck::Stands;
}

void ForgetRuleRowsTouchedBy(RuleRows *rules, const QStringList &statements)
{
    // Compiled once: every row write asks.
    static const QRegularExpression calculations(QStringLiteral("\\bSQLCal\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression workflow(QStringLiteral("\\bWorkFlow\\b"),
                                             QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression messages(QStringLiteral("\\bMsg\\b"), QRegularExpression::CaseInsensitiveOption);
    // The plain search first: most statements name no rule table at all.
    const auto names = [&](const QRegularExpression &word, QLatin1String table) {
        for (const QString &text : statements) {
            if (text.contains(table, Qt::CaseInsensitive) && text.contains(word))
                return true;
        }
        return false;
    };
    if (names(calculations, QLatin1String("SQLCal")))
        rules->Calculations.reset();
    if (names(workflow, QLatin1String("WorkFlow")))
        rules->Workflow.reset();
    if (names(messages, QLatin1String("Msg")))
        rules->Messages.reset();
}

bool OpenRuleRows(CADORecordset &rs, std::optional<platform::db::RowSet> *rows, const QString &sql)
{
    if (!rows || !*rows)
        return rs.OpenQuery(sql);
    rs.OpenRows(std::move(**rows));
    rows->reset();
    return true;
}
