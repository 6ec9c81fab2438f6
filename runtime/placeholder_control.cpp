#include "runtime/placeholder_control.h"

#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"

#include "core/registered_messages.h"

#include <QPainter>

PlaceholderControl::PlaceholderControl(const CDlgFile &record, QWidget *parent, int kind)
    : QWidget(parent)
    , platform::MessageTarget(this)
    , kind_(kind >= 0 ? kind : record.ControlKind)
    , record_(CopyDesignRecord(record))
{
    if (!record_)
        record_ = std::make_unique<CDlgFile>();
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
    return 0;
}

LRESULT PlaceholderControl::OnDataChange(int code, ControlCommandRecord *record)
{
    if (!record)
        return 0;
    switch (code) {
    case CMD_SET_VALUE:
        value_ = record->value;
        part_ = record->part;
        setToolTip(Label());
        update();
        return 1;
    case CMD_GET_VALUE:
        record->value = value_;
        return 1;
    default:
        return 0;
    }
}

QString PlaceholderControl::Label() const
{
    QString label = QStringLiteral("%1 · %2 %3").arg(ControlName()).arg(kind_).arg(GetRuntimeClassName());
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
    painter.setPen(font_.Color());
    painter.setFont(font());
    const QString line = painter.fontMetrics().elidedText(Label(), Qt::ElideRight, text.width());
    painter.drawText(text, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
}
