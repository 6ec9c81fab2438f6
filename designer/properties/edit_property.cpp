/*
 * The EDIT property dialog covers name, default, data type, start state, messages, and a
 * verification rule with its tip. It also covers an input assist made of a lookup statement, the
 * columns to show, their formats and field replacements. OnInitDialog lists the value controls
 * beside the edit as replacement targets, sets the presets and calls LoadAssistLists.
 * LoadAssistLists fills the three assist lists from the columns of the stored statement or, in
 * ID-card mode, from the fixed card fields. "执行测试" stores the typed statement into the edit at
 * once and reloads; OnOK copies every field back, and WriteEditDesign copies the edit into its
 * record.
 */
#include "designer/properties/edit_property.h"

#include "designer/design_columns.h"
#include "designer/editors/item_list_editor.h"
#include "designer/editors/message_edit.h"
#include "designer/grid/column_format_list.h"
#include "designer/properties/stored_entry.h"

#include "controls/edit_ch.h"
#include "controls/edit_list_ctrl.h"
#include "controls/static_ch.h"
#include "runtime/control_type_code.h"

#include "core/dlg_file.h"
#include "core/xml_doc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Column positions of the replacement table: the control to fill, then the field it takes.
enum : int { kTarget = 0, kSource = 1 };

// The kinds whose value an input assist can set: the value controls, and static
// texts that display data.
bool TakesAssistValue(const QWidget *control)
{
    switch (GetControlTypeCode(control)) {
    case CONTROL_EDIT:
    case CONTROL_RICHEDIT:
    case CONTROL_CHECKBOX:
    case CONTROL_DROPDOWN:
    case CONTROL_DATETIME:
    case CONTROL_PICTURE:
    case CONTROL_ATTACHMENT:
        return true;
    case CONTROL_STATIC:
        // A control of static kind that is not a CStaticCh takes no value.
        if (const auto *label = dynamic_cast<const CStaticCh *>(control))
            return label->Int4 == 1; // the role: 1 displays data
        return false;
    default:
        return false;
    }
}

// Wraps a layout in a titled group box, which takes the layout over.
QGroupBox *Framed(const QString &title, QLayout *inside, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    box->setLayout(inside);
    return box;
}

} // namespace

const QStringList &CEditProperty::IdCardFields()
{
    // Built on first use and kept from then on; its order is the order of the source choices in
    // ID-card mode.
    static const QStringList fields{
        QStringLiteral("姓名"),       QStringLiteral("性别"),         QStringLiteral("民族"),
        QStringLiteral("出生年月"),   QStringLiteral("身份证号码"),   QStringLiteral("地址"),
        QStringLiteral("签发机构"),   QStringLiteral("有效起始时间"), QStringLiteral("有效终止时间"),
        QStringLiteral("照片"),
    };
    return fields;
}

