#pragma once

#include "controls/input_assist_lookup.h"
#include "core/held_value.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// One column of a lookup result: its name, database type and how it is shown.
struct AssistRow {
    QString Name;
    int Type = 0;
    int Width = 80;
    int Precision = 0;
    QString DateFormat;
};

// The input assist of a panel ("辅助录入"): a small modeless window under an edit
// that lists the rows of the edit's lookup query 20 a page, filtered by the typed
// text, and on acceptance hands the chosen row's mapped columns to the panel as
// one set-value document. One per panel; the asking edit shows it with its own
// lookup definition.
class CWordShift : public QDialog, public InputAssistLookup {
public:
    static constexpr int kPageSize = 20;

    explicit CWordShift(QWidget *host);

    void SetTargetControl(QWidget *control) override { owner_ = control; }
    void ShowAssist(const AssistRequest &request) override;
    // Queries and shows one page (0-based).
    void LoadAssistRows(int page);
    // OK and Enter: a changed filter queries first; else the selected row fills the
    // mapped controls and the window closes.
    void Accept();

    void FirstPage();
    void PreviousPage();
    void NextPage();
    void LastPage();
    void Query();

    // What the window shows, for those who look at it.
    int RecordCount() const { return recordCount_; }
    int PageCount() const { return pageCount_; }
    int CurrentPage() const { return currentPage_; }
    QTableWidget *List() const { return list_; }
    QLineEdit *FilterEdit() const { return filterEdit_; }

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // The value of a control of the owner's panel, asked through the owner's
    // parent, as the panel holds it; none without a parent.
    std::optional<HeldValue> AskValue(const QString &name) const;
    QString CellText(const AssistRow &column, const QString &value) const;
    void ClearList();
    void UpdateCounts();

    QPointer<QWidget> owner_;
    QString ownerName_;
    QString query_; // as the owner gave it, with its parameters
    // The other controls' values, taken once when the window opens.
    QHash<QString, HeldValue> openValues_;
    QString showFields_;
    QString mapping_;
    QString columnFormats_;
    QString result_;
    QList<AssistRow> columns_;
    QList<int> shown_; // the columns in the list, by index into columns_
    bool filterChanged_ = false;
    int recordCount_ = 0;
    int pageCount_ = 0;
    int currentPage_ = 0;

    QTableWidget *list_;
    QLineEdit *filterEdit_;
    QLabel *recordLabel_;
    QLabel *pageLabel_;
    QLabel *ownerLabel_;
    QComboBox *pageSelector_;
};
