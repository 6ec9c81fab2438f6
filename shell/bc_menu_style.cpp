#include "shell/bc_menu_style.h"

#include "shell/bc_menu.h"

#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

namespace {

constexpr int kImageWidth = BCMenu::ImageWidth;
constexpr int kImageHeight = BCMenu::ImageHeight;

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

// The record of the item drawn in `rect` of a BCMenu.
const BCMenu::Item *ItemAt(const QWidget *widget, const QRect &rect)
{
    const auto *menu = dynamic_cast<const BCMenu *>(widget);
    return menu ? menu->ItemOf(menu->actionAt(rect.center())) : nullptr;
}

void DrawCheckMark(QPainter *painter, const QRect &box, const QColor &colour)
{
    const QPointF c = QRectF(box).center();
    QPen pen(colour, 2);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(pen);
    painter->drawPolyline(QPolygonF({c + QPointF(-4, 0), c + QPointF(-1, 3), c + QPointF(4, -3)}));
    painter->restore();
}

} // namespace

BCMenuStyle::BCMenuStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

BCMenuStyle *BCMenuStyle::Instance()
{
    static QPointer<BCMenuStyle> style;
    if (!style) {
        style = new BCMenuStyle;
        style->setParent(qApp);
    }
    return style;
}

int BCMenuStyle::ColumnWidth()
{
    return kImageWidth + Margin;
}

int BCMenuStyle::MenuHeight(const QFontMetrics &metrics)
{
    return qMax(19, metrics.height() + 4);
}

QSize BCMenuStyle::MeasureItem(const QString &text, bool separator, const QFontMetrics &metrics)
{
    const int menuHeight = MenuHeight(metrics);
    if (separator) {
        // Width 0 in the rule; one pixel, since the menu leaves out empty items.
        return QSize(1, qMax((Margin + kImageHeight) / 2, menuHeight / 2));
    }
    QString label, accelerator;
    SplitAtTab(text, &label, &accelerator);
    int width = TextWidth(metrics, label) + kImageWidth + Margin + 8;
    if (!accelerator.isEmpty())
        width += kImageWidth; // the gap before the accelerator column
    return QSize(width, qMax(kImageHeight + Margin, menuHeight));
}

QSize BCMenuStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                    const QWidget *widget) const
{
    if (type == CT_MenuItem) {
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            QSize measured = MeasureItem(item->text, item->menuItemType == QStyleOptionMenuItem::Separator,
                                         item->fontMetrics);
            if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
                measured.rwidth() += kImageWidth; // the arrow
            return measured;
        }
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int BCMenuStyle::pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const
{
    switch (metric) {
    case PM_MenuHMargin:
    case PM_MenuVMargin:
        return 0;
    case PM_MenuPanelWidth:
        return 1;
    case PM_SmallIconSize:
        return kImageWidth;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int BCMenuStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                           QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_Menu_AllowActiveAndDisabled:
        return 0; // a disabled item is never drawn selected
    case SH_UnderlineShortcut:
        return 1;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void BCMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    if (element == PE_FrameMenu || element == PE_PanelMenu) {
        // The menu's frame in the button shadow colour around the window colour.
        painter->save();
        if (element == PE_PanelMenu)
            painter->fillRect(option->rect, option->palette.color(QPalette::Active, QPalette::Base));
        painter->setPen(option->palette.color(QPalette::Active, QPalette::Dark));
        painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void BCMenuStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (element == CE_MenuEmptyArea) {
        painter->fillRect(option->rect, option->palette.color(QPalette::Active, QPalette::Base));
        return;
    }
    if (element != CE_MenuItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    const QPalette &palette = item->palette;
    const QColor window = palette.color(QPalette::Active, QPalette::Base);
    const QColor column = palette.color(QPalette::Active, QPalette::Button);
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    const QColor grey = BCMenu::LightenColor(palette.color(QPalette::Disabled, QPalette::Text), 0.4);
    const QRect rect = item->rect;
    const int columnWidth = ColumnWidth();
    const QRect columnRect(rect.left(), rect.top(), columnWidth, rect.height());

    painter->save();
    painter->fillRect(rect, window);
    painter->fillRect(columnRect, column);

    if (item->menuItemType == QStyleOptionMenuItem::Separator) {
        // An etched line from beyond the column to the right, at the middle.
        const int y = rect.top() + rect.height() / 2;
        const int left = rect.left() + columnWidth + Margin;
        painter->setPen(palette.color(QPalette::Active, QPalette::Dark));
        painter->drawLine(left, y, rect.right(), y);
        painter->setPen(palette.color(QPalette::Active, QPalette::Light));
        painter->drawLine(left, y + 1, rect.right(), y + 1);
        painter->restore();
        return;
    }

    const bool enabled = item->state & State_Enabled;
    const bool selected = enabled && (item->state & State_Selected);
    const bool checked = item->checkType != QStyleOptionMenuItem::NotCheckable && item->checked;
    if (selected) {
        painter->fillRect(rect, BCMenu::LightenColor(highlight, 0.7));
        painter->setPen(highlight);
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }

    // The image, centred in the column.
    const BCMenu::Item *record = ItemAt(widget, rect);
    QPixmap image = record ? record->Image : item->icon.pixmap(kImageWidth, kImageHeight);
    const int dx = qMax(0, (columnWidth - kImageWidth + 1) / 2);
    const int dy = qMax(0, (rect.height() - kImageHeight + 1) / 2);
    const QPoint at(rect.left() + dx, rect.top() + dy);
    const QRect box(at - QPoint(2, 2), QSize(kImageWidth + 4, kImageHeight + 4));
    if (checked) {
        painter->fillRect(box, BCMenu::LightenColor(highlight, 0.85));
        if (selected) {
            painter->setPen(highlight);
            painter->drawRect(box.adjusted(0, 0, -1, -1));
        }
    }
    if (!image.isNull()) {
        if (!enabled) {
            image = QIcon(image).pixmap(image.size(), QIcon::Disabled);
            painter->drawPixmap(at, image);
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
    SplitAtTab(item->text, &label, &accelerator);
    const QRect textRect(rect.left() + columnWidth + 8, rect.top(),
                         rect.width() - columnWidth - 8 - kImageWidth, rect.height());
    painter->setPen(enabled ? text : grey);
    painter->setFont(item->font);
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, label);
    if (!accelerator.isEmpty())
        painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, accelerator);

    if (item->menuItemType == QStyleOptionMenuItem::SubMenu) {
        QStyleOption arrow = *option;
        arrow.rect = QRect(rect.right() - kImageWidth, rect.top() + (rect.height() - 9) / 2, 9, 9);
        arrow.palette.setColor(QPalette::ButtonText, enabled ? text : grey);
        arrow.state = enabled ? State_Enabled : State_None;
        QProxyStyle::drawPrimitive(PE_IndicatorArrowRight, &arrow, painter, widget);
    }
    painter->restore();
}
