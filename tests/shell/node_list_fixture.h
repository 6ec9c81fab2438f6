#pragma once

// A main frame with a node list filled as the login fills it, and the ways other
// parts ask it to open nodes.
#include "frame_fixture.h"

#include "shell/open_node_request.h"
#include "shell/panel_dialog.h"

#include "core/registered_messages.h"
#include "platform/control_id.h"
#include "platform/window_message.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace vesk::test {

inline MenuNodeItem Node(int id, int parentId, int type, const QString &name, int showType = 0, int nodeShow = 1,
                         int readOnly = 0, int noAdd = 0, int noDelete = 0)
{
    return MenuNodeItem{id, parentId, type, showType, name, nodeShow, readOnly, noAdd, noDelete, QString()};
}

// The command of that id in a menu or its popups.
inline QAction *MenuCommand(const QWidget *menu, int id)
{
    for (QAction *action : menu->actions()) {
        if (auto *popup = action->menu<QMenu *>()) {
            if (QAction *found = MenuCommand(popup, id))
                return found;
        } else if (!action->isSeparator() && action->data().toInt() == id) {
            return action;
        }
    }
    return nullptr;
}

// Closes the next panel dialog with its own button once it runs modally, and keeps
// what it was given.
class PanelDialogWatch {
public:
    PanelDialogWatch()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *dialog = dynamic_cast<PlaceholderPanelDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            timer_.stop();
            ++shown;
            request = dialog->Request();
            parent = dialog->parentWidget();
            platform::controlById<QPushButton>(dialog, PlaceholderPanelDialog::IDC_CLOSE)->click();
        });
        timer_.start();
    }

    int shown = 0;
    PanelDialogRequest request;
    QPointer<QWidget> parent;

private:
    QTimer timer_;
};

class NodeListFrameTest : public FrameTest {
protected:
    // WM_BTNPRESSED as a sender sends it; the posted tab request is handled before
    // the answer is returned.
    LRESULT Press(int nodeId, const QString *parameter = nullptr, QWidget *sender = nullptr)
    {
        OpenNodeRequest request{sender ? sender : frame.get(), nodeId};
        const LRESULT result =
            platform::SendMessage(frame->hwnd(), WM_BTNPRESSED, WPARAM(parameter), LPARAM(&request));
        QCoreApplication::sendPostedEvents();
        return result;
    }

    PlaceholderView *View() const { return dynamic_cast<PlaceholderView *>(frame->Splitter()->GetView()); }
};

} // namespace vesk::test
