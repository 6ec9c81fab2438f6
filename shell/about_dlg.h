#pragma once

#include "data/data_dialog.h"

#include <QPixmap>

class CLinkStatic;

// "关于我们": the program's version and the installation's own texts from
// "system.ini" (rights notice, company, web address as a link, telephone).
class CAboutDlg : public DataDialog {
    Q_OBJECT
public:
    enum {
        IDD = 100,
        IDC_VERSION = 1046,
        IDC_COPYRIGHT = 1047,
        IDC_COMPANY = 1048,
        IDC_NET_ADDRESS = 1049,
        IDC_TEL = 1050,
    };

    explicit CAboutDlg(QWidget *parent = nullptr);

    int DoModal();
    CLinkStatic *Link() const { return link_; }

protected:
    bool OnInitDialog() override;
    void paintEvent(QPaintEvent *event) override;

private:
    CLinkStatic *link_;
    QPixmap icon_;
};

// The program's version as the about box shows it.
double ProgramVersion();

// The application's about command: the about box, modally.
void OnAppAbout(QWidget *parent);
