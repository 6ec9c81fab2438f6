/*
 * Runs the picture control: a value "file name:stored name" becomes a download of the stored file
 * into a temporary path, and OnOwnReply shows that file only when it is the latest one asked for,
 * then removes it. Inserting or scanning starts an upload through uploads_; a successful reply for
 * the latest upload sets both names and shows the local file the reply names. pendingDownloads_
 * and latestDownload_ together keep quick record changes from showing a stale picture, and uploads
 * and downloads each drop the other's claim. paintEvent fits the picture into the content box
 * widened by zoom_, which the menu and left-button drags change.
 */
#include "controls/picture_ch.h"

#include "controls/command_menu.h"
#include "controls/control_file_transfer.h"
#include "data/data_dialog.h"
#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"

#include "core/fit_rect.h"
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

namespace {

// Below this drawn width (window width and twice the zoom) the picture shrinks no more.
constexpr int kMinDrawnWidth = 70;

} // namespace

CPictureCh::CPictureCh(QWidget *parent) : QFrame(parent), RuntimeControl(this, CONTROL_PICTURE)
{
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setLineWidth(1);
}

CPictureCh::~CPictureCh() = default;

void CPictureCh::ReadDesign(const CDlgFile &record)
{
    SetControlName(DesignS(record, 0));
    setObjectName(ControlName());
    // Passed to FitRect as whether the picture keeps its aspect when fitted.
    KeepAspect = DesignE(record, 1);
}

QString CPictureCh::GetValue() const
{
    return JoinFileValue(fileName_, storedName_);
}

void CPictureCh::DownloadPicture(const QString &value)
{
    // Superseded first: an upload chosen on the previous value must not land on this one.
    uploads_.Supersede();
    picture_.FreePictureData();
    const FileValueParts parts = SplitFileValue(value);
    fileName_ = parts.FileName;
    storedName_ = parts.StoredName;
    // Cleared before any new request, so a download still on its way no longer matches and is only
    // removed when it arrives.
    latestDownload_.clear();
    update();
    // A value without a stored name stops here, with the picture already freed and the names
    // already set.
    if (storedName_.isEmpty())
        return;
    // A file of its own under "Temporary", removed again once shown: another
    // picture of the same file name downloads into another file.
    const QString local = TemporaryDownloadPath(fileName_, storedName_);
    // Nothing is fetched when TemporaryDownloadPath gives no path.
    if (local.isEmpty())
        return;
    latestDownload_ = local;
    // Every requested path is kept, so its reply is still recognised after a later value has
    // replaced latestDownload_.
    pendingDownloads_.append(latestDownload_);
    DownloadControlFile(hwnd(), storedName_, latestDownload_);
}

void CPictureCh::UploadPicture(const QString &localPath, const QString &fileName)
{
    // The file chosen is the picture from now on: a stored one still on its way
    // is not drawn over it.
    latestDownload_.clear();
    // The upload's reply names the local file to show in Text2, read in OnOwnReply.
    uploads_.Start(hwnd(), localPath, fileName);
}

LRESULT CPictureCh::OnDataChange(int code, ControlCommandRecord &record)
{
    switch (code) {
    // Accepted with nothing done.
    case CMD_RELOAD:
        return 1;
    case CMD_SET_VALUE:
        // An empty value (a new record, a record without a picture) clears it.
        DownloadPicture(record.value);
        return 1;
    case CMD_GET_VALUE:
        record.value = GetValue();
        return 1;
    case CMD_SHOW_PICTURE_FILE:
        // record.part is the local file and record.value its name, in the order OnInsert passes
        // them; this code returns 0, as unhandled codes do.
        UploadPicture(record.part, record.value);
        return 0;
    case CMD_SET_READ_ONLY:
        // Read-only is one-way: no code here clears it.
        readOnly_ = true;
        return 1;
    default:
        return 0;
    }
}

void CPictureCh::ShowFile(const QString &path)
{
    picture_.FreePictureData();
    // A missing path or a folder leaves the picture freed, so only the frame is painted.
    if (QFileInfo(path).isFile())
        picture_.LoadPictureFile(path);
    update();
}

