// The main mode of the main view: the model tree as a diagram of node buttons.
#include "shell/vesk_view.h"

#include "core/get_data.h"
#include "core/registered_messages.h"
#include "core/request_command.h"
#include "core/request_environment.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"
#include "platform/window_message.h"
#include "shell/admin_right.h"
#include "shell/app_settings.h"
#include "shell/main_frame.h"
#include "shell/node_icons.h"
#include "shell/panel_dialog.h"
#include "shell/static_btn.h"
#include "shell/trans_static.h"

#include <QPixmap>
#include <QSet>

namespace {

constexpr int kButtonWidth = 60;
constexpr int kButtonPitch = 80;
constexpr int kRowGap = 20;
constexpr int kCharsPerLine = 8;
constexpr int kTextTop = 40;
constexpr int kRootWidth = 150;
constexpr int kRootHeight = 60;
constexpr int kRootOffset = 100;
constexpr int kStub = 10;
// How a node button wraps its name below its icon.
constexpr int kNameFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextWrapAnywhere;
// A tree deeper than this is taken as a loop in the stored parent ids.
constexpr int kMaxDepth = 256;

// Requests on the model go to the server for a network client, else to the own database.
int ModelRoute()
{
    return NetworkMode() ? 0 : 1;
}

bool Query(const QString &sql, QList<ResultRow> *rows)
{
    CSendData request;
    request.Command = RequestCommand::Query;
    request.Route = ModelRoute();
    request.SqlText = sql;
    CGetData reply;
    if (!SubmitRequest(reply, request) || reply.Status != 1)
        return false;
    return ReadResultRows(reply.ResultXml, rows);
}

void SetNodeIcons(CStaticBtn *button)
{
    const NodeIcons icons = NodeIconsOfType(button->NodeType);
    button->NormalIcon = LoadNodeIcon(icons.Normal);
    button->CheckedIcon = LoadNodeIcon(icons.Open);
}

} // namespace

CStaticBtn *CVeskView::NewNodeButton(const QString &text, int id, int parentId, int type)
{
    auto *button = new CStaticBtn;
    button->NodeID = id;
    button->ParentNodeID = parentId;
    button->NodeType = type;
    button->Create(text, QRect(), canvas_, nextButtonId_++);
    SetNodeIcons(button);
    return button;
}

bool CVeskView::IsNodeButton(const CStaticBtn *button) const
{
    if (!button)
        return false;
    for (const QPointer<CStaticBtn> &b : nodeButtons_)
        if (b == button)
            return true;
    return false;
}

CStaticBtn *CVeskView::ParentButton(const CStaticBtn *node) const
{
    if (!node || node == nodeButtons_.value(0))
        return nullptr;
    if (node->ParentNodeID <= 0)
        return nodeButtons_.value(0);
    for (qsizetype i = 1; i < nodeButtons_.size(); ++i)
        if (nodeButtons_[i] && nodeButtons_[i]->NodeID == node->ParentNodeID && nodeButtons_[i] != node)
            return nodeButtons_[i];
    return nullptr;
}

