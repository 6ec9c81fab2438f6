/*
 * Detects Windows metafiles and draws a placeholder for them, and holds one decoded still picture
 * in CPicture. Loading reads the whole file and decodes it with QImageReader; for a metafile it
 * keeps the bytes beside the placeholder. It then sets m_Width and m_Height by converting the
 * pixel size to hundredths of a millimetre at 96 dpi and back, and UpdatePictureSize repeats that
 * conversion at a device's resolution. Saving writes the metafile bytes when there are any and a
 * BMP encoding otherwise.
 */
#include "data/picture.h"

#include "data/debug_message_sink.h"
#include "platform/image_encoders.h"
#include "platform/message_box.h"
#include "platform/whole_file.h"

#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>
#include <QRect>
#include <QtEndian>

namespace {

const QString kErrorCaption = QStringLiteral("CPicture Error");
constexpr int kHimetricPerInch = 2540;
constexpr int kScreenDpi = 96;

int MulDiv(int value, int numerator, int denominator)
{
    // Rounds to nearest rather than truncating, using a 64-bit product so large sizes do not
    // overflow; a zero denominator gives 0. For example, 100 px becomes (254000 + 48) / 96 = 2646
    // hundredths of a millimetre.
    return denominator == 0 ? 0 : int((qint64(value) * numerator + denominator / 2) / denominator);
}

void TellError(const QString &text)
{
    // The message text is cut to 255 characters.
    platform::messageBox(nullptr, text.left(255), kErrorCaption, platform::MB_ICONERROR);
}

} // namespace

bool IsMetafileBytes(const QByteArray &bytes)
{
    // 44 bytes covers the furthest read, which is the four-byte signature at offset 40.
    if (bytes.size() < 44)
        return false;
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    // A placeable metafile's key, a plain metafile's header (type 1 or 2, 9 words),
    // or an enhanced metafile's first record with its signature " EMF".
    if (qFromLittleEndian<quint32>(data) == 0x9AC6CDD7u)
        return true;
    const quint16 type = qFromLittleEndian<quint16>(data);
    if ((type == 1 || type == 2) && qFromLittleEndian<quint16>(data + 2) == 9)
        return true;
    return qFromLittleEndian<quint32>(data) == 1 && qFromLittleEndian<quint32>(data + 40) == 0x464D4520u;
}

QImage MetafilePlaceholder()
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(QColor(0xEE, 0xEE, 0xEE));
    QPainter p(&image);
    p.setPen(QColor(0x90, 0x90, 0x90));
    p.drawRect(0, 0, 63, 63);
    p.drawLine(0, 0, 63, 63);
    p.drawLine(0, 63, 63, 0);
    return image;
}

bool CPicture::LoadPictureFile(const QString &path)
{
    FreePictureData();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        TellError(file.errorString());
        m_Size = 0;
        return false;
    }
    const QByteArray bytes = file.readAll();
    // m_Size counts the bytes read even when decoding then fails. An empty file fails without a
    // message.
    m_Size = bytes.size();
    if (bytes.isEmpty())
        return false;
    if (!LoadPictureData(bytes)) {
        m_Width = m_Height = 0;
        return false;
    }
    // The round trip through hundredths of a millimetre gives back the pixel size: (2646 × 96 +
    // 1270) / 2540 rounds down to 100.
    m_Height = MulDiv(HimetricHeight(), kScreenDpi, kHimetricPerInch);
    m_Width = MulDiv(HimetricWidth(), kScreenDpi, kHimetricPerInch);
    return true;
}

bool CPicture::LoadPictureData(const QByteArray &bytes)
{
    image_ = QImage();
    metafile_.clear();
    if (IsMetafileBytes(bytes)) {
        SendDebugMessage(QStringLiteral("图元文件无法显示,以占位图代替"));
        // The original bytes are kept so that SaveToFile writes the metafile back, not the
        // placeholder.
        metafile_ = bytes;
        image_ = MetafilePlaceholder();
        return true;
    }
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    image_ = reader.read();
    return !image_.isNull();
}

bool CPicture::RenderPicture(QPainter *painter, const QRect &rect) const
{
    if (!painter || image_.isNull())
        return false;
    painter->drawImage(rect, image_);
    return true;
}

bool CPicture::UpdatePictureSize(const QPaintDevice *device)
{
    if (!device || image_.isNull()) {
        m_Width = m_Height = 0;
        return false;
    }
    const bool printing = device->devType() == QInternal::Printer;
    // Only non-printer devices use their own resolution: 2646 at 144 dpi gives (381024 + 1270) /
    // 2540 = 150.
    m_Height = MulDiv(HimetricHeight(), printing ? kScreenDpi : device->logicalDpiY(), kHimetricPerInch);
    m_Width = MulDiv(HimetricWidth(), printing ? kScreenDpi : device->logicalDpiX(), kHimetricPerInch);
    return true;
}

void CPicture::FreePictureData()
{
    image_ = QImage();
    metafile_.clear();
    m_Size = 0;
    m_Width = m_Height = 0;
}

bool CPicture::SaveToFile(const QString &path) const
{
    if (image_.isNull())
        return false;
    // Whole or not at all: a file the disk cannot take whole is not left.
    const QByteArray bytes = metafile_.isEmpty() ? platform::encodeImage(image_, "BMP") : metafile_;
    QString error;
    // An encoding that yields no bytes fails silently. A box appears only when the writer reported
    // an error text.
    if (bytes.isEmpty() || !platform::writeWholeFile(path, bytes, &error)) {
        if (!error.isEmpty())
            TellError(error);
        return false;
    }
    return true;
}

int CPicture::HimetricWidth() const
{
    return MulDiv(image_.width(), kHimetricPerInch, kScreenDpi);
}

int CPicture::HimetricHeight() const
{
    return MulDiv(image_.height(), kHimetricPerInch, kScreenDpi);
}