CEditProperty::CEditProperty(QWidget *parent)
    : CDesignerDialog(parent)
    , NameEdit(new QLineEdit(this))
    , DefaultValueEdit(new QLineEdit(this))
    , DataTypes(NewPresetList(this, {QStringLiteral("文本"), QStringLiteral("数字")}))
    , StartStates(NewPresetList(this, {QStringLiteral("有效"), QStringLiteral("无效"), QStringLiteral("只读"),
                                       QStringLiteral("密码")}))
    , AllowNullCheck(new QCheckBox(QStringLiteral("允许为空"), this))
    // The opener sets the canvas after construction: the editor reads it when it runs.
    , Messages(new ItemListEditor(
          MessageListForm(), [this](QStringList &row, QWidget *owner) { return EditMessageRow(Canvas, row, owner); },
          this))
    , VerifyEdit(new QPlainTextEdit(this))
    , Engines(NewPresetList(this, {QStringLiteral("JScript"), QStringLiteral("SQL")}))
    , TipConditions(NewPresetList(this, {QStringLiteral("结果为真提示"), QStringLiteral("结果为假提示"),
                                         QStringLiteral("有记录时提示"), QStringLiteral("无记录时提示")}))
    , TipContentsEdit(new QPlainTextEdit(this))
    , AfterTips(NewPresetList(this, {QStringLiteral("禁止保存"), QStringLiteral("继续保存")}))
    , Modes(new QComboBox(this))
    , AssistSqlEdit(new QPlainTextEdit(this))
    , ShowFields(new QListWidget(this))
    , Formats(new CColumnFormatList(false, this))
    , Shifts(new CEditListCtrl(this))
{
    setWindowTitle(QStringLiteral("EDIT属性设置"));
    // Each mode item carries its assist code as data; the lookup mode shows as an empty line and
    // is the default.
    Modes->addItem(QString(), AssistLookup);
    Modes->addItem(QStringLiteral("唯一绝对自动替换"), AssistReplace);
    Modes->addItem(QStringLiteral("读取身份证"), AssistIdCard);
    Modes->setCurrentIndex(0);
    Messages->AddButton()->setText(QStringLiteral("增加"));

    Shifts->InsertColumn(kTarget, QStringLiteral("被替换字段"), 80);
    Shifts->InsertColumn(kSource, QStringLiteral("替换字段"), 80);
    // Targets are fixed to the names listed at init; the source column is a combo whose empty
    // first choice means no replacement.
    Shifts->SetReadOnlyColumn(kTarget);
    Shifts->SetComboColumn(kSource, {QString()}, false);
    Shifts->verticalHeader()->hide();
    Shifts->setSelectionBehavior(QAbstractItemView::SelectRows);
    UseDesignerListColours(Shifts);
    for (QWidget *list : {static_cast<QWidget *>(ShowFields)})
        UseDesignerListColours(list);
    VerifyEdit->setMaximumHeight(60);
    TipContentsEdit->setMaximumHeight(50);
    AssistSqlEdit->setMaximumHeight(70);

    auto *basic = new QFormLayout;
    basic->addRow(QStringLiteral("控件名称:"), NameEdit);
    basic->addRow(QStringLiteral("默认值:"), DefaultValueEdit);
    basic->addRow(QStringLiteral("接受数据:"), DataTypes);
    basic->addRow(QStringLiteral("启动时状态:"), StartStates);
    basic->addRow(AllowNullCheck);

    auto *messages = new QVBoxLayout;
    messages->addWidget(Messages);

    auto *verify = new QFormLayout;
    verify->addRow(QStringLiteral("验证规则"), VerifyEdit);
    verify->addRow(QStringLiteral("执行引擎"), Engines);
    verify->addRow(QStringLiteral("提示条件"), TipConditions);
    verify->addRow(QStringLiteral("提示内容"), TipContentsEdit);
    verify->addRow(QStringLiteral("提示后"), AfterTips);

    auto *test = new QPushButton(QStringLiteral("执行测试"), this);
    auto *sqlRow = new QHBoxLayout;
    sqlRow->addWidget(AssistSqlEdit, 1);
    sqlRow->addWidget(test, 0, Qt::AlignTop);
    auto *assist = new QGridLayout;
    assist->addWidget(Modes, 0, 0, 1, 3);
    assist->addWidget(new QLabel(QStringLiteral("SQL语句:"), this), 1, 0, 1, 3);
    assist->addLayout(sqlRow, 2, 0, 1, 3);
    assist->addWidget(new QLabel(QStringLiteral("显示字段:"), this), 3, 0);
    assist->addWidget(new QLabel(QStringLiteral("显示格式:"), this), 3, 1);
    assist->addWidget(new QLabel(QStringLiteral("字段替换:"), this), 3, 2);
    assist->addWidget(ShowFields, 4, 0);
    assist->addWidget(Formats, 4, 1);
    assist->addWidget(Shifts, 4, 2);
    // The two tables are as wide as their columns, so none of them is cut.
    for (QTableWidget *table : {static_cast<QTableWidget *>(Formats), static_cast<QTableWidget *>(Shifts)})
        table->setMinimumWidth(table->horizontalHeader()->length() + 2 * table->frameWidth()
                               + table->verticalScrollBar()->sizeHint().width());
    ShowFields->setMinimumWidth(100);
    assist->setColumnStretch(0, 1);
    assist->setColumnStretch(1, 2);
    assist->setColumnStretch(2, 1);

    auto *left = new QVBoxLayout;
    left->addLayout(basic);
    left->addWidget(Framed(QStringLiteral("当文本改变时,发送如下消息:"), messages, this), 1);
    left->addWidget(Framed(QStringLiteral("验证"), verify, this));
    auto *columns = new QHBoxLayout;
    columns->addLayout(left, 2);
    columns->addWidget(Framed(QStringLiteral("辅助录入:"), assist, this), 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(columns, 1);
    AddOkCancel(layout, QStringLiteral("应用"), QStringLiteral("退出"));
    // At least 900 wide, wider when the layout's own size hint asks for more.
    resize(qMax(900, sizeHint().width()), 560);

    QObject::connect(test, &QPushButton::clicked, this, [this] { OnTestAssist(); });
    // activated comes from a user's choice; a programmatic index change does not reload the lists.
    QObject::connect(Modes, &QComboBox::activated, this, [this] { OnModeChange(); });
}

void CEditProperty::OnInitDialog()
{
    // The rows to replace: the value controls of the window that holds the edit,
    // in its order.
    Shifts->setRowCount(0);
    // With no edit the window is null, so only a control with no parent would be listed.
    const QWidget *window = Edit ? Edit->parentWidget() : nullptr;
    // Rows follow the canvas's controls list; the rows were cleared above so a second init lists
    // no control twice.
    for (const KeyValueItem &item : CanvasControls(Canvas)) {
        const QWidget *control = item.Value.data();
        if (control && control->parentWidget() == window && TakesAssistValue(control))
            Shifts->InsertItem(Shifts->GetItemCount(), item.Name);
    }
    if (!Edit)
        return;
    SelectPreset(DataTypes, Edit->AcceptDataType);
    SelectPreset(StartStates, Edit->EditMode);
    SelectPreset(Engines, Edit->ExeEngine);
    SelectPreset(TipConditions, Edit->TipCondition);
    SelectPreset(AfterTips, Edit->AfterTip);
    // RecordOnlyShift holds the assist mode code.
    SelectPreset(Modes, Edit->RecordOnlyShift);
    AllowNullCheck->setChecked(Edit->AllowNull != 0);
    NameEdit->setText(Edit->ControlName());
    DefaultValueEdit->setText(Edit->DefaultText);
    TipContentsEdit->setPlainText(Edit->TipContents);
    VerifyEdit->setPlainText(Edit->VerifyRegulation);
    // Runs after Modes is set, since it branches on the chosen mode.
    LoadAssistLists();
    Messages->Load(Edit->MessageQueue);
}

void CEditProperty::SetSourceChoices(const QStringList &sources)
{
    // The choices become an empty entry followed by the given names, so an empty source stays
    // available to clear a replacement.
    Shifts->RemoveComboColumn(kSource, true);
    Shifts->SetComboColumn(kSource, QStringList{QString()} + sources, false);
}

void CEditProperty::LoadAssistLists()
{
    if (!Edit)
        return;
    // In ID-card mode there is no statement: the show and format lists are emptied and the card
    // fields become the sources.
    if (PresetCode(Modes) == AssistIdCard) {
        AssistSqlEdit->clear();
        ShowFields->clear();
        Formats->SetColumnNames({});
        SetSourceChoices(IdCardFields());
        ApplyShiftField();
        return;
    }
    // When the edit has no stored statement the lists keep whatever they held, e.g. the lists
    // cleared by a switch back from ID-card mode.
    if (Edit->AssistSql.isEmpty())
        return;
    AssistSqlEdit->setPlainText(Edit->AssistSql);
    ShowFields->clear();
    Formats->SetColumnNames({});
    QStringList names;
    // Column names come from RequestQueryColumns, in the order it gives them.
    for (const DesignColumn &column : RequestQueryColumns(Edit->AssistSql))
        names.append(column.Name);
    // A statement answers at least one column: none means it could not be read.
    assistColumnsRead_ = !names.isEmpty();
    for (const QString &name : names) {
        auto *entry = new QListWidgetItem(name, ShowFields);
        entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
        entry->setCheckState(Qt::Unchecked);
    }
    // Names are set on the format list before ApplyStored so the stored formats find their
    // columns; every shown column stays unticked until ApplyShowField.
    Formats->SetColumnNames(names);
    SetSourceChoices(names);
    Formats->ApplyStored(Edit->FieldTypeXml);
    ApplyShowField();
    ApplyShiftField();
}

void CEditProperty::ApplyShowField()
{
    // Each stored name ticks the column of that very name: "单价" is not "单价2".
    // A name the lookup no longer has ticks nothing.
    for (const QString &name : Edit->ShowField.split(u';', Qt::SkipEmptyParts)) {
        for (int row = 0; row < ShowFields->count(); ++row) {
            if (ShowFields->item(row)->text() == name) {
                ShowFields->item(row)->setCheckState(Qt::Checked);
                break;
            }
        }
    }
}

void CEditProperty::ApplyShiftField()
{
    for (const QString &pair : Edit->ShiftField.split(u';', Qt::SkipEmptyParts)) {
        // Each item is "target=source", split at its first "="; for "金额=单价" the row 金额 gets 单价.
        // Items without "=" and targets not among the rows are skipped.
        const qsizetype equals = pair.indexOf(u'=');
        if (equals < 0)
            continue;
        const QString target = pair.left(equals);
        for (int row = 0; row < Shifts->GetItemCount(); ++row) {
            if (Shifts->GetItemText(row, kTarget) == target) {
                Shifts->SetItemText(row, kSource, pair.mid(equals + 1));
                break;
            }
        }
    }
}

void CEditProperty::OnTestAssist()
{
    // In ID-card mode the test only clears the statement box; the lists are not reloaded.
    if (PresetCode(Modes) == AssistIdCard) {
        AssistSqlEdit->clear();
        return;
    }
    if (Edit)
        Edit->AssistSql = AssistSqlEdit->toPlainText();
    LoadAssistLists();
}

void CEditProperty::OnModeChange()
{
    LoadAssistLists();
}

// Ticked rows in list order, e.g. 单价 and 数量 give "单价;数量"; none ticked gives an empty text.
QString CEditProperty::ShowFieldText() const
{
    QStringList names;
    for (int row = 0; row < ShowFields->count(); ++row)
        if (ShowFields->item(row)->checkState() == Qt::Checked)
            names.append(ShowFields->item(row)->text());
    return names.join(u';');
}

QString CEditProperty::ShiftFieldText() const
{
    QStringList pairs;
    for (int row = 0; row < Shifts->GetItemCount(); ++row) {
        const QString source = Shifts->GetItemText(row, kSource);
        // Rows with an empty source are left out: targets A with source x and B with none give
        // "A=x".
        if (!source.isEmpty())
            pairs.append(Shifts->GetItemText(row, kTarget) + u'=' + source);
    }
    return pairs.join(u';');
}

void CEditProperty::OnOK()
{
    if (!PassChecks(this, {{NameEdit->text().isEmpty(), QStringLiteral("控件名称不能为空")}}))
        return;
    if (Edit) {
        // The stored assist values are kept to fall back on below.
        const QString storedSql = Edit->AssistSql;
        const QString storedShow = Edit->ShowField;
        const QString storedShift = Edit->ShiftField;
        const QString storedFormats = Edit->FieldTypeXml;
        Edit->AcceptDataType = PresetCode(DataTypes);
        Edit->EditMode = PresetCode(StartStates);
        Edit->ExeEngine = PresetCode(Engines);
        Edit->TipCondition = PresetCode(TipConditions);
        Edit->AfterTip = PresetCode(AfterTips);
        Edit->AllowNull = AllowNullCheck->isChecked() ? 1 : 0;
        Edit->SetControlName(NameEdit->text());
        Edit->DefaultText = DefaultValueEdit->text();
        Edit->TipContents = TipContentsEdit->toPlainText();
        Edit->VerifyRegulation = VerifyEdit->toPlainText();
        // All four assist values are cleared first, so a mode or statement change leaves none of
        // the old ones behind.
        Edit->AssistSql.clear();
        Edit->ShowField.clear();
        Edit->ShiftField.clear();
        Edit->FieldTypeXml.clear();
        const int mode = PresetCode(Modes);
        Edit->RecordOnlyShift = mode;
        // ID-card mode keeps only the replacements; the statement, show fields and formats stay
        // empty.
        if (mode == AssistIdCard) {
            Edit->ShiftField = ShiftFieldText();
        } else if (!AssistSqlEdit->toPlainText().isEmpty()) {
            Edit->AssistSql = AssistSqlEdit->toPlainText();
            // When no column could be read and the statement is unchanged, the lists hold no
            // columns, so the stored values are kept instead of empty ones.
            const bool unread = !assistColumnsRead_ && Edit->AssistSql == storedSql;
            Edit->ShowField = unread ? storedShow : ShowFieldText();
            Edit->ShiftField = unread ? storedShift : ShiftFieldText();
            Edit->FieldTypeXml = unread ? storedFormats : Formats->StoredText();
        }
        Edit->MessageQueue = Messages->StoredText();
    }
    accept();
}

void WriteEditDesign(const CEditCh &edit, CDlgFile &record)
{
    // Integers 6 to 10 take the five preset codes; trailing 1 and 2 take the assist mode and
    // AllowNull; strings 1 to 9 take the texts, the assist values last.
    record.Integer(6) = edit.AcceptDataType;
    record.Integer(7) = edit.EditMode;
    record.Integer(8) = edit.ExeEngine;
    record.Integer(9) = edit.TipCondition;
    record.Integer(10) = edit.AfterTip;
    record.Trailing(1) = edit.RecordOnlyShift;
    record.Trailing(2) = edit.AllowNull;
    record.String(1) = edit.ControlName();
    record.String(2) = edit.DefaultText;
    record.String(3) = edit.TipContents;
    record.String(4) = edit.VerifyRegulation;
    record.String(5) = edit.MessageQueue;
    record.String(6) = edit.AssistSql;
    record.String(7) = edit.ShowField;
    record.String(8) = edit.ShiftField;
    record.String(9) = edit.FieldTypeXml;
}
