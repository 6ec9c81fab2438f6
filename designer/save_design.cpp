#include "designer/dlg_view.h"

#include "designer/design_slot_table.h"
#include "designer/designed_panel.h"

#include "controls/cool_tab_ctrl.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"
#include "runtime/placeholder_tab_ctrl.h"

#include "core/base64.h"
#include "core/date_text.h"
#include "core/dlg_file.h"
#include "core/get_data.h"
#include "core/object_encoding.h"
#include "core/request_command.h"
#include "core/send_data.h"
#include "data/data_dialog.h"
#include "shell/admin_right.h"
#include "shell/main_frame.h"
#include "shell/node_button_refresh.h"
#include "shell/shell_requests.h"

#include <QDateTime>

namespace {

// The panel's own properties as the root record of its design; its kind stays -1.
std::unique_ptr<CDlgFile> RootRecord(const DesignedPanel &panel)
{
    auto root = std::make_unique<CDlgFile>();
    root->Width = panel.width();
    root->Height = panel.height();
    root->Page = panel.NodeType;
    root->Int6 = panel.DesignI5;
    root->Int7 = panel.ShowType;
    root->Ext1 = panel.ROnly;
    root->Ext2 = panel.NoAdd;
    root->Ext3 = panel.NoDelete;
    root->Ext4 = panel.IsLevel;
    root->Ext5 = panel.EnterOk;
    root->Name = panel.Name;
    root->Caption = panel.Caption;
    root->Str3 = panel.SQLText;
    root->Str4 = panel.DataList;
    root->Str5 = panel.DataKeyField;
    root->Str6 = panel.ParWndID;
    root->Str7 = panel.AutoField;
    root->Str8 = panel.AutoFieldRegulation;
    root->Str9 = panel.ChildTable;
    root->Str10 = panel.SqlVerify;
    root->Str11 = panel.FieldCalText;
    root->Str12 = panel.DesignS11;
    root->Str13 = panel.InitMsgQueue;
    root->Str14 = panel.InitCalText;
    return root;
}

// The record of a control or tab page without its children: the slots its kind
// keeps, taken from the record it was made from. One whose own class is not built
// yet (a stand-in) keeps that whole record unchanged, as does a container written
// back with its children.
std::unique_ptr<CDlgFile> DesignValues(const QWidget *control, const DesignedControl *design, int kind)
{
    const CDlgFile empty;
    const CDlgFile &values = design && design->Design ? *design->Design : empty;
    std::unique_ptr<CDlgFile> record;
    if (dynamic_cast<const PlaceholderControl *>(control) || (design && design->KeepsChildren))
        record = CopyDesignRecord(values);
    if (!record) {
        record = std::make_unique<CDlgFile>();
        CopyDesignSlots(kind, values, *record);
    }
    record->ControlKind = kind;
    return record;
}

// A control's record, at its rectangle in its container.
std::unique_ptr<CDlgFile> ControlRecord(const QWidget *control, const DesignedControl *design)
{
    int kind = GetControlTypeCode(control);
    if (kind < 0 && design && design->Design)
        kind = design->Design->ControlKind;
    std::unique_ptr<CDlgFile> record = DesignValues(control, design, kind);
    const QRect rect = DesignedRect(control);
    record->Left = rect.left();
    record->Top = rect.top();
    record->Width = rect.width();
    record->Height = rect.height();
    return record;
}

// The names inside a record written whole, pages' captions aside.
void CollectInnerNames(const CDlgFile &record, QStringList *names)
{
    for (qsizetype i = 0; i < record.Children.GetSize(); ++i) {
        const CDlgFile *child = record.Child(i);
        if (!child)
            continue;
        if (child->ControlKind != CONTROL_TABPAGE && !child->Name.isEmpty())
            names->append(child->Name);
        CollectInnerNames(*child, names);
    }
}

} // namespace

QList<NamedControl> CDlgView::DesignNames()
{
    QList<NamedControl> names;
    if (!Panel)
        return names;
    names.append(NamedControl{Panel.data(), Panel->Name, {}});
    CObArray records;
    BuildDesignRecord(records, Panel, &names);
    return names;
}

