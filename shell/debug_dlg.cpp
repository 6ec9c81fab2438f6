/*
 * A debug window that keeps its log in text_ and mirrors it into a plain text edit once Create has
 * built the controls. AppendMessage adds each message after passing it through
 * MaskConnectionPassword. The buttons clear the log, save it through a replaceable file chooser,
 * and start a check of stored definitions over connection_. Closing the window, by its close box
 * or by reject, clears the log, calls SetDebugFlag(0) and hides the window rather than ending it.
 */
#include "shell/debug_dlg.h"

#include "shell/definition_check.h"

#include "core/request_environment.h"
#include "data/ado_connection.h"
#include "data/data_dialog.h"
#include "platform/codepage.h"
#include "platform/control_id.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "platform/whole_file.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

CDebugDlg::SaveFileChooser &saveFileChooser()
{
    // A function-local static, made on first use. SetSaveFileChooser can swap it; the default asks
    // for a path to save, filtered to text files.
    static CDebugDlg::SaveFileChooser chooser = [](QWidget *parent) {
        platform::FileDialogRequest request;
        request.parent = parent;
        request.save = true;
        request.filter = QStringLiteral("Txt Files (*.txt)|*.txt|All Files (*.*)|*.*||");
        return platform::chooseFile(request);
    };
    return chooser;
}

} // namespace

CDebugDlg::CDebugDlg(QWidget *parent)
    : QDialog(parent)
{
}

CDebugDlg::SaveFileChooser CDebugDlg::SetSaveFileChooser(SaveFileChooser chooser)
{
    // The old chooser is handed back so the caller can restore it.
    SaveFileChooser previous = std::move(saveFileChooser());
    saveFileChooser() = std::move(chooser);
    return previous;
}

bool CDebugDlg::Create(QWidget *parent)
{
    // Messages appended before this call are kept in text_ and appear once the edit exists.
    setParent(parent, Qt::Dialog);
    setWindowTitle(QStringLiteral("程序调试"));
    auto *layout = new QVBoxLayout(this);
    edit_ = new QPlainTextEdit(this);
    platform::setControlId(edit_, IDC_DEBUG_TEXT);
    layout->addWidget(edit_);
    auto *buttons = new QHBoxLayout;
    const auto button = [&](int id, const QString &text, void (CDebugDlg::*handler)()) {
        auto *b = new QPushButton(text, this);
        platform::setControlId(b, id);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
    };
    button(IDC_CLEAR, QStringLiteral("清空数据"), &CDebugDlg::OnClear);
    button(IDC_SAVE, QStringLiteral("保存信息"), &CDebugDlg::OnSave);
    button(IDC_SYSTEM_CHECK, QStringLiteral("系统监测"), &CDebugDlg::OnSystemCheck);
    layout->addLayout(buttons);
    resize(520, 360);
    // The dialog stays hidden until it is shown explicitly.
    hide();
    return true;
}

void CDebugDlg::showText()
{
    // edit_ is null until Create runs; text_ is still updated.
    if (edit_)
        edit_->setPlainText(text_);
}

void CDebugDlg::AppendMessage(const QString &text)
{
    // Every message is preceded by CRLF, so the log begins with an empty line.
    text_ += QStringLiteral("\r\n") + MaskConnectionPassword(text);
    showText();
}

void CDebugDlg::OnClear()
{
    text_.clear();
    showText();
}

void CDebugDlg::OnSave()
{
    // An empty path means the choice was cancelled, and nothing is written.
    const QString path = saveFileChooser()(this);
    if (!path.isEmpty())
        SaveTo(path);
}

bool CDebugDlg::SaveTo(const QString &chosenPath)
{
    QString path = chosenPath;
    // Any dot in the path counts as an extension, including one in a folder name.
    if (!path.contains(QLatin1Char('.')))
        path += QStringLiteral(".txt");
    // Code page 936, or UTF-8 with a byte-order mark for a text with characters
    // it lacks: every character as it was shown, never a "?". Written whole or
    // not at all.
    if (!platform::writeWholeFile(path, platform::toCodePage936OrUtf8(text_))) {
        // Reported with the application's title, and the caller is told false.
        platform::messageBox(this, QStringLiteral("创建文件失败!"), ApplicationTitle(),
                             platform::MB_OK);
        return false;
    }
    return true;
}

void CDebugDlg::OnSystemCheck()
{
    const int answer = platform::messageBox(
        this, QStringLiteral("系统监测只监测当前系统连接的本地数据库,您确认要监测本地数据库吗?"),
        QStringLiteral("提示"), platform::MB_YESNO);
    // The check runs only on a "yes" answer.
    if (answer != platform::IDYES)
        return;
    // connection_ may be null or closed; either way, the user is asked to connect and nothing is
    // checked.
    if (!connection_ || !connection_->IsOpen()) {
        platform::messageBox(this, QStringLiteral("本地数据库未正确连接,请连接好本地数据库"), QStringLiteral("提示"),
                             platform::MB_OK);
        return;
    }
    CheckStoredDefinitions(this, *connection_);
}

void CDebugDlg::OnClose()
{
    text_.clear();
    showText();
    SetDebugFlag(0);
    hide();
}

void CDebugDlg::closeEvent(QCloseEvent *event)
{
    // The close event is refused so the window stays alive and is only hidden.
    event->ignore();
    OnClose();
}

void CDebugDlg::reject()
{
    // Escape comes here as well: the dialog is not finished, only cleared and hidden, just as a
    // close would do.
    OnClose();
}
