/*
 * Gives the data layer's dialogs a one-time initialisation hook that fires on the first show. It
 * also has helpers that place push buttons and labels by dialog units and send clicks to member
 * handlers. The file also holds the shared message boxes and the styling of result tables, all
 * built on the platform layer's dialog and message-box helpers.
 */
#include "data/data_dialog.h"

#include "platform/dialog_layout.h"
#include "platform/message_box.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

DataDialog::DataDialog(QWidget *parent)
    : QDialog(parent)
{
}

void DataDialog::InitDialog()
{
    // The flag is set before OnInitDialog runs, so a later show, or an InitDialog call made from
    // inside OnInitDialog, does nothing.
    if (initialised_)
        return;
    initialised_ = true;
    OnInitDialog();
}

void DataDialog::showEvent(QShowEvent *event)
{
    // Initialisation comes before the base class handles the show, so the controls are filled by
    // then.
    InitDialog();
    QDialog::showEvent(event);
}

QPushButton *DataDialog::AddButton(int id, const QString &text, const QRect &dialogUnits, void (DataDialog::*handler)())
{
    auto *button = platform::createDialogControl<QPushButton>(this, id, dialogUnits, text);
    // Without this, a push button that gets keyboard focus would take Return away from the
    // dialog's default button.
    button->setAutoDefault(false);
    // The lambda holds the member pointer. The templated overload casts a derived class's handler
    // to this type, so it must be given handlers of the dialog it is called on.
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
    return platform::programTitle();
}

void ShowNotice(QWidget *parent, const QString &text)
{
    platform::messageBox(parent, text, QStringLiteral("提示"), platform::MB_OK);
}

void ShowTitledNotice(QWidget *parent, const QString &text)
{
    platform::messageBox(parent, text, ApplicationTitle(), platform::MB_OK);
}

bool AskToSaveChanges(QWidget *parent)
{
    return platform::messageBox(parent, QStringLiteral("数据已更改,需要保存吗"), QStringLiteral("警告"), platform::MB_YESNO)
           == platform::IDYES;
}

void StyleResultList(QTableWidget *list)
{
    list->setShowGrid(true);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->verticalHeader()->hide();
    QPalette palette = list->palette();
    palette.setColor(QPalette::Base, QColor(247, 247, 255));
    palette.setColor(QPalette::Text, QColor(0, 0, 255));
    list->setPalette(palette);
}
