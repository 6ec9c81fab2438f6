/*
 * Exports a grid's full query result to a new .xlsx file. CGridCtrl::ExportExcel opens COutExcel,
 * whose OnOK checks the sheet name, builds a one-reply query with FillExportRequest, submits it
 * and hands the reply's XML to WriteResultWorkbook. That function scans the XML node by node. It
 * takes the column descriptions from the FIELD part, drops the grid's key column, and streams each
 * ROW's values through ExportValueText into the sheet. A failure at any step shows a message box
 * and ends the dialog with reject, so only a finished workbook is handed to the desktop's
 * spreadsheet program.
 */
#include "grid/out_excel.h"

#include "data/data_dialog.h"
#include "grid/cell_value_text.h"
#include "grid/grid_ctrl.h"

#include "core/get_data.h"
#include "core/param_substitution.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/status_text.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"
#include "core/xml_names.h"
#include "platform/dialog_layout.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"
#include "platform/shell_open.h"
#include "platform/xlsx_writer.h"
#include "shell/app_settings.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include <vector>

// Copies the grid's query state into a Query request, so the server runs the statement the grid
// last loaded with the grid's current sort order.
void CGridCtrl::FillExportRequest(CSendData &request) const
{
    request.Command = RequestCommand::Query;
    request.Number1 = NodeID;
    request.FileName = ControlName;
    request.Number3 = 0; // every row in one reply
    request.Number4 = 0;
    request.WantLongBinary = 0;
    request.Text11 = CurrentSortText;
    request.SqlText = WorkingSql; // as the load finished it
    request.IdentityFilled = true;
    // In link modes 0 and 1 the filter goes into the SQL when the SQL holds the filter macro;
    // otherwise it travels separately in Text16.
    if (LinkMode == 0 || LinkMode == 1) {
        if (HoldsFilterMacro(WorkingSql))
            request.SqlText = ReplaceFilterMacro(WorkingSql, FilterText);
        else
            request.Text16 = FilterText;
        // Parameter values are sent only in mode 1, and only when the grid's SQLText holds no
        // parameter word of its own.
        if (LinkMode == 1 && !HoldsParamWord(SQLText))
            request.Text17 = ParamValues;
    }
}

int CGridCtrl::ExportExcel()
{
    // The QPointer turns null if the grid is destroyed while the modal loop runs, so success is
    // never reported for a grid that is gone.
    const QPointer<CGridCtrl> alive(this);
    COutExcel dialog(this);
    dialog.OwnerGrid = this;
    // Returns 1 for any accepted dialog, including the case where the grid had no working SQL and
    // nothing was written.
    return dialog.DoModal() == platform::IDOK && alive ? 1 : 0;
}

QString ExportValueText(const CGridCtrl *grid, ExportColumn &column, const QString &text)
{
    // The format lookup runs only for a column's first value; Resolved keeps later calls from
    // searching the heading row again.
    if (!column.Resolved) {
        const CGridCellItem *heading = grid ? grid->FindCellInRow(0, column.Name) : nullptr;
        column.DateFormat = heading ? heading->SpareText() : QString();
        // When there is no heading, or its spare integer is zero or negative, the precision falls
        // back to DefaultPrecision.
        column.Precision = heading && heading->SpareInteger() > 0 ? heading->SpareInteger() : DefaultPrecision();
        column.Resolved = 1;
    }
    if (IsDecimalType(column.Type))
        return DecimalCellText(text, column.Precision);
    if (IsDateType(column.Type)) {
        const QString shown = DateCellText(text, column.DateFormat);
        // DateCellText gives a null string for text it cannot read as a date, so such values are
        // written unchanged.
        return shown.isNull() ? text : shown;
    }
    return text;
}

