#include "grid/input_excel.h"

#include "grid/excel_columns.h"
#include "grid/grid_ctrl.h"

#include "controls/edit_list_ctrl.h"
#include "core/column_value_check.h"
#include "core/date_text.h"
#include "core/get_data.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/status_text.h"
#include "core/xml_doc.h"
#include "core/xml_names.h"
#include "platform/background_work.h"
#include "platform/dialog_layout.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/workbook_reader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

QString CGridCtrl::ImportRefusal() const
{
    // An import only adds rows to the grid's table: a grid that may not add takes
    // none; a read-only one keeps its stored rows and takes new ones, as its add
    // window does.
    if (NoAdd)
        return QStringLiteral("您的权限不允许增加");
    return QString();
}

int CGridCtrl::ImportExcel()
{
    if (const QString refusal = ImportRefusal(); !refusal.isEmpty()) {
        ShowTip(refusal);
        return 0;
    }
    const QPointer<CGridCtrl> alive(this);
    CInputExcel dialog(this);
    dialog.OwnerGrid = this;
    if (dialog.DoModal() != platform::IDOK || !alive)
        return 0;
    ReloadFlag = 1;
    LoadFromSql();
    return 1;
}

namespace {

bool IsDateCheckedType(int type)
{
    return type == 7 || (type >= 133 && type <= 135);
}

// Single, double, currency and numeric cells hold the characters
// "0123456789.-" only; an empty cell passes. What these characters spell
// that is no number ("1-2", "-") the import itself refuses.
bool IsNumberCell(int type, const QString &text)
{
    if (type != 4 && type != 5 && type != 6 && type != 131)
        return IsValueForColumnType(text, type);
    for (const QChar c : text) {
        if (!(c >= u'0' && c <= u'9') && c != u'.' && c != u'-')
            return false;
    }
    return true;
}

} // namespace

CInputExcel::CInputExcel(QWidget *parent) : DataDialog(parent)
{
    setWindowTitle(QStringLiteral("导入EXCEL"));
    platform::setDialogClientSize(this, 192, 257);
    using platform::createDialogControl;
    AddStatic(QStringLiteral("Excel文件路径"), QRect(7, 7, 60, 8));
    pathEdit_ = createDialogControl<QLineEdit>(this, IDC_PATH, QRect(7, 17, 152, 14));
    AddButton(IDC_BROWSE, QStringLiteral("..."), QRect(163, 17, 22, 14), &CInputExcel::OnBrowse);
    AddStatic(QStringLiteral("工作表"), QRect(7, 37, 40, 8));
    sheetBox_ = createDialogControl<QComboBox>(this, IDC_SHEET, QRect(7, 47, 120, 14));
    header_ = createDialogControl<QCheckBox>(this, IDC_FIRST_ROW_HEADER, QRect(133, 48, 55, 10),
                                             QStringLiteral("首行为表头"));
    AddStatic(QStringLiteral("字段对应"), QRect(7, 67, 40, 8));
    mapping_ = createDialogControl<CEditListCtrl>(this, IDC_MAPPING, QRect(7, 77, 178, 150));
    AddButton(IDC_OK, QStringLiteral("确定"), QRect(79, 236, 50, 14), &CInputExcel::OnOK)->setDefault(true);
    AddButton(IDC_CANCEL, QStringLiteral("取消"), QRect(135, 236, 50, 14), &QDialog::reject);
    QObject::connect(sheetBox_, &QComboBox::currentIndexChanged, this, [this] { OnSheetChange(); });
    QObject::connect(header_, &QCheckBox::clicked, this, [this] { OnHeaderCheck(); });
}

