#include "shell/status_resources.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {

constexpr int IconSize = 16;

// A transparent 16 x 16 picture painted by `draw` with smooth edges.
template <class Draw>
QPixmap painted(Draw draw)
{
    QPixmap pixmap(IconSize, IconSize);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    return pixmap;
}

// A head and shoulders: the user greeted by the welcome pane.
void drawWelcome(QPainter &p)
{
    p.setPen(QPen(QColor(0x1f, 0x4e, 0x8c), 1));
    p.setBrush(QColor(0x5b, 0x9b, 0xd5));
    p.drawEllipse(QRectF(4.5, 1.5, 7, 7));
    QPainterPath body;
    body.moveTo(1.5, 15.5);
    body.cubicTo(1.5, 9.5, 14.5, 9.5, 14.5, 15.5);
    body.closeSubpath();
    p.drawPath(body);
}

// A news sheet with its lines: the company news line.
void drawCompany(QPainter &p)
{
    p.setPen(QPen(QColor(0x7a, 0x4a, 0x12), 1));
    p.setBrush(QColor(0xff, 0xe0, 0x8a));
    p.drawRect(QRectF(1.5, 2.5, 13, 11));
    p.setPen(QPen(QColor(0xc0, 0x39, 0x2b), 2));
    p.drawLine(QPointF(4, 5.5), QPointF(12, 5.5));
    p.setPen(QPen(QColor(0x7a, 0x4a, 0x12), 1));
    p.drawLine(QPointF(4, 8.5), QPointF(12, 8.5));
    p.drawLine(QPointF(4, 10.5), QPointF(10, 10.5));
}

// Eight dots on a ring, the bright one a step further round in each frame.
QList<QPixmap> busyFrames()
{
    constexpr int Dots = 8;
    QList<QPixmap> frames;
    for (int frame = 0; frame < Dots; ++frame) {
        frames.append(painted([frame](QPainter &p) {
            p.setPen(Qt::NoPen);
            for (int dot = 0; dot < Dots; ++dot) {
                const double angle = 2 * M_PI * dot / Dots;
                const int age = (frame - dot + Dots) % Dots;
                p.setBrush(QColor(0x2e, 0x7d, 0x32, 255 - age * 28));
                p.drawEllipse(QPointF(8 + 5.5 * std::cos(angle), 8 + 5.5 * std::sin(angle)), 1.8, 1.8);
            }
        }));
    }
    return frames;
}

} // namespace

QIcon LoadStatusIcon(int resourceId)
{
    switch (resourceId) {
    case IDI_STATUS_WELCOME:
        return QIcon(painted(drawWelcome));
    case IDI_STATUS_COMPANY:
        return QIcon(painted(drawCompany));
    default:
        return QIcon();
    }
}

QList<QPixmap> LoadStatusAnimation(int resourceId)
{
    return resourceId == IDR_STATUS_BUSY ? busyFrames() : QList<QPixmap>();
}
