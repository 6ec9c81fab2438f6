/*
 * Builds the report designer window around a CReportView that fills the centre. OnCreate adds one
 * toolbar button per entry of ReportToolbarCommands, each routing its id to the view's OnCommand,
 * then a cell bar on its own row that is wired back into the view. Closing goes through OnClose,
 * which consults the view's Modified flag and its save result. OpenReportFrame creates and shows
 * the frame before loading the design, and a failed load throws the frame away and returns null.
 */
#include "reports/designer/report_frm.h"

#include "data/data_dialog.h"
#include "platform/control_id.h"
#include "reports/designer/cell_bar.h"
#include "reports/designer/report_designer_commands.h"
#include "reports/designer/report_designer_icons.h"
#include "reports/designer/report_view.h"

#include <QAction>
#include <QCloseEvent>
#include <QToolBar>

CReportFrm::CReportFrm(QWidget *parent)
    : QMainWindow(parent)
    , view_(new CReportView(this))
{
    // The frame frees itself once closed, so a pointer to it must not be used after a close has
    // been accepted.
    setAttribute(Qt::WA_DeleteOnClose);
    setCentralWidget(view_);
    // OnCreate needs view_ to exist already, because it asks the view which commands to enable and
    // gives the cell bar the view. view_ is created in the initialiser list, ahead of this call.
    OnCreate();
    view_->setFocus();
}

int CReportFrm::OnCreate()
{
    toolBar_ = new QToolBar(QStringLiteral("报表设计"), this);
    // QMainWindow can only save and restore a toolbar's position when the toolbar has an object
    // name, so one is derived from the toolbar window id.
    toolBar_->setObjectName(QStringLiteral("Toolbar%1").arg(IDW_REPORT_TOOLBAR));
    toolBar_->setIconSize(QSize(32, 32));
    addToolBar(Qt::TopToolBarArea, toolBar_);
    for (const ReportDesignerCommand &command : ReportToolbarCommands()) {
        QAction *action = toolBar_->addAction(LoadReportDesignerIcon(command.Id), command.Tooltip);
        action->setData(command.Id);
        action->setToolTip(command.Tooltip);
        action->setStatusTip(command.Tooltip);
        // A command without a handler stands greyed.
        action->setEnabled(view_->HasCommand(command.Id));
        // The id is copied out so that the lambda captures a plain int by value.
        const int id = command.Id;
        connect(action, &QAction::triggered, this, [this, id] { view_->OnCommand(id); });
    }

    // The cell bar under the toolbar.
    addToolBarBreak(Qt::TopToolBarArea);
    auto *cellBarHost = new QToolBar(QStringLiteral("单元格"), this);
    cellBarHost->setObjectName(QStringLiteral("DialogBar%1").arg(CCellBar::IDD_CELL_BAR));
    cellBar_ = new CCellBar(view_, cellBarHost);
    cellBarHost->addWidget(cellBar_);
    addToolBar(Qt::TopToolBarArea, cellBarHost);
    // Until this assignment the view's CellBar is null, and the view shows cells through this
    // pointer.
    view_->CellBar = cellBar_;
    return 0;
}

QAction *CReportFrm::CommandAction(int id) const
{
    return platform::actionById(toolBar_->actions(), id);
}

bool CReportFrm::OnClose()
{
    // An unchanged design closes without asking.
    if (!view_->Modified)
        return true;
    // When the user turns down saving, the frame closes and the changes are lost.
    if (!AskToSaveChanges(this))
        return true;
    // A failed save returns false, which leaves the window open with the design still marked
    // changed.
    return view_->SaveReportDesign();
}

void CReportFrm::closeEvent(QCloseEvent *event)
{
    if (OnClose())
        event->accept();
    else
        event->ignore();
}

CReportFrm *OpenReportFrame(int nodeId, int sourceNodeId)
{
    auto *frame = new CReportFrm;
    // Sets the initial scroll size before the window is shown.
    frame->GetView()->OnInitialUpdate();
    frame->setWindowTitle(QStringLiteral("报表设计"));
    frame->showMaximized();
    // LoadDesign has already told the user what failed. The frame is hidden and its deletion
    // deferred to the event loop, and the caller gets null.
    if (!frame->GetView()->LoadDesign(nodeId, sourceNodeId)) {
        frame->hide();
        frame->deleteLater();
        return nullptr;
    }
    return frame;
}