void CPictureCh::OnOwnReply(int kind, const CGetData &reply)
{
    if (ControlUploads::IsUploadReply(kind)) {
        // Only the file chosen last, on the value it was chosen on.
        QString ownFile;
        // Take reports whether the reply is the latest upload's and hands back its own local file;
        // a superseded reply still has that file removed below.
        const bool latest = uploads_.Take(kind, &ownFile);
        if (latest && reply.Status != ReplyStatus::Succeeded) {
            ShowTitledNotice(this, UploadRefusalText(reply));
        } else if (latest) {
            fileName_ = reply.ResultXml;
            storedName_ = reply.NewKey;
            // Text2 names the local file just uploaded, shown without downloading it again.
            ShowFile(reply.Text2);
        }
        // A scanned page's JPEG has served once the server answered.
        if (!ownFile.isEmpty())
            QFile::remove(ownFile);
        return;
    }
    // A failed reply of any other kind is dropped here without a notice.
    if (reply.Status != ReplyStatus::Succeeded)
        return;
    if (kind == kDownloadReply) {
        // Only a file this control asked for is read and removed; several
        // downloads may be on their way when records follow each other quickly,
        // and only the latest value's picture is shown.
        const QString local = reply.NewKey;
        // A path this control never asked for is left alone; removeOne drops one entry of it.
        if (!pendingDownloads_.removeOne(local))
            return;
        // Values A then B set quickly: both paths are pending and B's is latest, so A's reply is
        // removed unseen while B's is shown, then removed.
        if (local == latestDownload_)
            ShowFile(local);
        QFile::remove(local);
    }
}

QRect CPictureCh::PictureBox() const
{
    // Zoom 10 on a 100×80 content box gives 120×100, reaching 10 past each edge; a negative zoom
    // shrinks the box.
    return contentsRect().adjusted(-zoom_, -zoom_, zoom_, zoom_);
}

void CPictureCh::paintEvent(QPaintEvent *event)
{
    if (picture_.HasPicture()) {
        QPainter painter(this);
        // Clipping to the content box keeps a zoomed picture off the frame, which the base class
        // draws afterwards.
        painter.setClipRect(contentsRect());
        picture_.UpdatePictureSize(this);
        const QRect target = FitRect(PictureBox(), KeepAspect != 0, picture_.m_Width, picture_.m_Height);
        picture_.RenderPicture(&painter, target);
    }
    QFrame::paintEvent(event);
}

std::unique_ptr<QMenu> CPictureCh::PopupMenu()
{
    // A picture made read-only is still looked at, zoomed and saved as a file.
    const std::initializer_list<int> changes = {ID_INSERT_PICTURE, ID_DELETE_PICTURE, ID_USE_SCANNER};
    return BuildCommandMenu(this, QStringLiteral("图像操作"),
                            {{ID_INSERT_PICTURE, u"插入图像"},
                             {ID_DELETE_PICTURE, u"删除图像"},
                             {ID_ZOOM_IN, u"放大图像"},
                             {ID_ZOOM_OUT, u"缩小图像"},
                             {ID_SAVE_PICTURE, u"另存图像"},
                             {ID_USE_SCANNER, u"使用扫描仪"}},
                            [this](int id) { OnMenuCommand(id); }, readOnly_ ? changes : std::initializer_list<int>{});
}

void CPictureCh::OnMenuCommand(int id)
{
    // The changing commands are refused here too while read-only; zoom and save stay open.
    if (readOnly_ && (id == ID_INSERT_PICTURE || id == ID_DELETE_PICTURE || id == ID_USE_SCANNER))
        return;
    switch (id) {
    case ID_INSERT_PICTURE:
        OnInsert();
        break;
    case ID_DELETE_PICTURE:
        OnDelete();
        break;
    case ID_ZOOM_IN:
        OnZoomIn();
        break;
    case ID_ZOOM_OUT:
        OnZoomOut();
        break;
    case ID_SAVE_PICTURE:
        OnSaveAs();
        break;
    case ID_USE_SCANNER:
        OnUseScanner(this, scanner_, [this](CImgScan &scan) { ScanComplete(scan); });
        break;
    default:
        break;
    }
}

