/*
 * Dispatches each command code addressed to the panel as a whole to the PanelHost method that
 * carries it out, and returns that method's answer as the command's result. Deletes and both kinds
 * of save go through WriteAnswer, which marks the sending record refused when the answer is 0.
 * Commands that need a record answer 0 when none came; the ones that read only its text get an
 * empty string instead.
 */
#include "runtime/panel_host.h"

#include "runtime/control_command.h"
#include "runtime/my_log.h"

namespace {

// A write that answers 0 did not take place: the list that sent it ends there.
LRESULT WriteAnswer(ControlCommandRecord *record, LRESULT answer)
{
    // With no record the answer passes through untouched; refused is only ever raised to 1 here,
    // never cleared.
    if (record && answer == 0)
        record->refused = 1;
    return answer;
}

} // namespace

// The commands addressed to the panel as a whole.
LRESULT PanelHost::OnDataChange(int code, ControlCommandRecord *record)
{
    // A static empty string lets `value` bind to something when record is null, so print, open
    // window and the calculations run on empty text.
    static const QString none;
    const QString &value = record ? record->value : none;
    switch (code) {
    // Not passed through WriteAnswer: an add answering 0 does not mark the record refused.
    case CMD_ADD:
        return AddRecord();
    case CMD_DELETE:
        return WriteAnswer(record, DeleteRecord());
    case CMD_SAVE:
        return WriteAnswer(record, SaveRecord());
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
        // Answers 1 whatever the data request comes to.
        return 1;
    case CMD_SET_VALUE:
        return record ? SetValuesFromDocument(record->value) : 0;
    case CMD_GET_VALUE:
        if (!record)
            return 0;
        // The answer travels back in the record: the target control's value and its held form
        // overwrite what the sender put there.
        record->value = GetControlValue(record->target);
        record->held = HeldAsShown(record->target, record->value);
        return 1;
    case CMD_ENTER_OR_TAB:
        return record ? FocusNextByTabIndex(record->value) : 0;
    case CMD_SET_READ_ONLY:
    case CMD_SET_NO_ADD:
    case CMD_SET_NO_DELETE:
        // The group's rights on the panel itself hold in a tab as in a dialog.
        (code == CMD_SET_READ_ONLY ? ROnly : code == CMD_SET_NO_ADD ? NoAdd : NoDelete) = 1;
        return 1;
    case CMD_SEND_SMS:
        return record ? SendShortMessage(*record) : 0;
    case CMD_DATA_SOURCE:
        return record ? AnswerDataSource(*record) : 0;
    case CMD_FUZZY_FILTER:
        return record ? RunFuzzyQuery(*record) : 0;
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
        return CalculateFormulaByName(value);
    case CMD_CALC_BY_PARAM:
        return CalculateFormulasByParam(value);
    case CMD_MASTER_DETAIL_SAVE:
        return WriteAnswer(record, SaveMasterDetail(value));
    case CMD_EXPORT_WORD:
        return record ? StartWordExport(*record) : 0;
    case CMD_ENCIPHERED_EXPORT:
    case CMD_ENCIPHERED_IMPORT:
        // The dialog's own; it answers 0 whatever came of it.
        if (auto *dialog = dynamic_cast<CMyLog *>(HostWindow()))
            code == CMD_ENCIPHERED_EXPORT ? dialog->ExportData(dialog, value) : dialog->ImportData(dialog);
        return 0;
    default:
        return 0;
    }
}
