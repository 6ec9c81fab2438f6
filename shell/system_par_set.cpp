/*
 * Edits the BaseSet settings in a dialog. The constructor lays out edits and two combo boxes by
 * control id. OnInitDialog fills them from the settings file through the key tables. OnOK checks
 * the port, stores the main caption in the database's System table, then writes every key in one
 * call. The dialog closes only when both writes succeed, and DoModal maps the result to IDOK or
 * IDCANCEL.
 */
#include "shell/system_par_set.h"

#include "shell/shell_requests.h"

#include "core/combo_select.h"
#include "core/number_text.h"
#include "core/server_addresses.h"
#include "core/settings_file.h"
#include "platform/dialog_layout.h"
#include "platform/message_box.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

namespace {

// The same section holds the GetNews switch that the status bar's news line reads.
const QString kSection = QStringLiteral("BaseSet");

// An edit and the key it shows, in the order the dialog reads them; the two
// combo boxes stand between the servers and the login window's positions.
struct EditKey {
    const char *key;
    int id;
};

// OnInitDialog and OnOK walk this table and LoginKeys in order, with the combo boxes handled
// between them. Each id listed here must also be created in the constructor.
const EditKey SystemKeys[] = {
    {"MainWndCaption", CSystemParSet::IDC_MAIN_CAPTION}, {"CopyRight", CSystemParSet::IDC_COPYRIGHT},
    {"CompanyName", CSystemParSet::IDC_COMPANY},         {"NetAddress", CSystemParSet::IDC_NET_ADDRESS},
    {"Tel", CSystemParSet::IDC_TEL},                     {"Email", CSystemParSet::IDC_EMAIL},
    {"BallonCaption", CSystemParSet::IDC_BALLOON_CAPTION}, {"StatusCompanyTip", CSystemParSet::IDC_STATUS_TIP},
    {"SoftPrecision", CSystemParSet::IDC_PRECISION},     {"Server", CSystemParSet::IDC_SERVER},
    {"SecondServer", CSystemParSet::IDC_SECOND_SERVER},  {"Port", CSystemParSet::IDC_PORT},
};

const EditKey LoginKeys[] = {
    {"UserLeft", CSystemParSet::IDC_USER_LEFT},     {"UserTop", CSystemParSet::IDC_USER_TOP},
    {"PassLeft", CSystemParSet::IDC_PASS_LEFT},     {"PassTop", CSystemParSet::IDC_PASS_TOP},
    {"SubmitLeft", CSystemParSet::IDC_SUBMIT_LEFT}, {"SubmitTop", CSystemParSet::IDC_SUBMIT_TOP},
    {"ExitLeft", CSystemParSet::IDC_EXIT_LEFT},     {"ExitTop", CSystemParSet::IDC_EXIT_TOP},
    {"Splash", CSystemParSet::IDC_SPLASH},          {"CaptionX", CSystemParSet::IDC_CAPTION_X},
    {"CaptionY", CSystemParSet::IDC_CAPTION_Y},     {"CompanyNameX", CSystemParSet::IDC_COMPANY_X},
    {"CompanyNameY", CSystemParSet::IDC_COMPANY_Y}, {"SoftVersionX", CSystemParSet::IDC_VERSION_X},
    {"SoftVersionY", CSystemParSet::IDC_VERSION_Y},
};

// Looks the edit up by its control id among the dialog's children.
QLineEdit *edit(const QWidget *dialog, int id)
{
    return platform::controlById<QLineEdit>(dialog, id);
}

QString read(const char *key)
{
    return ReadIniString(kSection, QString::fromLatin1(key));
}

// Only collects the pair; nothing reaches the file until WriteIniStrings gets the whole list.
void write(QList<QPair<QString, QString>> &keys, const char *key, const QString &value)
{
    keys.append({QString::fromLatin1(key), value});
}

} // namespace

