/*
 * Encodes an image as a single-frame GIF89a byte stream. encodeGif reduces the image to at most
 * 256 palette entries through toIndexed, then writes the header, a global colour table and, when a
 * palette entry is fully clear, a transparency block. It then hands the indexed pixels to
 * compress, whose LZW codes pass through CodeWriter into length-prefixed sub-blocks.
 */
#include "platform/gif_writer.h"

#include <QHash>
#include <QImage>

#include <vector>

namespace platform {

namespace {

// Writes 16 bits low byte first; higher bits are dropped, which is why encodeGif rejects sides
// over 0xFFFF.
void putWord(QByteArray &out, int value)
{
    out.append(char(value & 0xFF));
    out.append(char((value >> 8) & 0xFF));
}

// Variable-length codes, least significant bit first, in sub-blocks of 255 bytes.
class CodeWriter {
public:
    explicit CodeWriter(QByteArray &out) : out_(out) {}
    void put(int code, int bits)
    {
        // Pending bits stay at the low end; codes are at most 12 bits and fewer than 8 bits remain
        // after each put, so the 32-bit accumulator never overflows.
        accumulator_ |= quint32(code) << filled_;
        filled_ += bits;
        while (filled_ >= 8) {
            byte(char(accumulator_ & 0xFF));
            accumulator_ >>= 8;
            filled_ -= 8;
        }
    }
    void finish()
    {
        // A last partial byte is written with its unused high bits zero; the zero byte appended
        // after the flush is the empty sub-block that ends the data.
        if (filled_ > 0)
            byte(char(accumulator_ & 0xFF));
        flushBlock();
        out_.append('\0');
    }

private:
    void byte(char b)
    {
        block_.append(b);
        // A sub-block's length fits in one byte, so each block is emitted as soon as it reaches
        // 255.
        if (block_.size() == 255)
            flushBlock();
    }
    void flushBlock()
    {
        if (block_.isEmpty())
            return;
        out_.append(char(block_.size()));
        out_.append(block_);
        block_.clear();
    }
    QByteArray &out_;
    QByteArray block_;
    quint32 accumulator_ = 0;
    int filled_ = 0;
};

void compress(QByteArray &out, const QImage &indexed, int minCodeSize)
{
    out.append(char(minCodeSize));
    CodeWriter writer(out);
    // Example: with minCodeSize 2 the clear code is 4, the end code 5, the first free code 6, and
    // codes start 3 bits wide.
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    constexpr int maxCodes = 4096;
    // Dictionary: child code of (prefix code, pixel) or 0 when absent.
    std::vector<quint16> table(size_t(maxCodes) * 256, 0);
    // Free codes start above the end code, so 0 is never a child code and can mark an empty slot.
    int next = end + 1;
    int codeSize = minCodeSize + 1;
    writer.put(clear, codeSize);

    int prefix = -1;
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar *line = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x) {
            const int pixel = line[x];
            if (prefix < 0) {
                prefix = pixel;
                continue;
            }
            quint16 &slot = table[size_t(prefix) * 256 + size_t(pixel)];
            // The string so far extended by this pixel is already known, so it becomes the new
            // prefix and nothing is written yet.
            if (slot != 0) {
                prefix = slot;
                continue;
            }
            writer.put(prefix, codeSize);
            if (next < maxCodes) {
                slot = quint16(next++);
                // The reader adds its entries one code later, hence "greater than".
                if (next > (1 << codeSize) && codeSize < 12)
                    ++codeSize;
            } else {
                // Once all 4096 codes are taken, a clear code at the current width tells the
                // reader to reset, and both sides restart from the first free code and the initial
                // width.
                writer.put(clear, codeSize);
                std::fill(table.begin(), table.end(), 0);
                next = end + 1;
                codeSize = minCodeSize + 1;
            }
            prefix = pixel;
        }
    }
    // Writes the last pending string, which the loop leaves unwritten.
    if (prefix >= 0)
        writer.put(prefix, codeSize);
    writer.put(end, codeSize);
    writer.finish();
}

// GIF keeps no partial transparency: a pixel is either clear or opaque.
QRgb gifColour(QRgb pixel)
{
    return qAlpha(pixel) == 0 ? qRgba(0, 0, 0, 0) : (pixel | 0xFF000000u);
}

// An exact palette when the image has at most 256 colours, else Qt's dithered one.
QImage toIndexed(const QImage &image)
{
    // Each pixel passes through gifColour before lookup, so colours that differ only in partial
    // alpha share one entry. The 257th distinct colour abandons the exact table and returns Qt's
    // dithered conversion of the whole image instead.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QHash<QRgb, int> index;
    QList<QRgb> colours;
    QImage indexed(argb.size(), QImage::Format_Indexed8);
    for (int y = 0; y < argb.height(); ++y) {
        const QRgb *in = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        uchar *out = indexed.scanLine(y);
        for (int x = 0; x < argb.width(); ++x) {
            const QRgb colour = gifColour(in[x]);
            auto it = index.constFind(colour);
            if (it == index.constEnd()) {
                if (colours.size() == 256)
                    return argb.convertToFormat(QImage::Format_Indexed8, Qt::DiffuseDither);
                it = index.insert(colour, int(colours.size()));
                colours.append(colour);
            }
            out[x] = uchar(*it);
        }
    }
    indexed.setColorTable(colours);
    return indexed;
}

} // namespace

QByteArray encodeGif(const QImage &image)
{
    // A null image, or one with a side above 65535 that the 16-bit size fields cannot hold, yields
    // an empty array.
    if (image.isNull() || image.width() > 0xFFFF || image.height() > 0xFFFF)
        return QByteArray();
    QImage indexed = toIndexed(image);
    QList<QRgb> colours = indexed.colorTable();
    // The colour table and the code sizes below need at least one entry.
    if (colours.isEmpty())
        colours.append(qRgb(0, 0, 0));
    int bits = 1;
    // The table holds a power of two entries: 5 colours give bits 3 and an 8-entry table, padded
    // with black below.
    while ((1 << bits) < colours.size())
        ++bits;
    int transparent = -1;
    // The first fully clear entry, if any, becomes the transparent index.
    for (int i = 0; i < colours.size(); ++i) {
        if (qAlpha(colours[i]) == 0) {
            transparent = i;
            break;
        }
    }

    QByteArray out("GIF89a");
    putWord(out, image.width());
    putWord(out, image.height());
    // Marks a global colour table of 2 to the power bits entries, putting bits - 1 into both the
    // colour resolution and the table size fields.
    out.append(char(0x80 | ((bits - 1) << 4) | (bits - 1)));
    out.append('\0'); // background colour index
    out.append('\0'); // pixel aspect ratio
    for (int i = 0; i < (1 << bits); ++i) {
        const QRgb c = colours.value(i, qRgb(0, 0, 0));
        out.append(char(qRed(c)));
        out.append(char(qGreen(c)));
        out.append(char(qBlue(c)));
    }
    if (transparent >= 0) {
        // Control block naming the transparent index, followed by a zero word, the index itself
        // and a closing zero byte.
        out.append("\x21\xF9\x04\x01", 4);
        putWord(out, 0);
        out.append(char(transparent));
        out.append('\0');
    }
    out.append(',');
    putWord(out, 0);
    putWord(out, 0);
    putWord(out, image.width());
    putWord(out, image.height());
    out.append('\0');
    // The minimum code size is at least 2, so a two-colour image still starts with 3-bit codes.
    compress(out, indexed, qMax(2, bits));
    out.append(';');
    return out;
}

} // namespace platform
