#pragma once

#include "data/data_dialog.h"

#include <QList>
#include <QString>

class CGridCtrl;
class QCheckBox;
class QLineEdit;

// One column of an export, in result order.
struct ExportColumn {
    QString Name;
    int Type = 0;
    QString DateFormat;
    int Precision = 0;
    int Resolved = 0; // DateFormat and Precision taken from the grid
};

// What an export wrote: its rows (the header row not counted) or why it failed.
struct ExcelExportResult {
    bool ok = false;
    qint64 rows = 0;
    QString error;
};

// Writes the rows of a query result (the "FIELD"/"COL" and "ROW" document) into a
// new .xlsx workbook at `path` with one sheet `sheetName`, every cell formatted as
// text, the values written as the grid shows them (ExportValueText); the key column
// of the grid is left out. The header row, when asked for, holds the column names;
// data always start at the sheet's row 2. Written in constant memory.
ExcelExportResult WriteResultWorkbook(const CGridCtrl &grid, const QString &resultXml, const QString &sheetName,
                                      bool withHeader, const QString &path);

// The text a value of an export column is written with: numbers of the decimal
// types with the column's decimals (the text's leading number, 0 without one), dates
// in its date format (a text that is no date unchanged), anything else as it is.
// The column's format is looked up in the grid's heading row once.
QString ExportValueText(const CGridCtrl *grid, ExportColumn &column, const QString &text);

// The dialog "导出EXCE文件": the name of the sheet to make and whether its first
// row carries the column names. On OK the grid's whole result, every page, is
// written into a new workbook file, which the desktop's spreadsheet program then
// opens.
class COutExcel : public DataDialog {
public:
    enum { IDD = 307, IDC_SHEET_NAME = 1010, IDC_WITH_HEADER = 1016 };

    explicit COutExcel(QWidget *parent = nullptr);

    int DoModal();
    void OnOK();
    QString FormatValue(ExportColumn &column, const QString &text) const;

    CGridCtrl *OwnerGrid = nullptr;
    QString SheetName;
    // The workbook the last OK wrote; empty when none.
    QString WrittenPath;

    QLineEdit *SheetNameEdit() const { return sheetEdit_; }
    QCheckBox *WithHeaderCheck() const { return withHeader_; }

protected:
    bool OnInitDialog() override;

private:
    QLineEdit *sheetEdit_ = nullptr;
    QCheckBox *withHeader_ = nullptr;
};
