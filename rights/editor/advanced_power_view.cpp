#include "rights/editor/advanced_power_view.h"

#include "core/control_rights_document.h"
#include "rights/node_rights_owner.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"
#include "runtime/my_log.h"

#include "core/dlg_file.h"
#include "core/get_data.h"
#include "core/object_encoding.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/result_rows.h"
#include "core/send_data.h"
#include "platform/control_id.h"
#include "platform/message_box.h"

#include <QApplication>
#include <QCheckBox>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QSet>
#include <QShortcut>

#include <algorithm>
#include <memory>

namespace {

// The kinds the editor shows; the others (editable list, embedded form, map, icon
// board, HTML object) cannot be selected, and their rights stay as they were.
bool IsShownKind(int kind)
{
    return (kind >= CONTROL_STATIC && kind <= CONTROL_TABCTRL) || kind == CONTROL_CHART
           || kind == CONTROL_CHECKLIST || kind == CONTROL_TREE;
}

// Leaves in the record only what the editor shows: the shown kinds, and the pages
// of a tab control, each with what it shows inside.
void KeepShownKinds(CDlgFile &record)
{
    const bool tabControl = record.ControlKind == CONTROL_TABCTRL;
    for (qsizetype i = record.Children.GetSize() - 1; i >= 0; --i) {
        CDlgFile *child = record.Child(i);
        const bool keep = child && (tabControl ? child->ControlKind == CONTROL_TABPAGE : IsShownKind(child->ControlKind));
        if (!keep) {
            record.Children.RemoveAt(i);
            continue;
        }
        KeepShownKinds(*child);
    }
}

// The design kind of each control name, the first record of a name counting.
void CollectKinds(const CDlgFile &record, QHash<QString, int> *kinds)
{
    for (qsizetype i = 0; i < record.Children.GetSize(); ++i) {
        const CDlgFile *child = record.Child(i);
        if (!child)
            continue;
        if (!kinds->contains(DesignS(*child, 0)))
            kinds->insert(DesignS(*child, 0), child->ControlKind);
        CollectKinds(*child, kinds);
    }
}

constexpr int kHandle = 6; // the tracker's resize handles, drawn outside its rectangle

} // namespace

