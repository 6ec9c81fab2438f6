/*
 * Gives every BCMenu its look by proxying the Fusion style. Menu-item sizes come from
 * BCMenu::MeasureItem, plus room for a sub-menu arrow, and items are painted by BCMenu::DrawItem,
 * which gets the BCMenu's record of the action under the item. The menu frame, panel and empty
 * area are filled in the colours of BCMenu::DrawingStyle, with no margins inside a 1-pixel frame.
 * Instance hands out one shared style parented to the application.
 */
#include "shell/bc_menu_style.h"

#include "shell/bc_menu.h"

#include <QApplication>
#include <qdrawutil.h>
#include <QPainter>
#include <QPointer>
#include <QStyleFactory>
#include <QStyleOptionMenuItem>

BCMenuStyle::BCMenuStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

BCMenuStyle *BCMenuStyle::Instance()
{
    // The QPointer becomes null once the style is deleted with the application, so a later call
    // makes a new style instead of returning a dangling pointer.
    static QPointer<BCMenuStyle> style;
    if (!style) {
        style = new BCMenuStyle;
        style->setParent(qApp);
    }
    return style;
}

QSize BCMenuStyle::sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                                    const QWidget *widget) const
{
    if (type == CT_MenuItem) {
        if (const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option)) {
            // Measured in the look in effect, because MeasureItem's style argument defaults to
            // DrawingStyle().
            QSize measured = BCMenu::MeasureItem(item->text, item->menuItemType == QStyleOptionMenuItem::Separator,
                                                 item->fontMetrics);
            // Sub-menu items get 16 more pixels for the arrow that DrawItem places at the right.
            if (item->menuItemType == QStyleOptionMenuItem::SubMenu)
                measured.rwidth() += BCMenu::ImageWidth; // the arrow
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
        // With no margins, items reach the frame, and the panel width of 1 matches the 1-pixel
        // frame drawn below.
        return 0;
    case PM_MenuPanelWidth:
        return 1;
    case PM_SmallIconSize:
        return BCMenu::ImageWidth;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int BCMenuStyle::styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                           QStyleHintReturn *returnData) const
{
    switch (hint) {
    case SH_Menu_AllowActiveAndDisabled:
        // In the classic look this lets a disabled item become the active one; DrawXpItem would
        // not highlight it anyway.
        return BCMenu::DisabledMayBeSelected() ? 1 : 0;
    case SH_UnderlineShortcut:
        // Mnemonics are always underlined, not only while Alt is held.
        return 1;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

void BCMenuStyle::drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                                const QWidget *widget) const
{
    // Both elements draw the frame, and the panel also fills the background first.
    if (element == PE_FrameMenu || element == PE_PanelMenu) {
        painter->save();
        if (BCMenu::DrawingStyle() == BCMenu::XpStyle) {
            // A frame in the button shadow colour around the window colour.
            if (element == PE_PanelMenu)
                painter->fillRect(option->rect, option->palette.color(QPalette::Active, QPalette::Base));
            painter->setPen(option->palette.color(QPalette::Active, QPalette::Dark));
            painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
        } else {
            // A raised frame around the menu colour.
            if (element == PE_PanelMenu)
                painter->fillRect(option->rect, option->palette.color(QPalette::Active, QPalette::Window));
            qDrawShadePanel(painter, option->rect, option->palette, false, 1);
        }
        painter->restore();
        return;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void BCMenuStyle::drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                              const QWidget *widget) const
{
    if (element == CE_MenuEmptyArea) {
        // The empty area gets the same fill as the panel in each look.
        const QPalette::ColorRole role = BCMenu::DrawingStyle() == BCMenu::XpStyle ? QPalette::Base : QPalette::Window;
        painter->fillRect(option->rect, option->palette.color(QPalette::Active, role));
        return;
    }
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (element != CE_MenuItem || !item) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The item's record when the menu is a BCMenu, for its image copies.
    const auto *menu = dynamic_cast<const BCMenu *>(widget);
    // The action under the item's centre identifies the item. ItemOf gives null for actions this
    // menu did not append, and then DrawItem falls back to the option's icon.
    const BCMenu::Item *record = menu ? menu->ItemOf(menu->actionAt(item->rect.center())) : nullptr;
    BCMenu::DrawItem(painter, *item, record, baseStyle(), widget);
}
