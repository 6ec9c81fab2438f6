#include "runtime/panel_host.h"

#include "runtime/control_command.h"
#include "runtime/panel_key_filter.h"
#include "runtime/panel_write_reply.h"

#include "core/registered_messages.h"
#include "platform/window_message.h"

#include <QShortcut>
#include <QWidget>

#include <utility>

PanelHost::PanelHost(HostKind kind, QWidget *window)
    : kind_(kind)
    , window_(window)
    , keyFilter_(std::make_unique<PanelKeyFilter>(*this))
{
}

PanelHost::~PanelHost()
{
    // A save or delete still on its way is answered without the panel.
    for (PanelWriteReply *write : std::exchange(writes_, {}))
        write->Detach();
    DestroyPanel();
}

void PanelHost::DestroyPanel()
{
    // No key reaches a host that is going away.
    keyFilter_.reset();
    // Controls inside group boxes and tab pages go with their container; a control
    // that is already gone is skipped.
    for (const KeyValueItem &item : TopControls)
        delete item.Value.data();
    Controls.RemoveAll();
    TopControls.RemoveAll();
    namePositions_.clear();
    indexedControls_ = -1;
    delete InputAssistWindow.data();
    for (auto &[key, shortcut] : shortcuts_)
        delete shortcut.data();
    shortcuts_.clear();
    HotKeys.clear();
}

void PanelHost::OnUnreadableDesign()
{
    PostClose();
}

void PanelHost::PostClose()
{
    platform::PostMessage(window_, WM_DATACHANGE, CMD_CLOSE, 0);
}
