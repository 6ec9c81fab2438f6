/*
 * Builds the frame's toolbar from a fixed command table and lays out the status bar's panes. Each
 * toolbar action sends its command id to OnCommand. UpdateStatusPanes runs after the toolbar is
 * loaded and on every resize. It creates each pane once, at a position fixed from the bar's
 * rectangle, and later calls only repaint. Status tips from the toolbar and menus reach the
 * welcome pane through event.
 */
#include "shell/main_frame.h"

#include "shell/main_progress_status.h"
#include "shell/resource_ids.h"
#include "shell/static_child_ctrl.h"
#include "shell/status_ctrl.h"
#include "shell/status_resources.h"
#include "shell/statusbar_animate.h"
#include "shell/string_table.h"
#include "shell/toolbar_icons.h"
#include "shell/transaction_runner.h"

#include "core/login_state.h"
#include "core/registered_messages.h"
#include "core/settings_file.h"
#include "platform/window_message.h"

#include <QAction>
#include <QStatusTipEvent>
#include <QStatusBar>
#include <QToolBar>

namespace {

// Toolbar 130: commands in button order, 0 a separator, with each button's picture.
struct ToolbarButton {
    // The id the button sends to OnCommand; 0 marks a separator.
    int command;
    int icon;
};

const ToolbarButton ToolbarButtons[] = {
    {ID_NEW_SYSTEM_DATABASE, IDI_TB_NEW_DATABASE},
    {ID_NAVIGATE_SET, IDI_TB_NAVIGATE_SET},
    {ID_SWITCH_VIEW, IDI_TB_SWITCH_VIEW},
    {0, 0},
    {ID_SERVER_SET, IDI_TB_SERVER_SET},
    {ID_COMPACT_DATABASE, IDI_TB_COMPACT},
    {ID_BACKUP_RESTORE, IDI_TB_BACKUP},
    {ID_RIGHTS, IDI_TB_RIGHTS},
    {ID_SQL_WINDOW, IDI_TB_SQL_WINDOW},
    {ID_DEBUG_WINDOW, IDI_TB_DEBUG},
    {0, 0},
    {ID_TRANSACTION_LIST, IDI_TB_TRANSACTIONS},
    {ID_AUTO_TRANSACTION, IDI_TB_AUTO_TRANSACTION},
    {0, 0},
    {ID_BACKGROUND_PICTURE, IDI_TB_BACKGROUND},
    {ID_SYSTEM_SETTINGS, IDI_TB_SYSTEM_SETTINGS},
    {ID_SMS_CENTER, IDI_TB_SMS},
    {ID_HELP_FINDER, IDI_TB_HELP},
    {0, 0},
    {ID_ABOUT_US, IDI_TB_ABOUT},
    {ID_EXIT_SYSTEM, IDI_TB_EXIT},
};

} // namespace

void CMainFrame::LoadToolbar()
{
    if (!toolBar_)
        return;
    // Both are emptied first, so a second call rebuilds the buttons instead of doubling them.
    toolBar_->clear();
    toolbarImages_.clear();
    for (const ToolbarButton &button : ToolbarButtons) {
        if (button.command == 0) {
            toolBar_->addSeparator();
            continue;
        }
        const QIcon icon = LoadToolbarIcon(button.icon);
        toolbarImages_.append(icon);
        QAction *action = toolBar_->addAction(icon, CommandTooltip(button.command));
        // The lambda below copies the id, so each button sends its own command.
        action->setData(button.command);
        action->setToolTip(CommandTooltip(button.command));
        action->setStatusTip(CommandStatusText(button.command));
        const int command = button.command;
        connect(action, &QAction::triggered, this, [this, command] { OnCommand(command); });
    }
    UpdateStatusPanes();
}

bool CMainFrame::event(QEvent *event)
{
    // Fly-by help of the toolbar and menus: the welcome pane shows it in place of its
    // greeting and gets the greeting back, instead of the bar drawing it over the panes.
    if (event->type() == QEvent::StatusTip && welcomePane_) {
        welcomePane_->SetHelpText(static_cast<QStatusTipEvent *>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

void CMainFrame::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    UpdateStatusPanes();
}

void CMainFrame::UpdateStatusPanes()
{
    // A bar without a size is skipped, so no pane is made from an empty rectangle; the first call
    // with a real size creates them.
    if (!statusBar_ || statusBar_->width() < 1 || statusBar_->height() < 1)
        return;
    const QRect client = statusBar_->rect();
    // Edges as the panes are laid out: left and top inclusive, right and bottom not.
    int left = client.left() + 2, top = client.top() + 4, right = client.left() + 167;
    const int bottom = client.top() + client.height() - 2;
    // The bar's rectangle starts at 0,0, so the welcome pane spans x 2 to 167; after the shift
    // below, the company pane spans x 152 to 707.
    const auto rect = [&] { return QRect(left, top, right - left, bottom - top); };

    if (!welcomePane_) {
        welcomePane_ = new CStatusCtrl;
        welcomePane_->SetIcon(IDI_STATUS_WELCOME);
        welcomePane_->Create(QStringLiteral("%1,欢迎您").arg(CurrentLogin().UserName), rect(), statusBar_);
        welcomePane_->setFont(statusBar_->font());
    }

    left += 150;
    // The animation then starts 2 past the company pane's right edge, at x 709 to 734.
    right += 150 + 390;
    if (!companyPane_) {
        companyPane_ = new CStatusCtrl;
        companyPane_->Create(QString(), rect(), statusBar_);
        companyPane_->setFont(statusBar_->font());
        if (!newsLine_) {
            newsLine_ = new CStaticChildCtrl;
            newsLine_->SetIcon(IDI_STATUS_COMPANY);
            newsLine_->setFont(statusBar_->font());
            // The news line covers the whole company pane, at the pane's own origin, and is made
            // only together with it.
            newsLine_->Create(companyPane_->rect(), companyPane_);
            newsLine_->SetShownText(ReadIniString(QStringLiteral("BaseSet"), QStringLiteral("StatusCompanyTip")));
        }
    }

    if (!animate_) {
        animate_ = new CStatusbarAnimate;
        animate_->Create(QRect(right + 2, top, 25, bottom - top), statusBar_);
        // If transactions are already listed when the animation appears, the posted WM_ANIMATE
        // with wParam 1 makes OnAnimate open the busy animation after this call returns.
        if (transactionTip_ && transactionTip_->GetEntryCount() > 0)
            platform::PostMessage(hwnd(), WM_ANIMATE, 1, 0);
    }

    if (!progressStatus_) {
        progressStatus_ = new CMainProgressStatus;
        progressStatus_->Create(statusBar_);
        // A fixed place, not derived from the panes laid out before it.
        progressStatus_->setGeometry(750, top, 250, bottom - top);
        progressStatus_->show();
    }
    statusBar_->update();
}
