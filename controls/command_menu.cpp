/*
 * Builds a control's pop-up menu from a list of commands and opens a file dialog on its behalf.
 * Each command becomes one action, greyed when its id is among `disabled`, whose trigger calls
 * `run` with that id.
 */
#include "controls/command_menu.h"

#include "platform/file_dialog.h"

#include <QMenu>

#include <algorithm>

std::unique_ptr<QMenu> BuildCommandMenu(QWidget *owner, const QString &title, std::initializer_list<MenuCommand> commands,
                                        const std::function<void(int id)> &run, std::initializer_list<int> disabled)
{
    auto menu = std::make_unique<QMenu>(title, owner);
    for (const MenuCommand &command : commands) {
        QAction *action = menu->addAction(QString::fromUtf16(command.text));
        const int id = command.id;
        action->setEnabled(std::find(disabled.begin(), disabled.end(), id) == disabled.end());
        // The lambda copies `run` and `id`, so the menu still works after the caller's lists are
        // gone. The menu is the connection context, so the link ends when the menu is destroyed.
        QObject::connect(action, &QAction::triggered, menu.get(), [run, id] { run(id); });
    }
    return menu;
}

QString ChooseLocalFile(QWidget *owner, const QString &filter, const QString &folder)
{
    platform::FileDialogRequest request;
    request.parent = owner;
    request.filter = filter;
    request.initialFolder = folder;
    return platform::chooseFile(request);
}
