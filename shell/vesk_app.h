#pragma once

#include <QApplication>

#include <memory>

class CMainFrame;
class CVeskDoc;

namespace platform {
class RemoteMessageServer;
}

// The frame's first update, then its caption and its showing, maximised. The frame
// takes the screen's working area before the first update, so that the login
// centres on the screen; when the first update ends the program (a cancelled
// login) the frame is never shown and the result is false.
bool ShowMainFrame(CMainFrame &frame);

// The program's icon, "Res\MainIcon.ico" of the program folder, becomes the icon of
// every window that sets none of its own (dialogs, message boxes).
void InstallProgramIcon();

// The application: reads the start-up settings, prepares sockets, fonts and the
// script engine, creates document, main frame and main view, and shows the frame
// maximised. The program ends when the frame closes.
class CVeskApp : public QApplication {
public:
    CVeskApp(int &argc, char **argv);
    ~CVeskApp() override;

    // The start-up sequence; false ends the program.
    bool InitInstance();
    // Destroys the frame (its shutdown) and the rest; returns the exit code.
    int ExitInstance(int exitCode);

    CMainFrame *MainFrame() const { return frame_.get(); }

private:
    std::unique_ptr<CVeskDoc> document_;
    std::unique_ptr<CMainFrame> frame_;
    std::unique_ptr<platform::RemoteMessageServer> remote_;
};
