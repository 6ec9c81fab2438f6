#pragma once

#include <QString>

#include <functional>
#include <initializer_list>
#include <memory>

class QMenu;
class QWidget;

// One command of a control's pop-up menu: its id and its text.
struct MenuCommand {
    int id;
    const char16_t *text;
};

// The pop-up menu of a control: the commands in order, each running `run` with its
// id; those `disabled` names are shown greyed and cannot be chosen.
std::unique_ptr<QMenu> BuildCommandMenu(QWidget *owner, const QString &title, std::initializer_list<MenuCommand> commands,
                                        const std::function<void(int id)> &run,
                                        std::initializer_list<int> disabled = {});

// An open-file dialog owned by the control, starting in `folder` when one is
// given; the chosen path, empty when cancelled.
QString ChooseLocalFile(QWidget *owner, const QString &filter, const QString &folder = QString());
