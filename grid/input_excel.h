#pragma once

#include "data/data_dialog.h"
#include "platform/workbook_reader.h"

#include <QList>
#include <QPair>
#include <QString>

#include <map>
#include <memory>

class CEditListCtrl;
class CGridCtrl;
class QCheckBox;
class QComboBox;
class QLineEdit;


// The dialog "导入EXCEL": a workbook file (.xlsx or .xls), read once when it is
// chosen, one of its sheets, and for each field of the grid's table the sheet
// column that feeds it. On OK the
// cells of mapped number and date fields are checked, and the sheet's rows go to
// the table as one document in one request, which inserts them all or none.
class CInputExcel : public DataDialog {
public:
    enum {
        IDD = 308,
        IDC_MAPPING = 1000,
        IDC_BROWSE = 1001,
        IDC_SHEET = 1002,
        IDC_PATH = 1010,
        IDC_FIRST_ROW_HEADER = 1016,
    };

    explicit CInputExcel(QWidget *parent = nullptr);

    int DoModal();
    void OnBrowse();
    void OnSheetChange();
    void OnHeaderCheck();
    void FillColumnChoices();
    void OnOK();

    // Lists the sheets of the workbook at `path` in the sheet drop-down, in place
    // of those listed before; false (after a message) when it cannot be read.
    bool OpenWorkbook(const QString &path);

    CGridCtrl *OwnerGrid = nullptr;
    // The (field, sheet column) pairs of the last import, in mapping-list order.
    QList<QPair<QString, int>> ColumnMapping;

    QLineEdit *PathEdit() const { return pathEdit_; }
    QComboBox *SheetBox() const { return sheetBox_; }
    CEditListCtrl *MappingList() const { return mapping_; }
    QCheckBox *FirstRowHeader() const { return header_; }

protected:
    bool OnInitDialog() override;

private:
    // The chosen sheet's cells, read from the workbook the first time the
    // sheet is chosen; null after a message when it cannot be read.
    const platform::SheetCells *ChosenSheet();
    // The sheet column of a choice: with the header row, the first column whose
    // row-1 text is the choice, else its letters; 0 when none.
    int ColumnOfChoice(const platform::SheetCells &cells, const QString &choice) const;

    QLineEdit *pathEdit_ = nullptr;
    QComboBox *sheetBox_ = nullptr;
    CEditListCtrl *mapping_ = nullptr;
    // The mapping row of the table's key, last in the list; -1 when it has none.
    int keyRow_ = -1;
    QCheckBox *header_ = nullptr;
    std::unique_ptr<platform::WorkbookReader> workbook_;
    std::map<int, platform::SheetCells> sheets_;
};
