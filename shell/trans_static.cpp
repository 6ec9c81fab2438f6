/*
 * A mouse-transparent, see-through widget that paints its Segments list as one-pixel black lines
 * over its parent.
 */
#include "shell/trans_static.h"

#include <QPainter>

CTransStatic::CTransStatic(QWidget *parent)
    : QWidget(parent)
{
    // Clicks pass through to the buttons underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_TranslucentBackground);
}

bool CTransStatic::Create(const QRect &rect, QWidget *parent)
{
    if (!parent)
        return false;
    setParent(parent);
    setGeometry(rect);
    show();
    return true;
}

void CTransStatic::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setPen(QPen(Qt::black, 1));
    for (const QLine &segment : Segments)
        p.drawLine(segment);
}
