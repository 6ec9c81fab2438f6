/*
 * Provides two dialogs for a self-made list control. CSelfColSet edits one column's caption,
 * width, type and drop-down choices through its public members. CListCtrlProperty edits the
 * control's name, three flags, its column list and the messages sent when the selected row
 * changes. Column changes go straight into the control's Columns, with the list widget refilled to
 * stay in step. OnOK turns them into ColumnList with ColumnListText and rebuilds the control's
 * columns, except when the stored column text could not be parsed, in which case column editing is
 * disabled and ColumnList is left alone.
 */
#include "designer/properties/list_ctrl_property.h"

#include "designer/dlg_view.h"
#include "designer/editors/item_list_editor.h"
#include "designer/editors/message_edit.h"
#include "designer/properties/open_property_dialog.h"

#include "core/dlg_file.h"
#include "core/xml_doc.h"
#include "platform/message_box.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CSelfColSet::CSelfColSet(QWidget *parent)
    : CDesignerDialog(parent)
    , CaptionEdit(new QLineEdit(this))
    , WidthEdit(new QLineEdit(this))
    , Types(new QComboBox(this))
    , ChoicesEdit(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("列设置"));
    // The validator stops letters while typing, but an empty field still gets through; OnOK reads
    // it as 0 and rejects it.
    WidthEdit->setValidator(new QIntValidator(WidthEdit));
    Types->addItems({QStringLiteral("只读"), QStringLiteral("编辑"), QStringLiteral("选择"), QStringLiteral("下拉")});
    // Nothing is selected until OnInitDialog picks the stored type, so a new column must have one
    // chosen.
    Types->setCurrentIndex(-1);
    auto *fields = new QFormLayout;
    fields->addRow(QStringLiteral("列名称"), CaptionEdit);
    fields->addRow(QStringLiteral("列宽度"), WidthEdit);
    fields->addRow(QStringLiteral("列类型"), Types);
    fields->addRow(QStringLiteral("下拉选项"), ChoicesEdit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(new QLabel(QStringLiteral("下拉选项以#分隔开"), this));
    AddOkCancel(layout);
    resize(320, 180);
}

void CSelfColSet::OnInitDialog()
{
    CaptionEdit->setText(Caption);
    WidthEdit->setText(QString::number(Width));
    SelectPreset(Types, Type);
    ChoicesEdit->setText(Choices);
}

void CSelfColSet::OnOK()
{
    const QString caption = CaptionEdit->text();
    // toInt gives 0 for empty or non-numeric text, which the width check below rejects.
    const int width = WidthEdit->text().trimmed().toInt();
    const int type = PresetCode(Types);
    const QString choices = ChoicesEdit->text();
    // Type 3 also needs choices text, written with "#" between the options as the label says.
    if (!PassChecks(this,
                    {
                        {type < 0, QStringLiteral("请选择类型")},
                        {caption.isEmpty(), QStringLiteral("请输入列名")},
                        {width <= 0, QStringLiteral("请输入列宽")},
                        {type == 3 && choices.isEmpty(), QStringLiteral("请输入下拉选项")},
                    },
                    QStringLiteral("提示")))
        return;
    // The members change only after every check passes, so a rejected or cancelled dialog leaves
    // the caller's values as they were.
    Caption = caption;
    Width = width;
    Type = type;
    Choices = choices;
    accept();
}