void CVeskView::ShowMainMode()
{
    mode_ = MainMode;
    ClearWidgets();
    nextButtonId_ = 1;
    if (ApplicationCaption().isEmpty()) {
        QList<ResultRow> rows;
        if (Query(QStringLiteral("select MainWndCaption from System"), &rows) && !rows.isEmpty())
            SetApplicationCaption(rows.first().value(QStringLiteral("MAINWNDCAPTION")));
    }

    auto *root = new CStaticBtn;
    root->NodeID = 0;
    root->ParentNodeID = 0;
    root->NodeType = -1;
    root->Level = 0;
    root->Create(ApplicationCaption(), QRect(0, 0, kRootWidth, kRootHeight), canvas_, 0);
    root->hide();
    const QPixmap icon(platform::programPath(QStringLiteral("Res\\MainIcon.ico")));
    if (!icon.isNull())
        root->NormalIcon = QIcon(icon.scaled(32, 32, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    nodeButtons_.append(root);

    QList<ResultRow> rows;
    if (Query(QStringLiteral("select AutoID,ID,ParentID,NodeType,NodeName from model"), &rows)) {
        for (const ResultRow &row : rows) {
            const QString parent = row.value(QStringLiteral("PARENTID"));
            CStaticBtn *button = NewNodeButton(row.value(QStringLiteral("NODENAME")), row.value(QStringLiteral("ID")).toInt(),
                                               parent.isEmpty() ? 0 : parent.toInt(),
                                               row.value(QStringLiteral("NODETYPE")).toInt());
            button->setVisible(button->ParentNodeID == 0);
            nodeButtons_.append(button);
        }
    }

    const int viewWidth = viewport()->width();
    root->move(root->x() + (viewWidth - root->width()) / 2 + kRootOffset, root->y() + kRootOffset);
    root->show();
    LayoutChildren(root);
    DrawConnectors(root);
    backgroundRect_ = viewport()->rect();
    SetScrollSizes(QSize(100, 100));
    placedUnshown_ = !isVisible();
    canvas_->update();
}

void CVeskView::LayoutChildren(CStaticBtn *node)
{
    // Each node is laid out once per pass, so stored parent ids that loop cannot recurse forever.
    QSet<const CStaticBtn *> placed;
    std::function<void(CStaticBtn *, int)> layout = [&](CStaticBtn *n, int depth) {
        if (!n || depth > kMaxDepth || placed.contains(n))
            return;
        placed.insert(n);
        QList<CStaticBtn *> children;
        int textHeight = 0;
        int longest = 0;
        int wrapped = 0;
        for (qsizetype i = 1; i < nodeButtons_.size(); ++i) {
            CStaticBtn *child = nodeButtons_[i];
            if (!child || child->ParentNodeID != n->NodeID)
                continue;
            child->Level = n->Level + 1;
            const QFontMetrics metrics(child->Font.ToQFont());
            textHeight = qMax(textHeight, metrics.height());
            longest = qMax(longest, int(child->text().size()));
            wrapped = qMax(wrapped, metrics.boundingRect(QRect(0, 0, kButtonWidth - 4, 10000), kNameFlags, child->text())
                                        .height());
            children.append(child);
        }
        if (children.isEmpty())
            return;
        const QRect r = n->geometry();
        const int count = int(children.size());
        const int left = r.left() + (r.width() - (count * kButtonPitch - kRowGap)) / 2;
        const int top = r.top() + r.height() + kRowGap;
        // A line per 8 characters, or as many as the name takes where it wraps
        // sooner (wide characters): the button never cuts its name off. The name is
        // drawn from 40 pixels down to one below the bottom.
        const int height = qMax((longest + kCharsPerLine - 1) / kCharsPerLine * textHeight, wrapped - 1) + kTextTop;
        int k = 0;
        for (CStaticBtn *child : children) {
            if (child->NodeID == 0)
                continue;
            child->setGeometry(left + k * kButtonPitch, top, kButtonWidth, height);
            ++k;
            layout(child, depth + 1);
        }
    };
    layout(node, 0);
}

void CVeskView::DrawAncestorConnectors(CStaticBtn *node)
{
    QList<CStaticBtn *> path;
    for (CStaticBtn *up = ParentButton(node); up && up != nodeButtons_.value(0) && path.size() < kMaxDepth;
         up = ParentButton(up)) {
        if (path.contains(up))
            break;
        path.prepend(up);
    }
    for (CStaticBtn *ancestor : path)
        MakeConnectors(ancestor);
}

void CVeskView::DrawConnectors(CStaticBtn *node)
{
    if (!node)
        return;
    DrawAncestorConnectors(node);
    MakeConnectors(node);
}

void CVeskView::MakeConnectors(CStaticBtn *node)
{
    const QRect r = node->geometry();
    const int px = r.left() + r.width() / 2;
    const int bottom = r.top() + r.height();
    int minX = qMin(1000, px);
    int maxX = qMax(0, px);
    QList<QLine> segments;
    for (qsizetype i = 1; i < nodeButtons_.size(); ++i) {
        const CStaticBtn *child = nodeButtons_[i];
        // A hidden row gets no line; the rows shown are those of the pressed path.
        if (!child || child->ParentNodeID != node->NodeID || child->NodeID == 0 || child->isHidden())
            continue;
        const QRect k = child->geometry();
        const int cx = k.left() + k.width() / 2;
        segments.append(QLine(cx, k.top() - kStub, cx, k.top()));
        minX = qMin(minX, cx);
        maxX = qMax(maxX, cx);
    }
    if (segments.isEmpty())
        return;
    segments.append(QLine(px, bottom, px, bottom + kStub));
    segments.append(QLine(minX, bottom + kStub, maxX, bottom + kStub));
    auto *layer = new CTransStatic;
    const QRect area(QPoint(minX - 1, bottom), QPoint(maxX + 1 - 1, bottom + 2 * kStub - 1));
    for (QLine &segment : segments)
        segment.translate(-area.topLeft());
    layer->Segments = segments;
    layer->Create(area, canvas_);
    connectors_.append(layer);
}

void CVeskView::DestroyConnectors(int keep)
{
    while (connectors_.size() > keep)
        delete connectors_.takeLast().data();
}

void CVeskView::RedrawConnectors()
{
    // After an insert or a delete the rows have moved: every row shown gets its
    // line again, the root's first, not only the root's.
    DestroyConnectors(0);
    CStaticBtn *root = nodeButtons_.value(0);
    if (root)
        MakeConnectors(root);
    for (qsizetype i = 1; i < nodeButtons_.size(); ++i) {
        CStaticBtn *b = nodeButtons_[i];
        if (b && b->NodeID != 0 && !b->isHidden())
            MakeConnectors(b);
    }
}

void CVeskView::ShowPathAndChildren(CStaticBtn *node)
{
    QList<CStaticBtn *> path;
    for (CStaticBtn *n = node; n && n != nodeButtons_.value(0) && !path.contains(n) && path.size() < kMaxDepth;
         n = ParentButton(n))
        path.prepend(n);
    for (CStaticBtn *n : path)
        for (qsizetype i = 1; i < nodeButtons_.size(); ++i)
            if (nodeButtons_[i] && nodeButtons_[i]->ParentNodeID == n->NodeID)
                nodeButtons_[i]->show();
}

LRESULT CVeskView::OnIsPressed(CStaticBtn *button)
{
    if (!IsNodeButton(button))
        return 0;
    for (const QPointer<CStaticBtn> &b : nodeButtons_)
        if (b && b->Level > 1)
            b->hide();
    ShowPathAndChildren(button);
    DestroyConnectors(1);
    DrawConnectors(button);
    OpenNodeAsDialog(this, button);
    return 0;
}

void OpenNodeAsDialog(CVeskView *view, CStaticBtn *button)
{
    // Always a dialog, whatever the node's show type, and without the visibility
    // test of the menus: the diagram shows every node. A panel opens with the user's
    // rights for it, read-only without adding or deleting when the user's list does
    // not name it; a node of type 5 opens with no restriction.
    PanelDialogRequest request{button->NodeID, 0, 0, 0, QString()};
    if (button->NodeType == 2 || button->NodeType == 3) {
        request.ReadOnly = request.NoAdd = request.NoDelete = 1;
        const CMainFrame *frame = MainFrame();
        const QList<MenuNodeItem> nodes = frame ? frame->NodeList : QList<MenuNodeItem>();
        for (const MenuNodeItem &item : nodes) {
            if (item.ID == button->NodeID && item.NodeType == 2) {
                request.ReadOnly = item.ReadOnly;
                request.NoAdd = item.NoAdd;
                request.NoDelete = item.NoDelete;
                break;
            }
        }
    } else if (button->NodeType != 5) {
        return;
    }
    RunPanelDialog(view, request);
}

LRESULT CVeskView::OnInsertNode(CStaticBtn *button, int parentId)
{
    if (parentId < 0 || !IsNodeButton(button) || !RequireAdministrator())
        return 0;
    CSendData request;
    request.Command = RequestCommand::InsertModelNode;
    request.Route = ModelRoute();
    request.Number1 = parentId;
    request.KeyValue = QStringLiteral("新节点");
    CGetData reply;
    if (!SubmitRequest(reply, request) || reply.Status != 1 || reply.Number1 <= 0)
        return 0;
    CStaticBtn *node = NewNodeButton(QStringLiteral("新节点"), reply.Number1, parentId, 0);
    node->Level = button->Level + 1;
    nodeButtons_.append(node);
    // The new node joins its siblings, which show with it even when the parent
    // was never pressed: a row with only the new node would hide the others.
    for (qsizetype i = 1; i < nodeButtons_.size(); ++i)
        if (nodeButtons_[i] && nodeButtons_[i]->ParentNodeID == parentId && nodeButtons_[i]->NodeID != 0)
            nodeButtons_[i]->show();
    LayoutChildren(button);
    RedrawConnectors();
    canvas_->update();
    // The executor gave the administrator's group its rights row with the node.
    if (CMainFrame *frame = MainFrame(); frame && reply.Number2 == 1)
        frame->AddListedNode(MenuNodeItem{reply.Number1, parentId, 0, 0, QStringLiteral("新节点"), 1, 0, 0, 0, {}});
    return 0;
}

QString CVeskView::BuildDeleteCondition(CStaticBtn *node)
{
    QStringList terms;
    QSet<const CStaticBtn *> seen;
    std::function<void(CStaticBtn *)> collect = [&](CStaticBtn *n) {
        if (seen.contains(n) || seen.size() > nodeButtons_.size())
            return;
        seen.insert(n);
        for (qsizetype i = 1; i < nodeButtons_.size(); ++i) {
            CStaticBtn *child = nodeButtons_[i];
            if (child && child != n && child->ParentNodeID == n->NodeID)
                collect(child);
        }
        terms << QString::asprintf("ID=%d", n->NodeID);
        n->NodeType = -2;
    };
    collect(node);
    return terms.join(QStringLiteral(" or "));
}

LRESULT CVeskView::OnDeleteNode(CStaticBtn *button, int id)
{
    // The root is no node of the model: deleting it would take the whole tree.
    if (id <= 0 || !IsNodeButton(button) || button->NodeID <= 0 || !RequireAdministrator())
        return 0;
    if (platform::messageBox(this, QStringLiteral("确实要删除当前节点吗?"), QStringLiteral("警告"), platform::MB_YESNO)
        != platform::IDYES)
        return 0;
    if (!IsNodeButton(button))
        return 0;
    QHash<CStaticBtn *, int> types;
    for (const QPointer<CStaticBtn> &b : nodeButtons_)
        if (b)
            types.insert(b, b->NodeType);
    BuildDeleteCondition(button);
    // The data service deletes the subtree as the database holds it, in one transaction.
    CSendData request;
    request.Command = RequestCommand::DeleteModelNode;
    request.Route = ModelRoute();
    request.Number1 = button->NodeID;
    CGetData reply;
    if (!SubmitRequest(reply, request) || reply.Status != 1) {
        for (auto it = types.begin(); it != types.end(); ++it)
            it.key()->NodeType = it.value();
        return 0;
    }
    QList<int> deleted;
    for (qsizetype i = nodeButtons_.size() - 1; i >= 1; --i) {
        if (nodeButtons_[i] && nodeButtons_[i]->NodeType == -2) {
            deleted.append(nodeButtons_[i]->NodeID);
            delete nodeButtons_.takeAt(i).data();
        }
    }
    if (CMainFrame *frame = MainFrame())
        frame->RemoveListedNodes(deleted);
    LayoutChildren(nodeButtons_.value(0));
    RedrawConnectors();
    canvas_->update();
    return 0;
}

LRESULT CVeskView::OnGetParentNodeType(int id, QString *text)
{
    if (!text)
        return 0;
    for (const QPointer<CStaticBtn> &b : nodeButtons_)
        if (b && b->NodeID == id)
            *text = QString::number(b->NodeType);
    return 0;
}

void CVeskView::PanWidgets(int dx, int dy)
{
    for (const QPointer<CStaticBtn> &b : nodeButtons_)
        if (b)
            b->move(b->pos() + QPoint(dx, dy));
    for (const QPointer<CTransStatic> &c : connectors_)
        if (c)
            c->move(c->pos() + QPoint(dx, dy));
}
