/*
 * Sets up the button message editor on the shared message editor, with the button vocabulary and
 * the notes on "?" parameters. It adds a "参数编辑" button beside the parameter box that only a Word
 * export shows. EditButtonMessageRow copies a message-list row into the dialog's fields and, on
 * confirmation, writes them back.
 */
#include "designer/editors/button_message_edit.h"

#include "designer/editors/out_word_par.h"

#include "runtime/control_command.h"

#include <QGridLayout>
#include <QPlainTextEdit>
#include <QPushButton>

namespace {

QStringList ButtonNotes()
{
    return {QStringLiteral("说明:"),
            QStringLiteral("1.消息参数中以?加控件名称作为取该控件值的参数,如果有表格类控件,可以表格控件名:字段名取该表格"
                           "当前选中行的值为参数")};
}

} // namespace

CButtonMessageEdit::CButtonMessageEdit(QWidget *parent)
    : CMessageEdit(MessageVocabulary::Button(), false, ButtonNotes(), parent)
    , ParameterEditButton(new QPushButton(QStringLiteral("参数编辑"), this))
{
    setWindowTitle(QStringLiteral("按钮消息设置"));
    // Not auto-default, so focusing it does not make Enter open the parameter editor.
    ParameterEditButton->setAutoDefault(false);
    ParameterEditButton->setFixedWidth(ParameterEditButton->sizeHint().width());
    ParameterEditButton->hide();
    Fields()->addWidget(ParameterEditButton, ParameterRow(), 2, Qt::AlignTop);
    connect(ParameterEditButton, &QPushButton::clicked, this, [this] { OnParameterEdit(); });
    // Room for the longest hint, the Word export's.
    resize(520, 440);
}

void CButtonMessageEdit::OnTypeSelected(const ::MessageType *type)
{
    ParameterEditButton->setVisible(type && type->Code == CMD_EXPORT_WORD);
}

void CButtonMessageEdit::OnParameterEdit()
{
    // The box's current text is taken first, so text typed by hand reaches the tree editor; a
    // cancelled editor leaves the box as it was.
    Parameter = ParameterEdit->toPlainText();
    COutWordPar editor(this);
    editor.Canvas = Canvas;
    editor.Parameter = Parameter;
    if (editor.exec() != QDialog::Accepted)
        return;
    Parameter = editor.Parameter;
    ParameterEdit->setPlainText(Parameter);
}

bool EditButtonMessageRow(CDlgView *canvas, QStringList &row, QWidget *parent)
{
    CButtonMessageEdit dialog(parent);
    dialog.Canvas = canvas;
    if (!row.isEmpty()) {
        dialog.Receiver = row.value(0);
        // Each number is trimmed before conversion; a missing or unreadable field gives 0.
        dialog.SendCondition = row.value(1).trimmed().toInt();
        dialog.MessageType = row.value(2).trimmed().toInt();
        dialog.Parameter = row.value(3);
    }
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The row is rebuilt with exactly four fields, whatever it held before.
    row = QStringList{dialog.Receiver, QString::number(dialog.SendCondition), QString::number(dialog.MessageType),
                      dialog.Parameter};
    return true;
}
