#pragma once

#include "controls/control_uploads.h"
#include "controls/img_scan.h"
#include "controls/runtime_control.h"

#include "core/log_font.h"

#include <QFrame>

#include <memory>

class QMenu;

// The file attachment of a running panel (control kind 10): one file the server
// keeps, shown by its name. Its value is "file name:stored name". The pop-up
// menu inserts (uploads), deletes, downloads and scans a file.
class COleContainer : public QFrame, public RuntimeControl {
public:
    // Menu 221's commands.
    enum : int { ID_INSERT = 32912, ID_DELETE = 32913, ID_DOWNLOAD = 32914, ID_USE_SCANNER = 32934 };

    explicit COleContainer(QWidget *parent = nullptr);
    ~COleContainer() override;

    using RuntimeControl::CreateRuntimeWindow;

    // S0 (name).
    void ReadDesign(const CDlgFile &record) override;

    QString Value() const override { return GetValue(); }
    void SetValue(const QString &value) override;
    QString GetValue() const;

    void OnMenuCommand(int id);
    std::unique_ptr<QMenu> PopupMenu();

    const QString &FileName() const { return fileName_; }
    const QString &StoredName() const { return storedName_; }

    CLogFont Font;

protected:
    void OnCreated() override;
    LRESULT OnDataChange(int code, ControlCommandRecord &record) override;
    void OnOwnReply(int kind, const CGetData &reply) override;
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void OnInsert();
    void OnDownload();
    void ScanComplete(CImgScan &scan);
    void Repaint();

    std::unique_ptr<CImgScan> scanner_;
    QString fileName_;
    QString storedName_;
    // The inserted or scanned files on their way to the server: only the one
    // chosen last is taken, while the control shows the value it was chosen on.
    ControlUploads uploads_{this};
    bool readOnly_ = false; // code 46: the menu only downloads
};
