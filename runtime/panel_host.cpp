#include "runtime/panel_host.h"

#include "runtime/control_command.h"

#include "core/registered_messages.h"
#include "platform/window_message.h"

#include <QShortcut>
#include <QWidget>

PanelHost::PanelHost(HostKind kind, QWidget *window)
    : kind_(kind)
    , window_(window)
{
}

PanelHost::~PanelHost()
{
    DestroyPanel();
}

void PanelHost::DestroyPanel()
{
    // Controls inside group boxes and tab pages go with their container; a control
    // that is already gone is skipped.
    for (const KeyValueItem &item : TopControls)
        delete item.Value.data();
    Controls.RemoveAll();
    TopControls.RemoveAll();
    delete InputAssistWindow.data();
    for (auto &[key, shortcut] : shortcuts_)
        delete shortcut.data();
    shortcuts_.clear();
    HotKeys.clear();
}

void PanelHost::OnUnreadableDesign()
{
    platform::PostMessage(window_, WM_DATACHANGE, CMD_CLOSE, 0);
}
