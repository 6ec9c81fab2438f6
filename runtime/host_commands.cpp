#include "runtime/panel_host.h"

#include "runtime/control_command.h"

#include "data/debug_message_sink.h"
#include "shell/frame_dialogs.h"

namespace {

// Commands whose parts of the engine are not in this version: the user is told when
// the command is one a user starts; a query of another part gets a debug line.
LRESULT NotAvailable(int code)
{
    switch (code) {
    case CMD_MASTER_DETAIL_SAVE:
        ShowNotAvailable(QStringLiteral("主从保存"));
        break;
    case CMD_ENCIPHERED_EXPORT:
        ShowNotAvailable(QStringLiteral("加密导出"));
        break;
    case CMD_ENCIPHERED_IMPORT:
        ShowNotAvailable(QStringLiteral("加密导入"));
        break;
    default:
        SendDebugMessage(QStringLiteral("面板命令%1在此版本中尚不可用").arg(code));
        break;
    }
    return 0;
}

} // namespace

// The commands addressed to the panel as a whole.
LRESULT PanelHost::OnDataChange(int code, ControlCommandRecord *record)
{
    static const QString none;
    const QString &value = record ? record->value : none;
    switch (code) {
    case CMD_ADD:
        return AddRecord();
    case CMD_DELETE:
        return DeleteRecord();
    case CMD_SAVE:
        return SaveRecord();
    case CMD_OK:
        return OnOkCommand();
    case CMD_CANCEL:
        return OnCancelCommand();
    case CMD_PRINT:
        return PrintReport(value);
    case CMD_PRINT_PREVIEW:
        return PreviewReport(value);
    case CMD_OPEN_WINDOW:
        return OpenWindow(value);
    case CMD_CLOSE:
        return OnCloseCommand();
    case CMD_RELOAD:
        RequestData(false);
        return 1;
    case CMD_SET_VALUE:
        return record ? SetValuesFromDocument(record->value) : 0;
    case CMD_GET_VALUE:
        if (!record)
            return 0;
        record->value = GetControlValue(record->target);
        return 1;
    case CMD_ENTER_OR_TAB:
        return record ? FocusNextByTabIndex(record->value) : 0;
    case CMD_SET_READ_ONLY:
    case CMD_SET_NO_ADD:
    case CMD_SET_NO_DELETE:
        // A tab form keeps the rights it was opened with.
        if (!IsDialog())
            return 0;
        (code == CMD_SET_READ_ONLY ? ROnly : code == CMD_SET_NO_ADD ? NoAdd : NoDelete) = 1;
        return 1;
    case CMD_SEND_SMS:
        return SendShortMessage(value);
    case CMD_DATA_SOURCE:
        return record ? AnswerDataSource(*record) : 0;
    case CMD_FUZZY_FILTER:
        return RunFuzzyQuery(value);
    case CMD_COLLECT_VALUES:
        return record ? CollectNamedValues(*record) : 0;
    case CMD_DESCRIBE_DETAIL_GRID:
        return record ? DescribeDetailGrid(*record) : 0;
    case CMD_INPUT_ASSIST:
        return record ? OpenInputAssist(*record) : 0;
    case CMD_CLEAR_NAMESAKES:
        return record ? ClearNamesakes(*record) : 0;
    case CMD_DESCRIBE_DATA_SOURCE:
        return record ? DescribeDataSource(*record) : 0;
    case CMD_QUERY_SOURCE:
        return record ? DescribeQuerySource(*record) : 0;
    case CMD_CALC_BY_NAME:
    case CMD_CALC_BY_PARAM:
    case CMD_MASTER_DETAIL_SAVE:
        return NotAvailable(code);
    case CMD_EXPORT_WORD:
        return StartWordExport(value);
    case CMD_ENCIPHERED_EXPORT:
    case CMD_ENCIPHERED_IMPORT:
        return IsDialog() ? NotAvailable(code) : 0;
    default:
        return 0;
    }
}
