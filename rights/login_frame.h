#pragma once

#include "shell/menu_node_item.h"

#include <QList>
#include <QString>

#include <functional>

class CADOConnection;

// The parts of the main frame that the login fills and uses. Whoever creates the
// login points them at the frame's members; a null one is left alone.
struct LoginFrame {
    // Filled before the login ends with OK.
    QList<MenuNodeItem> *NodeList = nullptr;
    int *AdminFlag = nullptr;           // the group's design right
    QString *GroupAutoSet = nullptr;    // UserOption.AutoSet
    QString *GroupNavigateName = nullptr; // UserOption.NavigateName

    // The main connection: the design cache of a network client is kept in it.
    CADOConnection *Database = nullptr;
    // Reopens the main connection from the connection file at that path, after the
    // user picked a system.
    std::function<void(const QString &dataLinkPath)> ReopenDatabase;
};
