#pragma once

#include "controls/control_uploads.h"
#include "controls/img_scan.h"
#include "controls/runtime_control.h"

#include "data/picture.h"

#include <QFrame>
#include <QStringList>

#include <memory>

class QMenu;

// The picture of a running panel (control kind 9): a picture the server keeps as
// a stored file. Its value is "file name:stored name"; set value (22) fetches the
// file into "Temporary" and shows it. The pop-up menu inserts (uploads), deletes,
// zooms, saves as a bitmap and scans a picture.
class CPictureCh : public QFrame, public RuntimeControl {
public:
    // Menu 217's commands.
    enum : int {
        ID_INSERT_PICTURE = 32902,
        ID_DELETE_PICTURE = 32904,
        ID_ZOOM_IN = 33266,
        ID_ZOOM_OUT = 33267,
        ID_SAVE_PICTURE = 32882,
        ID_USE_SCANNER = 32935,
    };

    explicit CPictureCh(QWidget *parent = nullptr);
    ~CPictureCh() override;

    using RuntimeControl::CreateRuntimeWindow;

    // S0 (name) and E1 (keep aspect).
    void ReadDesign(const CDlgFile &record) override;

    QString Value() const override { return GetValue(); }
    void SetValue(const QString &value) override { DownloadPicture(value); }
    QString GetValue() const;

    // Shows the picture a value names: the stored file fetched into "Temporary"
    // (request command 51). A value without a stored name fetches nothing; an
    // empty value clears the picture and its names. Uploads on their way are
    // superseded.
    void DownloadPicture(const QString &value);
    // Sends a local picture file to the server (request command 50); the control
    // takes the answer while it still shows the value the file was chosen on.
    void UploadPicture(const QString &localPath, const QString &fileName);

    // The menu's commands, as choosing them runs them.
    void OnMenuCommand(int id);
    // The pop-up menu as a right press shows it.
    std::unique_ptr<QMenu> PopupMenu();

    const CPicture &Picture() const { return picture_; }
    const QString &FileName() const { return fileName_; }
    const QString &StoredName() const { return storedName_; }
    int Zoom() const { return zoom_; }

    int KeepAspect = 1;

protected:
    LRESULT OnDataChange(int code, ControlCommandRecord &record) override;
    void OnOwnReply(int kind, const CGetData &reply) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void OnInsert();
    void OnDelete();
    void OnZoomIn();
    void OnZoomOut();
    void OnSaveAs();
    void ScanComplete(CImgScan &scan);
    // Shows the local file; the picture is released first.
    void ShowFile(const QString &path);
    // The rectangle the picture is fitted into: the client area widened by the zoom.
    QRect PictureBox() const;

    std::unique_ptr<CImgScan> scanner_;
    CPicture picture_;
    int zoom_ = 0;
    QPoint dragStart_;
    bool dragging_ = false;
    QString fileName_;
    QString storedName_;
    // The local files of the downloads on their way, each its own;
    // only these are read and removed.
    QStringList pendingDownloads_;
    // The local file of the shown value's download; empty when it has none.
    QString latestDownload_;
    // The inserted or scanned files on their way to the server.
    ControlUploads uploads_{this};
    bool readOnly_ = false; // code 46: no inserting, deleting or scanning
};
