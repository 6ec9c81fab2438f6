/*
 * Shows a notice with two static texts and a clickable picture. The constructor lays out the
 * controls and filters the picture label's events. OnInitDialog loads the picture into the label,
 * and a left-button release on the label calls OnDownload, which opens the download address and
 * accepts the dialog.
 */
#include "data/download_sql_dialog.h"

#include "platform/dialog_layout.h"
#include "platform/shell_open.h"

#include <QEvent>
#include <QLabel>
#include <QMouseEvent>

CDownLoadSQL::CDownLoadSQL(QWidget *parent)
    : DataDialog(parent)
{
    setWindowTitle(QStringLiteral("提示"));
    platform::setDialogClientSize(this, 240, 116);
    AddStatic(QStringLiteral("程序发现你的电脑上未安装SQL引擎,如果你已经下载,请先安装Dorvex引擎,然后再启动本程序。"
                             "如果你未下载过,请点击下面链接下载并安装该引擎。"),
              QRect(10, 8, 220, 34));
    AddStatic(QStringLiteral("该SQL2000引擎可提供SQL数据库支持,是本软件运行的基本数据库软件。无任何病毒,请放心下载使用。"),
              QRect(10, 46, 220, 26));
    auto *link = platform::createDialogControl<QLabel>(this, IDC_DOWNLOAD, QRect(10, 78, 140, 30));
    link->setCursor(Qt::PointingHandCursor);
    // Without this filter the label's clicks never reach eventFilter, and the picture would do
    // nothing.
    link->installEventFilter(this);
}

bool CDownLoadSQL::OnInitDialog()
{
    auto *link = platform::controlById<QLabel>(this, IDC_DOWNLOAD);
    picture_.Attach(link);
    // The picture is reset and redrawn only when the resource loads; otherwise the label stays
    // blank.
    if (picture_.LoadFromResource(QStringLiteral("GIF"), 389)) {
        picture_.ResetDisplay();
        picture_.Redraw();
    }
    return true;
}

bool CDownLoadSQL::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease && watched == platform::controlById(this, IDC_DOWNLOAD)
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        OnDownload();
        // Returning true consumes the release, so the label gets no further handling of it.
        return true;
    }
    return DataDialog::eventFilter(watched, event);
}

QString CDownLoadSQL::DownloadAddress()
{
    return QStringLiteral("https://www.postgresql.org/download/linux/debian/");
}

void CDownLoadSQL::OnDownload()
{
    platform::shellOpen(DownloadAddress());
    accept();
}