int CInputExcel::DoModal()
{
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

bool CInputExcel::OnInitDialog()
{
    StyleResultList(mapping_);
    mapping_->InsertColumn(0, QStringLiteral("表格字段"), 100);
    mapping_->InsertColumn(1, QStringLiteral("Excel列"), 80);
    mapping_->SetReadOnlyColumn(0);
    mapping_->SetComboColumn(1, {}, true);
    if (!OwnerGrid)
        return true;
    CSendData request;
    request.Command = RequestCommand::Query;
    request.SqlText = OwnerGrid->DataList;
    request.Number3 = 1;
    request.WantLongBinary = 0;
    CGetData reply;
    CXmlDoc fields;
    if (SubmitRequest(reply, request) != 1 || reply.Status != 1 || !fields.SetDocText(reply.ResultXml)
        || !fields.FindChildElement(QStringLiteral("FIELD")))
        return true;
    fields.EnterElement();
    QString keyName;
    while (fields.FindChildElement(QStringLiteral("COL"))) {
        const QString name = fields.GetChildText();
        if (name.isEmpty())
            continue;
        if (OwnerGrid->IsKeyColumn(name)) {
            keyName = name;
            continue;
        }
        mapping_->InsertItem(mapping_->GetItemCount(), name);
    }
    // The key is offered too, last and never preset: a sheet's codes go with
    // their rows when the user maps them, and without a column the database
    // numbers the rows, or refuses them naming the key. A table keyed by a code
    // takes no row otherwise.
    if (!keyName.isEmpty()) {
        keyRow_ = mapping_->GetItemCount();
        mapping_->InsertItem(keyRow_, keyName);
    }
    return true;
}

bool CInputExcel::OpenWorkbook(const QString &path)
{
    // The workbook is read once, here, off the user-interface thread; choosing a
    // sheet and importing it use what was read.
    auto reader = std::make_unique<platform::WorkbookReader>();
    bool opened = false;
    platform::runWithProgress(this, QStringLiteral("正在读取Excel文件..."), [&] { opened = reader->open(path); });
    if (!opened) {
        platform::messageBox(this, reader->errorString(), QStringLiteral("警告"));
        return false;
    }
    workbook_ = std::move(reader);
    sheets_.clear();
    pathEdit_->setText(path);
    // Another workbook's sheets replace those listed; none is chosen yet.
    const QSignalBlocker quiet(sheetBox_);
    sheetBox_->clear();
    sheetBox_->addItems(workbook_->sheetNames());
    sheetBox_->setCurrentIndex(-1);
    return true;
}

void CInputExcel::OnBrowse()
{
    platform::FileDialogRequest request;
    request.parent = this;
    request.filter = QStringLiteral("Excel文件 (*.xlsx;*.xls)|*.xlsx;*.xls|xls Files (*.xls)|*.xls|"
                                    "All Files (*.*)|*.*||");
    const QString path = platform::chooseFile(request);
    if (path.isEmpty())
        return;
    OpenWorkbook(path);
}

void CInputExcel::OnSheetChange()
{
    FillColumnChoices();
}

void CInputExcel::OnHeaderCheck()
{
    FillColumnChoices();
}

const platform::SheetCells *CInputExcel::ChosenSheet()
{
    const int sheet = sheetBox_->currentIndex();
    if (!workbook_ || sheet < 0 || sheetBox_->currentText().isEmpty())
        return nullptr;
    if (const auto read = sheets_.find(sheet); read != sheets_.end())
        return &read->second;
    platform::SheetCells cells;
    bool read = false;
    platform::runWithProgress(this, QStringLiteral("正在读取工作表..."),
                              [&] { read = workbook_->readSheet(sheet, &cells); });
    if (!read) {
        platform::messageBox(this, workbook_->errorString(), QStringLiteral("警告"));
        return nullptr;
    }
    return &sheets_.emplace(sheet, std::move(cells)).first->second;
}

void CInputExcel::FillColumnChoices()
{
    const platform::SheetCells *chosen = ChosenSheet();
    if (!chosen)
        return;
    const platform::SheetCells &cells = *chosen;
    QStringList *choices = mapping_->RemoveComboColumn(1, false);
    QStringList fresh;
    QStringList &list = choices ? *choices : fresh;
    list.append(QString());
    for (int k = 0; k < cells.columnCount(); ++k) {
        const QString choice = header_->isChecked() ? cells.text(1, k + 1) : ExcelColumnName(k);
        list.append(choice);
        // The k-th field is preset to the k-th column; fields beyond keep theirs.
        if (k != keyRow_)
            mapping_->SetItemText(k, 1, choice);
    }
    if (!choices)
        mapping_->SetComboColumn(1, fresh, true);
}

int CInputExcel::ColumnOfChoice(const platform::SheetCells &cells, const QString &choice) const
{
    if (!header_->isChecked())
        return ExcelColumnNumber(choice);
    for (int c = 1; c <= cells.columnCount(); ++c) {
        if (cells.text(1, c) == choice)
            return c;
    }
    return 0;
}

void CInputExcel::OnOK()
{
    // The grid's rights as they stand now: a command may have taken one away
    // while the dialog was open.
    if (const QString refusal = OwnerGrid ? OwnerGrid->ImportRefusal() : QString(); !refusal.isEmpty()) {
        platform::messageBox(this, refusal, ApplicationTitle(), platform::MB_OK);
        return;
    }
    SetStatusText(0, QStringLiteral("正在检查数据..."));
    if (pathEdit_->text().isEmpty() || sheetBox_->currentIndex() < 0) {
        platform::messageBox(this, QStringLiteral("请选择Excel文件和工作表"), QStringLiteral("提示"));
        return;
    }
    const platform::SheetCells *chosen = ChosenSheet();
    if (!chosen)
        return;
    const platform::SheetCells &cells = *chosen;
    const int rows = cells.rowCount();
    const int first = header_->isChecked() ? 2 : 1;

    // The check pass: cells of number and date fields must read as such.
    ColumnMapping.clear();
    QList<QPair<QString, int>> mapping;
    for (int item = 0; item < mapping_->GetItemCount(); ++item) {
        const QString choice = mapping_->GetItemText(item, 1);
        if (choice.isEmpty())
            continue;
        const QString field = mapping_->GetItemText(item, 0);
        const int column = ColumnOfChoice(cells, choice);
        if (column <= 0)
            continue; // a choice no column carries: the field is not imported
        mapping.append({field, column});
        const CGridCellItem *heading = OwnerGrid ? OwnerGrid->FindCellInRow(0, field) : nullptr;
        if (!heading)
            continue;
        // Integer and boolean columns take only what reads whole as their number:
        // "2.5" or a date would be stored as another number.
        const bool date = IsDateCheckedType(heading->Param);
        for (int row = first; row <= rows; ++row) {
            const QString text = cells.text(row, column);
            QDateTime when;
            if (!IsNumberCell(heading->Param, text)) {
                platform::messageBox(this,
                                     QString::asprintf("数据错误:第%d行第%d列数据应为数值型,请检查！", row, column),
                                     QStringLiteral("警告"));
                return;
            }
            if (date && !ParseDateText(text, &when)) {
                platform::messageBox(this,
                                     QString::asprintf("数据错误:第%d行第%d列数据应为日期型,请检查！", row, column),
                                     QStringLiteral("警告"));
                return;
            }
        }
    }
    ColumnMapping = mapping;

    // The rows go among the rows the grid shows: a field the sheet does not
    // fill takes the value all of them hold by the grid's query (its master
    // row's, its opening values'), as a line of the grid's add window does.
    // The key is each row's own.
    QList<QPair<QString, QString>> shared;
    if (OwnerGrid) {
        const auto mapped = [this](const QString &field) {
            for (const auto &pair : std::as_const(ColumnMapping))
                if (pair.first.compare(field, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        for (const auto &[column, value] : OwnerGrid->SharedRowValues()) {
            for (int item = 0; item < mapping_->GetItemCount(); ++item) {
                const QString field = mapping_->GetItemText(item, 0);
                if (field.compare(column, Qt::CaseInsensitive) == 0 && !mapped(field) && !OwnerGrid->IsKeyColumn(field))
                    shared.append({field, value});
            }
        }
    }

    CXmlDoc document;
    document.AddSiblingElement(QStringLiteral("Contents"));
    document.AddChildElement(QStringLiteral("FIELD"));
    document.EnterElement();
    for (const auto &pair : std::as_const(ColumnMapping))
        document.AddChildElement(QStringLiteral("COL"), pair.first);
    for (const auto &pair : std::as_const(shared))
        document.AddChildElement(QStringLiteral("COL"), pair.first);
    document.LeaveElement();
    for (int row = first; row <= rows; ++row) {
        document.AddChildElement(QStringLiteral("ROW"));
        document.EnterElement();
        for (const auto &pair : std::as_const(ColumnMapping))
            document.AddChildElement(XmlElementNameOf(pair.first), cells.text(row, pair.second));
        for (const auto &pair : std::as_const(shared))
            document.AddChildElement(XmlElementNameOf(pair.first), pair.second);
        document.LeaveElement();
    }

    SetStatusText(0, QStringLiteral("正在上传数据..."));
    CSendData request;
    request.Command = RequestCommand::ImportRows;
    request.TableName = OwnerGrid ? OwnerGrid->DataList : QString();
    request.KeyField = OwnerGrid ? OwnerGrid->DataKeyField : QString();
    // The panel the rows are written through, whose rights the executor checks.
    request.Number1 = OwnerGrid ? OwnerGrid->NodeID : -1;
    request.XmlData = document.GetDocText();
    CGetData reply;
    const QPointer<CInputExcel> alive(this);
    const bool done = SubmitRequest(reply, request) == 1 && reply.Status == 1;
    if (!alive)
        return;
    if (done) {
        platform::messageBox(this, QStringLiteral("数据导入成功"), QStringLiteral("提示"));
        SetStatusText(0, QStringLiteral("导入成功"));
        accept();
    } else {
        platform::messageBox(this, QStringLiteral("数据导入失败"), QStringLiteral("提示"));
        SetStatusText(0, QStringLiteral("导入失败"));
    }
}
