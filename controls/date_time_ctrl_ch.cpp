#include "controls/date_time_ctrl_ch.h"

#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"

#include "core/date_text.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The display format of a DateFormat value. The field's text is its value, so a value
// outside the three shows the plain date, which every reader of dates takes back (the
// locale's own display would store texts like "13 Dec 2026 15:00:00").
QString DisplayFormat(int dateFormat)
{
    switch (dateFormat) {
    case CDateTimeCtrlCh::FormatDateTime:
        return QStringLiteral("yyyy-MM-dd HH:mm:ss");
    case CDateTimeCtrlCh::FormatTime:
        return QStringLiteral("HH:mm:ss");
    default:
        return QStringLiteral("yyyy-MM-dd");
    }
}

} // namespace

CDateTimeCtrlCh::CDateTimeCtrlCh(QWidget *parent)
    : QDateTimeEdit(QDateTime::currentDateTime(), parent)
    , RuntimeControl(this, CONTROL_DATETIME)
{
    setCalendarPopup(true);
    connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!setting_)
            OnDateTimeChange();
    });
}

void CDateTimeCtrlCh::ReadDesign(const CDlgFile &record)
{
    tabindex = DesignI(record, 4);
    DateFormat = DesignI(record, 5);
    StartNull = DesignE(record, 0);
    SetControlName(DesignS(record, 0));
    MessageQueue = DesignS(record, 1);
}

void CDateTimeCtrlCh::ApplyDateFormat()
{
    setDisplayFormat(DisplayFormat(DateFormat));
}

void CDateTimeCtrlCh::OnCreated()
{
    ApplyDateFormat();
    if (StartNull) {
        dateBox_ = new QCheckBox(this);
        dateBox_->setFocusPolicy(Qt::NoFocus);
        dateBox_->setChecked(true);
        dateBox_->show();
        connect(dateBox_, &QAbstractButton::clicked, this, [this](bool checked) {
            SetNoDate(!checked);
            OnDateTimeChange();
        });
        const int side = dateBox_->sizeHint().width();
        lineEdit()->setTextMargins(side + 2, 0, 0, 0);
        resizeEvent(nullptr);
    }
}

void CDateTimeCtrlCh::resizeEvent(QResizeEvent *event)
{
    if (event)
        QDateTimeEdit::resizeEvent(event);
    if (dateBox_) {
        const QSize hint = dateBox_->sizeHint();
        dateBox_->setGeometry(3, (height() - hint.height()) / 2, hint.width(), hint.height());
    }
}

void CDateTimeCtrlCh::SetNoDate(bool none)
{
    noDate_ = none;
    if (dateBox_)
        dateBox_->setChecked(!none);
    // Without a date the date shows grey and cannot be edited until it is ticked.
    setReadOnly(none);
    lineEdit()->setEnabled(!none);
}

QString CDateTimeCtrlCh::Value() const
{
    if (dateBox_ && noDate_)
        return QString();
    return text();
}

void CDateTimeCtrlCh::SetValue(const QString &value)
{
    QDateTime when;
    if (ParseDateText(value, &when)) {
        setting_ = true;
        setDateTime(when);
        setting_ = false;
        if (dateBox_)
            SetNoDate(false);
    } else if (dateBox_) {
        SetNoDate(true); // no date; a field that must hold one keeps its own
    }
    RunMessages(MessageQueue);
}

LRESULT CDateTimeCtrlCh::OnDataChange(int code, ControlCommandRecord &record)
{
    if (code != CMD_ENTER_OR_TAB)
        return RuntimeControl::OnDataChange(code, record);
    // The host moves the focus on; the key itself keeps its default handling.
    if (tabindex >= 0) {
        ControlCommandRecord next;
        next.value = QString::number(tabindex);
        SendParentCommand(CMD_ENTER_OR_TAB, next);
        record.value = QStringLiteral("1");
    } else {
        record.value = QStringLiteral("0");
    }
    return 0;
}

void CDateTimeCtrlCh::OnDateTimeChange()
{
    RunMessages(MessageQueue);
}

void CDateTimeCtrlCh::keyPressEvent(QKeyEvent *event)
{
    // A typed character runs the messages as well, after the field has taken it.
    const bool character = !event->text().isEmpty();
    QDateTimeEdit::keyPressEvent(event);
    if (character)
        RunMessages(MessageQueue);
}
