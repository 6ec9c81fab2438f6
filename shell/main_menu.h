#pragma once

#include "shell/menu_node_item.h"

#include <QList>

#include <functional>

class QMenu;
class QMenuBar;
class QObject;
class QWidget;

// What a menu command does: it is given the command id. `context` ends the
// connection when it goes.
struct MenuCommandSink {
    QObject *context = nullptr;
    std::function<void(int id)> command;
};

// The menu bar of the user's model nodes: under each parent, in list order, the
// folders and panels (types 0, 1, 2) with an id and a name. A node with such
// children is a popup of them; any other is a command whose id is the node id.
// Nodes of other types are never listed; whether a node is shown is tested when it
// opens. The bar has no parent and may be empty.
QMenuBar *CreateNodeMenuBar(const QList<MenuNodeItem> &nodes, const MenuCommandSink &sink);

// The last popup of the main menu resource, "帮助", owned by `parent`.
QMenu *LoadHelpPopup(QWidget *parent, const MenuCommandSink &sink);

// The frame's menu of the main menu resource, which it keeps while the user's
// nodes give no menu: the "帮助" popup. The bar has no parent.
QMenuBar *CreateResourceMenuBar(const MenuCommandSink &sink);
