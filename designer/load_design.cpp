#include "designer/dlg_view.h"

#include "designer/designed_panel.h"

#include "controls/cool_tab_ctrl.h"
#include "controls/static_ch.h"
#include "controls/tab_ctrl_template.h"
#include "runtime/control_factory.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"
#include "runtime/placeholder_tab_ctrl.h"

#include "core/base64.h"
#include "core/dlg_file.h"
#include "core/object_encoding.h"
#include "platform/message_box.h"
#include "shell/shell_requests.h"

#include <QScopeGuard>

namespace {

// The node's type and its stored design (Base64 of the archived record tree), as
// the design query answers them; false without a row that holds the type.
bool FetchDesign(int nodeId, int *nodeType, QString *showObject)
{
    QList<ResultRow> rows;
    if (!QueryRows(QString::asprintf("select NodeType,ShowObject from model where id=%d", nodeId), &rows, true)
        || rows.isEmpty() || !rows[0].contains(QStringLiteral("NODETYPE")))
        return false;
    *nodeType = rows[0].value(QStringLiteral("NODETYPE")).toInt();
    *showObject = rows[0].value(QStringLiteral("SHOWOBJECT"));
    return true;
}

int ScrollExtent(qint32 designed)
{
    return int(qBound<qint64>(0, qint64(designed) + 50, qint64(QWIDGETSIZE_MAX)));
}

} // namespace

void CDlgView::LoadDesign(int nodeId, int nodeType, int furtherValue, int newNodeKind)
{
    NodeId = nodeId;
    OpenerNodeType = nodeType;
    OpenerValue = furtherValue;
    NewNodeKind = newNodeKind;
    DestroyPanel();
    // Whatever is opened is the design as stored: the names its controls' rules
    // and rights stand under, and the stamp a save is computed against.
    QString showObject;
    const auto noteStoredNames = qScopeGuard([this, &showObject] {
        RuleNames.Reset(DesignNames(), DesignStamp(Base64ToBytes(showObject)));
        References.Hold(*this);
    });

    int storedType = 0;
    if (!FetchDesign(nodeId, &storedType, &showObject))
        return;
    switch (storedType) {
    case 0:
    case 1:
        // A node without a design becomes a panel of the kind its parent calls for.
        CreatePanel();
        if (NewNodeKind == 0 || NewNodeKind == 1)
            Panel->NodeType = 2;
        else if (NewNodeKind == 2)
            Panel->NodeType = 3;
        Panel->PanelType = Panel->NodeType;
        return;
    case 2:
    case 3:
    case 5:
        break;
    default:
        return;
    }

    CreatePanel();
    // The model row's type is the panel's, with or without a design, so saving never
    // turns an inner panel into another kind.
    Panel->NodeType = storedType;
    Panel->PanelType = storedType;
    if (showObject.isEmpty())
        return;
    const std::unique_ptr<CDlgFile> root = ObjectCast<CDlgFile>(Base64ToObject(showObject));
    if (!root) {
        // Saving an empty panel would overwrite the stored design: the canvas stays
        // without a panel, so nothing can be saved over it.
        platform::messageBox(this, QStringLiteral("窗口的设计数据已损坏,无法打开!"), QStringLiteral("警告"),
                             platform::MB_OK | platform::MB_ICONWARNING);
        DestroyPanel();
        return;
    }

    SetScrollSizes(QSize(ScrollExtent(root->Width), ScrollExtent(root->Height)));
    Panel->setGeometry(0, 0, qMax(0, root->Width), qMax(0, root->Height));
    if (root->Page != storedType)
        root->Page = storedType;
    Panel->NodeType = root->Page;
    Panel->PanelType = root->Page;
    Panel->DesignI5 = root->Int6;
    Panel->ShowType = root->Int7;
    Panel->ROnly = root->Ext1;
    Panel->NoAdd = root->Ext2;
    Panel->NoDelete = root->Ext3;
    Panel->IsLevel = root->Ext4;
    Panel->EnterOk = root->Ext5;
    Panel->Name = root->Name;
    Panel->Caption = root->Caption;
    Panel->setWindowTitle(root->Caption);
    Panel->SQLText = root->Str3;
    Panel->DataList = root->Str4;
    Panel->DataKeyField = root->Str5;
    Panel->ParWndID = root->Str6;
    Panel->AutoField = root->Str7;
    Panel->AutoFieldRegulation = root->Str8;
    Panel->ChildTable = root->Str9;
    Panel->SqlVerify = root->Str10;
    Panel->FieldCalText = root->Str11;
    Panel->DesignS11 = root->Str12;
    Panel->InitMsgQueue = root->Str13;
    Panel->InitCalText = root->Str14;
    CreateDesignControls(root->Children, Panel);
    overlay_->raise();
}

