/*
 * Maps each listed desktop colour index to a palette role and answers the application palette's
 * colour for that role in the 0x00BBGGRR form. An index with no case here answers 0, which is
 * black.
 */
#include "grid/system_colors.h"

#include "platform/color_ref.h"

#include <QGuiApplication>
#include <QPalette>

quint32 GetSysColor(int index)
{
    QPalette::ColorRole role;
    switch (index) {
    case COLOR_WINDOW: role = QPalette::Base; break;
    case COLOR_WINDOWTEXT: role = QPalette::Text; break;
    case COLOR_HIGHLIGHT: role = QPalette::Highlight; break;
    case COLOR_HIGHLIGHTTEXT: role = QPalette::HighlightedText; break;
    case COLOR_BTNFACE: role = QPalette::Button; break;
    case COLOR_BTNSHADOW: role = QPalette::Dark; break;
    case COLOR_BTNHIGHLIGHT: role = QPalette::Light; break;
    case COLOR_3DDKSHADOW: role = QPalette::Shadow; break;
    case COLOR_3DLIGHT: role = QPalette::Midlight; break;
    case COLOR_INFOTEXT: role = QPalette::ToolTipText; break;
    case COLOR_INFOBK: role = QPalette::ToolTipBase; break;
    default: return 0;
    }
    // The Active group is read, so the colour stays the same whether or not a window has the
    // focus.
    return platform::colorRefFromColor(QGuiApplication::palette().color(QPalette::Active, role));
}
