/*
 * Keeps the current tab's fields and the active view, which reads null once destroyed.
 */
#include "shell/sheet_frame.h"

#include <QWidget>

SheetFrame::SheetFrame()
{
    CurrentSheet.NodeID = -1;
}

SheetFrame::~SheetFrame() = default;

void SheetFrame::SetActiveView(QWidget *view)
{
    activeView_ = view;
}

QWidget *SheetFrame::GetActiveView() const
{
    return activeView_;
}
