#pragma once

class CDlgFile;
class CGridCtrl;
class QWidget;
struct ControlSite;

// The grid's design properties from its design record: integers 5 to 10, strings
// 1 to 33 and the six trailing integers. Every slot the record carries for the
// kind lands in a field, also those the grid never reads, so that a design read
// and written back keeps its bytes. ParamSource is read from string 29 (a number,
// empty for 0).
void ReadGridDesign(const CDlgFile &record, CGridCtrl &grid);
// The same slots written from the grid's fields; string 29 gets ParamSource's
// number only when ParamSource is no longer what the string reads as.
void WriteGridDesign(const CGridCtrl &grid, CDlgFile &record);

// The control of kind 8 in a panel: the grid with its design, the panel's rights
// (the opener's read-only, no-add and no-delete win over the design's), node and
// parameter text, created at the site.
QWidget *BuildGridControl(const CDlgFile &record, const ControlSite &site);

// Makes the grid the control of kind 8 in the panels' table of control kinds.
// The program registers it before it opens panels.
void RegisterGridControl();
