/*
 * Two dialogs that pick a grid on the canvas and prepare companion controls for it: one for the
 * record count, page count and current page controls, the other for sum and average texts. Both
 * fill their grid drop-down from the canvas's grid controls and load the chosen grid's design
 * record each time the selection changes. On OK they copy the edits into public fields and accept
 * only when their checks pass.
 */
#include "designer/grid/grid_companion_dialogs.h"

#include "designer/dlg_view.h"

#include "runtime/control_type_code.h"

#include "core/dlg_file.h"
#include "data/data_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

// The design record of the grid of that name on the canvas; null when there is none.
const CDlgFile *GridRecord(const CDlgView &view, const QString &name)
{
    // The first control that has the name and is a grid decides the result; if it has no design
    // record, the result is null and later controls are not searched.
    for (const KeyValueItem &item : view.Controls) {
        if (item.Name != name || GetControlTypeCode(item.Value) != CONTROL_GRID)
            continue;
        const DesignedControl *design = view.Designs.Find(item.Value);
        return design ? design->Design.get() : nullptr;
    }
    return nullptr;
}

// Accepting calls `ok`, which decides for itself whether to accept; Cancel rejects at once.
QDialogButtonBox *OkCancel(QDialog *dialog, std::function<void()> ok)
{
    auto *buttons = new QDialogButtonBox;
    buttons->addButton(QStringLiteral("确定"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, ok);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

} // namespace

void FillGridNameCombo(const CDlgView &view, QComboBox &combo)
{
    combo.clear();
    for (const KeyValueItem &item : view.Controls)
        if (item.Value && GetControlTypeCode(item.Value) == CONTROL_GRID)
            combo.addItem(item.Name);
    // No grid is selected at first, so the user has to pick one, which fires currentIndexChanged.
    combo.setCurrentIndex(-1);
}

CInputGridRecord::CInputGridRecord(CDlgView &view, QWidget *parent)
    : QDialog(parent)
    , Grids(new QComboBox)
    , RecordCountEdit(new QLineEdit)
    , PageCountEdit(new QLineEdit)
    , CurrentPageEdit(new QLineEdit)
    , RecordCountHint(new QLabel)
    , PageCountHint(new QLabel)
    , CurrentPageHint(new QLabel)
    , view_(view)
{
    setWindowTitle(QStringLiteral("给表格导入记录数组件"));
    FillGridNameCombo(view_, *Grids);
    auto *top = new QFormLayout;
    top->addRow(QStringLiteral("表格控件名称"), Grids);
    auto *names = new QGroupBox(QStringLiteral("静态"));
    auto *form = new QFormLayout(names);
    form->addRow(QStringLiteral("记录数控件名称"), RecordCountEdit);
    form->addRow(QString(), RecordCountHint);
    form->addRow(QStringLiteral("页数控件名称"), PageCountEdit);
    form->addRow(QString(), PageCountHint);
    form->addRow(QStringLiteral("当前页控件名称"), CurrentPageEdit);
    form->addRow(QString(), CurrentPageHint);
    auto *main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(names);
    main->addWidget(OkCancel(this, [this] { OnOK(); }));
    // Connected after FillGridNameCombo has run, so only the user's own choices reach
    // OnGridChanged.
    connect(Grids, &QComboBox::currentIndexChanged, this, [this] { OnGridChanged(); });
}

void CInputGridRecord::OnGridChanged()
{
    const QString name = Grids->currentText();
    // When the choice is emptied, the dialog only warns; the edits keep the names from the
    // previous grid.
    if (name.isEmpty()) {
        ShowNotice(this, QStringLiteral("请选择要导入的表格名称"));
        return;
    }
    const CDlgFile *grid = GridRecord(view_, name);
    if (!grid)
        return;
    // A name the grid has not got yet is proposed, and the hint says so.
    const auto propose = [](const QString &stored, const QString &proposal, const QString &hint, QLineEdit *edit,
                            QLabel *label) {
        // For a grid with Str12 empty, the record count edit shows "总记录数" and the hint appears;
        // with Str12 "Cnt", the edit shows "Cnt" and the hint is cleared.
        edit->setText(stored.isEmpty() ? proposal : stored);
        label->setText(stored.isEmpty() ? hint : QString());
    };
    propose(grid->Str12, QStringLiteral("总记录数"), QStringLiteral("总记录数自动生成"), RecordCountEdit,
            RecordCountHint);
    propose(grid->Str13, QStringLiteral("总页数"), QStringLiteral("总页数自动生成"), PageCountEdit, PageCountHint);
    propose(grid->Str14, QStringLiteral("当前页"), QStringLiteral("当前页自动生成"), CurrentPageEdit,
            CurrentPageHint);
}

void CInputGridRecord::OnOK()
{
    GridName = Grids->currentText();
    if (GridName.isEmpty()) {
        ShowNotice(this, QStringLiteral("请选择要导入的表格名称"));
        return;
    }
    RecordCountName = RecordCountEdit->text();
    PageCountName = PageCountEdit->text();
    CurrentPageName = CurrentPageEdit->text();
    if (RecordCountName.isEmpty() || PageCountName.isEmpty() || CurrentPageName.isEmpty()) {
        ShowNotice(this, QStringLiteral("请将要导入的各项控件名称填写好"));
        return;
    }
    // Controls are checked in canvas order, and the first one whose name equals any of the three
    // names stops with the message for that name. A name the grid already stores counts as taken
    // when a control of that name is on the canvas.
    for (const KeyValueItem &item : view_.Controls) {
        if (item.Name == RecordCountName) {
            ShowNotice(this, QStringLiteral("已有控件与当前填写的记录数控件相同,请换一个不同的名称"));
            return;
        }
        if (item.Name == PageCountName) {
            ShowNotice(this, QStringLiteral("已有控件与当前填写的总页数控件相同,请换一个不同的名称"));
            return;
        }
        if (item.Name == CurrentPageName) {
            ShowNotice(this, QStringLiteral("已有控件与当前填写的当前页控件相同,请换一个不同的名称"));
            return;
        }
    }
    accept();
}

CSumAvgInput::CSumAvgInput(CDlgView &view, QWidget *parent)
    : QDialog(parent)
    , Grids(new QComboBox)
    , SumEdit(new QLineEdit)
    , AverageEdit(new QLineEdit)
    , view_(view)
{
    setWindowTitle(QStringLiteral("导入合计平均控件"));
    FillGridNameCombo(view_, *Grids);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("请选择表格控件"), Grids);
    form->addRow(QStringLiteral("合计:"), SumEdit);
    form->addRow(QStringLiteral("平均:"), AverageEdit);
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(OkCancel(this, [this] { OnOK(); }));
    connect(Grids, &QComboBox::currentIndexChanged, this, [this] { OnGridChanged(); });
}

void CSumAvgInput::OnGridChanged()
{
    const QString name = Grids->currentText();
    if (name.isEmpty())
        return;
    const CDlgFile *grid = GridRecord(view_, name);
    if (!grid)
        return;
    // The loaded texts are kept separate from the edits, so OK checks what the grid stored rather
    // than what was typed.
    loadedSum_ = grid->Str7;
    loadedAverage_ = grid->Str8;
    SumEdit->setText(loadedSum_);
    AverageEdit->setText(loadedAverage_);
}

void CSumAvgInput::OnOK()
{
    GridName = Grids->currentText();
    if (GridName.isEmpty()) {
        ShowNotice(this, QStringLiteral("请选择要导入的表格名称"));
        return;
    }
    // With both stored texts empty nothing is imported, even if the user typed something; with
    // only one empty, both edits are still returned.
    if (loadedSum_.isEmpty() && loadedAverage_.isEmpty()) {
        ShowNotice(this, QStringLiteral("表格中无合计或平均设置,不用导入"));
        return;
    }
    SumText = SumEdit->text();
    AverageText = AverageEdit->text();
    accept();
}
