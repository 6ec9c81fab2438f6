/*
 * Maps a request command number to the function that serves it, through a constant table that is
 * never changed at run time. FindRequestHandler searches the table in order and hands back the
 * handler's pointer, or null when the command has no entry. The caller then runs the handler with
 * the service, its working copy of the request and the reply.
 */
#include "data/request_handler.h"

#include "core/request_command.h"
#include "data/file_requests.h"
#include "data/form_save_requests.h"
#include "data/group_requests.h"
#include "data/login_requests.h"
#include "data/model_node_requests.h"
#include "data/password_requests.h"
#include "data/query_requests.h"
#include "data/report_node_requests.h"
#include "data/row_write_requests.h"
#include "data/schema_upgrade.h"
#include "data/sms_requests.h"
#include "data/word_data_request.h"

#include <algorithm>
#include <iterator>

namespace {

// One row of the table: a command number and the handler that serves it.
struct DispatchEntry {
    qint32 command;
    // A plain function pointer, so the table can be a constexpr array built at compile time.
    RequestHandler handler;
};

// Commands missing here are answered with status 0, the date and the flow-flag
// list. The writes with rules (insert 3, update 4, delete 5, form save 52,
// master-detail save 53) take CDataService::m_Mutex from before their
// transaction until after commit or rollback; the import takes no lock.
constexpr DispatchEntry kDispatch[] = {
    {RequestCommand::UserList, ExecuteUserList},
    {RequestCommand::Login, ExecuteLogin},
    {RequestCommand::Query, ExecuteQuery},
    {RequestCommand::DescribeQuery, ExecuteDescribeQuery},
    {RequestCommand::InsertRow, ExecuteInsertRow},
    {RequestCommand::UpdateRow, ExecuteUpdateRow},
    {RequestCommand::DeleteRow, ExecuteDeleteRow},
    {RequestCommand::FillReport, ExecuteReportFill},
    {RequestCommand::ReportNodesUnder, ExecuteReportChildren},
    {RequestCommand::ReportNode, ExecuteReportNode},
    {RequestCommand::ImportRows, ExecuteImportRows},
    {RequestCommand::QueryBatch, ExecuteQueryBatch},
    {RequestCommand::SchemaUpgrade, UpgradeDesignSchema},
    {RequestCommand::QueueMessage, ExecuteSendSms},
    {RequestCommand::QueueMessagePerRow, ExecuteQuerySms},
    {RequestCommand::UploadFile, ExecuteUpload},
    {RequestCommand::DownloadFile, ExecuteDownload},
    {RequestCommand::SaveForm, ExecuteFormSave},
    {RequestCommand::SaveMasterDetail, ExecuteMasterDetailSave},
    {RequestCommand::WordOutputData, ExecuteWordData},
    {RequestCommand::InsertModelNode, ExecuteInsertModelNode},
    {RequestCommand::DeleteModelNode, ExecuteDeleteModelNode},
    {RequestCommand::ChangeOwnPassword, ExecuteChangeOwnPassword},
    {RequestCommand::DeleteGroup, ExecuteDeleteGroup},
    {RequestCommand::InitialiseRights, ExecuteInitialiseRights},
    {RequestCommand::RenameGroup, ExecuteRenameGroup},
    {RequestCommand::AddGroup, ExecuteAddGroup},
};

} // namespace

RequestHandler FindRequestHandler(qint32 command)
{
    // A linear search from the top; if two rows held the same command, only the first would ever
    // be found.
    const auto it = std::find_if(std::begin(kDispatch), std::end(kDispatch),
                                 [command](const DispatchEntry &e) { return e.command == command; });
    // The end iterator means no row matched, which gives null rather than a handler.
    return it == std::end(kDispatch) ? nullptr : it->handler;
}
