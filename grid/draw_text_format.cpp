#include "grid/draw_text_format.h"

#include <QFontMetrics>
#include <QPainter>
#include <QRect>
#include <QString>

void DrawFormattedText(QPainter &painter, const QRect &rect, const QString &text, quint32 format)
{
    using namespace DrawTextFormat;
    if (rect.width() <= 0 || rect.height() <= 0 || text.isEmpty())
        return;
    int flags = 0;
    if (format & Right)
        flags |= Qt::AlignRight;
    else if (format & Center)
        flags |= Qt::AlignHCenter;
    else
        flags |= Qt::AlignLeft;
    if (format & SingleLine) {
        flags |= Qt::TextSingleLine;
        if (format & Bottom)
            flags |= Qt::AlignBottom;
        else if (format & VCenter)
            flags |= Qt::AlignVCenter;
        else
            flags |= Qt::AlignTop;
    } else {
        flags |= Qt::AlignTop;
    }
    if (format & WordBreak)
        flags |= Qt::TextWordWrap;
    if (format & ExpandTabs)
        flags |= Qt::TextExpandTabs;
    // A cell's text is data: its "&" is drawn as it stands, never taken for a
    // mnemonic, whether or not the stored format says NoPrefix.

    QString shown = text;
    if ((format & EndEllipsis) && !(format & WordBreak) && !text.contains(QLatin1Char('\n')))
        shown = painter.fontMetrics().elidedText(text, Qt::ElideRight, rect.width(), flags);
    // Without NoClip the text stays inside the rectangle.
    if (format & NoClip)
        flags |= Qt::TextDontClip;
    painter.drawText(rect, flags, shown);
}
