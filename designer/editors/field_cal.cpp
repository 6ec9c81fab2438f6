/*
 * Edits one calculation of a designed panel in a dialog and connects it to a calculation list. The
 * constructor lays out the name, result control, engine and formula fields beside the list of
 * built-in formulas. OnInitDialog loads these fields from the public members the opener filled,
 * and OnOK writes them back and checks them before accepting. EditCalculationRow turns a list row
 * into those members and back again, and NewCalculationList gives that function to an
 * ItemListEditor as its row editor.
 */
#include "designer/editors/field_cal.h"

#include "designer/editors/item_list_editor.h"
#include "designer/editors/js_sql_test.h"

#include "designer/dlg_view.h"

#include "core/combo_select.h"
#include "platform/message_box.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

const QList<BuiltInFormula> &BuiltInFormulas()
{
    // Function-static, so it is built once. The list widget's row numbers index into it, so this
    // order is both the order shown and the order looked up.
    static const QList<BuiltInFormula> formulas{
        {QStringLiteral("$^"), QStringLiteral("字段货币小写转大写")},
        {QStringLiteral("$0^"), QStringLiteral("数字字段转货币大写(不包括'元整'后缀)")},
        {QStringLiteral("%^"), QStringLiteral("字段数值小写转大写")},
        {QStringLiteral("#^date()"), QStringLiteral("字段强制赋值当前日期")},
        {QStringLiteral("#^nulldate()"), QStringLiteral("字段为空时，强制赋值当前日期")},
        {QStringLiteral("#^datetime()"), QStringLiteral("字段强制赋值当前日期时间")},
        {QStringLiteral("#^nulldatetime()"), QStringLiteral("字段为空时，强制赋值当前日期时间")},
        {QStringLiteral("@^pym()"), QStringLiteral("根据指定文本字段，将当前字段赋值拼音码")},
        {QStringLiteral("@^curuser()"), QStringLiteral("字段赋值当前用户名")},
        {QStringLiteral("@^nullcuruser()"), QStringLiteral("如果字段为空，赋值当前用户名")},
        {QStringLiteral("@^nulltrue"), QStringLiteral("如果字段为空，强制赋值TRUE")},
        {QStringLiteral("@^nullfalse"), QStringLiteral("如果字段为空，强制赋值FALSE")},
    };
    return formulas;
}

CFieldCal::CFieldCal(QWidget *parent)
    : CDesignerDialog(parent)
    , NameEdit(new QLineEdit(this))
    , Results(new QComboBox(this))
    , Engines(new QComboBox(this))
    , FormulaEdit(new QPlainTextEdit(this))
    , Formulas(new QListWidget(this))
    , Description(new QLabel(this))
    , TakeButton(new QPushButton(QStringLiteral("<<"), this))
    , TestButton(new QPushButton(QStringLiteral("测试"), this))
{
    setWindowTitle(QStringLiteral("字段计算设置"));
    // Editable with no insertion: text typed into the box never becomes a new entry, so OnOK can
    // tell a control chosen from the list from a name that was only typed.
    Results->setEditable(true);
    Results->setInsertPolicy(QComboBox::NoInsert);
    // The positions are the stored engine codes (0, 1, 2) through SelectPreset and PresetCode. The
    // texts are also the names the test dialog compares against, so both the order and the
    // spelling matter.
    Engines->addItems({QStringLiteral("JavaScript"), QStringLiteral("SQL"), QStringLiteral("自定义")});
    // No engine is selected until OnInitDialog applies the stored code.
    Engines->setCurrentIndex(-1);
    Formulas->setSelectionMode(QAbstractItemView::SingleSelection);
    Description->setWordWrap(true);
    Description->setMinimumHeight(36);
    Description->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    FormulaEdit->setTabChangesFocus(true);
    TakeButton->setAutoDefault(false);
    TestButton->setAutoDefault(false);
    TakeButton->setFixedWidth(32);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("名称"), NameEdit);
    form->addRow(QStringLiteral("结果控件"), Results);
    form->addRow(QStringLiteral("执行引擎"), Engines);
    auto *left = new QVBoxLayout;
    left->addLayout(form);
    left->addWidget(new QLabel(QStringLiteral("计算公式"), this));
    left->addWidget(FormulaEdit);
    auto *middle = new QVBoxLayout;
    middle->addStretch();
    middle->addWidget(TakeButton);
    middle->addStretch();
    auto *right = new QVBoxLayout;
    right->addWidget(new QLabel(QStringLiteral("自定义公式"), this));
    right->addWidget(Formulas);
    right->addWidget(Description);
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 3);
    columns->addLayout(middle);
    columns->addLayout(right, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    auto *test = new QHBoxLayout;
    test->addWidget(TestButton);
    test->addStretch();
    layout->addLayout(test);
    AddOkCancel(layout);
    resize(560, 340);

    connect(Formulas, &QListWidget::currentRowChanged, this, [this] { OnFormulaSelected(); });
    connect(TakeButton, &QPushButton::clicked, this, [this] { OnTakeFormula(); });
    connect(TestButton, &QPushButton::clicked, this, [this] { OnTest(); });
}