void CPictureCh::OnInsert()
{
    const QString path =
        ChooseLocalFile(this, QStringLiteral("jpg Files (*.jpg)|*.jpg|BMP Files (*.bmp)|*.bmp|All Files (*.*)|*.*||"),
                        platform::pictureFolder());
    if (!path.isEmpty())
        UploadPicture(path, QFileInfo(path).fileName());
}

void CPictureCh::OnDelete()
{
    if (picture_.HasPicture()) {
        picture_.FreePictureData();
        if (parentWidget())
            parentWidget()->update();
    }
    // Clearing through DownloadPicture with an empty value also supersedes uploads and drops the
    // claim of any download on its way.
    DownloadPicture(QString());
}

void CPictureCh::OnZoomIn()
{
    // Each step widens the drawn box by 10 on every side; no upper limit is kept.
    zoom_ += 10;
    if (parentWidget())
        parentWidget()->update();
    update();
}

void CPictureCh::OnZoomOut()
{
    // A 50-wide window at zoom 10 gives 70, not below 70, so it steps to zoom 0; then 50 stops it.
    // The check comes before the step, so the last step may end up to 20 below the limit.
    if (width() + 2 * zoom_ < kMinDrawnWidth)
        return;
    zoom_ -= 10;
    if (parentWidget())
        parentWidget()->update();
    update();
}

void CPictureCh::OnSaveAs()
{
    if (!picture_.HasPicture()) {
        platform::messageBox(this, QStringLiteral("没有图片可以保存!"), ApplicationTitle());
        return;
    }
    platform::FileDialogRequest request;
    request.parent = this;
    request.save = true;
    request.filter = QStringLiteral("BMP Files (*.bmp)|*.bmp");
    request.initialName = fileName_;
    QString path = platform::chooseFile(request);
    if (path.isEmpty())
        return;
    // A name not ending in ".bmp" in any letter case gets it appended: "photo.jpg" becomes
    // "photo.jpg.bmp".
    if (path.right(4).toLower() != QLatin1String(".bmp"))
        path += QStringLiteral(".bmp");
    // SaveToFile's result chooses between the saved notice, which names the path, and the failure
    // notice.
    if (picture_.SaveToFile(path))
        platform::messageBox(this, QString::asprintf("图片已经保存到%ls", qUtf16Printable(path)), ApplicationTitle());
    else
        platform::messageBox(this, QStringLiteral("图片保存失败"), ApplicationTitle());
}

void CPictureCh::ScanComplete(CImgScan &scan)
{
    UploadScannedPage(uploads_, hwnd(), scan);
}

void CPictureCh::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        std::unique_ptr<QMenu> menu = PopupMenu();
        menu->exec(event->globalPosition().toPoint());
    } else if (event->button() == Qt::LeftButton) {
        // A left press starts a drag zoom measured from this point.
        dragging_ = true;
        dragStart_ = event->position().toPoint();
    }
    QFrame::mousePressEvent(event);
}

void CPictureCh::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        dragging_ = false;
    QFrame::mouseReleaseEvent(event);
}

void CPictureCh::mouseMoveEvent(QMouseEvent *event)
{
    if (dragging_) {
        const QPoint point = event->position().toPoint();
        // Leaving the rectangle shrunk by 5 on each side ends the drag, but this move still zooms
        // once.
        if (!rect().adjusted(5, 5, -5, -5).contains(point))
            dragging_ = false;
        // Compared with the press point, not the last move: every move left of it zooms in by 1,
        // and any other move zooms out by 1 while the drawn width stays at least 70 after the
        // step.
        if (point.x() < dragStart_.x()) {
            ++zoom_;
            update();
        } else if (width() + 2 * (zoom_ - 1) >= kMinDrawnWidth) {
            --zoom_;
            if (parentWidget())
                parentWidget()->update(geometry().adjusted(-zoom_ - 2, -zoom_ - 2, zoom_, zoom_));
            update();
        }
    }
    QFrame::mouseMoveEvent(event);
}
