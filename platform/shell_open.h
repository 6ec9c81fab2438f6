#pragma once

#include <QString>
#include <QUrl>

#include <functional>

namespace platform {

// What the desktop is asked to open: a web or mail address, a document, or a program.
struct ShellOpenRequest {
    QString target;   // as the caller gave it
    QUrl url;         // the address or file opened with the desktop; empty for a program
    QString program;  // the program started; empty otherwise
};

// Opens a file or address as the desktop's "open" does: addresses ("http://...",
// "mailto:...", "www.x.com") and documents go to the desktop's handler; an executable
// file (an ELF binary or a "#!" script) is started on its own, in its folder, without
// waiting. Stored backslash paths are taken with '/'. True when the start succeeded.
bool shellOpen(const QString &target);

// How shellOpen would carry out a target, without doing it.
ShellOpenRequest shellOpenRequest(const QString &target);

// Replaces the desktop (tests): the handler receives each request and returns the result
// shellOpen gives. An empty handler restores the desktop. Returns the previous handler.
using ShellOpenHandler = std::function<bool(const ShellOpenRequest &)>;
ShellOpenHandler setShellOpenHandler(ShellOpenHandler handler);

} // namespace platform
