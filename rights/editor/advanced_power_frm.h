#pragma once

#include <QMainWindow>

class CAdvancedPowerView;
struct NodeRightsOwner;

// "节点权限高级设置": the per-control rights editor's frame, with the dialog bar of
// the five rights and "保存" docked at the top and the panel view below.
class CAdvancedPowerFrm : public QMainWindow {
    Q_OBJECT
public:
    explicit CAdvancedPowerFrm(QWidget *parent = nullptr);

    // Makes the dialog bar.
    void OnCreate();
    CAdvancedPowerView *View() const { return view_; }
    QWidget *DialogBar() const { return bar_; }

protected:
    // Unsaved ticks ask "数据已更改,需要保存吗": Yes saves them as "保存" does, No
    // drops them; the frame closes either way.
    void closeEvent(QCloseEvent *event) override;

private:
    CAdvancedPowerView *view_;
    QWidget *bar_ = nullptr;
};

// Opens the editor for the node over `parent`, titled and maximised, on the owner's
// current rights; the frame deletes itself when closed.
CAdvancedPowerFrm *OpenControlRightsEditor(QWidget *parent, NodeRightsOwner &owner, int nodeId,
                                           Qt::WindowModality modality = Qt::NonModal);

// Makes the program's rights management open this editor (see control_rights_editor.h).
void RegisterControlRightsEditor();
