// How BCMenu's items are measured and drawn.
#include "shell/bc_menu.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionMenuItem>
#include <qdrawutil.h>

namespace {

// The label and the accelerator of an item text, split at its last tab.
void SplitAtTab(const QString &text, QString *label, QString *accelerator)
{
    // Only the last tab splits the text: "Open\tCtrl+O" gives the label "Open" and the accelerator
    // "Ctrl+O", and "a\tb\tc" gives "a\tb" and "c". Without a tab, the whole text is the label and
    // the accelerator is empty.
    const qsizetype tab = text.lastIndexOf(QLatin1Char('\t'));
    *label = tab < 0 ? text : text.left(tab);
    *accelerator = tab < 0 ? QString() : text.mid(tab + 1);
}

// The width a text takes with its mnemonic shown as an underline.
int TextWidth(const QFontMetrics &metrics, const QString &text)
{
    // An empty rectangle with TextSingleLine measures one unwrapped line. TextShowMnemonic makes
    // the "&" an underline rather than a character, so "&File" measures as "File", just as
    // DrawItem draws it.
    return metrics.boundingRect(QRect(), Qt::TextSingleLine | Qt::TextShowMnemonic, text).width();
}

// Draws a tick as two antialiased 2-pixel strokes through the box centre: down-right by 3 from 4
// left of centre, then up-right to 4 right and 3 above. Saving and restoring keeps the pen and
// render hint from leaking into the caller's drawing.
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
    // There is a floor of 19 pixels: a 13-pixel font gives 19, and a 17-pixel font gives 21.
    return qMax(19, metrics.height() + 4);
}

QSize BCMenu::MeasureItem(const QString &text, bool separator, const QFontMetrics &metrics, Style style)
{
    // For a 19-pixel menu height, a separator is 11 high in the XP style ((7 + 15) / 2 against 19
    // / 2 = 9) and 9 in the classic one (19 / 2 and 19 / 2).
    const int menuHeight = MenuHeight(metrics);
    const int margin = Margin(style);
    if (separator) {
        // Width 0 in the rule; one pixel, since the menu leaves out empty items.
        return QSize(1, qMax((margin + ImageHeight) / 2, menuHeight / 2));
    }
    QString label, accelerator;
    SplitAtTab(text, &label, &accelerator);
    int width = TextWidth(metrics, label);
    // For a 40-pixel label, the XP style gives 40 + 16 + 7 + 8 = 71 and the classic style gives 40
    // + 32 + 1 = 73. An accelerator adds another 16, and the height is 22 (XP) or 19 (classic)
    // with a 19-pixel menu height.
    width += style == XpStyle ? ImageWidth + margin + 8 : 2 * ImageWidth + 1;
    if (!accelerator.isEmpty())
        width += ImageWidth; // the gap before the accelerator column
    return QSize(width, qMax(ImageHeight + margin, menuHeight));
}

