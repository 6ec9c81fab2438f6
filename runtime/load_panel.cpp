#include "runtime/panel_host.h"

#include "runtime/design_slots.h"

#include "core/dlg_file.h"
#include "core/get_data.h"
#include "core/object_encoding.h"
#include "core/request_command.h"
#include "core/request_submission.h"
#include "core/send_data.h"
#include "core/status_text.h"
#include "core/xml_doc.h"
#include "platform/message_box.h"

#include <QWidget>

#include <optional>

namespace {

// The stored design of a node and its type, as the design query answers them.
struct StoredDesign {
    bool answered = false; // a reply of status 1 with a "ROW"
    std::optional<int> nodeType;
    QString showObject;    // Base64 of the archived design
};

StoredDesign FetchDesign(int nodeId)
{
    StoredDesign design;
    CSendData request;
    request.Command = RequestCommand::Query;
    request.Route = 0;
    request.WantLongBinary = 1;
    request.SqlText = QString::asprintf("select NodeType,ShowObject from  model where id=%d", nodeId);
    CGetData reply;
    if (!SubmitRequest(reply, request) || reply.Status != 1)
        return design;
    CXmlDoc doc;
    if (!doc.SetDocText(reply.ResultXml) || !doc.FindChildElement(QStringLiteral("ROW")))
        return design;
    doc.EnterElement();
    design.answered = true;
    if (doc.FindChildElement(QStringLiteral("NODETYPE")))
        design.nodeType = doc.GetChildText().toInt();
    doc.ResetChildPos();
    if (doc.FindChildElement(QStringLiteral("SHOWOBJECT")))
        design.showObject = doc.GetChildText();
    return design;
}

std::unique_ptr<CDlgFile> DecodeDesign(const QString &base64)
{
    std::unique_ptr<CObject> object = Base64ToObject(base64);
    auto *root = dynamic_cast<CDlgFile *>(object.get());
    if (!root)
        return nullptr;
    object.release();
    return std::unique_ptr<CDlgFile>(root);
}

} // namespace

bool PanelHost::LoadPanel()
{
    if (NodeID <= 0)
        return false;
    const QString building = QStringLiteral("正在生成对话框...");
    SetStatusText(0, building);

    const StoredDesign stored = FetchDesign(NodeID);
    if (stored.nodeType)
        NodeType = *stored.nodeType;
    // A load that fails leaves the step it was at in the status bar, not the
    // request layer's word on the design query.
    if (!stored.answered || !AcceptsNodeType(NodeType) || stored.showObject.isEmpty()) {
        SetStatusText(0, building);
        CenterHost();
        return false;
    }
    std::unique_ptr<CDlgFile> root = DecodeDesign(stored.showObject);
    if (!root) {
        SetStatusText(0, building);
        // A design that cannot be read (cut short, of a class nobody knows, not a
        // window design) opens nothing; the user is told instead of left with an
        // empty window.
        platform::messageBox(window_, QStringLiteral("窗口的设计数据已损坏,无法打开!"), QStringLiteral("警告"),
                             platform::MB_OK | platform::MB_ICONWARNING);
        OnUnreadableDesign();
        return false;
    }

    Controls.RemoveAll();
    indexedControls_ = -1;
    const PanelScale scale = SizeToDesign(*root);

    PanelType = DesignI(*root, 4);
    DesignI5 = DesignI(*root, 5);
    ROnly = OpenerReadOnly ? 1 : DesignE(*root, 0);
    NoAdd = OpenerNoAdd ? 1 : DesignE(*root, 1);
    NoDelete = OpenerNoDelete ? 1 : DesignE(*root, 2);
    IsLevel = DesignE(*root, 3);
    if (IsDialog())
        EnterOk = DesignE(*root, 4);
    Name = DesignS(*root, 0);
    Caption = DesignS(*root, 1);
    ShowCaption();
    SQLText = DesignS(*root, 2);
    SqlTextResolved = false;
    DataList = DesignS(*root, 3);
    DataKeyField = DesignS(*root, 4);
    ParWndID = DesignS(*root, 5);
    AutoField = DesignS(*root, 6);
    AutoFieldRegulation = DesignS(*root, 7);
    ChildTable = DesignS(*root, 8);
    SqlVerify = DesignS(*root, 9);
    FieldCalText = DesignS(*root, 10);
    InitMsgQueue = DesignS(*root, 12);
    InitCalText = DesignS(*root, 13);

    CreateControls(root->Children, ControlParent(), TopControls, scale);
    root.reset(); // the host keeps no design tree

    ApplyControlRights();
    SendInitialData();
    SetStatusText(0, QStringLiteral("生成对话框成功"));
    RedrawAfterLoad();
    CenterHost();
    return true;
}
