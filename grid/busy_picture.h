#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <memory>

class QBuffer;
class QMovie;
class QPainter;
class QRect;
class QWidget;

// The picture a grid shows in place of its cells while its data is on the way.
// It belongs to one window: while it holds an image the window paints it (Paint)
// instead of its own content, and an animated image plays its frames with their
// delays on the user-interface thread, repainting the window at each frame.
class BusyPicture : public QObject {
public:
    explicit BusyPicture(QWidget *window);
    ~BusyPicture() override;

    // One of the grid's own pictures by type and id; false when there is none or
    // it does not decode. A running animation stops first.
    bool LoadFromResource(const QString &type, int id);
    bool LoadFromMemory(const QByteArray &bytes);
    // Ends the animation and releases the image.
    void Stop();
    bool HasImage() const { return movie_ != nullptr; }
    // Repaints the window.
    void Redraw();
    // Draws the current frame into the client rectangle.
    void Paint(QPainter &painter, const QRect &client) const;
    int FrameNumber() const;

    // Alignment: 0 centred, 1 left (top), 2 right (bottom), anything else stretched.
    int HorizontalAlign = 0;
    int VerticalAlign = 0;
    // 1 draws on what is there; any other mode first fills with the colour.
    int BackgroundMode = 0;
    quint32 BackgroundColor = 0; // 0x00BBGGRR

private:
    QPointer<QWidget> window_;
    QByteArray bytes_;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QMovie> movie_;
};