// Lies over the panel: takes every click, so that the controls are only looked at,
// and draws the selection marker above them.
class TrackerOverlay : public QWidget {
public:
    TrackerOverlay(CAdvancedPowerView *view, QWidget *parent)
        : QWidget(parent)
        , view_(view)
    {
        setAttribute(Qt::WA_NoSystemBackground);
        setMouseTracking(false);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QRect rect = view_->tracker_;
        if (rect.isEmpty())
            return;
        QPainter painter(this);
        painter.setPen(QPen(Qt::black, 1, Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect.adjusted(0, 0, -1, -1));
        const int left = rect.left() - kHandle, right = rect.right() + 1, midX = rect.center().x() - kHandle / 2;
        const int top = rect.top() - kHandle, bottom = rect.bottom() + 1, midY = rect.center().y() - kHandle / 2;
        for (const QPoint corner : {QPoint(left, top), QPoint(midX, top), QPoint(right, top), QPoint(left, midY),
                                    QPoint(right, midY), QPoint(left, bottom), QPoint(midX, bottom),
                                    QPoint(right, bottom)})
            painter.fillRect(QRect(corner, QSize(kHandle, kHandle)), Qt::black);
    }
    void mousePressEvent(QMouseEvent *event) override
    {
        if (event->button() == Qt::LeftButton)
            view_->OnLButtonDown(event->position().toPoint());
    }
    void mouseMoveEvent(QMouseEvent *event) override
    {
        if (event->buttons() & Qt::LeftButton)
            view_->TrackTo(event->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent *) override { view_->EndTrack(); }

private:
    CAdvancedPowerView *view_;
};

CAdvancedPowerView::CAdvancedPowerView(QWidget *parent)
    : QScrollArea(parent)
    , canvas_(new QWidget)
    , overlay_(new TrackerOverlay(this, canvas_))
{
    setWidget(canvas_);
    setWidgetResizable(false);
    OnInitialUpdate();
}

CAdvancedPowerView::~CAdvancedPowerView() = default;

void CAdvancedPowerView::OnInitialUpdate()
{
    canvas_->resize(750, 750);
    overlay_->setGeometry(canvas_->rect());
    tracker_ = QRect();
}

CMyLog *CAdvancedPowerView::PanelWindow() const
{
    return panel_.data();
}

QCheckBox *CAdvancedPowerView::Box(int id) const
{
    return bar_ ? platform::controlById<QCheckBox>(bar_, id) : nullptr;
}

void CAdvancedPowerView::LoadPanel(int nodeId, NodeRightsOwner *owner)
{
    owner_ = owner;
    nodeId_ = nodeId;

    CSendData request;
    request.Command = RequestCommand::Query;
    request.WantLongBinary = 1;
    request.SqlText = QString::asprintf("select NodeType,ShowObject from model where id=%d", nodeId);
    CGetData reply;
    QList<ResultRow> rows;
    const bool answered = SubmitRequest(reply, request) && reply.Status == 1 && ReadResultRows(reply.ResultXml, &rows)
                          && !rows.isEmpty();
    const int nodeType = answered ? rows[0].value(QStringLiteral("NODETYPE")).toInt() : -1;
    if (nodeType == 2 || nodeType == 3) {
        panel_ = new CMyLog(canvas_);
        panel_->setWindowFlags(Qt::Widget);
        controls_.Add(KeyValueItem{QString(), panel_.data(), QString()});
        kinds_.append(CONTROL_PANEL);
        const QString design = rows[0].value(QStringLiteral("SHOWOBJECT"));
        if (!design.isEmpty()) {
            // A design that does not read leaves the panel window empty.
            std::unique_ptr<CDlgFile> root = ObjectCast<CDlgFile>(Base64ToObject(design));
            if (root) {
                panel_->setGeometry(0, 0, root->Width, root->Height);
                panel_->Name = DesignS(*root, 0);
                panel_->Caption = DesignS(*root, 1);
                panel_->setWindowTitle(panel_->Caption);
                controls_[0].Name = panel_->Name;
                KeepShownKinds(*root);
                BuildPanelControls(root->Children, panel_);
            }
        }
        panel_->show();
        canvas_->resize(canvas_->size().expandedTo(panel_->size()));
        overlay_->setGeometry(canvas_->rect());
        overlay_->raise();
    }
    // The stored rights are read whatever the design: a list left empty for a
    // design that does not read would be saved with only the new ticks, and the
    // group's other rights on the node lost.
    rightsRead_ = true;
    if (owner_) {
        rights_.RemoveAll();
        if (!owner_->CtrlSet.isEmpty() && !ReadControlRights(owner_->CtrlSet, &rights_)) {
            // Rights that do not read are neither shown nor saved over.
            rights_.RemoveAll();
            rightsRead_ = false;
            platform::messageBox(this, QStringLiteral("本节点的控件权限设置无法读取,不能在此修改!"), QStringLiteral("警告"),
                                 platform::MB_OK | platform::MB_ICONWARNING);
        }
    }
    EnableBar();
}

void CAdvancedPowerView::EnableBar()
{
    // The boxes tick the control shown as current, and only that one.
    for (const int id : {IDC_READ_ONLY, IDC_NO_DELETE, IDC_NO_ADD, IDC_DISABLED, IDC_HIDE}) {
        if (QCheckBox *box = Box(id))
            box->setEnabled(rightsRead_ && !CurrentName.isEmpty());
    }
    if (QWidget *save = bar_ ? platform::controlById<QWidget>(bar_, IDC_SAVE) : nullptr)
        save->setEnabled(rightsRead_);
}

void CAdvancedPowerView::BuildPanelControls(const CObArray &records, QWidget *parent)
{
    if (!panel_)
        return;
    // The engine's own factory makes each control as the panel will show it;
    // containers make their children (group boxes, tab pages) the same way.
    panel_->CreateControls(records, parent, panel_->TopControls, PanelScale{});

    QHash<QString, int> kinds;
    for (qsizetype i = 0; i < records.GetSize(); ++i) {
        if (const auto *record = dynamic_cast<const CDlgFile *>(records.GetAt(i))) {
            if (!kinds.contains(DesignS(*record, 0)))
                kinds.insert(DesignS(*record, 0), record->ControlKind);
            CollectKinds(*record, &kinds);
        }
    }
    // A container comes before what lies in it, so that a click on a control inside
    // a group box or tab page selects the control (the later hit wins).
    QSet<const QWidget *> registered;
    for (const KeyValueItem &item : panel_->Controls)
        registered.insert(item.Value.data());
    QList<QPair<int, KeyValueItem>> byDepth;
    for (const KeyValueItem &item : panel_->Controls) {
        int depth = 0;
        for (const QWidget *w = item.Value ? item.Value->parentWidget() : nullptr; w; w = w->parentWidget())
            depth += registered.contains(w) ? 1 : 0;
        byDepth.append({depth, item});
    }
    std::stable_sort(byDepth.begin(), byDepth.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &[depth, item] : byDepth) {
        Q_UNUSED(depth);
        controls_.Add(item);
        kinds_.append(kinds.value(item.Name, CONTROL_STATIC));
    }
    // Nothing of the panel acts here: no hot key presses a button, no key reaches a
    // control.
    for (QShortcut *shortcut : panel_->findChildren<QShortcut *>())
        shortcut->setEnabled(false);
    panel_->setFocusPolicy(Qt::NoFocus);
    for (QWidget *child : panel_->findChildren<QWidget *>())
        child->setFocusPolicy(Qt::NoFocus);
}

QRect CAdvancedPowerView::RectOnCanvas(const QWidget *control) const
{
    return QRect(control->mapTo(canvas_, QPoint(0, 0)), control->size());
}

void CAdvancedPowerView::OnLButtonDown(const QPoint &point)
{
    lastPoint_ = point;
    pendingTrack_ = false;
    HitTest(point);
}

bool CAdvancedPowerView::HitTest(const QPoint &point)
{
    int hit = -1;
    for (qsizetype i = 0; i < controls_.GetSize(); ++i) {
        QWidget *control = controls_[i].Value.data();
        if (!control || !control->isVisible())
            continue;
        const QRect r = RectOnCanvas(control);
        const int kind = kinds_.value(i);
        bool inside = false;
        switch (kind) {
        case CONTROL_GROUPBOX: {
            // Only the frame: a click inside reaches the controls in the box.
            const int l = r.left(), t = r.top(), rt = r.left() + r.width(), b = r.top() + r.height();
            const QRect bands[] = {
                QRect(QPoint(l - 5, t - 5), QPoint(rt + 5, t + 5)),
                QRect(QPoint(rt - 5, t - 5), QPoint(rt + 5, b + 10)),
                QRect(QPoint(l - 5, b), QPoint(rt + 5, b + 10)),
                QRect(QPoint(l - 5, t - 5), QPoint(l + 5, b + 10)),
            };
            for (const QRect &band : bands)
                inside = inside || band.contains(point);
            break;
        }
        case CONTROL_TABCTRL:
            // The tab strip switches pages; the tab control itself is never selected.
            if (QRect(r.left(), r.top(), r.width(), 21).contains(point)) {
                const QPointF local = point - r.topLeft();
                QCoreApplication::postEvent(control, new QMouseEvent(QEvent::MouseButtonPress, local,
                                                                     control->mapToGlobal(local), Qt::LeftButton,
                                                                     Qt::LeftButton, Qt::NoModifier));
            }
            break;
        case CONTROL_PANEL:
        case CONTROL_TABPAGE:
            break;
        default:
            inside = IsShownKind(kind) && r.contains(point);
            break;
        }
        if (inside)
            hit = int(i);
    }
    if (hit >= 0) {
        Select(controls_[hit].Value.data(), controls_[hit].Name);
        return true;
    }
    if (panel_ && panel_->isVisible() && RectOnCanvas(panel_).contains(point)) {
        Select(panel_, panel_->Name);
        return true;
    }
    ClearSelection();
    return false;
}

void CAdvancedPowerView::Select(QWidget *control, const QString &name)
{
    tracker_ = RectOnCanvas(control);
    selected_ = control;
    pendingTrack_ = true;
    ShowControlRights(name);
    OnDraw();
}

void CAdvancedPowerView::ClearSelection()
{
    tracker_ = QRect();
    selected_ = nullptr;
    pendingTrack_ = false;
    ShowControlRights(QString());
    OnDraw();
}

void CAdvancedPowerView::OnDraw()
{
    // The tab controls' pages may have switched under the marker.
    for (qsizetype i = 0; i < controls_.GetSize(); ++i) {
        if (kinds_.value(i) == CONTROL_TABCTRL && controls_[i].Value)
            controls_[i].Value->update();
    }
    overlay_->raise();
    overlay_->update();
}

void CAdvancedPowerView::TrackTo(const QPoint &point)
{
    // The marker follows the mouse; the control never moves.
    if (!pendingTrack_ || !selected_)
        return;
    tracker_.translate(point - lastPoint_);
    lastPoint_ = point;
    overlay_->update();
}

void CAdvancedPowerView::EndTrack()
{
    pendingTrack_ = false;
}

void CAdvancedPowerView::ShowControlRights(const QString &name)
{
    for (const int id : {IDC_READ_ONLY, IDC_NO_DELETE, IDC_NO_ADD, IDC_DISABLED, IDC_HIDE}) {
        if (QCheckBox *box = Box(id))
            box->setChecked(false);
    }
    // A selection of nothing, or of a panel without a name, leaves no control
    // whose rights a tick could change.
    CurrentName = name;
    EnableBar();
    const qsizetype at = FindControlRights(rights_, name);
    if (name.isEmpty() || at < 0)
        return;
    const ControlRightsItem &item = rights_[at];
    const QPair<int, int> shown[] = {{IDC_READ_ONLY, item.ReadOnly}, {IDC_NO_ADD, item.NoAdd},
                                     {IDC_NO_DELETE, item.NoDelete}, {IDC_DISABLED, item.Disabled},
                                     {IDC_HIDE, item.Hide}};
    for (const auto &[id, value] : shown) {
        if (QCheckBox *box = Box(id))
            box->setChecked(value != 0);
    }
}

void CAdvancedPowerView::OnRightsChanged()
{
    if (CurrentName.isEmpty() || !rightsRead_) {
        ShowControlRights(CurrentName);
        return;
    }
    const auto ticked = [this](int id) {
        const QCheckBox *box = Box(id);
        return box && box->isChecked() ? 1 : 0;
    };
    qsizetype at = FindControlRights(rights_, CurrentName);
    if (at < 0) {
        ControlRightsItem item;
        item.Name = CurrentName;
        at = rights_.Add(item);
    }
    ControlRightsItem &item = rights_[at];
    item.ReadOnly = ticked(IDC_READ_ONLY);
    item.NoDelete = ticked(IDC_NO_DELETE);
    item.NoAdd = ticked(IDC_NO_ADD);
    item.Disabled = ticked(IDC_DISABLED);
    item.Hide = ticked(IDC_HIDE);
    Modified = true;
}

void CAdvancedPowerView::OnSave()
{
    if (!rightsRead_)
        return;
    if (platform::messageBox(this, QStringLiteral("保存后将直接退出本界面,你确定吗?"), QStringLiteral("提示"),
                             platform::MB_YESNO)
        != platform::IDYES)
        return;
    SaveRights();
    if (QWidget *frame = window(); frame && frame != this)
        frame->close();
}

void CAdvancedPowerView::SaveRights()
{
    if (rightsRead_ && !rights_.IsEmpty() && owner_) {
        const QString document = WriteControlRights(rights_);
        owner_->CtrlSet = document;
        for (qsizetype i = 0; i < owner_->Rights.GetSize(); ++i) {
            PowerItem &item = owner_->Rights[i];
            if (item.ID != owner_->NodeID)
                continue;
            item.CtrlSet = document;
            item.CtrlSetModified = true;
            item.Modified = 1;
            owner_->NodeRightsChanged = true;
            break;
        }
    }
    Modified = false;
}