namespace {

// The value of an attribute in a start tag's text; null when it has none.
QString TagAttribute(QStringView tag, QStringView name)
{
    // Tries each occurrence of the name; at must be above 0 because position 0 of a start tag is
    // its opening bracket. Example: in <COL TYPE="3"> the name TYPE is found at 5, the '=' at 9,
    // the quote at 10 and its partner at 12, giving "3".
    for (qsizetype at = tag.indexOf(name); at > 0; at = tag.indexOf(name, at + 1)) {
        qsizetype i = at + name.size();
        // The name must follow whitespace, so a longer attribute ending in the same letters, such
        // as XTYPE, is not taken for it.
        if (!tag[at - 1].isSpace())
            continue;
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        if (i >= tag.size() || tag[i] != u'=')
            continue;
        ++i;
        while (i < tag.size() && tag[i].isSpace())
            ++i;
        if (i >= tag.size() || (tag[i] != u'"' && tag[i] != u'\''))
            continue;
        // The value ends at the next quote of the kind it opened with; when that quote is missing,
        // the search ends with null instead of trying later matches.
        const qsizetype close = tag.indexOf(tag[i], i + 1);
        if (close < 0)
            return QString();
        return CXmlDoc::UnescapeText(tag.mid(i + 1, close - i - 1));
    }
    return QString();
}

} // namespace

