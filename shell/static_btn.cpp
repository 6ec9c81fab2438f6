/*
 * Draws a node button with an icon over a wrapped caption and turns mouse presses into messages
 * for its message parent. A left press reports the button. A right press opens a context menu
 * whose entries are greyed by node type and parent node type. Insert and delete are posted to the
 * parent. Panel and report design open one designer per button after an administrator check.
 * Rename writes the name through a query and, on success, updates the caption and the frame's node
 * list.
 */
#include "shell/static_btn.h"

#include "core/get_data.h"
#include "core/registered_messages.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/show_message.h"
#include "core/sql_literal.h"
#include "platform/control_id.h"
#include "platform/window_message.h"
#include "shell/admin_right.h"
#include "shell/main_frame.h"
#include "shell/message_parent.h"
#include "shell/modify_par.h"
#include "shell/node_cursors.h"
#include "shell/panel_designer_entry.h"
#include "shell/report_designer_entry.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

CStaticBtn::CStaticBtn(QWidget *parent)
    : QAbstractButton(parent)
{
}

CStaticBtn::~CStaticBtn() = default;

bool CStaticBtn::Create(const QString &text, const QRect &rect, QWidget *parent, int id)
{
    if (!parent)
        return false;
    setParent(parent);
    setText(text);
    platform::setControlId(this, id);
    // Without the hand cursor resource, the default cursor stays.
    if (const auto cursor = LoadCursorResource(IDC_HAND_LINK))
        setCursor(*cursor);
    // NodeID must be set before Create, since it picks the font and width: node 0 gets a larger
    // font and a width of its caption's advance plus 10 pixels.
    if (NodeID == 0) {
        Font.SetFaceNameStr(QStringLiteral("黑体"));
        Font.SetHeight(-16);
    } else {
        Font.SetFaceNameStr(QStringLiteral("宋体"));
    }
    setFont(Font.ToQFont());
    QRect placed = rect;
    if (NodeID == 0)
        placed.setWidth(QFontMetrics(Font.ToQFont()).horizontalAdvance(text) + 10);
    setGeometry(placed);
    return true;
}

// For types 0 and 1 the parent's type decides the greyed set. A type 1 node under a type 3 parent
// greys insert, rename, report and panel, leaving only delete. Unknown types grey nothing.
QSet<int> CStaticBtn::GreyedCommands(int nodeType, int parentNodeType)
{
    switch (nodeType) {
    case 0:
    case 1:
        switch (parentNodeType) {
        case 0:
        case 1:
            return {ID_DESIGN_REPORT};
        case 2:
            return {ID_INSERT_CHILD};
        case 3:
        case 4:
            return {ID_INSERT_CHILD, ID_RENAME, ID_DESIGN_REPORT, ID_DESIGN_PANEL};
        default:
            return {};
        }
    case 2:
        return {ID_DESIGN_REPORT};
    case 3:
        return {ID_INSERT_CHILD, ID_DESIGN_REPORT};
    case 4:
        return {ID_INSERT_CHILD, ID_DESIGN_PANEL};
    default:
        return {};
    }
}

int CStaticBtn::AskParentNodeType()
{
    // Asked once: later changes to the parent are not seen by this button.
    if (!parentTypeAsked_) {
        QString text;
        platform::SendMessage(MessageParent(this), WM_GETPARENTNODETYPE, WPARAM(ParentNodeID), LPARAM(&text));
        // An empty answer, or text that is not a number, gives 0.
        ParentNodeType = text.isEmpty() ? 0 : text.toInt();
        parentTypeAsked_ = true;
    }
    return ParentNodeType;
}

std::unique_ptr<QMenu> CStaticBtn::BuildContextMenu()
{
    // The parent is asked only for types 0 and 1, the only ones whose greyed set depends on it.
    const QSet<int> greyed = GreyedCommands(NodeType, NodeType == 0 || NodeType == 1 ? AskParentNodeType() : 0);
    auto menu = std::make_unique<QMenu>(this);
    const auto add = [&greyed](QMenu *to, const QString &text, int id) {
        QAction *action = to->addAction(text);
        action->setData(id);
        action->setEnabled(!greyed.contains(id));
    };
    QMenu *tree = menu->addMenu(QStringLiteral("信息树管理"));
    add(tree, QStringLiteral("插入子项目"), ID_INSERT_CHILD);
    add(tree, QStringLiteral("删除项目"), ID_DELETE_ITEM);
    add(tree, QStringLiteral("重命名"), ID_RENAME);
    menu->addSeparator();
    add(menu.get(), QStringLiteral("窗口设计"), ID_DESIGN_PANEL);
    add(menu.get(), QStringLiteral("报表设计"), ID_DESIGN_REPORT);
    menu->addSeparator();
    return menu;
}

