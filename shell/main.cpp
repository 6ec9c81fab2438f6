#include "platform/message_target.h"
#include "platform/registered_message.h"
#include "platform/remote_message.h"

#include <QApplication>
#include <QMainWindow>
#include <QScreen>

namespace {

const UINT WM_DEVELOPSIGN = platform::RegisterWindowMessage(QStringLiteral("WM_DEVELOPSIGN"));

class MainWindow : public QMainWindow, public platform::MessageTarget {
public:
    MainWindow()
        : platform::MessageTarget(this)
    {
    }

    LRESULT OnMessage(UINT msg, WPARAM, LPARAM lParam) override
    {
        // Ends the program without asking: exit(), unlike quit(), closes no window first.
        if (msg == WM_DEVELOPSIGN && lParam == 0)
            QCoreApplication::exit(0);
        return 0;
    }
};

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    MainWindow window;
    window.setWindowTitle(QStringLiteral("vesk"));
    // Maximising is the window manager's job; without one (Xvfb) the window still fills the screen.
    window.setGeometry(window.screen()->availableGeometry());
    window.showMaximized();
    platform::RemoteMessageServer remote(window.hwnd(), {QStringLiteral("WM_DEVELOPSIGN")});
    if (!remote.listen())
        qWarning("vesk: no WM_DEVELOPSIGN from other programs: %s", qPrintable(remote.errorString()));
    return app.exec();
}