CSystemParSet::CSystemParSet(QWidget *parent)
    : DataDialog(parent)
{
    setWindowTitle(QStringLiteral("系统参数设置"));
    // The client area is 340 by 286. The OK and Cancel row at 267 sits below both group boxes, the
    // lower of which ends at 262.
    platform::setDialogClientSize(this, 340, 286);
    using platform::createDialogControl;
    createDialogControl<QGroupBox>(this, 0, QRect(7, 5, 326, 151), QStringLiteral("系统设置"));
    createDialogControl<QGroupBox>(this, 0, QRect(7, 160, 326, 102), QStringLiteral("闪屏设置"));

    // Two columns of label and edit; a wide edit takes the whole row.
    const auto field = [&](int row, int column, const QString &label, int id, bool wide = false) {
        // Rows are 17 units apart, starting at 17, and the right column starts at 172. Example:
        // row 4, wide, puts its label at (14, 87) and a 266-wide edit at (60, 85).
        const int top = 17 + row * 17;
        const int left = column == 0 ? 14 : 172;
        AddStatic(label, QRect(left, top + 2, 44, 10));
        createDialogControl<QLineEdit>(this, id, QRect(left + 46, top, wide ? 266 : 108, 13));
    };
    const auto combo = [&](int row, const QString &label, int id, const QStringList &items) {
        const int top = 17 + row * 17;
        AddStatic(label, QRect(172, top + 2, 44, 10));
        auto *box = createDialogControl<QComboBox>(this, id, QRect(218, top, 108, 60));
        box->addItems(items);
        // No entry is selected until OnInitDialog picks one.
        box->setCurrentIndex(-1);
        // The height passed in the rectangle is replaced by the box's preferred height.
        box->setFixedHeight(box->sizeHint().height());
        return box;
    };
    field(0, 0, QStringLiteral("系统标题:"), IDC_MAIN_CAPTION, true);
    field(1, 0, QStringLiteral("版权标题:"), IDC_COPYRIGHT);
    field(1, 1, QStringLiteral("公司名称:"), IDC_COMPANY);
    field(2, 0, QStringLiteral("网址:"), IDC_NET_ADDRESS);
    field(2, 1, QStringLiteral("电话"), IDC_TEL);
    field(3, 0, QStringLiteral("邮箱:"), IDC_EMAIL);
    field(3, 1, QStringLiteral("气球标题:"), IDC_BALLOON_CAPTION);
    field(4, 0, QStringLiteral("状态栏:"), IDC_STATUS_TIP, true);
    field(5, 0, QStringLiteral("计算精度:"), IDC_PRECISION);
    m_AutoBackUp = combo(5, QStringLiteral("自动备份:"), IDC_AUTO_BACKUP, {QStringLiteral("否"), QStringLiteral("是")});
    field(6, 0, QStringLiteral("首选IP:"), IDC_SERVER);
    field(6, 1, QStringLiteral("备用IP:"), IDC_SECOND_SERVER);
    field(7, 0, QStringLiteral("连接端口:"), IDC_PORT);
    m_NetSign = combo(7, QStringLiteral("本机类型:"), IDC_NET_SIGN,
                      {QStringLiteral("单机版客户端"), QStringLiteral("网络版客户端")});

    AddStatic(QStringLiteral("闪屏图片:"), QRect(14, 174, 44, 10));
    createDialogControl<QLineEdit>(this, IDC_SPLASH, QRect(60, 172, 266, 13));
    // Four pairs of position a row.
    const struct {
        const char *label;
        int id;
    } positions[] = {
        {"用户X:", IDC_USER_LEFT},   {"用户Y:", IDC_USER_TOP},    {"密码X:", IDC_PASS_LEFT},   {"密码Y:", IDC_PASS_TOP},
        {"确定X:", IDC_SUBMIT_LEFT}, {"确定Y:", IDC_SUBMIT_TOP},  {"退出X:", IDC_EXIT_LEFT},   {"退出Y:", IDC_EXIT_TOP},
        {"标题X:", IDC_CAPTION_X},   {"标题Y:", IDC_CAPTION_Y},   {"公司X:", IDC_COMPANY_X},   {"公司Y:", IDC_COMPANY_Y},
        {"版本X:", IDC_VERSION_X},   {"版本Y:", IDC_VERSION_Y},
    };
    for (int i = 0; i < int(std::size(positions)); ++i) {
        // There are four entries per row: entry i sits in row i / 4 and column i % 4. So entry 5
        // has its label at (93, 210) and its edit at (125, 208), and the 14 entries fill three
        // rows and half a fourth.
        const int top = 191 + (i / 4) * 17;
        const int left = 14 + (i % 4) * 79;
        AddStatic(QString::fromUtf8(positions[i].label), QRect(left, top + 2, 30, 10));
        createDialogControl<QLineEdit>(this, positions[i].id, QRect(left + 32, top, 40, 13));
    }

    // The OK button is the default, so Enter runs OnOK.
    AddButton(IDC_OK, QStringLiteral("确定"), QRect(229, 267, 50, 14), &CSystemParSet::OnOK)->setDefault(true);
    AddButton(IDC_CANCEL, QStringLiteral("取消"), QRect(283, 267, 50, 14), &QDialog::reject);
}

