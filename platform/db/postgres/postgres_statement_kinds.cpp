/*
 * Classifies SQL text by its leading keyword or exact wording, with no parsing beyond that. The
 * PostgreSQL driver uses it to spot row-changing statements without RETURNING, transaction
 * control, and single statements that may be pipelined.
 */
#include "platform/db/postgres/postgres_statement_kinds.h"

#include "platform/db/statement_screen.h"

#include <QStringList>

namespace platform::db::postgres {

bool returnsNoRows(const QByteArray &sql)
{
    // Only the first seven lowered characters after trimming are compared, which is enough for
    // "insert", "update" or "delete". The RETURNING test searches the whole lowered text, so the
    // word anywhere in it counts.
    const QByteArray head = sql.trimmed().left(7).toLower();
    return (head.startsWith("insert") || head.startsWith("update") || head.startsWith("delete"))
           && !sql.toLower().contains("returning");
}

bool isOwnBegin(const QByteArray &sql)
{
    // An exact, case-sensitive match with no trimming, so "BEGIN" or " begin" do not count as the
    // connection's own.
    return sql == "begin";
}

bool endsTransaction(const QByteArray &sql)
{
    const QByteArray head = sql.trimmed().toLower();
    return head == "commit" || head == "rollback";
}

bool isTransactionControl(const QByteArray &sql)
{
    // Nine characters cover "savepoint", the longest word here. This is a prefix test, so "begin
    // work" or "rollback to x" also count.
    const QByteArray head = sql.trimmed().left(9).toLower();
    return head.startsWith("begin") || head.startsWith("commit") || head.startsWith("rollback")
           || head.startsWith("savepoint") || head.startsWith("release") || head.startsWith("end");
}

bool rollsBack(const QByteArray &text)
{
    // Also a prefix test: "rollback to savepoint a" counts as a rollback here, unlike in
    // endsTransaction.
    return text.trimmed().left(8).toLower() == "rollback";
}

bool isCommit(const QByteArray &text)
{
    // The whole trimmed text must equal "commit" in any letter case, so "commit;" or "commit work"
    // do not match.
    return text.trimmed().compare("commit", Qt::CaseInsensitive) == 0;
}

bool pipelines(const QString &sql, const std::vector<Value> &params)
{
    if (!params.empty())
        return true; // bound values already take the extended protocol
    static const QStringList words{QStringLiteral("select"), QStringLiteral("insert"), QStringLiteral("update"),
                                   QStringLiteral("delete"), QStringLiteral("with"),   QStringLiteral("values"),
                                   QStringLiteral("table"),  QStringLiteral("merge"),
                                   // EXPLAIN ANALYZE runs what it explains: its tag says
                                   // nothing of that, the transaction's own counts do.
                                   QStringLiteral("explain")};
    // Only text that statementShape finds to be a single statement starting with one of the words
    // qualifies; "select 1; select 2" counts two statements and is refused.
    const StatementShape shape = statementShape(sql, true);
    return shape.statements == 1 && words.contains(shape.firstWord);
}

} // namespace platform::db::postgres