void CFieldCal::OnInitDialog()
{
    Results->clear();
    // Without a panel the result list stays empty, so no result control can be chosen.
    if (Panel) {
        for (const KeyValueItem &item : CanvasControls(Canvas))
            Results->addItem(item.Name);
    }
    Results->setCurrentIndex(-1);
    // The stored control by its whole name: one no longer on the panel selects none.
    SelectComboItemByText(Result, Results);
    SelectPreset(Engines, Engine);
    NameEdit->setText(Name);
    FormulaEdit->setPlainText(Formula);
    Formulas->clear();
    for (const BuiltInFormula &formula : BuiltInFormulas())
        Formulas->addItem(formula.Formula);
    // With no formula current, "<<" does nothing until the user picks one.
    Formulas->setCurrentRow(-1);
}

void CFieldCal::OnFormulaSelected()
{
    // The list rows match BuiltInFormulas one to one, so the row number picks the description. A
    // row outside the list, -1 among them, changes nothing.
    const int row = Formulas->currentRow();
    if (row >= 0 && row < BuiltInFormulas().size())
        Description->setText(BuiltInFormulas()[row].Description);
}

void CFieldCal::OnTakeFormula()
{
    const int row = Formulas->currentRow();
    // A row can be current without being selected, and only a selected row is taken. The formula
    // edit is replaced, not appended to.
    if (row >= 0 && Formulas->item(row)->isSelected())
        FormulaEdit->setPlainText(Formulas->item(row)->text());
}

void CFieldCal::OnTest()
{
    // The test dialog needs an engine name to decide how to run the formula, so without one
    // nothing opens.
    if (Engines->currentIndex() < 0) {
        platform::messageBox(this, QStringLiteral("请选择执行引擎"), QStringLiteral("提示"), platform::MB_OK);
        return;
    }
    // The test dialog works on its own copy of the formula, and nothing it changes is read back
    // into this dialog.
    CJSSQL test(this);
    test.Statement = FormulaEdit->toPlainText();
    test.Engine = Engines->currentText();
    test.exec();
}

void CFieldCal::OnOK()
{
    Name = NameEdit->text();
    Formula = FormulaEdit->toPlainText();
    // A name typed into the box counts only when it is the entry chosen from the list.
    const int chosen = ChosenComboEntry(Results);
    Result = chosen >= 0 ? Results->itemText(chosen) : QString();
    Engine = PresetCode(Engines);
    // The checks run in this order and stop at the first failure, so with both name and formula
    // empty only "名称不能为空" is shown. The members are already written even when the dialog stays
    // open.
    if (PassChecks(this, {
                             {Name.isEmpty(), QStringLiteral("名称不能为空")},
                             {Formula.isEmpty(), QStringLiteral("计算公式不能为空")},
                             {Result.isEmpty(), QStringLiteral("结果控件不能为空")},
                             {Engine < 0, QStringLiteral("执行引擎未选")},
                         }))
        accept();
}

// The row's cells follow CalculationListForm: name, result control, engine code as decimal text,
// then the formula.
bool EditCalculationRow(CDlgView *canvas, QStringList &row, QWidget *parent)
{
    CFieldCal dialog(parent);
    dialog.Canvas = canvas;
    dialog.Panel = canvas ? canvas->Panel.data() : nullptr;
    // An empty row is a new entry, so the members keep their defaults, including engine -1.
    if (!row.isEmpty()) {
        dialog.Name = row.value(0);
        dialog.Result = row.value(1);
        // An empty or non-numeric engine cell reads as 0 through toInt, which selects
        // "JavaScript".
        dialog.Engine = row.value(2).trimmed().toInt();
        dialog.Formula = row.value(3);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The confirmed row is rebuilt whole, so it holds exactly the form's four cells, with the
    // engine code turned back into decimal text.
    row = QStringList{dialog.Name, dialog.Result, QString::number(dialog.Engine), dialog.Formula};
    return true;
}

ItemListEditor *NewCalculationList(CDlgView *canvas, QWidget *parent)
{
    // The canvas pointer is captured by value and each edit opens a fresh CFieldCal, so the result
    // controls are read from the canvas at the moment of editing.
    return new ItemListEditor(
        CalculationListForm(),
        [canvas](QStringList &row, QWidget *owner) { return EditCalculationRow(canvas, row, owner); }, parent);
}
