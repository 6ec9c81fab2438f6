#pragma once

class QWidget;
struct PanelDialogRequest;

// Makes the panel engine's hosts the ones the shell opens nodes in: CMyLog for the
// panel dialogs the frame and the node diagram run, and CSheetFormView as the view
// class of the node tabs, and the panel HTML export the design conversion runs.
// The program registers it before it starts.
void RegisterPanelEngine();

// Runs a panel dialog over `parent` with the node, rights and parameter of the
// request, and destroys it afterwards.
void RunPanelDialogHost(QWidget *parent, const PanelDialogRequest &request);