namespace {

// Both looks return the colour of the item's popup arrow.
QColor DrawXpItem(QPainter *painter, const QStyleOptionMenuItem &option, const BCMenu::Item *record)
{
    using B = BCMenu;
    // The text area is the Base colour and the image column is Button. Disabled text is the
    // disabled Text colour lightened by 0.4.
    const QPalette &palette = option.palette;
    const QColor window = palette.color(QPalette::Active, QPalette::Base);
    const QColor column = palette.color(QPalette::Active, QPalette::Button);
    const QColor highlight = palette.color(QPalette::Active, QPalette::Highlight);
    const QColor text = palette.color(QPalette::Active, QPalette::Text);
    const QColor grey = B::LightenColor(palette.color(QPalette::Disabled, QPalette::Text), 0.4);
    const QRect rect = option.rect;
    // The column is ColumnWidth = 16 + 7 = 23 pixels wide, along the item's left edge and over its
    // full height.
    const QRect columnRect(rect.left(), rect.top(), B::ColumnWidth, rect.height());

    painter->save();
    // The whole item is filled first, then the column; a selection drawn below paints over both.
    painter->fillRect(rect, window);
    painter->fillRect(columnRect, column);

    if (option.menuItemType == QStyleOptionMenuItem::Separator) {
        // An etched line from beyond the column to the right, at the middle.
        const int y = rect.top() + rect.height() / 2;
        // The line starts 23 + 7 = 30 pixels from the item's left edge, past the column and its
        // margin.
        const int left = rect.left() + B::ColumnWidth + B::XpMargin;
        painter->setPen(palette.color(QPalette::Active, QPalette::Dark));
        painter->drawLine(left, y, rect.right(), y);
        painter->setPen(palette.color(QPalette::Active, QPalette::Light));
        painter->drawLine(left, y + 1, rect.right(), y + 1);
        painter->restore();
        return text;
    }

    const bool enabled = option.state & QStyle::State_Enabled;
    // Selection needs the item to be enabled, so this look never highlights a disabled item, even
    // when the menu marks it selected.
    const bool selected = enabled && (option.state & QStyle::State_Selected);
    const bool checked = option.checkType != QStyleOptionMenuItem::NotCheckable && option.checked;
    if (selected) {
        // The 1-pixel frame is drawn one pixel inside the right and bottom edges so that it stays
        // within the item's rectangle.
        painter->fillRect(rect, B::LightenColor(highlight, 0.7));
        painter->setPen(highlight);
        painter->drawRect(rect.adjusted(0, 0, -1, -1));
    }

    // The image, centred in the column.
    QPixmap image = record ? record->Image : option.icon.pixmap(B::ImageWidth, B::ImageHeight);
    // Centring: dx = (23 - 16 + 1) / 2 = 4, and for a 22-high item dy = (22 - 15 + 1) / 2 = 4. The
    // image sits at (left + 4, top + 4), and the check box is 2 pixels larger on each side: 20 x
    // 19 at (left + 2, top + 2).
    const int dx = qMax(0, (B::ColumnWidth - B::ImageWidth + 1) / 2);
    const int dy = qMax(0, (rect.height() - B::ImageHeight + 1) / 2);
    const QPoint at(rect.left() + dx, rect.top() + dy);
    const QRect box(at - QPoint(2, 2), QSize(B::ImageWidth + 4, B::ImageHeight + 4));
    if (checked) {
        // The check box is drawn before the image, so the image lies on it. It gets a frame only
        // when the item is also selected.
        painter->fillRect(box, B::LightenColor(highlight, 0.85));
        if (selected) {
            painter->setPen(highlight);
            painter->drawRect(box.adjusted(0, 0, -1, -1));
        }
    }
    if (!image.isNull()) {
        if (!enabled) {
            // A disabled image is greyed through QIcon's disabled mode whatever the check state.
            painter->drawPixmap(at, QIcon(image).pixmap(image.size(), QIcon::Disabled));
        } else if (selected && !checked) {
            // Lifted over its shadow.
            if (record && !record->Shadow.isNull())
                painter->drawPixmap(at + QPoint(1, 1), record->Shadow);
            // The shadow at +1,+1 and the image at -1,-1 are two pixels apart, which gives the
            // lifted look.
            painter->drawPixmap(at - QPoint(1, 1), image);
        } else if (selected) {
            // A selected checked item is lifted without a shadow, so its check box shows through
            // around it.
            painter->drawPixmap(at - QPoint(1, 1), image);
        } else {
            // Unselected items draw the faded copy when the record has one and the item is
            // unchecked; a checked item or one without a record draws the image as it is.
            painter->drawPixmap(at, record && !checked && !record->Faded.isNull() ? record->Faded : image);
        }
    } else if (checked) {
        // The tick stands in only when there is no image.
        DrawCheckMark(painter, box, enabled ? text : grey);
    }

    // The text: the label left aligned, the accelerator right aligned.
    QString label, accelerator;
    SplitAtTab(option.text, &label, &accelerator);
    // Text starts 8 pixels past the column (left + 31). Its right end leaves 16 pixels for the
    // popup arrow: a 120-wide item gets 120 - 23 - 8 - 16 = 73.
    const QRect textRect(rect.left() + B::ColumnWidth + 8, rect.top(), rect.width() - B::ColumnWidth - 8 - B::ImageWidth,
                         rect.height());
    painter->setPen(enabled ? text : grey);
    painter->setFont(option.font);
    // Both parts share one rectangle, the label left aligned and the accelerator right aligned.
    // Only the label interprets "&"; the accelerator is drawn literally.
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, label);
    if (!accelerator.isEmpty())
        painter->drawText(textRect, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, accelerator);
    painter->restore();
    // This is the colour for the popup arrow, so it greys along with the text.
    return enabled ? text : grey;
}

