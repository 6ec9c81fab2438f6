/*
 * Builds Qt menu bars for the frame. One comes from the user's model node list, nested by parent
 * id; the other holds only the help popup. Every command action sends its id to the sink's command
 * function.
 */
#include "shell/main_menu.h"

#include "shell/resource_ids.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSet>

namespace {

QAction *AddCommand(QWidget *menu, const QString &text, int id, const MenuCommandSink &sink)
{
    auto *action = new QAction(text, menu);
    action->setData(id);
    const auto command = sink.command;
    // With no context the action itself is the context, so the connection lasts as long as the
    // action. The function is copied, so the sink may go, and an empty one makes the command do
    // nothing.
    QObject::connect(action, &QAction::triggered, sink.context ? sink.context : action, [command, id] {
        if (command)
            command(id);
    });
    menu->addAction(action);
    return action;
}

bool IsMenuNode(const MenuNodeItem &item, int parentId)
{
    return item.ParentID == parentId && item.ID != 0 && item.NodeType >= 0 && item.NodeType <= 2
           && !item.NodeName.isEmpty();
}

// `path` holds the nodes being expanded: a node listed again below itself (the same
// id under two parents) is not expanded a second time, so the filling ends.
template <class Menu>
void FillNodes(Menu *menu, int parentId, const QList<MenuNodeItem> &nodes, const MenuCommandSink &sink,
               QSet<int> &path)
{
    for (const MenuNodeItem &item : nodes) {
        if (!IsMenuNode(item, parentId))
            continue;
        if (!path.contains(item.ID)) {
            auto *popup = new QMenu(item.NodeName, menu);
            path.insert(item.ID);
            FillNodes(popup, item.ID, nodes, sink, path);
            path.remove(item.ID);
            // A popup left empty is deleted, and the node becomes a command. For example, with
            // node 3 under 0 and node 7 under 3, the bar gets a popup 3 holding command 7.
            if (!popup->actions().isEmpty()) {
                menu->addMenu(popup);
                continue;
            }
            delete popup;
        }
        // Leaves and nodes already being expanded both end here, as commands carrying the node id.
        AddCommand(menu, item.NodeName, item.ID, sink);
    }
}

} // namespace

QMenuBar *CreateNodeMenuBar(const QList<MenuNodeItem> &nodes, const MenuCommandSink &sink)
{
    auto *bar = new QMenuBar;
    QSet<int> path;
    FillNodes(bar, 0, nodes, sink, path);
    return bar;
}

QMenu *LoadHelpPopup(QWidget *parent, const MenuCommandSink &sink)
{
    auto *popup = new QMenu(QStringLiteral("帮助"), parent);
    AddCommand(popup, QStringLiteral("帮助"), ID_HELP_MENU, sink);
    popup->addSeparator();
    AddCommand(popup, QStringLiteral("转到我们的网站"), ID_WEB_SITE, sink);
    AddCommand(popup, QStringLiteral("给我们发邮件"), ID_SEND_MAIL, sink);
    popup->addSeparator();
    AddCommand(popup, QStringLiteral("关于我们"), ID_APP_ABOUT, sink);
    return popup;
}

QMenuBar *CreateResourceMenuBar(const MenuCommandSink &sink)
{
    auto *bar = new QMenuBar;
    bar->addMenu(LoadHelpPopup(bar, sink));
    return bar;
}
