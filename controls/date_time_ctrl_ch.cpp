#include "controls/date_time_ctrl_ch.h"

#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"

#include "core/date_text.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <algorithm>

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

// The largest value a section takes in the date it belongs to.
int SectionMaximum(QDateTimeEdit::Section section, const QDate &date)
{
    switch (section) {
    case QDateTimeEdit::YearSection:
        return 9999;
    case QDateTimeEdit::MonthSection:
        return 12;
    case QDateTimeEdit::DaySection:
        return date.isValid() ? date.daysInMonth() : 31;
    case QDateTimeEdit::HourSection:
        return 23;
    default:
        return 59;
    }
}

// The moment with one section set to a value; invalid when the value is none of
// the section's. A day past the end of a new month becomes its last day.
QDateTime WithSection(const QDateTime &when, QDateTimeEdit::Section section, int value)
{
    QDate date = when.date();
    QTime time = when.time();
    const auto keepingDay = [&date](int year, int month) {
        const QDate first(year, month, 1);
        return first.isValid() ? first.addDays(std::min(date.day(), first.daysInMonth()) - 1) : QDate();
    };
    switch (section) {
    case QDateTimeEdit::YearSection:
        date = keepingDay(value, date.month());
        break;
    case QDateTimeEdit::MonthSection:
        date = keepingDay(date.year(), value);
        break;
    case QDateTimeEdit::DaySection:
        date = QDate(date.year(), date.month(), value);
        break;
    case QDateTimeEdit::HourSection:
        time = QTime(value, time.minute(), time.second());
        break;
    case QDateTimeEdit::MinuteSection:
        time = QTime(time.hour(), value, time.second());
        break;
    case QDateTimeEdit::SecondSection:
        time = QTime(time.hour(), time.minute(), value);
        break;
    default:
        return {};
    }
    if (!date.isValid() || !time.isValid())
        return {};
    return QDateTime(date, time);
}

} // namespace

CDateTimeCtrlCh::CDateTimeCtrlCh(QWidget *parent)
    : QDateTimeEdit(QDateTime::currentDateTime(), parent)
    , RuntimeControl(this, CONTROL_DATETIME)
{
    // Every date the system stores shows as it is, the oldest too.
    setMinimumDateTime(EarliestDateTime());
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
    setReadOnly(none || readOnlyByRights_);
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
    typed_.clear();
    QDateTime when;
    if (ParseDateText(value, &when) && when >= EarliestDateTime()) {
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
    if (code == CMD_SET_READ_ONLY) {
        // No typing, stepping, picking, and no ticking of the box of a field that
        // may be empty.
        readOnlyByRights_ = true;
        setReadOnly(true);
        if (dateBox_)
            dateBox_->setEnabled(false);
        return 1;
    }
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
    if (!TypeIntoSection(event)) {
        typed_.clear();
        const bool plain = !isReadOnly() && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
        const int last = sectionCount() - 1;
        const int at = currentSectionIndex();
        switch (plain ? event->key() : 0) {
        case Qt::Key_Home:
            SelectSection(0);
            break;
        case Qt::Key_End:
            SelectSection(last);
            break;
        case Qt::Key_Left:
            SelectSection(std::max(at - 1, 0));
            break;
        case Qt::Key_Right:
            SelectSection(std::min(at + 1, last));
            break;
        default:
            QDateTimeEdit::keyPressEvent(event);
        }
    }
    if (character)
        RunMessages(MessageQueue);
}

bool CDateTimeCtrlCh::TypeIntoSection(QKeyEvent *event)
{
    const QString text = event->text();
    if (isReadOnly() || text.size() != 1 || (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    const QChar typed = text.front();
    if (typed.isDigit()) {
        TypeDigit(typed.digitValue());
        return true;
    }
    if (!typed.isPunct() && !typed.isSpace() && !typed.isSymbol())
        return false;
    // A separator closes a section begun; right after a section filled itself it
    // is the separator the user typed out of habit, and nothing more.
    if (!typed_.isEmpty() && currentSectionIndex() == typedSection_)
        SelectSection(std::min(typedSection_ + 1, sectionCount() - 1));
    typed_.clear();
    return true;
}

void CDateTimeCtrlCh::TypeDigit(int digit)
{
    const QLineEdit *edit = lineEdit();
    // Over the whole text the typing starts at the first section.
    int index = edit->hasSelectedText() && edit->selectedText() == edit->text() ? 0 : currentSectionIndex();
    index = std::clamp(index, 0, sectionCount() - 1);
    if (index != typedSection_)
        typed_.clear();
    const Section section = sectionAt(index);
    const int maximum = SectionMaximum(section, date());
    QString digits = typed_ + QChar(u'0' + digit);
    if (digits.toInt() > maximum)
        digits = QString::number(digit); // no such value: the digit begins the section again
    const int value = digits.toInt();
    // A value out of the section's range (a month 0) waits for the next digit, and so
    // does a year not yet whole: 2, 20 and 202 are years too, and passing through them
    // would move a 29 February.
    const int width = section == YearSection ? 4 : 2;
    const QDateTime next = WithSection(dateTime(), section, value);
    if ((section != YearSection || digits.size() == width) && next.isValid() && next >= minimumDateTime()
        && next <= maximumDateTime())
        setDateTime(next);
    if (digits.size() >= width || value * 10 > maximum) {
        SelectSection(std::min(index + 1, sectionCount() - 1));
        typed_.clear();
    } else {
        SelectSection(index);
        typed_ = digits;
    }
}

void CDateTimeCtrlCh::SelectSection(int index)
{
    typedSection_ = index;
    setCurrentSectionIndex(index);
    setSelectedSection(sectionAt(index));
}

void CDateTimeCtrlCh::focusOutEvent(QFocusEvent *event)
{
    typed_.clear();
    QDateTimeEdit::focusOutEvent(event);
}

void CDateTimeCtrlCh::mousePressEvent(QMouseEvent *event)
{
    typed_.clear();
    QDateTimeEdit::mousePressEvent(event);
}
