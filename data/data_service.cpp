/*
 * Runs one request against the main connection. It finishes a pending restricted login, copies the
 * request and reads the login's rights. Unless the rights refuse the command, it hands the request
 * to the handler registered for that command. The flow-flag list for the login's group is then
 * built and returned with the reply. Free functions give other data-layer code the service's
 * database kind, its placeholder syntax and a parameterised statement runner that reports errors
 * through the main connection.
 */
#include "data/data_service.h"

#include "core/get_data.h"
#include "core/login_state.h"
#include "core/send_data.h"
#include "core/sql_literal.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/database_kind.h"
#include "core/request_command.h"
#include "data/request_handler.h"
#include "data/request_rights.h"
#include "data/session_access.h"

#include <QDate>

#include <optional>

CDataService::CDataService() = default;

CDataService::~CDataService()
{
    m_SmsConnection.Close();
    m_MainConnection.Close();
}

namespace {

// The user list and the login run only the executor's own statements, for
// anyone; they come before any session.
bool opensSession(qint32 command)
{
    return command == RequestCommand::UserList || command == RequestCommand::Login;
}

// The node diagram's tree edits and the rights management's group writes are
// design work.
bool administratorsOnly(qint32 command)
{
    return command == RequestCommand::InsertModelNode || command == RequestCommand::DeleteModelNode
           || command == RequestCommand::DeleteGroup
           || command == RequestCommand::InitialiseRights || command == RequestCommand::RenameGroup
           || command == RequestCommand::AddGroup;
}

// Commands that only read: a restricted session's statements there may only
// be queries.
bool readsOnly(qint32 command)
{
    return command == RequestCommand::QueryBatch || command == RequestCommand::QueueMessagePerRow
           || command == RequestCommand::WordOutputData || command == RequestCommand::DescribeQuery;
}

QString FlowFlagListQuery(const QString &groupCode)
{
    return QStringLiteral("select UserFuction.ID,UserFuction.GroupLevel,Model.FlowFlag from UserFuction,Model "
                          "where UserFuction.ID=Model.ID and UserFuction.NodeShow<>0 and UserFuction.ReadOnly=0 "
                          "and Model.FlowFlag is not null and Model.FlowFlag<>'' and UserFuction.GroupLevel='%1'")
        .arg(SqlEscaped(groupCode));
}

} // namespace

std::unique_ptr<CGetData> CDataService::ExecuteLocalRequest(CSendData &request)
{
    auto reply = std::make_unique<CGetData>();
    // The reply is stamped with today's local date in ISO year-month-day form.
    reply->ServerDate = QDate::currentDate().toString(Qt::ISODate);
    // A connection opened while the database did not answer learns the
    // restricted login once it does.
    if (m_SessionLoginPending) {
        bool complete = false;
        QString ignored;
        // The error text is dropped. A failure leaves the flag set so the next request tries
        // again, and success clears the flag only when the login is complete.
        if (EnableSessionAccess(m_MainConnection, false, &ignored, &complete))
            m_SessionLoginPending = !complete;
    }
    // Handlers work on a copy: the query runner rewrites the SQL text and the
    // page index, and the caller's record stays as it was sent.
    CSendData working;
    working.CopyFrom(request);
    // The flow-flag list read after the request's write travels with its commit.
    const std::shared_ptr<platform::db::Connection> &connection = m_MainConnection.GetConnection();
    // The query is registered before the handler runs, so a write the handler commits is followed
    // by this read. It is cleared again once the reply is built.
    connection->readAfterTransaction(FlowFlagListQuery(CurrentLogin().GroupLevel));
    const RequestRights rights =
        opensSession(working.Command) ? RequestRights() : ReadRequestRights(*this, CurrentLogin(), m_EnforceRights);
    {
        // The scope object lives only for this block, so the flow-flag list below is built after
        // it ends.
        const RequestRightsScope scope(rights);
        std::optional<platform::db::StatementAccessScope> queries;
        // Statements are limited to queries only for a restricted session running a read-only
        // command. The optional keeps that access scope alive to the end of the block.
        if (rights.Restricted && readsOnly(working.Command))
            queries.emplace(platform::db::StatementAccess::RestrictedQueries);
        // The checks run in order: an unreadable-rights message comes before the administrator
        // refusal, and either one means no handler runs. A command with no registered handler
        // leaves the reply with no message.
        if (!rights.Unreadable.isEmpty())
            reply->Message = rights.Unreadable;
        else if (rights.Restricted && administratorsOnly(working.Command))
            reply->Message = AdministratorOnlyText();
        else if (const RequestHandler handler = FindRequestHandler(working.Command))
            handler(*this, working, *reply);
    }
    // This list is built for every request, including refused ones, using the current login's
    // group as it stands after the handler.
    reply->NoticeText = BuildFlowFlagList(*this, CurrentLogin().GroupLevel);
    connection->readAfterTransaction(QString());
    return reply;
}

bool CDataService::EnableSessionRights(bool enforce, bool prepareDatabase, QString *error)
{
    bool complete = true;
    if (!EnableSessionAccess(m_MainConnection, prepareDatabase, error, &complete))
        return false;
    // The flags change only on success; a failed enable leaves the earlier settings in place.
    m_SessionAccess = true;
    m_EnforceRights = enforce;
    m_SessionLoginPending = !complete;
    return true;
}

QString BuildFlowFlagList(CDataService &service, const QString &groupCode)
{
    CADORecordset rs(service.m_MainConnection);
    // A failed query, a set that is not open, or no rows gives an empty string rather than an
    // empty Contents document.
    if (!rs.OpenQuery(FlowFlagListQuery(groupCode)) || !rs.IsOpen() || rs.GetRecordCount() <= 0)
        return QString();
    CXmlDoc doc;
    doc.AddSiblingElement(QStringLiteral("Contents"));
    for (rs.MoveFirst(); !rs.IsEof(); rs.MoveNext()) {
        // Rows are filtered again here, comparing each row's group text with the code exactly as
        // given.
        if (rs.GetFieldText(QStringLiteral("GroupLevel"), 6, 1) != groupCode)
            continue;
        // Each matching row becomes an ITEM element, with the flow flag as its text and the node
        // id as its ID attribute.
        doc.AddChildElement(QStringLiteral("ITEM"), rs.GetFieldText(QStringLiteral("FlowFlag"), 6, 1));
        doc.SetChildAttribute(QStringLiteral("ID"), rs.GetFieldText(QStringLiteral("ID"), 6, 1));
    }
    return doc.GetDocText();
}

int ServiceDatabaseKind(const CDataService &service)
{
    const int kind = DatabaseKindOf(service.m_MainConnection.GetConnectionString());
    // A connection string whose kind is not recognised, shown by a negative result, falls back to
    // DatabaseKind().
    return kind >= 0 ? kind : DatabaseKind();
}

QString ServicePlaceholder(CDataService &service, int n)
{
    return service.m_MainConnection.GetConnection()->placeholder(n);
}

bool RunServiceStatement(CDataService &service, const QString &sql, const std::vector<platform::db::Value> &params,
                         platform::db::RowSet *rows, int64_t *affected)
{
    platform::db::Error error;
    bool produced = false;
    int64_t count = 0;
    // On failure the error goes to the main connection's reporting and *affected is left
    // unchanged; the count is written only on success.
    if (!service.m_MainConnection.GetConnection()->execute(sql, params, rows, &produced, &count, &error)) {
        service.m_MainConnection.ReportError(error);
        return false;
    }
    if (affected)
        *affected = count;
    return true;
}
