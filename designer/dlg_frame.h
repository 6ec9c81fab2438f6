#pragma once

#include <QMainWindow>

class CDlgView;
class QAction;
class QToolBar;

// The panel designer's top-level window: the control toolbar and the layout toolbar
// over the design canvas. It deletes itself when it is closed.
class CDlgFrame : public QMainWindow {
public:
    static constexpr int IDR_DESIGNER = 204;

    explicit CDlgFrame(QWidget *parent = nullptr);

    // Makes the two toolbars, the control toolbar first; 0.
    int OnCreate();
    // The canvas's first update.
    void InitialUpdateFrame();
    // Asks "数据已更改,需要保存吗" when the design has changed and saves on Yes. True
    // when the frame may close: a save that failed keeps it open.
    bool OnClose();

    CDlgView *GetActiveView() const { return view_; }
    QToolBar *ControlToolBar() const { return controlBar_; }
    QToolBar *LayoutToolBar() const { return layoutBar_; }
    // The action of a designer command, also of the one without a button.
    QAction *CommandAction(int id) const;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool event(QEvent *event) override;

private:
    QToolBar *AddCommandBar(const QString &name, int resourceId, const QSize &buttonSize);

    CDlgView *view_;
    QToolBar *controlBar_ = nullptr;
    QToolBar *layoutBar_ = nullptr;
};
