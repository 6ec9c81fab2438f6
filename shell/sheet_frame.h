#pragma once

#include "shell/sheet_tab_item.h"

#include <QPointer>

class QWidget;

// What the tabbed splitter reads and changes in the window that holds it: the fields
// of the tab that is current and the active view. The main frame derives from it.
class SheetFrame {
public:
    SheetFrame();
    virtual ~SheetFrame();

    SheetFrame(const SheetFrame &) = delete;
    SheetFrame &operator=(const SheetFrame &) = delete;

    virtual void SetActiveView(QWidget *view);
    QWidget *GetActiveView() const;

    // The tab whose view is in the lower pane; node id -1 before any tab was opened.
    SheetTabItem CurrentSheet;

private:
    QPointer<QWidget> activeView_;
};
