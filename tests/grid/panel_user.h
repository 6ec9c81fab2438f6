#pragma once

// The user in front of the panels a test opens. Each modal panel dialog is handed
// once to the test's answer (which fills it and presses its buttons); every modal
// window is watched, and one still open after the time limit fails the test and is
// closed, so that an OK the panel refuses, or a window nobody expected, can never
// leave a test waiting for ever.
#include "runtime/my_log.h"

#include "platform/message_box.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace vesk::test {

class PanelUser {
public:
    using Answer = std::function<void(CMyLog &)>;

    explicit PanelUser(Answer answer, int limitMs = 15000) : answer_(std::move(answer)), limitMs_(limitMs)
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] { Poll(); });
        timer_.start(5);
    }

    QList<int> nodes; // the node of each panel dialog met, in order
    int closedByLimit = 0;

private:
    struct Watched {
        QPointer<QWidget> window;
        QElapsedTimer age;
        bool closed = false;
    };

    void Poll()
    {
        if (QWidget *modal = QApplication::activeModalWidget()) {
            bool known = false;
            for (const Watched &watched : watched_)
                known = known || watched.window == modal;
            if (!known) {
                watched_.push_back(Watched{modal, {}, false});
                watched_.back().age.start();
                if (auto *panel = dynamic_cast<CMyLog *>(modal)) {
                    nodes.append(panel->NodeID);
                    // Answered from an event of its own, so that a panel the answer
                    // opens in turn is met by this timer as well.
                    const QPointer<CMyLog> alive(panel);
                    QTimer::singleShot(0, panel, [this, alive] {
                        if (alive && alive->isVisible())
                            answer_(*alive);
                    });
                }
            }
        }
        for (Watched &watched : watched_) {
            if (watched.closed || !watched.window || !watched.window->isVisible()
                || watched.age.elapsed() < limitMs_)
                continue;
            watched.closed = true;
            ++closedByLimit;
            QWidget *window = watched.window;
            const auto *panel = dynamic_cast<CMyLog *>(window);
            ADD_FAILURE() << "a modal window (" << qPrintable(window->windowTitle()) << ", panel node "
                          << (panel ? panel->NodeID : -1) << ") was still open after " << limitMs_ << " ms";
            if (auto *open = dynamic_cast<CMyLog *>(window))
                open->EndDialog(platform::IDCANCEL);
            else if (auto *dialog = qobject_cast<QDialog *>(window))
                dialog->reject();
            else
                window->close();
        }
    }

    Answer answer_;
    int limitMs_;
    std::vector<Watched> watched_;
    QTimer timer_;
};

// The panel's control of that name; null when it has none.
inline QWidget *PanelControl(CMyLog &panel, const QString &name)
{
    for (const KeyValueItem &item : panel.Controls)
        if (item.Name == name)
            return item.Value.data();
    return nullptr;
}

// A click on the panel's button of that name, as the user makes it; false when the
// panel has no such button.
inline bool ClickButton(CMyLog &panel, const QString &name)
{
    auto *button = qobject_cast<QAbstractButton *>(PanelControl(panel, name));
    if (!button)
        return false;
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
    return true;
}

} // namespace vesk::test
