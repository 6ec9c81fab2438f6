/*
 * Recomputes the caption's geometry from its text, font and width on every paint. When the text
 * needs several lines it is drawn wrapped from the top, otherwise centred at the bottom.
 */
#include "shell/sta_text.h"

#include "core/log_font.h"

#include <QPainter>

CStaText::CStaText(QWidget *parent) : QLabel(parent)
{
    setAutoFillBackground(false);
}

QFont CStaText::ShownFont() const
{
    return Font ? Font->ToQFont() : font();
}

int CStaText::LineCount() const
{
    const QFontMetrics metrics(ShownFont());
    const int extent = metrics.horizontalAdvance(text());
    if (width() <= 0 || width() >= extent)
        return 1;
    // A ceiling division of the single-line advance by the width: 250 pixels of text in a
    // 100-pixel label gives 3 lines, ignoring where word wrapping actually breaks.
    return (extent + width() - 1) / width();
}

QRect CStaText::FittedRect() const
{
    const QFontMetrics metrics(ShownFont());
    const int height = text().isEmpty() ? this->height() : LineCount() * metrics.height();
    // Without a parent, the current bottom edge stays where it is.
    const int bottom = parentWidget() ? parentWidget()->height() : geometry().bottom() + 1;
    return QRect(x(), bottom - height, width(), height);
}

void CStaText::paintEvent(QPaintEvent *)
{
    // Standing on the parent's bottom edge, as high as the text's lines.
    const QRect fitted = FittedRect();
    if (fitted != geometry()) {
        setGeometry(fitted);
        return; // painted again at its new place
    }
    if (text().isEmpty())
        return;
    QPainter painter(this);
    painter.setFont(ShownFont());
    painter.setPen(Font ? Font->Color() : palette().color(QPalette::WindowText));
    if (LineCount() > 1)
        painter.drawText(rect(), int(Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap), text());
    else
        painter.drawText(rect(), int(Qt::AlignHCenter | Qt::AlignBottom | Qt::TextSingleLine), text());
}
