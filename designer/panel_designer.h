#pragma once

class CDlgFrame;
struct PanelDesignerRequest;

// Opens the designer on a node as the node diagram does: a new frame titled
// "数据窗口设计", first-updated and shown maximised, its canvas reading the node's
// design (the parent node and its type go with it).
CDlgFrame *OpenDlgFrame(const PanelDesignerRequest &request);

// Makes OpenDlgFrame the designer the node diagram opens. The program registers it
// before it starts.
void RegisterPanelDesigner();
