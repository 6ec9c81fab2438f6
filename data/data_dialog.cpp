#include "data/data_dialog.h"

#include "platform/dialog_layout.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>

DataDialog::DataDialog(QWidget *parent)
    : QDialog(parent)
{
}

void DataDialog::InitDialog()
{
    if (initialised_)
        return;
    initialised_ = true;
    OnInitDialog();
}

void DataDialog::showEvent(QShowEvent *event)
{
    InitDialog();
    QDialog::showEvent(event);
}

QPushButton *DataDialog::AddButton(int id, const QString &text, const QRect &dialogUnits, void (DataDialog::*handler)())
{
    auto *button = platform::createDialogControl<QPushButton>(this, id, dialogUnits, text);
    button->setAutoDefault(false);
    connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    return button;
}

void DataDialog::AddStatic(const QString &text, const QRect &dialogUnits, int id)
{
    auto *label = platform::createDialogControl<QLabel>(this, id, dialogUnits, text);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

QString ApplicationTitle()
{
    return QGuiApplication::applicationDisplayName();
}
