/*
 * Holds the property dialogs for a tab control's pages. CTemplateDlg edits one caption and tip.
 * CTabCtrlProperty shows one row per page and keeps rowPages_ in step with the rows, so each row
 * stays tied to its page widget. Every page button changes the tab control at once and then calls
 * PagesDone, which lays the control out again and copies the captions and tips into the canvas's
 * page records. OpenTabCtrlProperty runs the dialog, marks the canvas modified when pages changed
 * but the dialog was not applied, and writes the control's name into its record on apply.
 */
#include "designer/properties/tab_ctrl_property.h"

#include "designer/designed_panel.h"
#include "designer/dlg_view.h"
#include "designer/editors/designer_list.h"

#include "controls/cool_tab_ctrl.h"
#include "controls/tab_ctrl_template.h"
#include "runtime/control_type_code.h"

#include "core/dlg_file.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Removes the entries whose control is gone, scanning once from the front.
void DropDestroyed(KeyValueArray &list)
{
    // i only moves on when the entry is kept, because RemoveAt slides the next entry into slot i.
    // Example: [a, null, null, b] removes at index 1 twice, then finds b at index 1.
    for (qsizetype i = 0; i < list.GetSize();) {
        if (list[i].Value)
            ++i;
        else
            list.RemoveAt(i);
    }
}

} // namespace

CTemplateDlg::CTemplateDlg(QWidget *parent)
    : CDesignerDialog(parent), CaptionEdit(new QLineEdit(this)), TipEdit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("选项页设置"));
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("选项页标题"), CaptionEdit);
    fields->addRow(QStringLiteral("选项页提示"), TipEdit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    AddOkCancel(layout);
    resize(300, 120);
}

// Caption and Tip must be set before exec, since they are copied into the edits here.
void CTemplateDlg::OnInitDialog()
{
    CaptionEdit->setText(Caption);
    TipEdit->setText(Tip);
}

// Both texts are taken as typed, empty ones included.
void CTemplateDlg::OnOK()
{
    Caption = CaptionEdit->text();
    Tip = TipEdit->text();
    accept();
}

CTabCtrlProperty::CTabCtrlProperty(QWidget *parent)
    : CDesignerDialog(parent)
    , NameEdit(new QLineEdit(this))
    , Pages(new CDesignerList(this))
    , AddButton(new QPushButton(QStringLiteral("增加"), this))
    , DeleteButton(new QPushButton(QStringLiteral("删除选中"), this))
    , EditButton(new QPushButton(QStringLiteral("编辑选中"), this))
    , UpButton(new QPushButton(QStringLiteral("↑"), this))
{
    setWindowTitle(QStringLiteral("TabCtrl属性设置"));
    Pages->SetColumns({{QStringLiteral("名称"), 80}, {QStringLiteral("提示信息"), 80}});
    // In a QDialog, push buttons are auto-default, so Enter in the name edit could press one of
    // them; this keeps Enter away from the page buttons.
    for (QPushButton *button : {AddButton, DeleteButton, EditButton, UpButton})
        button->setAutoDefault(false);
    connect(AddButton, &QPushButton::clicked, this, &CTabCtrlProperty::OnAddPage);
    connect(DeleteButton, &QPushButton::clicked, this, &CTabCtrlProperty::OnDeletePage);
    connect(EditButton, &QPushButton::clicked, this, &CTabCtrlProperty::OnEditPage);
    connect(UpButton, &QPushButton::clicked, this, &CTabCtrlProperty::OnMovePageUp);

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("控件名称:"), this), 0, 0);
    grid->addWidget(NameEdit, 0, 1);
    // The list spans rows 1 to 5 and two columns, and the stretch on row 5 keeps the buttons
    // packed at the top.
    grid->addWidget(Pages, 1, 0, 5, 2);
    grid->addWidget(AddButton, 1, 2);
    grid->addWidget(DeleteButton, 2, 2);
    grid->addWidget(EditButton, 3, 2);
    grid->addWidget(UpButton, 4, 2);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(grid, 1);
    AddOkCancel(layout, QStringLiteral("应用"), QStringLiteral("退出"));
    resize(420, 300);
}

void CTabCtrlProperty::OnInitDialog()
{
    // With no tab control attached, the dialog opens with an empty name and no rows.
    if (!TabCtrl)
        return;
    NameEdit->setText(TabCtrl->ControlName());
    for (int p = 0; p < TabCtrl->GetPageCount(); ++p) {
        Pages->AppendRow({TabCtrl->GetPageCaption(p), TabCtrl->GetPageTag(p)});
        // rowPages_ gets one entry per row, in the same order; each QPointer turns null if its
        // page widget is destroyed.
        rowPages_.append(TabCtrl->GetPageWindow(p));
    }
}

int CTabCtrlProperty::MarkedPage() const
{
    const int row = Pages->SelectionMark();
    if (!TabCtrl || row < 0 || row >= rowPages_.size())
        return -1;
    // The tab index is looked up from the row's page widget and not from the row number, because
    // "↑" reorders the tabs but not the rows.
    return TabCtrl->PageIndexOf(rowPages_[row].data());
}

