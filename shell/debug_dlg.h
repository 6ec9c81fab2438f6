#pragma once

#include <QDialog>
#include <QString>

#include <functional>

class CADOConnection;
class QPlainTextEdit;

// The debug window (dialog 319, "程序调试"): collects the diagnostic texts that the
// program sends to the main frame while it is shown, empties and saves them, and runs
// the definition check. Created hidden; closing it empties it and stops collecting.
class CDebugDlg : public QDialog {
public:
    enum {
        IDD = 319,
        IDC_CLEAR = 1001,
        IDC_SAVE = 1002,
        IDC_SYSTEM_CHECK = 1003,
        IDC_DEBUG_TEXT = 1010,
    };

    explicit CDebugDlg(QWidget *parent = nullptr);

    // Makes the window, hidden, as a window of its own owned by `parent`.
    bool Create(QWidget *parent);

    // The connection the definition check opens its texts on; none: the check says
    // the database is not connected.
    void SetMainConnection(CADOConnection *connection) { connection_ = connection; }

    // Appends "\r\n" and the text (any password in it masked) and shows it.
    void AppendMessage(const QString &text);
    QString DebugText() const { return text_; }

    void OnClear();
    // Asks for a file and saves the text to it.
    void OnSave();
    // Writes the text in the Chinese ANSI code page; a path without any "." gets
    // ".txt". False (after telling the user) when the file cannot be written.
    bool SaveTo(const QString &chosenPath);
    void OnSystemCheck();
    void OnClose();

    // Where OnSave gets its path; tests answer it. Returns the chooser before.
    using SaveFileChooser = std::function<QString(QWidget *parent)>;
    static SaveFileChooser SetSaveFileChooser(SaveFileChooser chooser);

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    void showText();

    QString text_;
    QPlainTextEdit *edit_ = nullptr;
    CADOConnection *connection_ = nullptr;
};
