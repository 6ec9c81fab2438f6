#pragma once

#include "data/data_dialog.h"

class QComboBox;

// The dialog of the settings in section "BaseSet" of "system.ini": captions
// and company texts, precision, servers, automatic backup, the client mode,
// and where the login window puts its controls and texts. It keeps no values of its own: the file fills the controls when it
// opens, and OK writes them back. The main window's caption is also the
// database's (table System): it is written there first, and the file is
// written only when the database took it.
class CSystemParSet : public DataDialog {
    Q_OBJECT
public:
    enum {
        IDD = 310,
        IDC_AUTO_BACKUP = 1002,
        IDC_NET_SIGN = 1003,
        IDC_MAIN_CAPTION = 1010,
        IDC_SPLASH = 1011,
        IDC_COPYRIGHT = 1012,
        IDC_USER_LEFT = 1013,
        IDC_COMPANY = 1014,
        IDC_USER_TOP = 1015,
        IDC_NET_ADDRESS = 1016,
        IDC_EMAIL = 1017,
        IDC_TEL = 1018,
        IDC_BALLOON_CAPTION = 1019,
        IDC_STATUS_TIP = 1020,
        IDC_PRECISION = 1022,
        IDC_SERVER = 1023,
        IDC_SECOND_SERVER = 1024,
        IDC_PORT = 1025,
        IDC_PASS_LEFT = 1026,
        IDC_PASS_TOP = 1027,
        IDC_SUBMIT_LEFT = 1028,
        IDC_SUBMIT_TOP = 1029,
        IDC_EXIT_LEFT = 1030,
        IDC_EXIT_TOP = 1031,
        IDC_CAPTION_X = 1032,
        IDC_CAPTION_Y = 1033,
        IDC_COMPANY_X = 1034,
        IDC_COMPANY_Y = 1035,
        IDC_VERSION_X = 1036,
        IDC_VERSION_Y = 1037,
    };

    explicit CSystemParSet(QWidget *parent = nullptr);

    // IDOK or IDCANCEL.
    int DoModal();

    void OnOK();

protected:
    bool OnInitDialog() override;

private:
    QComboBox *m_AutoBackUp;
    QComboBox *m_NetSign;
};

// Sets the main window's caption in every row of table System. The caption is
// bound as a value, so any text is stored as typed. True when it was stored.
bool WriteCaptionToDatabase(const QString &caption);