bool CDlgView::OnSaveDesign()
{
    if (!Panel || NodeId < 0) {
        ShowNotice(this, QStringLiteral("当前对话框不是一个对象"));
        return false;
    }
    // Every text is written under the names the controls bear now.
    References.ReadChanged(*this);
    References.Write(*this);
    const int nodeType = Panel->NodeType;
    std::unique_ptr<CDlgFile> root = RootRecord(*Panel);
    QList<NamedControl> names{NamedControl{Panel.data(), Panel->Name, {}}};
    BuildDesignRecord(root->Children, Panel, &names);
    const QString encoded = ObjectToBase64(root.get());
    root.reset();

    // The rules and rights stored under the controls' names follow them in the
    // same write: renamed, or gone with a deleted control. The executor takes the
    // renames computed against the design it finds stored.
    const DesignRenames renames = RuleNames.DesignChanges(names);
    const QString stamp = DesignStamp(Base64ToBytes(encoded));
    CSendData request;
    request.Command = RequestCommand::UpdateRow;
    request.TableName = QStringLiteral("MODEL");
    request.KeyField = QStringLiteral("ID");
    request.KeyValue = QString::number(NodeId);
    request.XmlData = RowDocument({{QStringLiteral("NodeType"), QString::number(nodeType)},
                                   {QStringLiteral("ShowType"), QString::number(Panel->ShowType)},
                                   {QStringLiteral("ModifyTime"), FormatDateTime(QDateTime::currentDateTime())},
                                   {QStringLiteral("SHOWOBJECT"), encoded}});
    request.Text14 = renames.ToDocument();
    CGetData reply;
    if (encoded.isEmpty() || !SubmitChecked(request, reply)) {
        // The reply may be what was lost: the design may be stored.
        if (!encoded.isEmpty())
            RuleNames.NoteUnansweredSave(names, stamp);
        ShowNotice(this, QStringLiteral("保存新数据失败"));
        return false;
    }
    RuleNames.Reset(names, stamp);
    // The groups' rights rows carry the node's type too. The design is stored
    // either way; a failure here is told, not passed over.
    const bool rightsTyped =
        QueryRows(QString::asprintf("update UserFuction set NodeType=%d where ID=%d", nodeType, NodeId), nullptr);
    RefreshNodeButton(NodeId, nodeType);
    // The node now opens as what it was saved as, from the menu too.
    if (CMainFrame *frame = MainFrame(); frame && rightsTyped)
        frame->UpdateListedNode(NodeId, nodeType, Panel->ShowType);
    Modified = 0;
    ShowNotice(this, rightsTyped ? QStringLiteral("保存成功!") : QStringLiteral("窗口已保存,但用户权限中的节点类型未能更新!"));
    return true;
}

void CDlgView::BuildDesignRecord(CObArray &records, QWidget *container)
{
    BuildDesignRecord(records, container, nullptr);
}

void CDlgView::BuildDesignRecord(CObArray &records, QWidget *container, QList<NamedControl> *names)
{
    const KeyValueArray &list = Designs.ListOf(container);
    for (const KeyValueItem &item : list) {
        QWidget *control = item.Value;
        if (!control || control->parentWidget() != container)
            continue;
        const DesignedControl *design = Designs.Find(control);
        std::unique_ptr<CDlgFile> record = ControlRecord(control, design);
        if (names) {
            NamedControl named{control, record->Name, {}};
            if (design && design->KeepsChildren)
                CollectInnerNames(*record, &named.Inner);
            names->append(named);
        }
        if (!design || !design->KeepsChildren) {
            if (record->ControlKind == CONTROL_GROUPBOX) {
                BuildDesignRecord(record->Children, control, names);
            } else if (auto *cool = dynamic_cast<CCoolTabCtrl *>(control)) {
                for (int p = 0; p < cool->GetPageCount(); ++p) {
                    QWidget *page = cool->GetPageWindow(p);
                    if (!page)
                        continue;
                    std::unique_ptr<CDlgFile> pageRecord = DesignValues(page, Designs.Find(page), CONTROL_TABPAGE);
                    BuildDesignRecord(pageRecord->Children, page, names);
                    record->Children.Add(std::move(pageRecord));
                }
            } else if (auto *tabs = dynamic_cast<PlaceholderTabCtrl *>(control)) {
                for (PlaceholderControl *page : tabs->Pages()) {
                    // A page is its caption and tag; it has no rectangle of its own.
                    std::unique_ptr<CDlgFile> pageRecord = DesignValues(page, Designs.Find(page), CONTROL_TABPAGE);
                    BuildDesignRecord(pageRecord->Children, page, names);
                    record->Children.Add(std::move(pageRecord));
                }
            }
        }
        records.Add(std::move(record));
    }
}
