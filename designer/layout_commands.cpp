#include "designer/dlg_view.h"

#include "designer/designed_panel.h"
#include "designer/designer_commands.h"
#include "designer/editors/convert_ctrl.h"
#include "designer/new_control_design.h"

#include "controls/cool_tab_ctrl.h"
#include "controls/date_time_ctrl_ch.h"
#include "controls/edit_ch.h"
#include "controls/list_box_ch.h"
#include "runtime/control_type_code.h"
#include "runtime/placeholder_tab_ctrl.h"

#include "core/dlg_file.h"
#include "platform/message_box.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace {

// The kinds that carry a tab index (their integer 5).
bool TakesTabIndex(int kind)
{
    return kind == CONTROL_EDIT || kind == CONTROL_RICHEDIT || kind == CONTROL_DROPDOWN || kind == CONTROL_DATETIME;
}

// The kinds a picked control can be changed to: those the canvas places one by one.
bool ConvertibleTo(int kind)
{
    return (kind >= CONTROL_STATIC && kind <= CONTROL_BUTTON) || kind == CONTROL_CHART || kind == CONTROL_CHECKLIST
           || kind == CONTROL_TREE || kind == CONTROL_MAP || kind == CONTROL_ICONBOARD || kind == CONTROL_HTML;
}

// `defaultButton` is what Enter answers: MB_DEFBUTTON2 makes it No.
bool Ask(QWidget *owner, const QString &question, UINT defaultButton = platform::MB_DEFBUTTON1)
{
    return platform::messageBox(owner, question, QStringLiteral("警告"),
                                platform::MB_YESNO | platform::MB_ICONWARNING | defaultButton)
           == platform::IDYES;
}

// A deletion's question, with the references it would leave pointing at
// nothing (statements' words, a Word block's control) named under it.
QString WithReferencesLeftEmpty(const QString &question, const QStringList &leftEmpty)
{
    if (leftEmpty.isEmpty())
        return question;
    return question + QStringLiteral("\r\n删除后,以下设置中对它们的引用将为空:\r\n") + leftEmpty.join(QStringLiteral("\r\n"));
}

void RemoveEntriesOf(KeyValueArray &list, const QWidget *control)
{
    for (qsizetype i = list.GetSize() - 1; i >= 0; --i)
        if (list[i].Value == control || !list[i].Value)
            list.RemoveAt(i);
}

// The entry that AddNewControl appended for `made` takes the place of the old
// control's entry, so the list keeps its order.
void PutInPlace(KeyValueArray &list, const QWidget *old, QWidget *made)
{
    for (qsizetype i = list.GetSize() - 1; i >= 0; --i) {
        if (list[i].Value == made) {
            list.RemoveAt(i);
            break;
        }
    }
    for (KeyValueItem &item : list)
        if (item.Value == old)
            item.Value = made;
}

} // namespace

bool CDlgView::OnLayoutCommand(int id)
{
    static const std::pair<int, void (CDlgView::*)()> commands[] = {
        {ID_ALIGN_LEFT, &CDlgView::OnAlignLeft},
        {ID_ALIGN_RIGHT, &CDlgView::OnAlignRight},
        {ID_ALIGN_TOP, &CDlgView::OnAlignTop},
        {ID_ALIGN_BOTTOM, &CDlgView::OnAlignBottom},
        {ID_SPACE_HORIZONTALLY, &CDlgView::OnSpaceHorizontally},
        {ID_SPACE_VERTICALLY, &CDlgView::OnSpaceVertically},
        {ID_SAME_WIDTH, &CDlgView::OnSameWidth},
        {ID_SAME_HEIGHT, &CDlgView::OnSameHeight},
        {ID_SAME_SIZE, &CDlgView::OnSameSize},
        {ID_CHAIN_IN_ORDER, &CDlgView::OnChainInOrder},
        {ID_SET_TAB_ORDER, &CDlgView::OnSetTabOrder},
        {ID_CONVERT_CONTROL, &CDlgView::OnConvertControl},
        {ID_DELETE_SELECTED, &CDlgView::OnDeleteSelected},
        {ID_DELETE_ALL, &CDlgView::OnDeleteAll},
    };
    for (const auto &[command, handler] : commands) {
        if (command == id) {
            (this->*handler)();
            return true;
        }
    }
    return false;
}

