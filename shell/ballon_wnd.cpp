#include "shell/ballon_wnd.h"

#include "shell/open_node_request.h"
#include "shell/transaction_run_code.h"
#include "shell/transaction_runner.h"

#include "core/play_sound.h"
#include "core/registered_messages.h"
#include "core/request_environment.h"
#include "core/xml_doc.h"
#include "data/data_dialog.h"
#include "platform/control_id.h"
#include "platform/program_folder.h"
#include "platform/window_message.h"

#include <QCheckBox>
#include <QLabel>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTimerEvent>
#include <QVBoxLayout>

CBallonWnd::CBallonWnd(QWidget *parent)
    : QDialog(parent)
{
}

bool CBallonWnd::Create(QWidget *parent)
{
    setParent(parent, Qt::Widget);
    setWindowTitle(QStringLiteral("自动提醒"));
    setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 4);
    // A child window has no caption of its own: this strip stands for it, and is what
    // stays in sight when the balloon has slid out.
    auto *caption = new QLabel(windowTitle(), this);
    caption->setObjectName(QStringLiteral("caption"));
    caption->setFixedHeight(CaptionStrip + 3);
    caption->setIndent(4);
    caption->setAutoFillBackground(true);
    QPalette captionColours = caption->palette();
    captionColours.setColor(QPalette::Window, captionColours.color(QPalette::Highlight));
    captionColours.setColor(QPalette::WindowText, captionColours.color(QPalette::HighlightedText));
    caption->setPalette(captionColours);
    layout->addWidget(caption);
    noMore_ = new QCheckBox(QStringLiteral("不再提醒"), this);
    platform::setControlId(noMore_, IDC_NO_MORE_TIPS);
    layout->addWidget(noMore_);
    list_ = new QTableWidget(0, 2, this);
    platform::setControlId(list_, IDC_TIP_LIST);
    list_->setHorizontalHeaderLabels({QStringLiteral("ID"), QStringLiteral("事务名称")});
    list_->setColumnHidden(0, true);
    list_->setColumnWidth(1, 500);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    StyleResultList(list_);
    layout->addWidget(list_);
    layout->addWidget(new QLabel(QStringLiteral("点击行则打开查看详细"), this));
    // One click opens its line once: the click, not every change of the selection
    // state it brings about.
    connect(list_, &QTableWidget::cellClicked, this, [this](int row, int) { OpenLine(row); });
    resize(300, 180);
    hide();
    return true;
}

QString CBallonWnd::SoundFile()
{
    return platform::programPath(QStringLiteral("Res\\tada.wav"));
}

void CBallonWnd::appendLine(const QString &id, const QString &text, LineKind kind)
{
    const int row = list_->rowCount();
    list_->insertRow(row);
    auto *idItem = new QTableWidgetItem(id);
    idItem->setData(Qt::UserRole, int(kind));
    list_->setItem(row, 0, idItem);
    list_->setItem(row, 1, new QTableWidgetItem(text));
}

void CBallonWnd::ShowDueTips(int id, const QString &text)
{
    if (!list_)
        return;
    if (id != 0) {
        // A workflow step of the same number is another reminder.
        bool listed = false;
        for (int row = 0; row < list_->rowCount() && !listed; ++row)
            listed = list_->item(row, 0)->text().toInt() == id
                && list_->item(row, 0)->data(Qt::UserRole).toInt() == TransactionLine;
        if (!listed)
            appendLine(QString::number(id), text, TransactionLine);
    } else {
        // Every reply that carries the workflow list refills it and brings the
        // balloon in again, the same list too: the steps are still waiting.
        list_->setRowCount(0);
        CXmlDoc doc(text);
        while (doc.FindChildElement(QStringLiteral("ITEM")))
            appendLine(doc.GetChildAttribute(QStringLiteral("ID")), doc.GetChildText(), WorkflowLine);
    }
    if (list_->rowCount() < 1 || noMore_->isChecked())
        return;
    slideIn();
}

QRect CBallonWnd::frameRect() const
{
    // The frame's outer rectangle in its own client coordinates.
    const QWidget *frame = parentWidget();
    return frame->frameGeometry().translated(-frame->geometry().topLeft());
}

void CBallonWnd::slideIn()
{
    if (!parentWidget())
        return;
    show();
    raise();
    PlaySoundFile(SoundFile());
    // Starts just below the visible area and rises from there.
    move(0, parentWidget()->frameGeometry().height());
    stay_.stop();
    slideOut_.stop();
    slideIn_.start(SlideMs, this);
}

QBasicTimer &CBallonWnd::timer(int id)
{
    return id == SlideInTimer ? slideIn_ : id == StayTimer ? stay_ : slideOut_;
}

bool CBallonWnd::IsTimerActive(int id) const
{
    return const_cast<CBallonWnd *>(this)->timer(id).isActive();
}

void CBallonWnd::timerEvent(QTimerEvent *event)
{
    for (int id : {SlideOutTimer, SlideInTimer, StayTimer})
        if (event->timerId() == timer(id).timerId()) {
            OnTimer(id);
            return;
        }
    QDialog::timerEvent(event);
}

void CBallonWnd::OnTimer(int id)
{
    if (!parentWidget())
        return;
    const QRect outer = frameRect();
    if (id == SlideInTimer) {
        if (geometry().bottom() > outer.bottom()) {
            move(x(), y() - SlideStep);
            return;
        }
        slideIn_.stop();
        raise();
        stay_.start(StayMs, this);
    } else if (id == StayTimer) {
        stay_.stop();
        move(0, y());
        slideOut_.start(SlideMs, this);
    } else if (id == SlideOutTimer) {
        // It stops with a strip of its caption still in sight.
        if (y() + CaptionStrip < outer.bottom())
            move(x(), y() + SlideStep);
        else
            slideOut_.stop();
    }
}

void CBallonWnd::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The balloon's own area outside the list stands for its caption: a double-click
    // brings it in again, even while "不再提醒" is checked.
    if (event->button() == Qt::LeftButton && list_ && list_->rowCount() > 0) {
        slideIn();
        return;
    }
    QDialog::mouseDoubleClickEvent(event);
}

void CBallonWnd::reject()
{
    // Closing only slides it out: the balloon lives as long as the frame.
    slideOut_.start(SlideMs, this);
}

void CBallonWnd::OpenLine(int row)
{
    const QTableWidgetItem *idItem = list_ ? list_->item(row, 0) : nullptr;
    if (!idItem || idItem->text().isEmpty())
        return;
    const QString idText = idItem->text();
    QString runCode = idText;
    QString parameter;
    // A workflow step's id is a node's number, which may well equal some transaction's
    // id: only a transaction's line asks the runner.
    if (idItem->data(Qt::UserRole).toInt() == TransactionLine && runner_) {
        const QString stored = runner_->GetRunCode(idText.toInt());
        if (!stored.isEmpty())
            runCode = stored;
        parameter = runner_->GetParameter(idText.toInt());
    }
    const RunCodeTarget target = ResolveRunCode(runCode, parameter);
    OpenNodeRequest request{parentWidget(), target.NodeID};
    QPointer<CBallonWnd> alive(this);
    platform::SendMessage(MainWindow(), WM_BTNPRESSED, WPARAM(&target.Parameter), LPARAM(&request));
    if (!alive)
        return;
    // It stays where it is, above the window just opened.
    hide();
    show();
}