void CTabCtrlProperty::PagesDone()
{
    PagesChanged = true;
    TabCtrl->RecalcLayout();
    // qMax turns a negative active page, for instance after the active page was deleted, into the
    // first page.
    TabCtrl->SetActivePage(qMax(0, TabCtrl->GetActivePage()));
    if (!Canvas)
        return;
    // The canvas writes each page from its record: caption and tip follow the page.
    for (int p = 0; p < TabCtrl->GetPageCount(); ++p) {
        QWidget *page = TabCtrl->GetPageWindow(p);
        if (!page)
            continue;
        // A page with no record on the canvas gets a new tab page record, so every live page ends
        // up with one.
        CDlgFile *record = Canvas->Designs.RecordOf(page);
        if (!record) {
            auto made = std::make_unique<CDlgFile>();
            made->ControlKind = CONTROL_TABPAGE;
            record = made.get();
            Canvas->Designs.Add(page, std::move(made));
        }
        // Caption goes to string 1 and tip to string 2, read back from the tab control for every
        // page and not only the one that changed.
        record->String(1) = TabCtrl->GetPageCaption(p);
        record->String(2) = TabCtrl->GetPageTag(p);
    }
}

void CTabCtrlProperty::OnAddPage()
{
    if (!TabCtrl)
        return;
    CTemplateDlg dialog(this);
    // TabCtrl is checked again because the control may have been destroyed while the modal dialog
    // ran.
    if (dialog.exec() != QDialog::Accepted || !TabCtrl)
        return;
    CTabCtrlTemplate *page = TabCtrl->AddPage(dialog.Caption, dialog.Tip);
    if (!page)
        return;
    // The new page is tied to the canvas's node.
    if (Canvas)
        page->PanelNodeID = Canvas->NodeId;
    Pages->AppendRow({dialog.Caption, dialog.Tip});
    rowPages_.append(page);
    PagesDone();
}

void CTabCtrlProperty::OnDeletePage()
{
    const int page = MarkedPage();
    if (page < 0)
        return;
    // The row is read before anything is removed; MarkedPage has already checked that it lies
    // within rowPages_.
    const int row = Pages->SelectionMark();
    // The rules and rights of the page's controls, also inside its group boxes,
    // go with the next save of the design.
    if (Canvas)
        Canvas->References.ReadChanged(*Canvas);
    TabCtrl->DeletePageAt(page);
    // The list row and its rowPages_ entry are removed together so the two stay parallel.
    Pages->RemoveRow(row);
    rowPages_.removeAt(row);
    // The controls of the deleted page are gone: so are their entries, and the
    // design's references to them.
    if (Canvas) {
        DropDestroyed(Canvas->Controls);
        if (Canvas->Panel)
            DropDestroyed(Canvas->Panel->Controls);
        Canvas->References.Write(*Canvas);
    }
    PagesDone();
}

void CTabCtrlProperty::OnEditPage()
{
    if (MarkedPage() < 0)
        return;
    const int row = Pages->SelectionMark();
    // The page is kept as a QPointer across the modal dialog, so it can be found again by widget
    // even if it was destroyed meanwhile.
    const QPointer<QWidget> window = rowPages_[row];
    CTemplateDlg dialog(this);
    dialog.Caption = Pages->Cell(row, 0);
    dialog.Tip = Pages->Cell(row, 1);
    if (dialog.exec() != QDialog::Accepted || !TabCtrl)
        return;
    // The row's page takes both texts, whatever caption another page has.
    const int page = TabCtrl->PageIndexOf(window.data());
    // A page destroyed during the dialog leaves everything as it was.
    if (page < 0)
        return;
    TabCtrl->RenamePageAt(page, dialog.Caption);
    TabCtrl->SetPageTagAt(page, dialog.Tip);
    Pages->SetRow(row, {dialog.Caption, dialog.Tip});
    PagesDone();
}

void CTabCtrlProperty::OnMovePageUp()
{
    // The list keeps its order; it shows the new one when the dialog opens again.
    // The row's page moves, from where earlier moves have put it.
    const int page = MarkedPage();
    // The first tab (index 0) cannot move left. MarkedPage returns -1 without a tab control, so
    // TabCtrl is never dereferenced when it is null. PagesDone runs only when the move happened.
    if (page >= 1 && TabCtrl->MovePageLeft(page))
        PagesDone();
}

void CTabCtrlProperty::OnOK()
{
    if (TabCtrl) {
        // The name is required only when a tab control is attached; an empty name keeps the dialog
        // open.
        if (!PassChecks(this, {{NameEdit->text().isEmpty(), QStringLiteral("控件名称不能为空")}}))
            return;
        TabCtrl->SetControlName(NameEdit->text());
    }
    accept();
}

void WriteTabCtrlDesign(const CCoolTabCtrl &tabs, CDlgFile &record)
{
    record.String(1) = tabs.ControlName();
}

int OpenTabCtrlProperty(CDlgView &canvas, QWidget *control)
{
    // Returns -1 for a control that is not a tab control, 0 when the dialog is not applied, and 1
    // on apply.
    auto *tabs = dynamic_cast<CCoolTabCtrl *>(control);
    if (!tabs)
        return -1;
    CTabCtrlProperty dialog(&canvas);
    dialog.TabCtrl = tabs;
    dialog.Canvas = &canvas;
    const bool applied = dialog.exec() == QDialog::Accepted;
    // Page changes stay whatever closed the dialog: the design has changed with them.
    if (dialog.PagesChanged && !applied)
        canvas.Modified = 1;
    if (!applied)
        return 0;
    // The record is written only if the canvas already holds one for this control.
    if (CDlgFile *record = canvas.Designs.RecordOf(tabs))
        WriteTabCtrlDesign(*tabs, *record);
    return 1;
}