// Every early return leaves ok false with error set; rows counts each ROW that was closed or
// empty, so a failure partway still reports the rows already written.
ExcelExportResult WriteResultWorkbook(const CGridCtrl &grid, const QString &resultXml, const QString &sheetName,
                                      bool withHeader, const QString &path)
{
    ExcelExportResult result;
    platform::XlsxWriter writer;
    if (!writer.begin(path, {platform::XlsxSheet{sheetName, true}}, 0)) {
        result.error = writer.errorString();
        return result;
    }
    const auto fail = [&](const QString &error) {
        result.error = error;
        return result; // the writer drops the unfinished book
    };
    const QString broken = QStringLiteral("查询结果不是有效的XML文档");

    // The answer is walked node by node, in place: nothing of it is kept but the
    // row being written, so the memory used stays the same whatever the rows.
    std::vector<ExportColumn> columns;
    QStringList resultNames;
    std::vector<int> exportOf; // where each result column goes (-1: the key, left out)
    // The views pushed into open and built for names point straight into resultXml's buffer, which
    // stays unchanged for the whole call.
    const auto *text = reinterpret_cast<const char16_t *>(resultXml.utf16());
    const int size = int(resultXml.size());
    std::vector<QStringView> open; // the names of the elements entered
    bool headerDone = false;
    // Row 0 is kept for the header, so data start at row 1 whether or not the header is written.
    int sheetRow = 1;
    qsizetype expected = 0; // in a row, the result column looked for next
    int valueColumn = -2;   // the result column of the value being read; -2 none
    QString value;
    // Runs once, at the first ROW or after the scan when no row came. The column list is then
    // complete and free of key columns when the header is written.
    const auto finishHeader = [&]() -> bool {
        headerDone = true;
        if (!withHeader)
            return true;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (!columns[i].Name.isEmpty() && !writer.writeText(0, 0, int(i), columns[i].Name))
                return false;
        }
        return true;
    };
    // Depth counts the open elements: 1 is inside the root, 2 inside a FIELD or ROW, 3 inside a
    // COL or a value element.
    for (int at = 0; at < size;) {
        const CXmlDoc::ScannedNode node = CXmlDoc::ScanNode(text, at, size);
        if (node.kind == XmlNodeEnd)
            break;
        // Any malformed or unterminated node aborts the whole export with the invalid-XML message.
        if (node.kind == XmlNodeSyntaxError || node.error >= 0 || node.unterminated >= 0)
            return fail(broken);
        at = node.start + node.length;
        const int depth = int(open.size());
        if (node.kind == XmlNodeElement) {
            const QStringView name(text + node.start + 1, node.nameLength);
            if (depth == 1 && name == QLatin1String("ROW")) {
                if (!headerDone && !finishHeader())
                    return fail(writer.errorString());
                expected = 0;
            } else if (depth == 2 && open[1] == QLatin1String("FIELD") && name == QLatin1String("COL")) {
                // -1 marks a COL being read, so its text becomes a column name when it ends.
                valueColumn = -1;
                value.clear();
                const QStringView tag(text + node.start, node.length);
                ExportColumn column;
                column.Type = TagAttribute(tag, u"TYPE").toInt();
                columns.push_back(column);
            } else if (depth == 2 && open[1] == QLatin1String("ROW")) {
                // A row names its values in the order of the columns: each name is
                // tried first at the column after the last one found.
                qsizetype found = expected < resultNames.size() && resultNames[expected] == name ? expected : -1;
                // Falls back to a full search when values come out of order or one is skipped; a
                // name no column has gives -2, and its text is ignored. Example: with names A, B,
                // C, a row holding A then C finds A at 0, misses C at 1, finds it at 2 and sets
                // expected to 3.
                if (found < 0)
                    found = resultNames.indexOf(name);
                // exportOf maps the key column to -1, so its text is gathered but never written.
                valueColumn = found >= 0 ? exportOf[size_t(found)] : -2;
                if (found >= 0)
                    expected = found + 1;
                value.clear();
            }
            // An empty element is not pushed, so open.size() below equals its own depth and it is
            // handled as if it had just ended.
            if (!node.empty) {
                open.push_back(name);
                continue;
            }
            // An empty element ends at once.
        } else if (node.kind == XmlNodeEndTag) {
            // An end tag must close the innermost open element; a mismatched or stray end tag
            // counts as broken XML.
            const QStringView name(text + node.start + 2, node.nameLength);
            if (open.empty() || open.back() != name)
                return fail(broken);
            open.pop_back();
        } else if (node.kind == XmlNodeText || node.kind == XmlNodeWhitespace) {
            // Only text inside a COL or a known value is kept, whitespace included; non-whitespace
            // text outside the root is an error.
            if (depth == 3 && valueColumn != -2)
                value += CXmlDoc::UnescapeText(QStringView(text + node.start, node.length));
            else if (depth == 0 && node.kind == XmlNodeText)
                return fail(broken);
            continue;
        } else if (node.kind == XmlNodeCData) {
            // Skips the nine characters of the CDATA opening and the three of its close, keeping
            // the content without unescaping it.
            if (depth == 3 && valueColumn != -2)
                value += QStringView(text + node.start + 9, node.length - 12);
            continue;
        } else {
            continue; // declarations, comments, instructions
        }
        // An element ended: a column name, a value, a row or the columns.
        const int level = int(open.size());
        if (level == 2 && open[1] == QLatin1String("FIELD") && valueColumn == -1) {
            ExportColumn &column = columns.back();
            column.Name = value;
            resultNames << XmlElementNameOf(value); // the rows name their values so
            // For the key column the description is removed so the sheet columns close up, while
            // resultNames keeps its entry so it stays aligned with result order.
            if (grid.IsKeyColumn(value)) {
                columns.pop_back();
                exportOf.push_back(-1);
            } else {
                exportOf.push_back(int(columns.size()) - 1);
            }
            valueColumn = -2;
        } else if (level == 2 && open[1] == QLatin1String("ROW")) {
            if (valueColumn >= 0) {
                const QString shown = ExportValueText(&grid, columns[size_t(valueColumn)], value);
                // An empty formatted value leaves the cell blank instead of writing an empty
                // string.
                if (!shown.isEmpty() && !writer.writeText(0, sheetRow, valueColumn, shown))
                    return fail(writer.errorString());
            }
            valueColumn = -2;
        } else if (level == 1 && node.kind == XmlNodeEndTag && valueColumn == -2) {
            // After a value element ends, valueColumn is back to -2, so this counts the closing
            // ROW tag; the name check ignores closing FIELD tags.
            const QStringView name(text + node.start + 2, node.nameLength);
            if (name == QLatin1String("ROW")) {
                ++sheetRow;
                ++result.rows;
            }
        } else if (level == 1 && node.kind == XmlNodeElement && node.empty) {
            // A ROW with no values still takes a sheet row and counts as exported.
            const QStringView name(text + node.start + 1, node.nameLength);
            if (name == QLatin1String("ROW")) {
                ++sheetRow;
                ++result.rows;
            }
        }
    }
    // Elements still open, or an empty answer, mean the reply was not a whole document.
    if (!open.empty() || size == 0)
        return fail(broken);
    // A result without rows still gets its header row.
    if (!headerDone && !finishHeader())
        return fail(writer.errorString());
    if (!writer.close())
        return fail(writer.errorString());
    result.ok = true;
    return result;
}

namespace {

// A new file in the program's "Temporary" folder named after the sheet.
QString NewWorkbookPath(const QString &sheetName)
{
    const QString folder = platform::programFolder() + QStringLiteral("/Temporary");
    QDir().mkpath(folder);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMddHHmmsszzz"));
    QString path = QStringLiteral("%1/%2_%3.xlsx").arg(folder, sheetName, stamp);
    // The millisecond stamp makes clashes rare; when the file exists anyway, _2, _3 and so on are
    // appended until a free name is found.
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QStringLiteral("%1/%2_%3_%4.xlsx").arg(folder, sheetName, stamp, QString::number(n));
    return path;
}

} // namespace