QColor DrawClassicItem(QPainter *painter, const QStyleOptionMenuItem &option, const QPixmap &recordImage)
{
    using B = BCMenu;
    const QPalette &palette = option.palette;
    const QColor menu = palette.color(QPalette::Active, QPalette::Window);
    const QRect rect = option.rect;

    painter->save();
    painter->fillRect(rect, menu);
    if (option.menuItemType == QStyleOptionMenuItem::Separator) {
        // An etched line across the middle.
        const int y = rect.top() + rect.height() / 2;
        painter->setPen(palette.color(QPalette::Active, QPalette::Dark));
        painter->drawLine(rect.left(), y, rect.right(), y);
        painter->setPen(palette.color(QPalette::Active, QPalette::Light));
        painter->drawLine(rect.left(), y + 1, rect.right(), y + 1);
        painter->restore();
        return QColor();
    }

    const bool enabled = option.state & QStyle::State_Enabled;
    // A disabled item may be drawn selected in this look.
    const bool selected = option.state & QStyle::State_Selected;
    const bool checked = option.checkType != QStyleOptionMenuItem::NotCheckable && option.checked;
    // The record's copy of the image wins; without one, the option's icon is drawn at 16 x 15.
    const QPixmap image = recordImage.isNull() ? option.icon.pixmap(B::ImageWidth, B::ImageHeight) : recordImage;

    // The image box at the left, the image inside it.
    const int d = qMax(0, (rect.height() - B::ImageHeight - 4) / 2);
    const QRect box(rect.left() + 1, rect.top() + d + 1, B::ImageWidth + 2, B::ImageHeight + 2);
    if (checked) {
        // A checked item gets a sunken panel over the lightened menu colour. A selected unchecked
        // item gets a raised panel only when it has an image; otherwise there is no box.
        painter->fillRect(box, B::LightenColor(menu, 0.6));
        qDrawShadePanel(painter, box, palette, true, 1);
    } else if (selected && !image.isNull()) {
        qDrawShadePanel(painter, box, palette, false, 1);
    }
    const QPoint at(rect.left() + 2, rect.top() + d + 2);
    // A disabled image is greyed through QIcon's disabled mode.
    if (!image.isNull())
        painter->drawPixmap(at, enabled ? image : QIcon(image).pixmap(image.size(), QIcon::Disabled));
    else if (checked)
        DrawCheckMark(painter, box, palette.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));

    // The selection: from beside the box when there is an image or a check.
    if (selected) {
        QRect fill = rect;
        // The fill starts 16 + 5 = 21 pixels in, past the box (which ends at left + 18). It is
        // drawn after the image, so the box stays uncovered.
        if (!image.isNull() || checked)
            fill.setLeft(rect.left() + B::ImageWidth + 5);
        painter->fillRect(fill, palette.color(QPalette::Active, QPalette::Highlight));
    }

    QString label, accelerator;
    SplitAtTab(option.text, &label, &accelerator);
    // Text starts 25 pixels in. Its width leaves 2 x 16 + 9 = 41 pixels in all, including room at
    // the right for the arrow.
    const QRect textRect(rect.left() + B::ImageWidth + 9, rect.top(), rect.width() - 2 * B::ImageWidth - 9, rect.height());
    painter->setFont(option.font);
    // Label and accelerator are drawn together, so the emboss pass below repeats both.
    const auto drawText = [&](const QRect &area, const QColor &colour) {
        painter->setPen(colour);
        painter->drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextShowMnemonic, label);
        if (!accelerator.isEmpty())
            painter->drawText(area, Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine, accelerator);
    };
    // A selected item uses HighlightedText and others use WindowText; a disabled item replaces
    // either with the disabled WindowText colour.
    QColor colour = palette.color(QPalette::Active, selected ? QPalette::HighlightedText : QPalette::WindowText);
    if (!enabled) {
        // Embossed: the button highlight one pixel right and down, then grey.
        drawText(textRect.translated(1, 1), palette.color(QPalette::Active, QPalette::Light));
        colour = palette.color(QPalette::Disabled, QPalette::WindowText);
    }
    drawText(textRect, colour);
    painter->restore();
    return colour;
}

void DrawSubMenuArrow(QPainter *painter, const QStyleOptionMenuItem &option, const QColor &colour, const QStyle *base,
                      const QWidget *widget)
{
    QStyleOption arrow = option;
    const QRect rect = option.rect;
    // A 9 x 9 box whose left edge is 16 pixels from the item's right edge, centred vertically: a
    // 19-high item puts it at top + 5.
    arrow.rect = QRect(rect.right() - BCMenu::ImageWidth, rect.top() + (rect.height() - 9) / 2, 9, 9);
    // The base style draws the arrow in ButtonText, so that colour is replaced with the item's
    // text colour. The state keeps only the enabled flag, so the selected look is not drawn.
    arrow.palette.setColor(QPalette::ButtonText, colour);
    arrow.state = option.state & QStyle::State_Enabled ? QStyle::State_Enabled : QStyle::State_None;
    painter->save();
    base->drawPrimitive(QStyle::PE_IndicatorArrowRight, &arrow, painter, widget);
    painter->restore();
}

} // namespace

void BCMenu::DrawItem(QPainter *painter, const QStyleOptionMenuItem &option, const Item *record, const QStyle *base,
                      const QWidget *widget)
{
    // The look is read on every call. The classic drawing takes only the record's image, while the
    // XP drawing also uses the faded and shadow copies.
    const QColor arrow = DrawingStyle() == ClassicStyle ? DrawClassicItem(painter, option, record ? record->Image : QPixmap())
                                                        : DrawXpItem(painter, option, record);
    // An arrow is drawn only for sub-menu items, and only when a base style is given.
    if (option.menuItemType == QStyleOptionMenuItem::SubMenu && base)
        DrawSubMenuArrow(painter, option, arrow, base, widget);
}
