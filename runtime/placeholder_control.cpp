#include "runtime/placeholder_control.h"

#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"
#include "runtime/route_by_name.h"

#include "core/registered_messages.h"
#include "core/xml_doc.h"

#include <QEvent>
#include <QPainter>

namespace {

// Kinds whose value is entered by the user: they take the focus, Enter and Tab.
bool IsEntryKind(int kind)
{
    return kind == CONTROL_EDIT || kind == CONTROL_RICHEDIT || kind == CONTROL_DROPDOWN || kind == CONTROL_DATETIME;
}

} // namespace

PlaceholderControl::PlaceholderControl(const CDlgFile &record, QWidget *parent, int kind)
    : QWidget(parent)
    , platform::MessageTarget(this)
    , kind_(kind >= 0 ? kind : record.ControlKind)
    , record_(CopyDesignRecord(record))
{
    if (!record_)
        record_ = std::make_unique<CDlgFile>();
    if (IsEntryKind(kind_))
        setFocusPolicy(Qt::StrongFocus);
    setFont(font_.ToQFont());
    setToolTip(Label());
}

PlaceholderControl::~PlaceholderControl() = default;

QString PlaceholderControl::GetRuntimeClassName() const
{
    return ControlClassName(kind_);
}

QString PlaceholderControl::ControlName() const
{
    return DesignS(*record_, 0);
}

bool PlaceholderControl::CreateRuntimeWindow(const QRect &rect, QWidget *parent)
{
    if (!parent)
        return false;
    if (parentWidget() != parent)
        setParent(parent);
    setGeometry(rect);
    show();
    return true;
}

void PlaceholderControl::SetFontAndColor(const CLogFont &font)
{
    CopyFontAndColor(font, font_);
    setFont(font_.ToQFont());
    update();
}

void PlaceholderControl::SetIcon(const QIcon &icon)
{
    icon_ = icon;
    update();
}

LRESULT PlaceholderControl::OnMessage(UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_DATACHANGE)
        return OnDataChange(int(wParam), CommandRecordOf(lParam));
    if (msg == WM_SENDTOWND)
        return OnSendToWnd(int(wParam), CommandRecordOf(lParam));
    if (msg == WM_INITDATA && (kind_ == CONTROL_DROPDOWN || kind_ == CONTROL_CHECKLIST) && lParam) {
        // The list is replaced by the document's non-empty items, each once.
        items_.clear();
        CXmlDoc list;
        if (list.SetDocText(*reinterpret_cast<const QString *>(lParam))) {
            while (list.FindChildElement(QStringLiteral("ITEM"))) {
                const QString item = list.GetChildText();
                if (!item.isEmpty() && !items_.contains(item))
                    items_.append(item);
            }
        }
        update();
    }
    return 0;
}

LRESULT PlaceholderControl::OnSendToWnd(int code, ControlCommandRecord *record)
{
    if (!record)
        return 0;
    // The tab control passes everything on; its pages route first.
    if (kind_ == CONTROL_TABCTRL)
        return SendToWnd(parentWidget(), code, record);
    if (kind_ != CONTROL_GROUPBOX && kind_ != CONTROL_TABPAGE)
        return 0;
    SplitCommandTarget(*record);
    LRESULT answer = 0;
    if (DeliverToFirstNamed(childControls_, code, *record, &answer) == Delivery::NoSuchName)
        return SendToWnd(parentWidget(), code, record);
    return answer;
}

