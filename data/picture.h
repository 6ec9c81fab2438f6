#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

class QPainter;
class QPaintDevice;
class QRect;

// Windows metafiles (".wmf", ".emf") have no decoder here: pictures made of them
// show a placeholder of this size, and a debug line says why.
bool IsMetafileBytes(const QByteArray &bytes);
QImage MetafilePlaceholder();

// One still picture (bitmap, JPEG, GIF, icon, PNG; a metafile as its placeholder),
// drawn stretched into a rectangle. Failures are told in a box under
// "CPicture Error" and answered false; nothing throws.
class CPicture {
public:
    CPicture() = default;
    ~CPicture() { FreePictureData(); }

    // Reads the whole file and decodes it; the sizes are then the picture's pixels
    // (all 0, and false, without a picture). A file that does not open is told.
    bool LoadPictureFile(const QString &path);
    // Decodes the bytes; false when they hold no picture (the sizes are the caller's).
    bool LoadPictureData(const QByteArray &bytes);
    // The whole picture stretched into the rectangle; false without a painter or a picture.
    bool RenderPicture(QPainter *painter, const QRect &rect) const;
    // The size again, at the device's resolution (96 pixels per inch when printing).
    bool UpdatePictureSize(const QPaintDevice *device);
    void FreePictureData();
    // The picture as a bitmap file (a metafile keeps its own bytes).
    bool SaveToFile(const QString &path) const;

    bool HasPicture() const { return !image_.isNull(); }
    const QImage &Image() const { return image_; }

    qint64 m_Size = 0; // bytes read by the last file load
    int m_Width = 0;   // pixels
    int m_Height = 0;

private:
    // The picture's size in hundredths of a millimetre, as resolution-free sizes are kept.
    int HimetricWidth() const;
    int HimetricHeight() const;

    QImage image_;
    QByteArray metafile_; // the bytes of a metafile picture
};
