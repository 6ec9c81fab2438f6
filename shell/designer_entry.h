#pragma once

#include <QMainWindow>

// The panel designer's and report designer's windows, as a node button opens
// them: a top-level frame with its view, told which node to edit. Their editing
// lives with the designers; here they are the frames the node buttons open.
class CDlgView : public QWidget {
public:
    using QWidget::QWidget;
    void LoadDesign(int parentNodeId, int parentNodeType, int nodeId, int nodeType);

    int ParentNodeID = 0;
    int ParentNodeType = 0;
    int NodeID = 0;
    int NodeType = 0;
};

class CReportView : public QWidget {
public:
    using QWidget::QWidget;
    void LoadDesign(int parentNodeId, int nodeId);

    int ParentNodeID = 0;
    int NodeID = 0;
};

// A designer frame with its view in the client area (template resource 204).
template <typename View>
class DesignerFrame : public QMainWindow {
public:
    static constexpr int IDR_DESIGNER = 204;

    explicit DesignerFrame(const QString &title)
        : view_(new View(this))
    {
        setWindowTitle(title);
        setCentralWidget(view_);
    }
    View *GetView() const { return view_; }

private:
    View *view_;
};

using CDlgFrame = DesignerFrame<CDlgView>;
using CReportFrm = DesignerFrame<CReportView>;
