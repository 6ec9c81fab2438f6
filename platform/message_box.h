#pragma once

#include "platform/window_types.h"

#include <QString>

#include <functional>

class QWidget;

namespace platform {

// Buttons, icons and default button of a box, combined with '|' as in Windows.
constexpr UINT MB_OK = 0x0;
constexpr UINT MB_OKCANCEL = 0x1;
constexpr UINT MB_ABORTRETRYIGNORE = 0x2;
constexpr UINT MB_YESNOCANCEL = 0x3;
constexpr UINT MB_YESNO = 0x4;
constexpr UINT MB_RETRYCANCEL = 0x5;
constexpr UINT MB_TYPEMASK = 0xF;
constexpr UINT MB_ICONERROR = 0x10;
constexpr UINT MB_ICONHAND = MB_ICONERROR;
constexpr UINT MB_ICONSTOP = MB_ICONERROR;
constexpr UINT MB_ICONQUESTION = 0x20;
constexpr UINT MB_ICONWARNING = 0x30;
constexpr UINT MB_ICONEXCLAMATION = MB_ICONWARNING;
constexpr UINT MB_ICONINFORMATION = 0x40;
constexpr UINT MB_ICONASTERISK = MB_ICONINFORMATION;
constexpr UINT MB_ICONMASK = 0xF0;
constexpr UINT MB_DEFBUTTON1 = 0x000;
constexpr UINT MB_DEFBUTTON2 = 0x100;
constexpr UINT MB_DEFBUTTON3 = 0x200;
constexpr UINT MB_DEFMASK = 0xF00;

// The answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// One box as it was asked for.
struct MessageBoxRequest {
    QWidget *parent = nullptr;
    QString text;
    QString caption;
    UINT type = MB_OK;

    UINT buttons() const { return type & MB_TYPEMASK; }
    UINT icon() const { return type & MB_ICONMASK; }
};

// Shows a modal box and returns the button chosen (IDOK, IDYES, ...). Called off the
// user-interface thread, the box runs on that thread while the caller waits. When a
// handler is installed it answers instead, on the caller's thread, and nothing is shown.
// A box without a caption of its own shows the program's title; every box is wide
// enough for its caption to show whole.
int messageBox(QWidget *parent, const QString &text, const QString &caption, UINT type = MB_OK);

// The program's title: what boxes without a caption show (the title the program's
// own texts call "the application's title"). "提示" until the program names one,
// never the executable's name.
QString programTitle();
void setProgramTitle(const QString &title);

// The answers a box of this type offers, in the order of its buttons.
QList<int> messageBoxAnswers(UINT type);

// The answer of the box's default button (what Enter gives).
int messageBoxDefaultAnswer(UINT type);

// Replaces every box by a call of the handler (tests); an empty handler brings the
// boxes back. Returns the handler that was installed before. See MessageBoxRecorder.
using MessageBoxHandler = std::function<int(const MessageBoxRequest &)>;
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler);

} // namespace platform