CListCtrlProperty::CListCtrlProperty(QWidget *parent)
    : CDesignerDialog(parent)
    , NameEdit(new QLineEdit(this))
    , ReadOnlyCheck(new QCheckBox(QStringLiteral("内容只读"), this))
    , NoAddCheck(new QCheckBox(QStringLiteral("禁止增加"), this))
    , NoDeleteCheck(new QCheckBox(QStringLiteral("禁止删除"), this))
    , Columns(new QListWidget(this))
    , AddColumnButton(new QPushButton(QStringLiteral("增加列"), this))
    , EditColumnButton(new QPushButton(QStringLiteral("修改列"), this))
    , DeleteColumnButton(new QPushButton(QStringLiteral("删除列"), this))
    // The opener sets the canvas after construction: the editor reads it when it runs.
    , Messages(new ItemListEditor(
          MessageListForm(), [this](QStringList &row, QWidget *owner) { return EditMessageRow(Canvas, row, owner); },
          this))
{
    setWindowTitle(QStringLiteral("采集表格属性设置"));
    Messages->AddButton()->setText(QStringLiteral("增加"));
    // With auto-default off, pressing Enter in the dialog does not trigger a column button.
    for (QPushButton *button : {AddColumnButton, EditColumnButton, DeleteColumnButton})
        button->setAutoDefault(false);
    connect(AddColumnButton, &QPushButton::clicked, this, &CListCtrlProperty::OnAddColumn);
    connect(EditColumnButton, &QPushButton::clicked, this, &CListCtrlProperty::OnEditColumn);
    connect(DeleteColumnButton, &QPushButton::clicked, this, &CListCtrlProperty::OnDeleteColumn);

    auto *name = new QHBoxLayout;
    name->addWidget(new QLabel(QStringLiteral("控件名称:"), this));
    name->addWidget(NameEdit, 1);
    auto *flags = new QHBoxLayout;
    for (QCheckBox *check : {ReadOnlyCheck, NoAddCheck, NoDeleteCheck})
        flags->addWidget(check);
    flags->addStretch();

    auto *columns = new QGroupBox(QStringLiteral("字段列表"), this);
    auto *columnLayout = new QGridLayout(columns);
    columnLayout->addWidget(Columns, 0, 0, 4, 1);
    columnLayout->addWidget(AddColumnButton, 0, 1);
    columnLayout->addWidget(EditColumnButton, 1, 1);
    columnLayout->addWidget(DeleteColumnButton, 2, 1);
    auto *messages = new QGroupBox(QStringLiteral("行选择改变时发送消息"), this);
    (new QVBoxLayout(messages))->addWidget(Messages);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(name);
    layout->addLayout(flags);
    layout->addWidget(columns, 1);
    layout->addWidget(messages, 1);
    AddOkCancel(layout);
    resize(560, 520);
}

void CListCtrlProperty::OnInitDialog()
{
    if (!List)
        return;
    NameEdit->setText(List->ControlName());
    ReadOnlyCheck->setChecked(List->ReadOnly != 0);
    NoAddCheck->setChecked(List->NoAdd != 0);
    NoDeleteCheck->setChecked(List->NoDelete != 0);
    FillColumnCaptions();
    // Columns whose stored text does not read are not "no columns": kept as they are.
    columnsRead_ = List->ColumnList.isEmpty() || CXmlDoc().SetDocText(List->ColumnList);
    // Editing and deleting rely on these buttons being disabled; only OnAddColumn checks
    // columnsRead_ itself.
    for (QWidget *part : {static_cast<QWidget *>(Columns), static_cast<QWidget *>(AddColumnButton),
                          static_cast<QWidget *>(EditColumnButton), static_cast<QWidget *>(DeleteColumnButton)})
        part->setEnabled(columnsRead_);
    if (!columnsRead_)
        platform::messageBox(this, QStringLiteral("保存的列设置无法读取,将保持原样,不能在此修改!"), QStringLiteral("警告"),
                             platform::MB_OK | platform::MB_ICONWARNING);
    Messages->Load(List->MessageQueue);
}

void CListCtrlProperty::FillColumnCaptions()
{
    // The widget is rebuilt from Columns so that its row i is Columns[i]; OnAddColumn keeps this
    // by appending to both.
    Columns->clear();
    if (!List)
        return;
    for (const SelfListColumn &column : List->Columns)
        Columns->addItem(column.Caption);
}

void CListCtrlProperty::OnAddColumn()
{
    if (!List || !columnsRead_)
        return;
    CSelfColSet dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The column goes into the control's Columns at once; ColumnList, the stored text, changes
    // only in OnOK.
    List->Columns.append(SelfListColumn{dialog.Caption, dialog.Width, dialog.Type, dialog.Choices});
    Columns->addItem(dialog.Caption);
}