void CDlgView::MoveToCanvasRect(QWidget *control, const QRect &rect)
{
    QWidget *parent = control->parentWidget();
    PlaceDesigned(control, QRect(parent->mapFrom(canvas_, rect.topLeft()), rect.size()));
    control->update();
}

void CDlgView::FinishLayoutCommand()
{
    MultiTrackers.clear();
    Modified = 1;
    // The main tracker stays on the selected control where it now stands.
    if (Selected && Selected != Panel.data())
        Tracker.m_rect = CanvasRect(Selected);
    overlay_->update();
}

void CDlgView::ReshapePicks(QRect (*shape)(QRect rect, const QRect &reference))
{
    if (MultiTrackers.size() < 2)
        return;
    // The reference is the last pick: every other pick takes its edge or size.
    QWidget *reference = MultiTrackers.back().Control;
    if (!reference)
        return;
    const QRect target = CanvasRect(reference);
    for (size_t i = 0; i + 1 < MultiTrackers.size(); ++i)
        if (QWidget *control = MultiTrackers[i].Control)
            MoveToCanvasRect(control, shape(CanvasRect(control), target));
    FinishLayoutCommand();
}

void CDlgView::OnAlignLeft()
{
    ReshapePicks([](QRect rect, const QRect &reference) {
        rect.moveLeft(reference.left());
        return rect;
    });
}

void CDlgView::OnAlignRight()
{
    ReshapePicks([](QRect rect, const QRect &reference) {
        rect.moveRight(reference.right());
        return rect;
    });
}

void CDlgView::OnAlignTop()
{
    ReshapePicks([](QRect rect, const QRect &reference) {
        rect.moveTop(reference.top());
        return rect;
    });
}

void CDlgView::OnAlignBottom()
{
    ReshapePicks([](QRect rect, const QRect &reference) {
        rect.moveBottom(reference.bottom());
        return rect;
    });
}

void CDlgView::OnSameWidth()
{
    ReshapePicks([](QRect rect, const QRect &reference) {
        rect.setWidth(reference.width());
        return rect;
    });
}

void CDlgView::OnSameHeight()
{
    ReshapePicks([](QRect rect, const QRect &reference) {
        rect.setHeight(reference.height());
        return rect;
    });
}

void CDlgView::OnSameSize()
{
    ReshapePicks([](QRect rect, const QRect &reference) {
        rect.setSize(reference.size());
        return rect;
    });
}

void CDlgView::OnSpaceHorizontally()
{
    SpaceEvenly(true);
}

void CDlgView::OnSpaceVertically()
{
    SpaceEvenly(false);
}

void CDlgView::SpaceEvenly(bool horizontally)
{
    struct Pick {
        QWidget *Control;
        QRect Rect;
        bool Placed = false;
    };
    std::vector<Pick> picks;
    for (const MultiTracker &entry : MultiTrackers)
        if (entry.Control)
            picks.push_back({entry.Control, CanvasRect(entry.Control)});
    if (MultiTrackers.size() < 3 || picks.size() < 3)
        return;
    const auto start = [horizontally](const QRect &rect) { return horizontally ? rect.left() : rect.top(); };
    const auto extent = [horizontally](const QRect &rect) { return horizontally ? rect.width() : rect.height(); };

    // The true extremes of the picks: the first start and the last end.
    int first = start(picks[0].Rect);
    int last = first + extent(picks[0].Rect);
    int total = 0;
    for (const Pick &pick : picks) {
        first = std::min(first, start(pick.Rect));
        last = std::max(last, start(pick.Rect) + extent(pick.Rect));
        total += extent(pick.Rect);
    }
    const int n = int(picks.size());
    const int gap = (last - total - first) / (n - 1);

    // The first pick at the start stays; each next slot takes the remaining pick
    // that stands nearest to it (within 1000 pixels, the earlier on a tie), so the
    // pick at the far end keeps its place.
    auto stays = std::find_if(picks.begin(), picks.end(), [&](const Pick &pick) { return start(pick.Rect) == first; });
    stays->Placed = true;
    int slot = first + extent(stays->Rect) + gap;
    for (int step = 0; step < n - 2; ++step) {
        Pick *nearest = nullptr;
        int distance = 1000;
        for (Pick &pick : picks) {
            if (pick.Placed)
                continue;
            const int d = std::abs(start(pick.Rect) - slot);
            if (d < distance) {
                distance = d;
                nearest = &pick;
            }
        }
        if (!nearest)
            break; // nothing near the slot: the rest keep their places
        nearest->Placed = true;
        if (horizontally)
            nearest->Rect.moveLeft(slot);
        else
            nearest->Rect.moveTop(slot);
        MoveToCanvasRect(nearest->Control, nearest->Rect);
        slot += extent(nearest->Rect) + gap;
    }
    FinishLayoutCommand();
}

