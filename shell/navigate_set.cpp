/*
 * Holds the panel name dialog, the panel list dialog and the function that opens a designer
 * window. CNavigateSet fills its list from the Navigate table once, during construction. Each
 * row's first column holds the AutoID key, which the edit and delete buttons read back through
 * SelectedKey. The two edit buttons open a designer through OpenNavigateDesigner, one remote and
 * one local. Delete sends a row delete request and removes the list row only when SubmitChecked
 * succeeds. RegisterNavigateSet ties the list dialog to a frame command.
 */
#include "shell/navigate_set.h"

#include "shell/frame_dialogs.h"
#include "shell/ok_cancel_buttons.h"
#include "shell/open_designers.h"
#include "shell/resource_ids.h"
#include "shell/shell_requests.h"
#include "shell/trans_frm.h"
#include "shell/trans_view.h"

#include "core/get_data.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "platform/control_id.h"
#include "platform/message_box.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

CNavigateNameSet::CNavigateNameSet(QWidget *parent)
    : QDialog(parent)
    , name_(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("面板名称设置"));
    platform::setControlId(name_, IDC_NAME);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("请为新面板起一个不同于其他面板的名称"), this));
    layout->addWidget(name_);
    layout->addWidget(CreateOkCancelButtons(this));
    setMinimumWidth(300);
}

int CNavigateNameSet::exec()
{
    // The edit is refilled from m_Name on every exec. A caller sets m_Name before exec and reads
    // it after OK; Cancel leaves it as it was set.
    name_->setText(m_Name);
    name_->selectAll();
    return QDialog::exec();
}

void CNavigateNameSet::accept()
{
    m_Name = name_->text();
    QDialog::accept();
}

CNavigateSet::CNavigateSet(QWidget *parent)
    : QDialog(parent)
    , list_(new QTreeWidget(this))
{
    setWindowTitle(QStringLiteral("用户面板设计"));
    platform::setControlId(list_, IDC_LIST);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("当前面板列表"), this));
    layout->addWidget(list_);
    auto *row = new QHBoxLayout;
    // One table row per button, giving its id, caption and handler. The loop builds each button
    // the same way, left to right in this order.
    const struct {
        int id;
        const char16_t *text;
        void (CNavigateSet::*handler)();
    } buttons[] = {
        {IDC_ADD, u"增加", &CNavigateSet::OnAdd},
        {IDC_EDIT_REMOTE, u"远程编辑", &CNavigateSet::OnEditRemote},
        {IDC_DELETE, u"删除", &CNavigateSet::OnDelete},
        {IDC_EDIT_LOCAL, u"当地编辑", &CNavigateSet::OnEditLocal},
    };
    for (const auto &b : buttons) {
        auto *button = new QPushButton(QString::fromUtf16(b.text), this);
        platform::setControlId(button, b.id);
        connect(button, &QPushButton::clicked, this, b.handler);
        row->addWidget(button);
    }
    layout->addLayout(row);
    resize(300, 320);
    // Called from the constructor, so the list is filled before the dialog is shown.
    OnInitDialog();
}

void CNavigateSet::OnInitDialog()
{
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setAllColumnsShowFocus(true);
    // Grid lines between the cells, blue text on a pale background.
    list_->setStyleSheet(QStringLiteral("QTreeWidget { background: rgb(247,247,255); color: rgb(0,0,255); }"
                                        "QTreeWidget::item { border-right: 1px solid #d0d0d0;"
                                        " border-bottom: 1px solid #d0d0d0; }"));
    list_->setHeaderLabels({QStringLiteral("序号"), QStringLiteral("面板名称")});
    list_->setColumnWidth(0, 80);
    list_->setColumnWidth(1, 150);
    QList<ResultRow> rows;
    // A failed query leaves the list empty, with only its headers set.
    if (!QueryRows(QStringLiteral("select AutoID,NavigateName from Navigate"), &rows))
        return;
    for (const ResultRow &row : rows)
        list_->addTopLevelItem(
            new QTreeWidgetItem({row.value(QStringLiteral("AUTOID")), row.value(QStringLiteral("NAVIGATENAME"))}));
}

bool CNavigateSet::SelectedKey(const QString &refusal, int *key) const
{
    QTreeWidgetItem *item = list_->currentItem();
    // currentItem can remain after the selection is cleared, so isSelected is checked as well.
    if (!item || !item->isSelected()) {
        platform::messageBox(const_cast<CNavigateSet *>(this), refusal, QStringLiteral("提示"), platform::MB_OK);
        return false;
    }
    *key = item->text(0).toInt();
    return true;
}

void CNavigateSet::OnAdd()
{
    // Key -1 starts a new panel, so no selection is needed.
    OpenNavigateDesigner(-1, true);
}

void CNavigateSet::OnEditRemote()
{
    int key = 0;
    if (SelectedKey(QStringLiteral("请选定要编辑的面板"), &key))
        OpenNavigateDesigner(key, true);
}

void CNavigateSet::OnEditLocal()
{
    int key = 0;
    if (SelectedKey(QStringLiteral("请选定要编辑的面板"), &key))
        OpenNavigateDesigner(key, false);
}

void CNavigateSet::OnDelete()
{
    int key = 0;
    if (!SelectedKey(QStringLiteral("请选定要删除的面板"), &key))
        return;
    // Any answer but Yes cancels the delete.
    if (platform::messageBox(this, QStringLiteral("你真的要删除当前选定的面板吗"), QStringLiteral("警告"),
                             platform::MB_YESNO)
        != platform::IDYES)
        return;
    CSendData request;
    request.Command = RequestCommand::DeleteRow;
    request.TableName = QStringLiteral("Navigate");
    request.KeyField = QStringLiteral("AutoID");
    request.KeyValue = QString::number(key);
    CGetData reply;
    // The list row is deleted only when SubmitChecked returns true; otherwise the list is
    // unchanged.
    if (SubmitChecked(request, reply))
        delete list_->currentItem();
}

CTransFrm *OpenNavigateDesigner(int key, bool remote)
{
    auto *frame = new CTransFrm;
    frame->setWindowTitle(QStringLiteral("面板窗口设计"));
    frame->showMaximized();
    // The window is already shown and its view initialised before the load runs, so a failed load
    // must hide a window that is on screen.
    frame->GetView()->OnInitialUpdate();
    if (!(remote ? frame->GetView()->LoadRemote(key) : frame->GetView()->LoadLocal(key))) {
        frame->hide();
        // deleteLater frees the frame once control returns to the event loop.
        frame->deleteLater();
        return nullptr;
    }
    // Reached only after a successful load.
    KeepOpenDesigner(frame);
    return frame;
}

void RegisterNavigateSet()
{
    RegisterFrameDialog(ID_NAVIGATE_SET, [](QWidget *parent) {
        // Each run builds a fresh dialog, so the list is read from the table again every time.
        CNavigateSet dialog(parent);
        // Only the main window waits: the designer windows it opens take input.
        dialog.setWindowModality(Qt::WindowModal);
        dialog.exec();
    });
}
