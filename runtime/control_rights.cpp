#include "runtime/panel_host.h"

#include "runtime/control_command.h"

#include "core/decimal_text.h"
#include "core/xml_doc.h"
#include "data/debug_message_sink.h"
#include "shell/admin_right.h"
#include "shell/main_frame.h"

#include <QWidget>

namespace {

// The rights of a "CTRL" element, each sent as its command in this order.
constexpr struct {
    const char *attribute;
    int code;
} kRights[] = {
    {"ReadOnly", CMD_SET_READ_ONLY}, {"NoAdd", CMD_SET_NO_ADD}, {"NoDelete", CMD_SET_NO_DELETE},
    {"Hide", CMD_HIDE},              {"Disabled", CMD_DISABLE},
};

} // namespace

void PanelHost::ApplyControlRights()
{
    const CMainFrame *frame = MainFrame();
    if (!frame)
        return;
    QString ctrlSet;
    bool listed = false;
    for (const MenuNodeItem &node : frame->NodeList) {
        if (node.ID == NodeID) {
            ctrlSet = node.CtrlSet;
            listed = true;
            break;
        }
    }
    if (!listed || ctrlSet.isEmpty())
        return;

    CXmlDoc rights;
    if (!rights.SetDocText(ctrlSet) || !rights.IsWellFormed()) {
        // Restrictions that cannot be read must not leave the panel open to changes:
        // it opens read-only, without adding or deleting, its lists locked likewise.
        ROnly = NoAdd = NoDelete = 1;
        for (const KeyValueItem &item : Controls) {
            for (const int code : {CMD_SET_READ_ONLY, CMD_SET_NO_ADD, CMD_SET_NO_DELETE}) {
                ControlCommandRecord record;
                record.target = item.Name;
                SendDataChange(item.Value.data(), code, &record);
            }
        }
        SendDebugMessage(QStringLiteral("控件权限设置无法读取,窗口以只读方式打开:节点%1").arg(NodeID));
        return;
    }
    while (rights.FindChildElement(QStringLiteral("CTRL"))) {
        const QString name = rights.GetChildAttribute(QStringLiteral("Name"));
        for (const auto &[attribute, code] : kRights) {
            if (DecimalTextValue(rights.GetChildAttribute(QString::fromLatin1(attribute))) == 0)
                continue;
            ControlCommandRecord record;
            record.target = name;
            SendToWnd(window_, code, &record);
        }
    }
}