void CDlgView::OnChainInOrder()
{
    if (MultiTrackers.size() < 2)
        return;
    QRect previous;
    bool started = false;
    for (const MultiTracker &entry : MultiTrackers) {
        QWidget *control = entry.Control;
        if (!control)
            continue;
        if (started) {
            QRect rect = CanvasRect(control);
            rect.moveTopLeft(QPoint(previous.left() + previous.width(), previous.top()));
            MoveToCanvasRect(control, rect);
        }
        previous = CanvasRect(control);
        started = true;
    }
    FinishLayoutCommand();
}

void CDlgView::OnSetTabOrder()
{
    if (MultiTrackers.empty()) {
        platform::messageBox(this, QStringLiteral("请按住Ctrl键选择键序"), QStringLiteral("警告"),
                             platform::MB_OK | platform::MB_ICONWARNING);
        return;
    }
    const auto number = [this](QWidget *control, int index) {
        if (CDlgFile *record = Designs.RecordOf(control))
            record->Integer(5) = index;
        // The live control keeps its index too, for a dialog that writes the record
        // from it.
        if (auto *edit = dynamic_cast<CEditCh *>(control))
            edit->tabindex = index;
        else if (auto *list = dynamic_cast<CListBoxCh *>(control))
            list->tabindex = index;
        else if (auto *date = dynamic_cast<CDateTimeCtrlCh *>(control))
            date->tabindex = index;
    };
    // The container of the first pick starts without any index; the picks are then
    // numbered in the order they were picked.
    if (QWidget *first = MultiTrackers.front().Control) {
        for (const KeyValueItem &item : Designs.ListOf(first->parentWidget()))
            if (item.Value && TakesTabIndex(GetControlTypeCode(item.Value)))
                number(item.Value, -1);
    }
    int next = 0;
    for (const MultiTracker &entry : MultiTrackers)
        if (entry.Control && TakesTabIndex(GetControlTypeCode(entry.Control)))
            number(entry.Control, next++);
    Modified = 1;
}

