#pragma once

#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

namespace platform {

// One open or save file dialog as the program asks for it. The filter is written
// the Windows way: pairs of a display text and its patterns, separated by '|' and
// ended by "||" ("jpg Files (*.jpg)|*.jpg|All Files (*.*)|*.*||"); a text
// without '|' is one display text whose patterns stand in its parentheses.
struct FileDialogRequest {
    QWidget *parent = nullptr;
    bool save = false;
    QString filter;
    QString defaultSuffix; // added to a name typed without one (save dialogs)
    QString initialName;
    QString initialFolder; // where the dialog starts; empty: where Qt's dialog starts
    bool overwritePrompt = true; // save dialogs ask before choosing an existing file
};

// Runs the dialog modally; the chosen file's path, empty when cancelled.
QString chooseFile(const FileDialogRequest &request);

// Where a choice of a picture or an icon starts: "Res" of the program folder,
// which holds the program's pictures.
QString pictureFolder();

// Every file dialog of the program lists its files as the program's locale shows
// them: a folder's type and the dates are the locale's, not the machine's.
void prepareFileDialog(QFileDialog &dialog);

// The filter in Qt's form: "text (patterns)" entries separated by ";;".
QString qtFileFilter(const QString &windowsFilter);

// Replaces the dialogs (tests): the handler answers every request with a path (or
// empty for cancel) and nothing is shown. An empty handler brings the dialogs back.
// Returns the previous handler.
using FileDialogHandler = std::function<QString(const FileDialogRequest &)>;
FileDialogHandler setFileDialogHandler(FileDialogHandler handler);

} // namespace platform