COutExcel::COutExcel(QWidget *parent) : DataDialog(parent)
{
    setWindowTitle(QStringLiteral("导出EXCE文件"));
    platform::setDialogClientSize(this, 186, 77);
    AddStatic(QStringLiteral("生成的工作表名称"), QRect(7, 9, 80, 8));
    sheetEdit_ = platform::createDialogControl<QLineEdit>(this, IDC_SHEET_NAME, QRect(7, 20, 172, 14));
    withHeader_ = platform::createDialogControl<QCheckBox>(this, IDC_WITH_HEADER, QRect(7, 39, 80, 10),
                                                           QStringLiteral("附带表头"));
    AddButton(IDC_OK, QStringLiteral("确定"), QRect(73, 56, 50, 14), &COutExcel::OnOK)->setDefault(true);
    AddButton(IDC_CANCEL, QStringLiteral("取消"), QRect(129, 56, 50, 14), &QDialog::reject);
}

int COutExcel::DoModal()
{
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

bool COutExcel::OnInitDialog()
{
    // Each opening resets the sheet name to the default and checks the header box.
    SheetName = QStringLiteral("新工作表");
    withHeader_->setChecked(true);
    sheetEdit_->setText(SheetName);
    return true;
}

QString COutExcel::FormatValue(ExportColumn &column, const QString &text) const
{
    // The owner grid may be null; then no heading lookup happens, dates get an empty format and
    // the default precision is used.
    return ExportValueText(OwnerGrid, column, text);
}

void COutExcel::OnOK()
{
    SheetName = sheetEdit_->text();
    if (SheetName.isEmpty()) {
        platform::messageBox(this, QStringLiteral("请输入一个工作表名称"), ApplicationTitle());
        return;
    }
    // A name no workbook can hold is refused here, before anything is asked for.
    const QString problem = platform::XlsxWriter::sheetNameProblem(SheetName, {});
    if (!problem.isEmpty()) {
        platform::messageBox(this, problem, ApplicationTitle());
        return;
    }
    if (!OwnerGrid) {
        platform::messageBox(this, QStringLiteral("没有选定表格"), ApplicationTitle());
        return;
    }
    // A grid with nothing loaded has nothing to query: the dialog closes as accepted without
    // writing a file, and WrittenPath keeps its earlier value.
    if (OwnerGrid->WorkingSql.isEmpty()) {
        accept();
        return;
    }
    CSendData request;
    OwnerGrid->FillExportRequest(request);
    CGetData reply;
    // The dialog may be destroyed before SubmitRequest returns; in that case nothing more of it is
    // touched.
    const QPointer<COutExcel> alive(this);
    const bool answered = SubmitRequest(reply, request) == 1;
    if (!alive)
        return;
    if (!answered || reply.Status != 1) {
        // The query failed: said so, and nothing counts as exported.
        QString text = QStringLiteral("导出失败:无法查询表格的数据");
        // The server's own message is appended only when a reply actually came back.
        if (answered && !reply.Message.isEmpty())
            text += u'\n' + reply.Message;
        platform::messageBox(this, text, QStringLiteral("警告"));
        reject();
        return;
    }
    SetStatusText(0, QStringLiteral("正在导出数据..."));
    // The path is made only after the query succeeded, so a failed query leaves no file behind.
    const QString path = NewWorkbookPath(SheetName);
    const ExcelExportResult written = WriteResultWorkbook(*OwnerGrid, reply.ResultXml, SheetName,
                                                          withHeader_->isChecked(), path);
    if (!written.ok) {
        platform::messageBox(this, QStringLiteral("导出失败:") + written.error, QStringLiteral("警告"));
        SetStatusText(0, QStringLiteral("导出失败"));
        reject();
        return;
    }
    // WrittenPath is set only after the workbook was closed successfully.
    WrittenPath = path;
    SetStatusText(0, QStringLiteral("导出完成"));
    // The workbook goes to the desktop's spreadsheet program, as a file of its own.
    if (!platform::shellOpen(path))
        platform::messageBox(this, QStringLiteral("Excel文件已保存到%1,但无法打开").arg(QDir::toNativeSeparators(path)),
                             QStringLiteral("提示"));
    // The dialog is accepted even when the file could not be opened, since it has already been
    // saved.
    accept();
}
