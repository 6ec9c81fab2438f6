// How BCMenu's items are measured and drawn.
#include "shell/bc_menu.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionMenuItem>

namespace {

// The label and the accelerator of an item text, split at its last tab.
void SplitAtTab(const QString &text, QString *label, QString *accelerator)
{
    const qsizetype tab = text.lastIndexOf(QLatin1Char('\t'));
    *label = tab < 0 ? text : text.left(tab);
    *accelerator = tab < 0 ? QString() : text.mid(tab + 1);
}

// The width a text takes with its mnemonic shown as an underline.
int TextWidth(const QFontMetrics &metrics, const QString &text)
{
    return metrics.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, text).width();
}

void DrawCheckMark(QPainter *painter, const QRect &box, const QColor &colour)
{
    const QPointF c = QRectF(box).center();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(colour, 2));
    painter->drawPolyline(QPolygonF({c + QPointF(-4, 0), c + QPointF(-1, 3), c + QPointF(4, -3)}));
    painter->restore();
}

} // namespace

int BCMenu::MenuHeight(const QFontMetrics &metrics)
{
    return qMax(19, metrics.height() + 4);
}

QSize BCMenu::MeasureItem(const QString &text, bool separator, const QFontMetrics &metrics)
{
    const int menuHeight = MenuHeight(metrics);
    if (separator) {
        // Width 0 in the rule; one pixel, since the menu leaves out empty items.
        return QSize(1, qMax((Margin + ImageHeight) / 2, menuHeight / 2));
    }
    QString label, accelerator;
    SplitAtTab(text, &label, &accelerator);
    int width = TextWidth(metrics, label) + ImageWidth + Margin + 8;
    if (!accelerator.isEmpty())
        width += ImageWidth; // the gap before the accelerator column
    return QSize(width, qMax(ImageHeight + Margin, menuHeight));
}

void BCMenu::DrawItem(QPainter *painter, const QStyleOptionMenuItem &option, const Item *record, const QStyle *base,
                      const QWidget *widget)
{
    const QPalette &palette = option.palette;
    const QColor window = palette.color(QPalette::Active, QPalette::Base);
    const QColor column = palette.color(QPalette::Active, QPalette::Button);
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    const QColor grey = LightenColor(palette.color(QPalette::Disabled, QPalette::Text), 0.4);
    const QRect rect = option.rect;
    const QRect columnRect(rect.left(), rect.top(), ColumnWidth, rect.height());

    painter->save();
    painter->fillRect(rect, window);
    painter->fillRect(columnRect, column);

    if (option.menuItemType == QStyleOptionMenuItem::Separator) {
        // An etched line from beyond the column to the right, at the middle.
        const int y = rect.top() + rect.height() / 2;
        const int left = rect.left() + ColumnWidth + Margin;
        painter->setPen(palette.color(QPalette::Active, QPalette::Dark));
        painter->drawLine(left, y, rect.right(), y);
        painter->setPen(palette.color(QPalette::Active, QPalette::Light));
        painter->drawLine(left, y + 1, rect.right(), y + 1);
        painter->restore();
        return;
    }

    const bool enabled = option.state & QStyle::State_Enabled;
    const bool selected = enabled && (option.state & QStyle::State_Selected);
    const bool checked = option.checkType != QStyleOptionMenuItem::NotCheckable && option.checked;
    if (selected) {
        painter->fillRect(rect, LightenColor(highlight, 0.7));
        painter->setPen(highlight);
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }

    // The image, centred in the column.
    QPixmap image = record ? record->Image : option.icon.pixmap(ImageWidth, ImageHeight);
    const int dx = qMax(0, (ColumnWidth - ImageWidth + 1) / 2);
    const int dy = qMax(0, (rect.height() - ImageHeight + 1) / 2);
    const QPoint at(rect.left() + dx, rect.top() + dy);
    const QRect box(at - QPoint(2, 2), QSize(ImageWidth + 4, ImageHeight + 4));
    if (checked) {
        painter->fillRect(box, LightenColor(highlight, 0.85));
        if (selected) {
            painter->setPen(highlight);
            painter->drawRect(box.adjusted(0, 0, -1, -1));
        }
    }
    if (!image.isNull()) {
        if (!enabled) {
            painter->drawPixmap(at, QIcon(image).pixmap(image.size(), QIcon::Disabled));
        } else if (selected && !checked) {
            // Lifted over its shadow.
            if (record && !record->Shadow.isNull())
                painter->drawPixmap(at + QPoint(1, 1), record->Shadow);
            painter->drawPixmap(at - QPoint(1, 1), image);
        } else if (selected) {
            painter->drawPixmap(at - QPoint(1, 1), image);
        } else {
            painter->drawPixmap(at, record && !checked && !record->Faded.isNull() ? record->Faded : image);
        }
    } else if (checked) {
        DrawCheckMark(painter, box, enabled ? text : grey);
    }

    // The text: the label left aligned, the accelerator right aligned.
    QString label, accelerator;
    SplitAtTab(option.text, &label, &accelerator);
    const QRect textRect(rect.left() + ColumnWidth + 8, rect.top(), rect.width() - ColumnWidth - 8 - ImageWidth,
                         rect.height());
    painter->setPen(enabled ? text : grey);
    painter->setFont(option.font);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, label);
    if (!accelerator.isEmpty())
        painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, accelerator);

    if (option.menuItemType == QStyleOptionMenuItem::SubMenu && base) {
        QStyleOption arrow = option;
        arrow.rect = QRect(rect.right() - ImageWidth, rect.top() + (rect.height() - 9) / 2, 9, 9);
        arrow.palette.setColor(QPalette::ButtonText, enabled ? text : grey);
        arrow.state = enabled ? QStyle::State_Enabled : QStyle::State_None;
        base->drawPrimitive(QStyle::PE_IndicatorArrowRight, &arrow, painter, widget);
    }
    painter->restore();
}
