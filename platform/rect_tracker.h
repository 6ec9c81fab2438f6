#pragma once

#include <QRect>

class QPainter;

// The rectangle a designer draws around what is selected, with handles to move and
// resize it. The rectangle is the tracked object's own; the handles of the
// resize-outside style stand outside it.
class CRectTracker {
public:
    enum StyleFlags {
        solidLine = 1,
        dottedLine = 2,
        hatchedBorder = 4,
        resizeInside = 8,
        resizeOutside = 16,
        hatchInside = 32,
    };
    // What a point hits, numbered as the designers number the handles.
    enum TrackerHit {
        hitNothing = -1,
        hitTopLeft = 0,
        hitTopRight = 1,
        hitBottomRight = 2,
        hitBottomLeft = 3,
        hitTop = 4,
        hitRight = 5,
        hitBottom = 6,
        hitLeft = 7,
        hitMiddle = 8,
    };

    CRectTracker() = default;
    CRectTracker(const QRect &rect, int style)
        : m_rect(rect)
        , m_nStyle(style)
    {
    }

    // The rectangle with everything the tracker draws around it.
    QRect GetTrueRect() const;
    int HitTest(const QPoint &point) const;
    void Draw(QPainter &painter) const;

    // The rectangle a drag from `from` to `to` on the handle `hit` makes of `start`;
    // the middle moves it, a handle moves its edges. Turned inside out by a drag
    // past the opposite edge, it comes back the right way round.
    static QRect TrackTo(const QRect &start, int hit, const QPoint &from, const QPoint &to);

    QRect m_rect;
    int m_nStyle = 0;
    int m_nHandleSize = 7;

private:
    QRect HandleRect(int hit) const;
};
