#include "designer/dlg_frame.h"

#include "designer/designer_commands.h"
#include "designer/designer_icons.h"
#include "designer/dlg_view.h"

#include "data/data_dialog.h"
#include "platform/control_id.h"

#include <QAction>
#include <QCloseEvent>
#include <QTimer>
#include <QToolBar>

CDlgFrame::CDlgFrame(QWidget *parent)
    : QMainWindow(parent)
    , view_(new CDlgView(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setCentralWidget(view_);
    OnCreate();
    view_->setFocus();
}

QToolBar *CDlgFrame::AddCommandBar(const QString &name, int resourceId, const QSize &buttonSize)
{
    auto *bar = new QToolBar(name, this);
    bar->setObjectName(QStringLiteral("Toolbar%1").arg(resourceId));
    bar->setIconSize(buttonSize);
    addToolBar(Qt::TopToolBarArea, bar);
    return bar;
}

int CDlgFrame::OnCreate()
{
    const auto fill = [this](QToolBar *bar, const QList<DesignerCommand> &commands, int resourceId) {
        for (const DesignerCommand &command : commands) {
            if (command.Id == 0) {
                bar->addSeparator();
                continue;
            }
            QAction *action = bar->addAction(LoadDesignerIcon(resourceId, command.Id), command.Tooltip);
            action->setData(command.Id);
            action->setToolTip(command.Tooltip);
            const int id = command.Id;
            connect(action, &QAction::triggered, this, [this, id] { view_->OnCommand(id); });
        }
    };
    controlBar_ = AddCommandBar(QStringLiteral("控件"), IDR_CONTROL_TOOLBAR, QSize(32, 31));
    fill(controlBar_, ControlToolbarCommands(), IDR_CONTROL_TOOLBAR);
    // The layout toolbar stands in a row of its own under the control toolbar.
    addToolBarBreak(Qt::TopToolBarArea);
    layoutBar_ = AddCommandBar(QStringLiteral("布局"), IDR_LAYOUT_TOOLBAR, QSize(32, 32));
    fill(layoutBar_, LayoutToolbarCommands(), IDR_LAYOUT_TOOLBAR);

    // The editable list's command has no button.
    const DesignerCommand *selfList = FindDesignerCommand(ID_TOOL_SELFLIST);
    auto *action = new QAction(selfList->Tooltip, this);
    action->setData(selfList->Id);
    connect(action, &QAction::triggered, this, [this] { view_->OnCommand(ID_TOOL_SELFLIST); });
    addAction(action);
    return 0;
}

void CDlgFrame::InitialUpdateFrame()
{
    view_->OnInitialUpdate();
}

QAction *CDlgFrame::CommandAction(int id) const
{
    return platform::actionById(controlBar_->actions() + layoutBar_->actions() + actions(), id);
}

bool CDlgFrame::OnClose()
{
    if (!view_->Modified)
        return true;
    if (!AskToSaveChanges(this))
        return true;
    return view_->OnSaveDesign();
}

void CDlgFrame::closeEvent(QCloseEvent *event)
{
    if (OnClose())
        event->accept();
    else
        event->ignore();
}

bool CDlgFrame::event(QEvent *event)
{
    // A chart or a map placed on the shown designer brings a browser, which has the
    // window made anew: the window manager gets it plain and behind the main window.
    // The new window is shown maximised and in front again, as the old one was.
    if (event->type() == QEvent::WinIdChange && internalWinId() != 0 && isVisible() && isMaximized())
        QTimer::singleShot(0, this, [this] {
            setWindowState(windowState() & ~Qt::WindowMaximized);
            showMaximized();
            raise();
            activateWindow();
        });
    return QMainWindow::event(event);
}
