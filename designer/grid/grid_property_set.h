#pragma once

#include "designer/design_columns.h"
#include "designer/designed_panel.h"
#include "designer/editors/designer_dialog.h"

#include "grid/grid_ctrl.h"

#include "platform/message_target.h"

#include <QList>
#include <QPointer>
#include <QWidget>

class CGridPropertySet;
class QComboBox;
class QGroupBox;
class QTabWidget;

// The controls of the canvas that may lead a grid, in the canvas's order: every
// panel with a data statement and every master grid, and `detail` too when it is
// a detail grid.
QStringList MasterCandidates(const CDlgView *canvas, const CGridCtrl *detail = nullptr);

// Selects the stored column by its whole name, in any case (the engines answer
// column names in their own case); none when the column is not in the list.
void SelectColumn(QComboBox *combo, const QString &name);

// One page of the grid settings sheet. The sheet gives every page the canvas, the
// grid and the panel, then initialises it; the page edits part of the grid's
// design properties and writes them into the grid only when the sheet is
// confirmed and every page's check has passed.
class CGridSettingsPage : public QWidget {
public:
    explicit CGridSettingsPage(QWidget *parent = nullptr) : QWidget(parent) {}

    CDlgView *Canvas = nullptr;
    QPointer<CGridCtrl> Grid;
    QPointer<DesignedPanel> Panel;
    CGridPropertySet *Sheet = nullptr;

    // Fills the page from the grid; runs once, when the sheet opens, before the
    // sheet reads the field list.
    virtual void OnInitPage() {}
    // The columns of the grid's SQL text were read (when the sheet opens and after
    // the SQL text changed): the page rebuilds its lists of columns and selects in
    // them what the grid has stored.
    virtual void OnFieldList(const QList<DesignColumn> &columns) { Q_UNUSED(columns); }
    // Reads the page's controls and checks them; the first failing check is told
    // to the user and the answer is false. Nothing is written.
    virtual bool CheckPage() { return true; }
    // Writes what CheckPage read into the grid.
    virtual void WriteToGrid() {}

    // Both steps for this page alone: 1 written, 0 refused.
    int SaveToGrid();
};

// "表格设置": the property dialog of a grid on the canvas, its pages in tabs. The
// sheet reads the columns of the grid's SQL text for the pages that offer column
// names, and again whenever the basic page reports a changed SQL text
// (WM_SQLTEXTCHANGE). "确定" checks every page in tab order and, only when all
// pass, writes them all into the grid; a refused page leaves the grid as it was
// and the sheet open. Rule rows (triggers, SQL calculations) are written by their
// lists at once, whatever button closes the sheet.
class CGridPropertySet : public CDesignerDialog, public platform::MessageTarget {
public:
    explicit CGridPropertySet(QWidget *parent = nullptr);

    CDlgView *Canvas = nullptr;
    QPointer<DesignedPanel> Panel;
    QPointer<CGridCtrl> Grid;

    void OnInitDialog() override;
    void OnOK() override;
    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override;
    // WM_SQLTEXTCHANGE: lParam points to the new SQL text.
    LRESULT OnSqlTextChange(WPARAM wParam, LPARAM lParam);
    // The pages' column lists from the columns of the SQL text; nothing changes
    // for an empty text or when the columns cannot be read.
    void LoadFieldList(const QString &sql);

    // Gives the page the canvas, the grid and the panel, initialises it and adds
    // it after the others; the sheet owns it. The sheet's own pages are added when
    // it opens, in the order of its page table.
    void AddPage(CGridSettingsPage *page, const QString &title);

    QTabWidget *Tabs;
    const QList<CGridSettingsPage *> &Pages() const { return pages_; }
    // The page of a class; null before the sheet is shown.
    template <class Page>
    Page *FindPage() const
    {
        for (CGridSettingsPage *page : pages_)
            if (auto *found = dynamic_cast<Page *>(page))
                return found;
        return nullptr;
    }

private:
    QList<CGridSettingsPage *> pages_;
};

// Runs the sheet for a grid of the canvas and, when it is confirmed, writes the
// grid into the record the canvas saves it from: 1 confirmed, 0 cancelled, -1
// when the control is not a grid.
int OpenGridPropertySet(CDlgView &canvas, QWidget *control);