LRESULT PlaceholderControl::OnDataChange(int code, ControlCommandRecord *record)
{
    if (!record)
        return 0;
    switch (code) {
    case CMD_SET_VALUE:
        if (value_ != record->value || part_ != record->part) {
            value_ = record->value;
            part_ = record->part;
            LabelChanged();
        }
        return 1;
    case CMD_GET_VALUE:
        record->value = value_;
        return 1;
    case CMD_SHOW:
    case CMD_HIDE:
    case CMD_ENABLE:
    case CMD_DISABLE:
        if (kind_ == CONTROL_TABPAGE)
            return 0;
        if (code == CMD_SHOW || code == CMD_HIDE)
            setVisible(code == CMD_SHOW);
        else
            setEnabled(code == CMD_ENABLE);
        return 1;
    case CMD_ENTER_OR_TAB:
        return EnterOrTab(*record);
    case CMD_SET_READ_ONLY:
    case CMD_SET_NO_ADD:
    case CMD_SET_NO_DELETE:
        if (kind_ != CONTROL_GRID && kind_ != CONTROL_TREE && kind_ != CONTROL_SELFLIST)
            return 0;
        (code == CMD_SET_READ_ONLY ? ReadOnly : code == CMD_SET_NO_ADD ? NoAdd : NoDelete) = 1;
        update();
        return 1;
    default:
        return 0;
    }
}

LRESULT PlaceholderControl::EnterOrTab(ControlCommandRecord &record)
{
    if (!IsEntryKind(kind_))
        return 0;
    // The host moves the focus on from this control's place in the order; a
    // control without a place lets the key go on.
    const int tabIndex = DesignI(*record_, 4);
    if (tabIndex >= 0) {
        ControlCommandRecord next;
        next.value = QString::number(tabIndex);
        SendDataChange(parentWidget(), CMD_ENTER_OR_TAB, &next);
    }
    record.value = tabIndex >= 0 ? QStringLiteral("1") : QStringLiteral("0");
    // The date field answers 0 either way.
    return kind_ == CONTROL_DATETIME ? 0 : 1;
}

void PlaceholderControl::LabelChanged()
{
    // The tooltip is the label; it is made when it is asked for.
    tooltipStale_ = true;
    update();
}

bool PlaceholderControl::event(QEvent *event)
{
    if (event->type() == QEvent::ToolTip && tooltipStale_) {
        setToolTip(Label());
        tooltipStale_ = false;
    }
    return QWidget::event(event);
}

QString PlaceholderControl::Label() const
{
    QString label = QStringLiteral("%1 · %2 %3").arg(ControlName(), QString::number(kind_), GetRuntimeClassName());
    if (!value_.isEmpty())
        label += QStringLiteral(" = ") + value_;
    return label;
}

void PlaceholderControl::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // A drop-down's window reaches down over its open list; closed, only its top
    // quarter shows and takes the mouse, so the controls below stay reachable.
    if (kind_ == CONTROL_DROPDOWN)
        setMask(QRect(0, 0, width(), qMax(1, height() / 4)));
}

void PlaceholderControl::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    if (kind_ == CONTROL_TABPAGE) {
        // A page is the tab control's area; its caption is on the tab strip.
        painter.fillRect(rect(), QColor(0xF2, 0xF5, 0xF9));
        return;
    }
    const QRect shown = kind_ == CONTROL_DROPDOWN ? QRect(0, 0, width(), qMax(1, height() / 4)) : rect();
    const QRect frame = shown.adjusted(0, 0, -1, -1);
    painter.fillRect(shown, QColor(0xF2, 0xF5, 0xF9));
    painter.setPen(QPen(QColor(0x7F, 0x91, 0xA8), 1, Qt::DashLine));
    painter.drawRect(frame);

    QRect text = shown.adjusted(4, 1, -4, -1);
    if (!icon_.isNull()) {
        const int side = qMin(32, qMax(0, shown.height() - 4));
        icon_.paint(&painter, QRect(4, (shown.height() - side) / 2, side, side));
        text.setLeft(8 + side);
    }
    // A disabled control shows greyed, as a locked one would.
    painter.setPen(isEnabled() ? font_.Color() : palette().color(QPalette::Disabled, QPalette::WindowText));
    painter.setFont(font());
    const QString line = painter.fontMetrics().elidedText(Label(), Qt::ElideRight, text.width());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
}
