#pragma once

#include <QMainWindow>

class CTransView;
class QAction;
class QToolBar;

// The navigation panel designer's top-level window: the widget toolbar (270)
// and the layout toolbar (371) over the designer's view. It deletes itself when
// it is closed.
class CTransFrm : public QMainWindow {
public:
    explicit CTransFrm(QWidget *parent = nullptr);

    // Makes the two toolbars; false when either cannot be made.
    bool OnCreate();

    CTransView *GetView() const { return view_; }
    QToolBar *WidgetToolBar() const { return widgetBar_; }
    QToolBar *LayoutToolBar() const { return layoutBar_; }
    // The toolbar button of a command; null for an id that has none.
    QAction *CommandAction(int id) const;

private:
    CTransView *view_;
    QToolBar *widgetBar_ = nullptr;
    QToolBar *layoutBar_ = nullptr;
};
