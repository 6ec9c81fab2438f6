/*
 * Builds the shared part of the property dialogs whose controls send messages: a message list
 * whose row editor reads the dialog's Canvas each time it runs, and a layout that puts the
 * subclass's fields above that list and the two buttons.
 */
#include "designer/properties/message_property_dialog.h"

#include "designer/editors/item_list_editor.h"
#include "designer/editors/message_edit.h"
#include "designer/properties/text_change_messages.h"

#include <QGroupBox>
#include <QPushButton>
#include <QVBoxLayout>

MessagePropertyDialog::MessagePropertyDialog(QWidget *parent)
    : CDesignerDialog(parent)
    , Messages(new ItemListEditor(
          TextChangeMessageListForm(),
          [this](QStringList &row, QWidget *owner) { return EditMessageRow(Canvas, row, owner); }, this))
{
    Messages->AddButton()->setText(QStringLiteral("增加"));
}

void MessagePropertyDialog::LayOut(QLayout *fields, const QString &listCaption, const QString &ok,
                                   const QString &cancel)
{
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    if (listCaption.isEmpty()) {
        layout->addWidget(Messages, 1);
    } else {
        auto *group = new QGroupBox(listCaption, this);
        (new QVBoxLayout(group))->addWidget(Messages);
        layout->addWidget(group, 1);
    }
    AddOkCancel(layout, ok, cancel);
}