int CListCtrlProperty::MarkedColumn() const
{
    // Focus alone makes the first entry current without selecting it.
    const QList<QListWidgetItem *> marked = Columns->selectedItems();
    return marked.isEmpty() ? -1 : Columns->row(marked.first());
}

void CListCtrlProperty::OnEditColumn()
{
    const int index = MarkedColumn();
    // No selected row gives -1, so nothing happens.
    if (!List || index < 0 || index >= List->Columns.size())
        return;
    const SelfListColumn column = List->Columns[index];
    CSelfColSet dialog(this);
    dialog.Caption = column.Caption;
    dialog.Width = column.Width;
    dialog.Type = column.Type;
    dialog.Choices = column.Choices;
    // The dialog runs its own event loop, so the control and its column count are checked again
    // before writing at index.
    if (dialog.exec() != QDialog::Accepted || !List || index >= List->Columns.size())
        return;
    List->Columns[index] = SelfListColumn{dialog.Caption, dialog.Width, dialog.Type, dialog.Choices};
    FillColumnCaptions();
}

void CListCtrlProperty::OnDeleteColumn()
{
    const int index = MarkedColumn();
    if (!List || index < 0 || index >= List->Columns.size())
        return;
    // Later columns move up by one, and the refill renumbers the widget to match.
    List->Columns.removeAt(index);
    FillColumnCaptions();
}

void CListCtrlProperty::OnOK()
{
    // The name is required only when there is a control to write into.
    if (List && !PassChecks(this, {{NameEdit->text().isEmpty(), QStringLiteral("请输入控件名称")}},
                            QStringLiteral("提示")))
        return;
    if (List) {
        List->SetControlName(NameEdit->text());
        List->ReadOnly = ReadOnlyCheck->isChecked() ? 1 : 0;
        List->NoAdd = NoAddCheck->isChecked() ? 1 : 0;
        List->NoDelete = NoDeleteCheck->isChecked() ? 1 : 0;
        // When the stored column text could not be read, ColumnList and the built columns keep
        // their current state.
        if (columnsRead_) {
            List->ColumnList = ColumnListText(List->Columns);
            // The canvas shows the columns as they are now stored.
            List->BuildColumns();
        }
        List->MessageQueue = Messages->StoredText();
    }
    accept();
}

QString ColumnListText(const QList<SelfListColumn> &columns)
{
    CXmlDoc doc;
    // The root is a Data element with one COL child per column; for example, {"数量", 60, 1, ""}
    // gives FieldText "数量", FieldWidth "60", ColType "1" and an empty SelStr.
    doc.AddSiblingElement(QStringLiteral("Data"));
    for (const SelfListColumn &column : columns) {
        doc.AddChildElement(QStringLiteral("COL"));
        doc.SetChildAttribute(QStringLiteral("FieldText"), column.Caption);
        doc.SetChildAttribute(QStringLiteral("FieldWidth"), QString::asprintf("%d", column.Width));
        doc.SetChildAttribute(QStringLiteral("ColType"), QString::asprintf("%d", column.Type));
        doc.SetChildAttribute(QStringLiteral("SelStr"), column.Choices);
    }
    return doc.GetDocText();
}

void WriteSelfListDesign(const CSelfListCtrl &list, CDlgFile &record)
{
    // String slots 1 to 3 take the name, the column text and the messages; trailing slots 1 to 3
    // take the three flags as they are stored.
    record.String(1) = list.ControlName();
    record.String(2) = list.ColumnList;
    record.String(3) = list.MessageQueue;
    record.Trailing(1) = list.ReadOnly;
    record.Trailing(2) = list.NoAdd;
    record.Trailing(3) = list.NoDelete;
}

int OpenListCtrlProperty(CDlgView &canvas, QWidget *control)
{
    // The dialog reaches the control through its List member and the record is written by
    // WriteSelfListDesign; the return value is whatever OpenPropertyDialog gives.
    return OpenPropertyDialog(canvas, control, &CListCtrlProperty::List, &WriteSelfListDesign);
}