int CSystemParSet::DoModal()
{
    return exec() == QDialog::Accepted ? platform::IDOK : platform::IDCANCEL;
}

bool CSystemParSet::OnInitDialog()
{
    for (const EditKey &key : SystemKeys)
        edit(this, key.id)->setText(read(key.key));
    // The backup setting picks the entry of its whole text, and a setting that is
    // neither entry is kept until one is chosen; the mode is the entry's index, and
    // a text that is no number reads as 0.
    SelectStoredText(m_AutoBackUp, read("AutoBackUp"));
    std::int64_t mode = 0;
    if (!LeadingInteger(read("NetSign"), &mode))
        mode = 0;
    // An index outside the list, such as 5 or -2, leaves no entry selected.
    m_NetSign->setCurrentIndex(mode >= 0 && mode < m_NetSign->count() ? int(mode) : -1);
    for (const EditKey &key : LoginKeys)
        edit(this, key.id)->setText(read(key.key));
    return true;
}

void CSystemParSet::OnOK()
{
    // A port no server can listen on would reach another one's; a stand-alone
    // client may have none.
    const QString portText = edit(this, IDC_PORT)->text();
    int port = 0;
    // A blank port, or one of spaces only, passes; any other text must satisfy ServerPortOfText. A
    // refusal puts the focus back on the port edit without closing.
    if (!portText.trimmed().isEmpty() && !ServerPortOfText(portText, &port)) {
        platform::messageBox(this, QStringLiteral("连接端口必须是1到65535之间的整数"), QStringLiteral("提示"),
                             platform::MB_OK);
        edit(this, IDC_PORT)->setFocus();
        return;
    }
    // The database first: nothing reaches the file unless the caption is stored there.
    const QString caption = edit(this, IDC_MAIN_CAPTION)->text();
    // A failed database update returns before any setting is collected.
    if (!WriteCaptionToDatabase(caption)) {
        platform::messageBox(this, QStringLiteral("更新服务器数据失败"), QStringLiteral("警告"), platform::MB_OK);
        return;
    }
    QList<QPair<QString, QString>> keys;
    for (const EditKey &key : SystemKeys)
        write(keys, key.key, edit(this, key.id)->text());
    write(keys, "AutoBackUp", StoredComboText(m_AutoBackUp));
    // With no entry selected, currentIndex() is -1, and that is what gets stored.
    write(keys, "NetSign", QString::number(m_NetSign->currentIndex()));
    for (const EditKey &key : LoginKeys)
        write(keys, key.key, edit(this, key.id)->text());
    // Settings the file could not take are not closed over as kept: the dialog
    // stays, and "确定" writes them again.
    if (!WriteIniStrings(kSection, keys)) {
        // SettingsNotWrittenText gives the warning; the values stay in the edits for another try.
        platform::messageBox(this, SettingsNotWrittenText(), QStringLiteral("警告"), platform::MB_OK);
        return;
    }
    // This is reached only after both stores succeed; DoModal then returns IDOK.
    accept();
}

// Sets MainWndCaption on every row of System, one update per AutoID. An empty table gives true
// with nothing written. The first failed query, key read or update gives false and stops the loop.
bool WriteCaptionToDatabase(const QString &caption)
{
    QList<ResultRow> rows;
    if (!QueryRows(QStringLiteral("select AutoID from System"), &rows))
        return false;
    for (const ResultRow &row : rows) {
        qint64 key = 0;
        if (!ReadRowKey(row, QStringLiteral("AUTOID"), &key))
            return false;
        if (!UpdateRowByKey(QStringLiteral("System"), QStringLiteral("AutoID"), key,
                            {{QStringLiteral("MainWndCaption"), caption}}))
            return false;
    }
    return true;
}