void CDlgView::OnConvertControl()
{
    if (MultiTrackers.empty()) {
        platform::messageBox(this, QStringLiteral("请选择要改变类型的控件"), QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    CConvertCtrl dialog;
    if (dialog.exec() != QDialog::Accepted || dialog.Kind <= 0)
        return;
    ConvertControls(dialog.Kind);
}

void CDlgView::ConvertControls(int kind)
{
    if (!ConvertibleTo(kind) || !Panel)
        return;
    References.ReadChanged(*this);
    bool converted = false;
    for (size_t i = 0; i < MultiTrackers.size(); ++i)
        if (QWidget *control = MultiTrackers[i].Control)
            converted = ConvertControl(control, kind) || converted;
    if (!converted)
        return;
    RebuildControlList();
    Modified = 1;
    overlay_->update();
}

QWidget *CDlgView::ConvertControl(QWidget *control, int kind)
{
    QWidget *container = control->parentWidget();
    QString name;
    for (const KeyValueItem &item : Controls)
        if (item.Value == control)
            name = item.Name;
    // A new control of its class's defaults, with the old one's name and place:
    // the same record a placed control of the kind starts from.
    CDlgFile record;
    record.ControlKind = kind;
    const QRect rect = DesignedRect(control);
    record.Left = rect.left();
    record.Top = rect.top();
    record.Width = rect.width();
    record.Height = rect.height();
    record.Name = name;
    SeedNewControlDesign(record);
    QWidget *made = AddNewControl(container, record);
    if (!made)
        return nullptr; // the old control stays
    made->stackUnder(control);
    PutInPlace(Controls, control, made);
    PutInPlace(Panel->Controls, control, made);
    PutInPlace(Designs.ListOf(container), control, made);
    for (MultiTracker &entry : MultiTrackers)
        if (entry.Control == control)
            entry.Control = made;
    if (Selected == control)
        Selected = made;
    // The control keeps its name, place and role, and with them the rules and
    // rights stored under its name. What stood inside a converted container
    // goes with it; their rules go with the next save.
    RuleNames.Replace(control, made);
    References.Replace(control, made);
    if (auto *cool = dynamic_cast<CCoolTabCtrl *>(control))
        cool->DeleteAllPages();
    delete control;
    return made;
}

void CDlgView::DeleteDesignedControl(QWidget *control)
{
    if (!control || control == Panel.data())
        return;
    // The rules and rights of it and of what it holds go with the next save, so
    // that closing the designer without saving keeps them with the stored design.
    MultiTrackers.erase(std::remove_if(MultiTrackers.begin(), MultiTrackers.end(),
                                       [control](const MultiTracker &entry) { return entry.Control == control; }),
                        MultiTrackers.end());
    RemoveEntriesOf(Designs.ListOf(control->parentWidget()), control);
    if (auto *cool = dynamic_cast<CCoolTabCtrl *>(control))
        cool->DeleteAllPages();
    delete control;
}

void CDlgView::OnDeleteSelected()
{
    if (!Selected || Selected == Panel.data())
        return;
    QList<QWidget *> going;
    if (MultiTrackers.empty())
        going.append(Selected.data());
    for (const MultiTracker &entry : MultiTrackers)
        going.append(entry.Control.data());
    References.ReadChanged(*this);
    if (!Ask(this, WithReferencesLeftEmpty(QStringLiteral("真的要删除所选控件吗?"), References.LeftEmptyBy(*this, going))))
        return;
    if (MultiTrackers.empty()) {
        DeleteDesignedControl(Selected);
    } else {
        QList<QPointer<QWidget>> picks;
        for (const MultiTracker &entry : MultiTrackers)
            picks.append(entry.Control);
        // A pick inside an earlier one is gone with it.
        for (const QPointer<QWidget> &control : picks)
            if (control)
                DeleteDesignedControl(control);
    }
    MultiTrackers.clear();
    Selected = nullptr;
    Tracker.m_rect = QRect();
    Modified = 1;
    RebuildControlList();
    overlay_->update();
}

void CDlgView::OnDeleteAll()
{
    // A slip and Enter must not lose a layout that is not saved.
    QList<QWidget *> going;
    for (const KeyValueItem &item : Controls)
        going.append(item.Value.data());
    References.ReadChanged(*this);
    if (!Ask(this, WithReferencesLeftEmpty(QStringLiteral("真的要删除所有控件吗?"), References.LeftEmptyBy(*this, going)),
             platform::MB_DEFBUTTON2))
        return;
    if (Panel) {
        KeyValueArray &own = Designs.ListOf(Panel);
        // The whole tree is walked for grids before the containers go.
        for (const KeyValueItem &item : KeyValueArray(own))
            if (item.Value)
                DeleteDesignedControl(item.Value);
        own.RemoveAll();
        Panel->Controls.RemoveAll();
    }
    Controls.RemoveAll();
    References.Write(*this);
    MultiTrackers.clear();
    Selected = nullptr;
    Tracker.m_rect = QRect();
    overlay_->update();
    Modified = 1;
}

void CDlgView::RebuildControlList()
{
    Controls.RemoveAll();
    if (!Panel)
        return;
    // Each container's list in order, the controls inside a container after it, as
    // the design was opened.
    std::function<void(QWidget *)> add = [&](QWidget *container) {
        for (const KeyValueItem &item : Designs.ListOf(container)) {
            QWidget *control = item.Value;
            if (!control)
                continue;
            Controls.Add(item);
            if (GetControlTypeCode(control) == CONTROL_GROUPBOX) {
                add(control);
            } else if (auto *cool = dynamic_cast<CCoolTabCtrl *>(control)) {
                for (int p = 0; p < cool->GetPageCount(); ++p)
                    if (QWidget *page = cool->GetPageWindow(p))
                        add(page);
            } else if (auto *tabs = dynamic_cast<PlaceholderTabCtrl *>(control)) {
                for (PlaceholderControl *page : tabs->Pages())
                    add(page);
            }
        }
    };
    add(Panel);
    // The panel's registry loses the controls that are gone.
    for (qsizetype i = Panel->Controls.GetSize() - 1; i >= 0; --i)
        if (!Panel->Controls[i].Value)
            Panel->Controls.RemoveAt(i);
    // The texts name the controls that are left, by the names they bear.
    References.Write(*this);
}
