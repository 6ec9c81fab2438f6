#pragma once

#include <QApplication>
#include <QList>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace vesk::test {

// Acts once on each modal dialog of the class that runs while it lives.
template <class Dialog>
class ModalDialogs {
public:
    explicit ModalDialogs(std::function<void(Dialog &)> act) : act_(std::move(act))
    {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto *dialog = dynamic_cast<Dialog *>(QApplication::activeModalWidget());
            if (!dialog || seen_.contains(dialog))
                return;
            seen_.append(dialog);
            ++count;
            act_(*dialog);
        });
        timer_.start(5);
    }
    int count = 0;

private:
    std::function<void(Dialog &)> act_;
    QList<QPointer<Dialog>> seen_;
    QTimer timer_;
};

} // namespace vesk::test
