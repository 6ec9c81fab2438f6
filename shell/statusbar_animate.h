#pragma once

#include <QList>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

// The busy animation in the status bar: it plays the frames of an animation resource
// centred on a transparent background, from the first frame and over again, as soon
// as it is opened.
class CStatusbarAnimate : public QWidget {
public:
    explicit CStatusbarAnimate(QWidget *parent = nullptr);

    // Makes the animation a visible child of `parent` at `rect`.
    bool Create(const QRect &rect, QWidget *parent);

    // Loads the animation and plays it; false (and nothing shown) for an unknown id.
    bool Open(int resourceId);
    // Stops at the frame shown.
    void Stop();
    // Stops and shows nothing.
    void Close();

    bool IsPlaying() const { return timer_.isActive(); }
    bool IsOpen() const { return !frames_.isEmpty(); }
    int CurrentFrame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QList<QPixmap> frames_;
    int frame_ = 0;
    QTimer timer_;
};
