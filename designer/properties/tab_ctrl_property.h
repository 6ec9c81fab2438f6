#pragma once

#include "designer/editors/designer_dialog.h"

#include <QPointer>

class CCoolTabCtrl;
class CDesignerList;
class CDlgFile;
class QLineEdit;

// "选项页设置": one tab page's caption and tip. The opener presets both and reads
// them back after "确定"; nothing is checked.
class CTemplateDlg : public CDesignerDialog {
public:
    explicit CTemplateDlg(QWidget *parent = nullptr);

    QString Caption;
    QString Tip;

    void OnInitDialog() override;
    void OnOK() override;

    QLineEdit *CaptionEdit;
    QLineEdit *TipEdit;
};

// "TabCtrl属性设置": the pages of a tab control on the canvas, each a caption and a
// tip. Each row stands for its page, whatever its caption (two pages may share
// one) and wherever "↑" has moved it. Adding, deleting, editing and moving a page
// act on the tab control (and the canvas's records and lists) at once, whatever
// button closes the dialog. "应用" stores the name typed for the control.
class CTabCtrlProperty : public CDesignerDialog {
public:
    explicit CTabCtrlProperty(QWidget *parent = nullptr);

    QPointer<CCoolTabCtrl> TabCtrl;
    CDlgView *Canvas = nullptr;
    // Set by every page operation that changed the tab control.
    bool PagesChanged = false;

    void OnInitDialog() override;
    void OnOK() override;
    void OnAddPage();
    void OnDeletePage();
    void OnEditPage();
    void OnMovePageUp();

    QLineEdit *NameEdit;
    CDesignerList *Pages;
    QPushButton *AddButton;
    QPushButton *DeleteButton;
    QPushButton *EditButton;
    QPushButton *UpButton;

private:
    // The tab index of the marked row's page; -1 without a marked row or when the
    // page is gone.
    int MarkedPage() const;
    // The page of each row, in the rows' order.
    QList<QPointer<QWidget>> rowPages_;
    // After a page operation: the tab control laid out with its active page shown,
    // and the canvas's page records following the pages.
    void PagesDone();
};

// The tab control's design slot from its members: string 1, its name.
void WriteTabCtrlDesign(const CCoolTabCtrl &tabs, CDlgFile &record);

// "属性设置" on a tab control of the canvas.
int OpenTabCtrlProperty(CDlgView &canvas, QWidget *control);
