#pragma once

#include <QMainWindow>

// The report designer's window as a node button opens it: a top-level frame with
// its view, told which node to edit. Its editing lives with the report designer;
// here it is the frame the node buttons open.
class CReportView : public QWidget {
public:
    using QWidget::QWidget;
    void LoadDesign(int parentNodeId, int nodeId);

    int ParentNodeID = 0;
    int NodeID = 0;
};

// The report designer's frame with its view in the client area (template resource
// 204); it deletes itself when it is closed.
class CReportFrm : public QMainWindow {
public:
    static constexpr int IDR_DESIGNER = 204;

    explicit CReportFrm(const QString &title)
        : view_(new CReportView(this))
    {
        setAttribute(Qt::WA_DeleteOnClose);
        setWindowTitle(title);
        setCentralWidget(view_);
    }
    CReportView *GetView() const { return view_; }

private:
    CReportView *view_;
};
