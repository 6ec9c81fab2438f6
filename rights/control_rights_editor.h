#pragma once

#include <functional>

class QWidget;
struct NodeRightsOwner;

// The per-control rights editor ("节点权限高级设置") is built on the panel engine,
// which stands above this part of the program; the program registers it at start
// and the rights management dialog reaches it through here.
//
// The runner shows the editor for the node over `parent`, maximised, and returns
// when it has closed; while it runs, nothing else of the program takes input, so
// the owner outlives it.
using ControlRightsEditorRunner = std::function<void(QWidget *parent, NodeRightsOwner &owner, int nodeId)>;
void RegisterControlRightsEditorRunner(ControlRightsEditorRunner runner);

// Runs the registered editor; false (and nothing shown) without one.
bool RunControlRightsEditor(QWidget *parent, NodeRightsOwner &owner, int nodeId);
