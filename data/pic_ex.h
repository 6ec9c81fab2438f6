#pragma once

#include "core/log_font.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>

class QLabel;
class QTimer;
class QWidget;

// A picture shown in any window: once attached, the window's painting is the
// picture's, placed by the alignment over a background, with an optional caption
// laid over it. A loaded image with several frames (an animated GIF) plays its
// frames with their own delays. Everything, the frame steps included, runs on the
// user-interface thread.
class CPicEx : public QObject {
public:
    // Alignment per axis: centred, left/top, right/bottom, stretched; 4 on either axis tiles.
    enum Alignment { AlignCentre = 0, AlignStart = 1, AlignEnd = 2, AlignStretch = 3, AlignTile = 4 };
    // Background: fill with BackColor, none (draw straight on the window), or the parent's.
    enum Background { BackFill = 0, BackNone = 1, BackParent = 2 };

    CPicEx();
    ~CPicEx() override;

    // False, changing nothing, when a window is attached already. The client
    // rectangle is the window's now; later resizes do not change it.
    bool Attach(QWidget *window, const QString &caption = QString(), const CLogFont *font = nullptr);
    // Gives the window its own painting back and stops the animation; the window
    // that was attached (null when none).
    QWidget *Detach();
    // Detaches and destroys the window.
    void DetachAndDestroy();

    // Any format the imaging library reads (a metafile as its placeholder); each
    // load stops the one before. False leaves no image.
    bool LoadFromFile(const QString &path);
    // One of the program's own images by type and id ("GIF", 389 is the engine
    // download picture).
    bool LoadFromResource(const QString &type, int id);
    bool LoadFromMemory(const QByteArray &bytes);

    void Redraw();
    // Ends the animation and releases the image.
    void Stop();
    // The display settings as at construction, back to the first frame, playing.
    void ResetDisplay();

    bool IsLoaded() const { return !frames_.isEmpty(); }
    bool IsAnimating() const;
    int FrameIndex() const { return frameIndex_; }
    int FrameCount() const { return frames_.size(); }
    // Each frame's delay in hundredths of a second.
    QList<int> FrameDelays() const { return delays_; }
    QSize ImageSize() const { return frames_.isEmpty() ? QSize() : frames_.first().size(); }
    QRect ClientRect() const { return clientRect_; }
    QWidget *Window() const;

    int HorzAlign = AlignCentre;
    int VertAlign = AlignCentre;
    int BackMode = BackFill;
    quint32 BackColor = 0; // COLORREF
    int Erase = 1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool StartPicEx();
    void ScheduleNextFrame();
    void NextFrame();
    void Paint();
    // Where the image goes in a client rectangle of size `client`.
    QRect Destination(const QSize &client, const QSize &image) const;

    QPointer<QWidget> window_;
    QRect clientRect_;
    QPointer<QLabel> caption_;
    CLogFont captionFont_;
    QList<QImage> frames_;
    QList<int> delays_;
    int frameIndex_ = 0;
    QTimer *timer_ = nullptr;
};

// The delay of each image of a GIF file, in hundredths of a second, in file order;
// what can be read of a damaged file, nothing for other files.
QList<int> GifFrameDelays(const QByteArray &bytes);

// The program's own images, encoded as their resource type says.
QByteArray ResourceImage(const QString &type, int id);
