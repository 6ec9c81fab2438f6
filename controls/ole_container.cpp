/*
 * Runs the attachment control: its value joins a shown file name and the server's stored name, and
 * paintEvent draws the file name inside a one-pixel box. A right press builds the pop-up menu,
 * whose commands go through OnMenuCommand. Inserting or scanning hands a file to uploads_, and
 * OnOwnReply takes the new names from the server's answer only for the upload chosen last. Setting
 * a value supersedes any upload still on its way, so a reply meant for an older value is dropped.
 * Downloading asks for a save path and requests the stored file; its reply only reports success or
 * refusal.
 */
#include "controls/ole_container.h"

#include "controls/command_menu.h"
#include "controls/control_file_transfer.h"
#include "data/data_dialog.h"
#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"

#include "core/get_data.h"
#include "core/reply_status.h"
#include "core/file_value.h"
#include "platform/file_dialog.h"
#include "platform/message_box.h"

#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

COleContainer::COleContainer(QWidget *parent) : QFrame(parent), RuntimeControl(this, CONTROL_ATTACHMENT)
{
    // The frame is the visible box; the name is drawn inside contentsRect, so the line width sets
    // its inset.
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
}

COleContainer::~COleContainer() = default;

void COleContainer::ReadDesign(const CDlgFile &record)
{
    // Only the name is read from the design; the Qt object name is set to the same text.
    SetControlName(DesignS(record, 0));
    setObjectName(ControlName());
}

void COleContainer::OnCreated()
{
    ApplyFont(Font);
}

QString COleContainer::GetValue() const
{
    return JoinFileValue(fileName_, storedName_);
}

void COleContainer::SetValue(const QString &value)
{
    // Superseded first, so the reply of an upload chosen on the previous value cannot overwrite
    // the names set here.
    uploads_.Supersede();
    const FileValueParts parts = SplitFileValue(value);
    fileName_ = parts.FileName;
    storedName_ = parts.StoredName;
    Repaint();
}

void COleContainer::Repaint()
{
    update();
}

LRESULT COleContainer::OnDataChange(int code, ControlCommandRecord &record)
{
    // Returns 1 for the codes handled here; an unknown code returns 0.
    switch (code) {
    case CMD_SET_VALUE:
        SetValue(record.value);
        return 1;
    case CMD_GET_VALUE:
        record.value = GetValue();
        return 1;
    // Accepted with nothing done.
    case CMD_ATTACHMENT_34:
        return 1;
    case CMD_SHOW_PICTURE_FILE:
        // record.part is the local file and record.value the name to show, in the order OnInsert
        // passes them; this code returns 0.
        uploads_.Start(hwnd(), record.part, record.value);
        return 0;
    case CMD_SET_READ_ONLY:
        // Read-only is one-way: no code here clears it.
        readOnly_ = true;
        return 1;
    default:
        return 0;
    }
}

void COleContainer::OnOwnReply(int kind, const CGetData &reply)
{
    if (ControlUploads::IsUploadReply(kind)) {
        // Only the file chosen last, on the value it was chosen on.
        QString ownFile;
        // Take reports whether this reply belongs to the latest upload and hands back the local
        // file it owns, if any; a superseded reply still has that file removed below.
        const bool latest = uploads_.Take(kind, &ownFile);
        if (latest && reply.Status != ReplyStatus::Succeeded) {
            ShowTitledNotice(this, UploadRefusalText(reply));
        } else if (latest) {
            // The server answers with the shown name in ResultXml and the stored name in NewKey.
            fileName_ = reply.ResultXml;
            storedName_ = reply.NewKey;
            Repaint();
        }
        // A scanned page's JPEG has served once the server answered.
        if (!ownFile.isEmpty())
            QFile::remove(ownFile);
        return;
    }
    // Any other reply kind is ignored; for a download, success shows a notice naming reply.NewKey,
    // an expired token shows nothing, and any other failure shows the refusal text.
    if (kind != kDownloadReply)
        return;
    // Saved only when the whole file is: a disk that could not take it says so.
    if (reply.Status == ReplyStatus::Succeeded)
        platform::messageBox(this, QString::asprintf("文件已经保存在'%ls'", qUtf16Printable(reply.NewKey)), ApplicationTitle());
    else if (reply.Status != ReplyStatus::TokenExpired)
        ShowTitledNotice(this, DownloadRefusalText(reply));
}

void COleContainer::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(palette().color(QPalette::WindowText));
    const QRect box = contentsRect();
    // One centred line when the name fits, else centred lines broken at words.
    const int width = painter.fontMetrics().horizontalAdvance(fileName_);
    // With a contents width of 100 and a name 80 wide, the name is drawn once in the middle; at
    // 140 wide it wraps at word breaks from the top, each line centred.
    const int flags = width <= box.width() ? int(Qt::AlignCenter | Qt::TextSingleLine)
                                           : int(Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap);
    painter.drawText(box, flags, fileName_);
}

std::unique_ptr<QMenu> COleContainer::PopupMenu()
{
    // A read-only attachment is still downloaded.
    const std::initializer_list<int> changes = {ID_INSERT, ID_DELETE, ID_USE_SCANNER};
    return BuildCommandMenu(this, QString(),
                            {{ID_INSERT, u"插入"}, {ID_DELETE, u"删除"}, {ID_DOWNLOAD, u"下载"}, {ID_USE_SCANNER, u"使用扫描仪"}},
                            [this](int id) { OnMenuCommand(id); }, readOnly_ ? changes : std::initializer_list<int>{});
}

void COleContainer::OnMenuCommand(int id)
{
    // Read-only lets only download through, whatever the menu showed.
    if (readOnly_ && id != ID_DOWNLOAD)
        return;
    switch (id) {
    case ID_INSERT:
        OnInsert();
        break;
    case ID_DELETE:
        // Deleting sets an empty value, which also supersedes an upload on its way; nothing is
        // sent to the server here.
        SetValue(QString());
        break;
    case ID_DOWNLOAD:
        OnDownload();
        break;
    case ID_USE_SCANNER:
        // The scan ends in ScanComplete, which hands the scanned page to uploads_ like an inserted
        // file.
        OnUseScanner(this, scanner_, [this](CImgScan &scan) { ScanComplete(scan); });
        break;
    default:
        break;
    }
}

void COleContainer::OnInsert()
{
    const QString path = ChooseLocalFile(this, QStringLiteral("All Files (*.*)|*.*||"));
    // A cancelled dialog gives an empty path and nothing starts; the name shown is the file's own
    // name without its folder.
    if (!path.isEmpty())
        uploads_.Start(hwnd(), path, QFileInfo(path).fileName());
}

void COleContainer::OnDownload()
{
    // Nothing is offered while no file name is shown; the save dialog suggests the shown name, and
    // the stored file is fetched into the chosen path, answered in OnOwnReply.
    if (fileName_.isEmpty())
        return;
    platform::FileDialogRequest request;
    request.save = true;
    request.filter = QStringLiteral("All Files (*.*)|*.*||");
    request.initialName = fileName_;
    const QString path = platform::chooseFile(request);
    if (!path.isEmpty())
        DownloadControlFile(hwnd(), storedName_, path);
}

void COleContainer::ScanComplete(CImgScan &scan)
{
    UploadScannedPage(uploads_, hwnd(), scan);
}

void COleContainer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        std::unique_ptr<QMenu> menu = PopupMenu();
        // exec blocks until a command is chosen or the menu closes, before the base class sees the
        // press; the menu is destroyed when this block ends.
        menu->exec(event->globalPosition().toPoint());
    }
    QFrame::mousePressEvent(event);
}
