#pragma once

#include <QByteArray>
#include <QPointer>
#include <QString>

#include <memory>

class QBuffer;
class QLabel;
class QMovie;

// An animated picture shown in a label: the frames of a loaded image play by
// themselves while the picture is attached.
class CPicEx {
public:
    CPicEx();
    ~CPicEx();
    CPicEx(const CPicEx &) = delete;
    CPicEx &operator=(const CPicEx &) = delete;

    bool Attach(QLabel *window);
    void Detach();
    // One of the program's own images by type and id ("GIF", 389 is the engine
    // download picture); non-zero when it loaded.
    int LoadFromResource(const QString &type, int id);
    // Any format the imaging library reads; non-zero when it decoded.
    int LoadFromMemory(const QByteArray &bytes);
    // Back to the first frame with the animation running, and repainted.
    void ResetDisplay();
    void Redraw();

    bool IsLoaded() const { return movie_ != nullptr; }

private:
    QPointer<QLabel> window_;
    QByteArray bytes_;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QMovie> movie_;
};

// The program's own images, encoded as their resource type says.
QByteArray ResourceImage(const QString &type, int id);
