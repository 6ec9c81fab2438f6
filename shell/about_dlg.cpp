/*
 * Builds the about box's controls in the constructor, fills them from the version and the
 * "BaseSet" keys in OnInitDialog, and paints the program icon in paintEvent. OnInitDialog reaches
 * the labels through their ids and the link through link_, so it depends on the constructor having
 * made all five rows first. OnAppAbout shows the box modally through DoModal.
 */
#include "shell/about_dlg.h"

#include "shell/link_static.h"

#include "core/number_text.h"
#include "core/settings_file.h"
#include "platform/dialog_layout.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

namespace {

QString baseSet(const char *key)
{
    return ReadIniString(QStringLiteral("BaseSet"), QString::fromLatin1(key));
}

} // namespace

double ProgramVersion()
{
    return 7.3;
}

CAboutDlg::CAboutDlg(QWidget *parent)
    : DataDialog(parent)
{
    setWindowTitle(QStringLiteral("关于我们"));
    platform::setDialogClientSize(this, 235, 104);
    using platform::createDialogControl;
    const struct {
        const char *label;
        int id;
    } rows[] = {{"", IDC_VERSION},
                {"版权:", IDC_COPYRIGHT},
                {"公司:", IDC_COMPANY},
                {"网址:", IDC_NET_ADDRESS},
                {"电话:", IDC_TEL}};
    for (int i = 0; i < int(std::size(rows)); ++i) {
        // Rows are 14 units apart from 10 down, so the telephone row (index 4) sits at 66.
        const int top = 10 + i * 14;
        if (*rows[i].label)
            createDialogControl<QLabel>(this, 0, QRect(40, top, 24, 10), QString::fromUtf8(rows[i].label));
        // The version row has no caption, so its text starts at 40 with width 188 and ends at 228,
        // the same right edge as 66 + 162 on the captioned rows.
        const QRect place = *rows[i].label ? QRect(66, top, 162, 10) : QRect(40, top, 188, 10);
        // Only the address row becomes a CLinkStatic, and link_ is set only here, so
        // OnInitDialog's uses of link_ rely on that row being in the table.
        if (rows[i].id == IDC_NET_ADDRESS)
            link_ = createDialogControl<CLinkStatic>(this, rows[i].id, place);
        else
            createDialogControl<QLabel>(this, rows[i].id, place);
    }
    // OK accepts the dialog, which DoModal turns into IDOK.
    AddButton(IDC_OK, QStringLiteral("确定"), QRect(178, 83, 50, 14), &QDialog::accept)->setDefault(true);
}

int CAboutDlg::DoModal()
{
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

bool CAboutDlg::OnInitDialog()
{
    const auto setText = [this](int id, const QString &text) { platform::controlById<QLabel>(this, id)->setText(text); };
    setText(IDC_VERSION, QStringLiteral("版本:") + FormatNumber(1, ProgramVersion()));
    setText(IDC_COPYRIGHT, baseSet("CopyRight"));
    setText(IDC_COMPANY, baseSet("CompanyName"));
    setText(IDC_TEL, baseSet("Tel"));
    // The same address is both the shown text and the link's target.
    const QString address = baseSet("NetAddress");
    link_->SetText(address);
    link_->SetURL(address);
    link_->SetTooltipText(QStringLiteral("欢迎访问我们的网站"));
    // A missing or unreadable icon file leaves icon_ null, and paintEvent then draws nothing
    // extra.
    icon_ = QPixmap(platform::programPath(QStringLiteral("Res\\MainIcon.ico")));
    if (!icon_.isNull())
        icon_ = icon_.scaled(16, 16, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return true;
}

void CAboutDlg::paintEvent(QPaintEvent *event)
{
    // The base paints first so the icon lands on top, at x 20, left of the text column that starts
    // at 40.
    DataDialog::paintEvent(event);
    if (icon_.isNull())
        return;
    QPainter painter(this);
    painter.drawPixmap(20, 30, icon_);
}

void OnAppAbout(QWidget *parent)
{
    CAboutDlg about(parent);
    about.DoModal();
}