void CStaticBtn::OnMenuCommand(int id)
{
    switch (id) {
    case ID_INSERT_CHILD:
        OnInsertChild();
        break;
    case ID_DELETE_ITEM:
        OnDeleteItem();
        break;
    case ID_RENAME:
        OnRename();
        break;
    case ID_DESIGN_PANEL:
        OnDesignPanel();
        break;
    case ID_DESIGN_REPORT:
        OnDesignReport();
        break;
    default:
        break;
    }
}

void CStaticBtn::mousePressEvent(QMouseEvent *event)
{
    QAbstractButton::mousePressEvent(event);
    if (event->button() == Qt::LeftButton) {
        // Sent, not posted: the parent handles the press before this handler returns.
        platform::SendMessage(MessageParent(this), WM_ISPRESSED, WPARAM(this), 0);
    } else if (event->button() == Qt::RightButton) {
        const std::unique_ptr<QMenu> menu = BuildContextMenu();
        // Each action's data holds its command id; closing the menu without a choice does nothing.
        if (QAction *chosen = menu->exec(event->globalPosition().toPoint()))
            OnMenuCommand(chosen->data().toInt());
    }
}

void CStaticBtn::OnInsertChild()
{
    platform::PostMessage(MessageParent(this), WM_INSERTNODE, WPARAM(this), LPARAM(NodeID));
}

void CStaticBtn::OnDeleteItem()
{
    platform::PostMessage(MessageParent(this), WM_DELETENODE, WPARAM(this), LPARAM(NodeID));
}

bool CStaticBtn::ReleaseDesigner()
{
    // close() is false when the designer ignored its close event.
    if (designer_ && !designer_->close()) {
        // Still open with its changes: the user goes on in it.
        designer_->raise();
        designer_->activateWindow();
        return false;
    }
    // Cleared either way, so a designer that has closed is no longer tracked.
    designer_ = nullptr;
    return true;
}

void CStaticBtn::OnDesignPanel()
{
    // A null window from the opener leaves designer_ null.
    if (!RequireAdministrator() || !ReleaseDesigner())
        return;
    designer_ = OpenPanelDesigner(PanelDesignerRequest{NodeID, NodeType, ParentNodeID, AskParentNodeType()});
}

void CStaticBtn::OnDesignReport()
{
    if (!RequireAdministrator() || !ReleaseDesigner())
        return;
    designer_ = OpenReportDesigner(ReportDesignerRequest{NodeID, ParentNodeID});
}

void CStaticBtn::OnRename()
{
    if (!RequireAdministrator())
        return;
    CModifyPar dialog(QStringLiteral("请输入新的项目名"), text(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString name = dialog.Name();
    // An empty name sends nothing and tells the user.
    if (name.isEmpty()) {
        ShowMessage(0, QStringLiteral("您没有输入新名称"));
        return;
    }
    // The typed name goes into the text as a quoted literal.
    const QString literal = SqlEscaped(name);
    CSendData request;
    request.Command = RequestCommand::Query;
    request.Route = NetworkMode() ? 0 : 1;
    // Both tables are renamed in one request, the two statements split by a line holding "go";
    // NodeID goes in as an integer.
    request.SqlText = QString::asprintf("Update Model set NodeName='%ls' where ID=%d", qUtf16Printable(literal), NodeID)
                      + QStringLiteral("\r\ngo\r\n")
                      + QString::asprintf("Update UserFuction set NodeName='%ls' where ID=%d", qUtf16Printable(literal),
                                          NodeID);
    // The typed name is a value: its "CurUser()" or "Filter()" is its text.
    request.IdentityFilled = true;
    CGetData reply;
    // On any failure the caption and the frame's list keep the old name, and no message is shown.
    if (SubmitRequest(reply, request) && reply.Status == 1) {
        setText(name);
        repaint();
        if (CMainFrame *frame = MainFrame())
            frame->RenameListedNode(NodeID, name);
    }
}

void CStaticBtn::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    QRect r = rect();
    // The sunken client edge.
    p.setPen(palette().color(QPalette::Dark));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(palette().color(QPalette::Light));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    const QIcon &icon = isChecked() && !CheckedIcon.isNull() ? CheckedIcon : NormalIcon;
    // The 32-pixel icon sits at the top, shifted 3 pixels left of centre: for a width of 80 it
    // starts at x 22.
    if (!icon.isNull())
        icon.paint(&p, QRect((width() - 35) / 2, 0, 32, 32));
    p.setFont(Font.ToQFont());
    p.setPen(Font.Color());
    // The caption starts 40 pixels down, below the icon, inset 2 pixels on each side, and may
    // break anywhere, even mid-word.
    p.drawText(QRect(r.left() + 2, r.top() + 40, r.width() - 4, r.height() - 40 + 1),
               Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere, text());
}