void CDlgView::RegisterControl(QWidget *control, const CDlgFile &record, QWidget *container, bool keepsChildren)
{
    if (auto *text = dynamic_cast<::CStaticCh *>(control)) {
        // A static text designed hidden stays reachable on the canvas.
        text->DesignMode = 1;
        text->show();
    }
    std::unique_ptr<CDlgFile> design = CopyDesignRecord(record);
    if (!design)
        design = std::make_unique<CDlgFile>();
    Designs.Add(control, std::move(design), keepsChildren);
    const KeyValueItem item{record.Name, control, QString()};
    Controls.Add(item);
    Panel->Controls.Add(item);
    Designs.ListOf(container).Add(item);
}

void CDlgView::CreateDesignControls(CObArray &records, QWidget *container)
{
    for (qsizetype i = 0; i < records.GetSize(); ++i) {
        auto *record = dynamic_cast<CDlgFile *>(records.GetAt(i));
        if (!record)
            continue;
        const int kind = record->ControlKind;
        // Kinds that are never created (the panel, pages outside a tab control, the
        // tools, the embedded form, unknown codes) make nothing.
        const ControlBuilder build = FindControlKind(kind);
        if (!build)
            continue;

        // The canvas makes the children of containers itself, so that each stands in
        // its lists and is written back from its own record. The controls are placed
        // at their designed rectangles, unscaled. (A static text designed hidden is
        // made visible here; the stand-in always is.)
        CObArray children = std::move(record->Children);
        record->Children.RemoveAll();
        const ControlSite site{*Panel, container, WindowRectOf(kind, QRect(record->Left, record->Top, record->Width,
                                                                             record->Height)),
                               PanelScale{}};
        QWidget *control = build(*record, site);
        bool keepsChildren = false;
        if (control && kind == CONTROL_TABCTRL && !dynamic_cast<PlaceholderTabCtrl *>(control)
            && !dynamic_cast<CCoolTabCtrl *>(control)) {
            // A tab control whose pages the canvas cannot add: made with its pages as
            // the run time makes it, and written back with them.
            delete control;
            record->Children = std::move(children);
            control = build(*record, site);
            keepsChildren = true;
        }
        if (!control)
            continue;
        RegisterControl(control, *record, container, keepsChildren);
        if (keepsChildren)
            continue;

        if (kind == CONTROL_GROUPBOX) {
            CreateDesignControls(children, control);
        } else if (kind == CONTROL_TABCTRL) {
            // The tab control was made without its pages (their records were taken
            // out above): the canvas adds them and makes their controls itself.
            auto *cool = dynamic_cast<CCoolTabCtrl *>(control);
            auto *tabs = dynamic_cast<PlaceholderTabCtrl *>(control);
            for (qsizetype p = 0; p < children.GetSize(); ++p) {
                auto *pageRecord = dynamic_cast<CDlgFile *>(children.GetAt(p));
                if (!pageRecord)
                    continue;
                CObArray pageChildren = std::move(pageRecord->Children);
                pageRecord->Children.RemoveAll();
                QWidget *page = nullptr;
                if (cool) {
                    CTabCtrlTemplate *tabPage = cool->AddPage(DesignS(*pageRecord, 0), DesignS(*pageRecord, 1));
                    if (tabPage)
                        tabPage->PanelNodeID = NodeId;
                    page = tabPage;
                } else if (tabs) {
                    page = tabs->AddPage(*pageRecord);
                }
                if (!page)
                    continue;
                Designs.Add(page, CopyDesignRecord(*pageRecord));
                CreateDesignControls(pageChildren, page);
            }
            if (cool) {
                cool->RecalcLayout();
                cool->SetActivePage(qMax(0, cool->GetActivePage()));
            } else if (tabs) {
                tabs->RecalcLayout();
                tabs->SetActivePage(tabs->GetActivePage());
            }
        }
    }
}
