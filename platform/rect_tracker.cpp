/*
 * Places, draws and hit-tests the eight square handles of a selection rectangle, and works out the
 * rectangle a drag makes. Every member reads the public fields m_rect, m_nStyle and m_nHandleSize
 * through a normalized copy, so a rectangle with a negative width still works. HitTest and Draw
 * both take each handle's square from HandleRect, from hitTopLeft to hitLeft, so what is drawn is
 * what is hit. TrackTo is static and only computes the new rectangle; storing it in m_rect is left
 * to the caller.
 */
#include "platform/rect_tracker.h"

#include <QPainter>

QRect CRectTracker::HandleRect(int hit) const
{
    // Outside the rectangle with resizeOutside, inside it otherwise; the middle
    // handles centred on their edge.
    const QRect r = m_rect.normalized();
    const int s = m_nHandleSize;
    const bool outside = (m_nStyle & resizeOutside) != 0;
    // Example: rect (10,10,100,50), handle size 7, outside style gives left 3, right 110, top 3,
    // bottom 60, midX 56 and midY 31; the inside style gives right 103 and bottom 53.
    const int left = outside ? r.left() - s : r.left();
    const int right = outside ? r.left() + r.width() : r.left() + r.width() - s;
    const int top = outside ? r.top() - s : r.top();
    const int bottom = outside ? r.top() + r.height() : r.top() + r.height() - s;
    const int midX = r.left() + (r.width() - s) / 2;
    const int midY = r.top() + (r.height() - s) / 2;
    switch (hit) {
    case hitTopLeft: return QRect(left, top, s, s);
    case hitTopRight: return QRect(right, top, s, s);
    case hitBottomRight: return QRect(right, bottom, s, s);
    case hitBottomLeft: return QRect(left, bottom, s, s);
    case hitTop: return QRect(midX, top, s, s);
    case hitRight: return QRect(right, midY, s, s);
    case hitBottom: return QRect(midX, bottom, s, s);
    case hitLeft: return QRect(left, midY, s, s);
    default: return QRect();
    }
}

QRect CRectTracker::GetTrueRect() const
{
    const QRect r = m_rect.normalized();
    if (m_nStyle & (resizeOutside | hatchedBorder))
        return r.adjusted(-m_nHandleSize, -m_nHandleSize, m_nHandleSize, m_nHandleSize);
    return r;
}

int CRectTracker::HitTest(const QPoint &point) const
{
    if (m_rect.isEmpty() || !GetTrueRect().contains(point))
        return hitNothing;
    if (m_nStyle & (resizeOutside | resizeInside)) {
        // Corners are tried first, so where handles overlap on a small rectangle a corner wins.
        for (int hit = hitTopLeft; hit <= hitLeft; ++hit)
            if (HandleRect(hit).contains(point))
                return hit;
    }
    // A point on the border band but between handles, or on the band of a style without handles,
    // hits nothing.
    return m_rect.normalized().contains(point) ? hitMiddle : hitNothing;
}

void CRectTracker::Draw(QPainter &painter) const
{
    if (m_rect.isEmpty())
        return;
    // Saved and restored so that the pen and brush set here do not carry over into the caller's
    // later drawing.
    painter.save();
    const QRect r = m_rect.normalized();
    if (m_nStyle & hatchedBorder) {
        QBrush hatch(Qt::black, Qt::BDiagPattern);
        const int s = m_nHandleSize - 1;
        painter.fillRect(QRect(r.left() - s, r.top() - s, r.width() + 2 * s, s), hatch);
        painter.fillRect(QRect(r.left() - s, r.top() + r.height(), r.width() + 2 * s, s), hatch);
        painter.fillRect(QRect(r.left() - s, r.top(), s, r.height()), hatch);
        painter.fillRect(QRect(r.left() + r.width(), r.top(), s, r.height()), hatch);
    }
    if (m_nStyle & (solidLine | dottedLine)) {
        painter.setPen(QPen(Qt::black, 1, (m_nStyle & dottedLine) ? Qt::DotLine : Qt::SolidLine));
        painter.setBrush(Qt::NoBrush);
        // Shrunk by one so that the one-pixel outline stays on the rectangle's own pixels.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
    }
    if (m_nStyle & hatchInside)
        painter.fillRect(r, QBrush(Qt::black, Qt::BDiagPattern));
    if (m_nStyle & (resizeOutside | resizeInside)) {
        for (int hit = hitTopLeft; hit <= hitLeft; ++hit)
            painter.fillRect(HandleRect(hit), Qt::black);
    }
    painter.restore();
}

QRect CRectTracker::TrackTo(const QRect &start, int hit, const QPoint &from, const QPoint &to)
{
    const QPoint d = to - from;
    int l = start.left(), t = start.top();
    // Right and bottom are exclusive edges. Example: start (10,10,100,50) with hitLeft dragged 130
    // to the right gives l 140 and r 110, so the result is QRect(110,10,30,50).
    int r = l + start.width(), b = t + start.height();
    switch (hit) {
    case hitMiddle: l += d.x(); r += d.x(); t += d.y(); b += d.y(); break;
    case hitTopLeft: l += d.x(); t += d.y(); break;
    case hitTopRight: r += d.x(); t += d.y(); break;
    case hitBottomRight: r += d.x(); b += d.y(); break;
    case hitBottomLeft: l += d.x(); b += d.y(); break;
    case hitTop: t += d.y(); break;
    case hitRight: r += d.x(); break;
    case hitBottom: b += d.y(); break;
    case hitLeft: l += d.x(); break;
    default: break;
    }
    return QRect(qMin(l, r), qMin(t, b), qAbs(r - l), qAbs(b - t));
}
