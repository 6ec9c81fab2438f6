#pragma once

#include "data/data_dialog.h"
#include "data/pic_ex.h"

// Tells that no database engine is installed and offers its download: a click on
// the picture opens the installer's address and closes the dialog with OK.
class CDownLoadSQL : public DataDialog {
    Q_OBJECT
public:
    enum { IDD = 382, IDC_DOWNLOAD = 1084 };

    explicit CDownLoadSQL(QWidget *parent = nullptr);

    void OnDownload();

    const CPicEx &Picture() const { return picture_; }

    // Where the engine's installer is downloaded from.
    static QString DownloadAddress();

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    CPicEx picture_;
};
