#include "grid/out_excel.h"

#include "grid/cell_value_text.h"
#include "grid/grid_ctrl.h"

#include "core/get_data.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/status_text.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"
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

void CGridCtrl::FillExportRequest(CSendData &request) const
{
    request.Command = RequestCommand::Query;
    request.Number1 = NodeID;
    request.FileName = ControlName;
    request.Number3 = 0; // every row in one reply
    request.Number4 = 0;
    request.WantLongBinary = 0;
    request.Text11 = CurrentSortText;
    request.SqlText = WorkingSql;
    if (LinkMode == 0 || LinkMode == 1) {
        if (WorkingSql.contains(QStringLiteral("Filter()")))
            request.SqlText = ReplaceFilterMacro(WorkingSql, FilterText);
        else
            request.Text16 = FilterText;
        if (LinkMode == 1 && !SQLText.contains(u'?'))
            request.Text17 = ParamValues;
    }
}

int CGridCtrl::ExportExcel()
{
    const QPointer<CGridCtrl> alive(this);
    COutExcel dialog(this);
    dialog.OwnerGrid = this;
    return dialog.DoModal() == platform::IDOK && alive ? 1 : 0;
}

QString ExportValueText(const CGridCtrl *grid, ExportColumn &column, const QString &text)
{
    if (!column.Resolved) {
        const CGridCellItem *heading = grid ? grid->FindCellInRow(0, column.Name) : nullptr;
        column.DateFormat = heading ? heading->SpareText() : QString();
        column.Precision = heading && heading->SpareInteger() > 0 ? heading->SpareInteger() : DefaultPrecision();
        column.Resolved = 1;
    }
    if (IsDecimalType(column.Type))
        return DecimalCellText(text, column.Precision);
    if (IsDateType(column.Type)) {
        const QString shown = DateCellText(text, column.DateFormat);
        return shown.isNull() ? text : shown;
    }
    return text;
}

ExcelExportResult WriteResultWorkbook(const CGridCtrl &grid, const QString &resultXml, const QString &sheetName,
                                      bool withHeader, const QString &path)
{
    ExcelExportResult result;
    CXmlDoc doc;
    if (!doc.SetDocText(resultXml)) {
        result.error = QStringLiteral("查询结果不是有效的XML文档");
        return result;
    }
    // The export columns, and where each result column goes (-1: the key, left out).
    std::vector<ExportColumn> columns;
    QStringList resultNames;
    std::vector<int> exportOf;
    if (doc.FindChildElement(QStringLiteral("FIELD"))) {
        doc.EnterElement();
        while (doc.FindChildElement(QStringLiteral("COL"))) {
            const QString name = doc.GetChildText();
            resultNames << name;
            if (grid.IsKeyColumn(name)) {
                exportOf.push_back(-1);
                continue;
            }
            exportOf.push_back(int(columns.size()));
            ExportColumn column;
            column.Name = name;
            column.Type = doc.GetChildAttribute(QStringLiteral("TYPE")).toInt();
            columns.push_back(column);
        }
        doc.LeaveElement();
    }

    platform::XlsxWriter writer;
    if (!writer.begin(path, {platform::XlsxSheet{sheetName, true}}, 0)) {
        result.error = writer.errorString();
        return result;
    }
    const auto fail = [&] {
        result.error = writer.errorString();
        return result; // the writer drops the unfinished book
    };
    if (withHeader) {
        for (size_t i = 0; i < columns.size(); ++i) {
            if (!columns[i].Name.isEmpty() && !writer.writeText(0, 0, int(i), columns[i].Name))
                return fail();
        }
    }
    int sheetRow = 1;
    doc.ResetChildPos();
    while (doc.FindChildElement(QStringLiteral("ROW"))) {
        doc.EnterElement();
        // A row names its values in the order of the columns: each name is tried
        // first at the column after the last one found.
        qsizetype expected = 0;
        while (doc.FindChildElement()) {
            const QStringView name = ResultTagName(doc, doc.ChildPos());
            qsizetype at = expected < resultNames.size() && resultNames[expected] == name ? expected : -1;
            if (at < 0)
                at = resultNames.indexOf(name);
            if (at < 0)
                continue;
            expected = at + 1;
            const int i = exportOf[size_t(at)];
            if (i < 0)
                continue;
            const QString text = ExportValueText(&grid, columns[size_t(i)], doc.GetChildText());
            if (!text.isEmpty() && !writer.writeText(0, sheetRow, i, text))
                return fail();
        }
        doc.LeaveElement();
        ++sheetRow;
        ++result.rows;
    }
    if (!writer.close())
        return fail();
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
    for (int n = 2; QFileInfo::exists(path); ++n)
        path = QStringLiteral("%1/%2_%3_%4.xlsx").arg(folder, sheetName, stamp).arg(n);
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
    SheetName = QStringLiteral("新工作表");
    withHeader_->setChecked(true);
    sheetEdit_->setText(SheetName);
    return true;
}

QString COutExcel::FormatValue(ExportColumn &column, const QString &text) const
{
    return ExportValueText(OwnerGrid, column, text);
}

void COutExcel::OnOK()
{
    SheetName = sheetEdit_->text();
    if (SheetName.isEmpty()) {
        platform::messageBox(this, QStringLiteral("请输入一个工作表名称"), QString());
        return;
    }
    // A name no workbook can hold is refused here, before anything is asked for.
    const QString problem = platform::XlsxWriter::sheetNameProblem(SheetName, {});
    if (!problem.isEmpty()) {
        platform::messageBox(this, problem, QString());
        return;
    }
    if (!OwnerGrid) {
        platform::messageBox(this, QStringLiteral("没有选定表格"), QString());
        return;
    }
    if (OwnerGrid->WorkingSql.isEmpty()) {
        accept();
        return;
    }
    CSendData request;
    OwnerGrid->FillExportRequest(request);
    CGetData reply;
    const QPointer<COutExcel> alive(this);
    const bool answered = SubmitRequest(reply, request) == 1;
    if (!alive)
        return;
    if (!answered || reply.Status != 1) {
        // The query failed: said so, and nothing counts as exported.
        QString text = QStringLiteral("导出失败:无法查询表格的数据");
        if (answered && !reply.Message.isEmpty())
            text += u'\n' + reply.Message;
        platform::messageBox(this, text, QStringLiteral("警告"));
        reject();
        return;
    }
    SetStatusText(0, QStringLiteral("正在导出数据..."));
    const QString path = NewWorkbookPath(SheetName);
    const ExcelExportResult written = WriteResultWorkbook(*OwnerGrid, reply.ResultXml, SheetName,
                                                          withHeader_->isChecked(), path);
    if (!written.ok) {
        platform::messageBox(this, QStringLiteral("导出失败:") + written.error, QStringLiteral("警告"));
        SetStatusText(0, QStringLiteral("导出失败"));
        reject();
        return;
    }
    WrittenPath = path;
    SetStatusText(0, QStringLiteral("导出完成"));
    // The workbook goes to the desktop's spreadsheet program, as a file of its own.
    if (!platform::shellOpen(path))
        platform::messageBox(this, QStringLiteral("Excel文件已保存到%1,但无法打开").arg(QDir::toNativeSeparators(path)),
                             QStringLiteral("提示"));
    accept();
}
