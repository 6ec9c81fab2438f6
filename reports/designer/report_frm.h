#pragma once

#include <QMainWindow>

class CCellBar;
class CReportView;
class QAction;
class QToolBar;

// The report designer's top-level window: toolbar 246 and the cell bar over
// the canvas. It deletes itself when it is closed.
class CReportFrm : public QMainWindow {
public:
    static constexpr int IDR_DESIGNER = 204;

    explicit CReportFrm(QWidget *parent = nullptr);

    // Makes the toolbar and the cell bar; 0.
    int OnCreate();
    // Asks "数据已更改,需要保存吗" when the design has changed and saves on Yes.
    // True when the frame may close: a save that failed keeps it open with the
    // design as it is.
    bool OnClose();

    CReportView *GetView() const { return view_; }
    QToolBar *ToolBar() const { return toolBar_; }
    CCellBar *CellBar() const { return cellBar_; }
    // The toolbar's action of a command; null for other ids.
    QAction *CommandAction(int id) const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    CReportView *view_;
    QToolBar *toolBar_ = nullptr;
    CCellBar *cellBar_ = nullptr;
};

// Opens the designer on a report node as the node buttons do: a frame titled
// "报表设计", maximised, with the node's design loaded (the parent node is the
// panel whose controls the report reads).
CReportFrm *OpenReportFrame(int nodeId, int sourceNodeId);
