/*
 * Builds the per-control rights editor's window. A fixed top toolbar holds a bar of five rights
 * check boxes and a save button, all wired to the panel view, which is the central widget. Closing
 * asks whether to save unsaved changes. The registered runner opens the frame application-modal
 * and blocks in a local event loop until the frame is destroyed.
 */
#include "rights/editor/advanced_power_frm.h"

#include "rights/control_rights_editor.h"
#include "rights/editor/advanced_power_view.h"
#include "rights/node_rights_owner.h"

#include "data/data_dialog.h"
#include "platform/control_id.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolBar>

CAdvancedPowerFrm::CAdvancedPowerFrm(QWidget *parent)
    : QMainWindow(parent)
    , view_(new CAdvancedPowerView(this))
{
    setWindowTitle(QStringLiteral("节点权限高级设置"));
    setCentralWidget(view_);
    // OnCreate connects the boxes to view_'s slots, so view_ must already exist.
    OnCreate();
}

void CAdvancedPowerFrm::OnCreate()
{
    auto *dock = new QToolBar(this);
    dock->setMovable(false);
    dock->setFloatable(false);
    addToolBar(Qt::TopToolBarArea, dock);
    bar_ = new QWidget(dock);
    auto *layout = new QHBoxLayout(bar_);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->setSpacing(16);
    // The order of this table is the left-to-right order of the boxes in the bar.
    const struct {
        int id;
        const char *text;
    } boxes[] = {{CAdvancedPowerView::IDC_READ_ONLY, "内容只读"},
                 {CAdvancedPowerView::IDC_NO_DELETE, "禁止删除"},
                 {CAdvancedPowerView::IDC_NO_ADD, "禁止增加"},
                 {CAdvancedPowerView::IDC_DISABLED, "控件失效"},
                 {CAdvancedPowerView::IDC_HIDE, "控件隐藏"}};
    for (const auto &b : boxes) {
        auto *box = new QCheckBox(QString::fromUtf8(b.text), bar_);
        platform::setControlId(box, b.id);
        connect(box, &QCheckBox::clicked, view_, &CAdvancedPowerView::OnRightsChanged);
        layout->addWidget(box);
    }
    auto *save = new QPushButton(QStringLiteral("保存"), bar_);
    platform::setControlId(save, CAdvancedPowerView::IDC_SAVE);
    connect(save, &QPushButton::clicked, view_, &CAdvancedPowerView::OnSave);
    layout->addWidget(save);
    layout->addStretch(1);
    dock->addWidget(bar_);
    // The view is given the bar only after all of its controls exist.
    view_->SetDialogBar(bar_);
}

void CAdvancedPowerFrm::closeEvent(QCloseEvent *event)
{
    if (view_->Modified && AskToSaveChanges(this))
        view_->SaveRights();
    // Cleared whatever the answer; the close is always accepted, so there is no cancel.
    view_->Modified = false;
    event->accept();
}

CAdvancedPowerFrm *OpenControlRightsEditor(QWidget *parent, NodeRightsOwner &owner, int nodeId,
                                           Qt::WindowModality modality)
{
    auto *frame = new CAdvancedPowerFrm(parent);
    frame->setWindowFlag(Qt::Window);
    frame->setWindowModality(modality);
    // The frame is deleted after it closes, so a raw pointer returned here must not be used past
    // that.
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->View()->LoadPanel(nodeId, &owner);
    frame->showMaximized();
    return frame;
}

void RegisterControlRightsEditor()
{
    RegisterControlRightsEditorRunner([](QWidget *parent, NodeRightsOwner &owner, int nodeId) {
        // Nothing else takes input while the editor is open, so its owner stays.
        QPointer<CAdvancedPowerFrm> frame = OpenControlRightsEditor(parent, owner, nodeId, Qt::ApplicationModal);
        QEventLoop loop;
        // Checking the QPointer before exec avoids waiting on a loop that no destroyed signal
        // would ever quit.
        QObject::connect(frame.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
        if (frame)
            loop.exec();
    });
}
