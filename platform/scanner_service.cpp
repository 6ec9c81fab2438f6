/*
 * Scans one page from the first SANE device into a BMP file, and keeps one process-wide scanner
 * service that can be swapped out. Scanner() builds the SANE service on its first call unless
 * SetScannerService has installed another. Open takes a device handle, ScanTo uses it, and Close
 * or the destructor releases it. A scan reads frames until SANE marks the last one, keeping grey,
 * packed RGB or separate colour planes. It then scales each sample to 8 bits in an RGB32 image and
 * writes that image out. SANE is initialised once, on the first HasScanner or Open, and this code
 * never calls sane_exit.
 */
#include "platform/scanner_service.h"

#include "platform/image_encoders.h"

#include <QByteArray>
#include <QImage>

#include <sane/sane.h>

namespace platform {

namespace {

std::unique_ptr<ScannerService> &Installed()
{
    // A function-local static lives until process exit. It is returned by reference so that
    // SetScannerService can move the installed service out and replace it.
    static std::unique_ptr<ScannerService> service;
    return service;
}

bool SaneReady()
{
    // SANE is started once per process and kept: its backends do not stand a
    // second start after an exit in every version.
    static const bool ready = [] {
        SANE_Int version = 0;
        return sane_init(&version, nullptr) == SANE_STATUS_GOOD;
    }();
    return ready;
}

// The bytes of one frame, read to its end.
bool ReadFrame(SANE_Handle handle, QByteArray &bytes)
{
    SANE_Byte buffer[32 * 1024];
    for (;;) {
        SANE_Int length = 0;
        const SANE_Status status = sane_read(handle, buffer, sizeof buffer, &length);
        if (status == SANE_STATUS_EOF)
            return true;
        if (status != SANE_STATUS_GOOD)
            return false;
        // A read may return fewer bytes than the buffer holds. A successful read of zero bytes
        // simply loops again until SANE reports the end of the frame.
        bytes.append(reinterpret_cast<const char *>(buffer), length);
    }
}

// A sample of the frame at a line and position: 1, 8 or 16 bits, to 0..255.
int Sample(const QByteArray &bytes, const SANE_Parameters &p, int line, int index)
{
    const qsizetype base = qsizetype(line) * p.bytes_per_line;
    if (p.depth == 1) {
        const qsizetype at = base + index / 8;
        if (at >= bytes.size())
            return 0;
        // In line art a set bit is black.
        return (uchar(bytes[at]) >> (7 - index % 8)) & 1 ? 0 : 255;
    }
    if (p.depth == 16) {
        const qsizetype at = base + qsizetype(index) * 2;
        if (at + 1 >= bytes.size())
            return 0;
        // Samples are taken low byte first and only the high byte is kept. For example, bytes 0x34
        // then 0x12 give 0x1234, which becomes 0x12, or 18.
        const quint16 value = quint16(uchar(bytes[at])) | quint16(uchar(bytes[at + 1])) << 8;
        return value >> 8;
    }
    const qsizetype at = base + index;
    return at < bytes.size() ? uchar(bytes[at]) : 0;
}

class SaneScanner : public ScannerService {
public:
    ~SaneScanner() override { Close(); }

    bool HasScanner() override
    {
        if (!SaneReady())
            return false;
        const SANE_Device **devices = nullptr;
        return sane_get_devices(&devices, SANE_TRUE) == SANE_STATUS_GOOD && devices && devices[0];
    }

    bool Open() override
    {
        // Any earlier handle is closed first, so calling Open twice leaves only the newer device
        // open.
        Close();
        const SANE_Device **devices = nullptr;
        if (!SaneReady() || sane_get_devices(&devices, SANE_TRUE) != SANE_STATUS_GOOD || !devices || !devices[0])
            return false;
        return sane_open(devices[0]->name, &handle_) == SANE_STATUS_GOOD;
    }

    bool ScanTo(const QString &bitmapPath) override
    {
        if (!handle_)
            return false;
        QImage image = Scan();
        // The cancel runs whether Scan succeeded or failed, which ends the scan and leaves the
        // handle ready for another ScanTo.
        sane_cancel(handle_);
        return !image.isNull() && writeImageFile(image, bitmapPath, "BMP");
    }

    void Close() override
    {
        if (handle_)
            sane_close(handle_);
        handle_ = nullptr;
    }

private:
    // One page: a grey or colour frame, or the three colour frames of a three-pass scanner.
    QImage Scan()
    {
        QByteArray planes[3];
        SANE_Parameters p{};
        bool colour = false;
        for (;;) {
            if (sane_start(handle_) != SANE_STATUS_GOOD || sane_get_parameters(handle_, &p) != SANE_STATUS_GOOD)
                return QImage();
            if (p.pixels_per_line <= 0 || p.bytes_per_line <= 0 || (p.depth != 1 && p.depth != 8 && p.depth != 16))
                return QImage();
            int plane = 0;
            switch (p.format) {
            case SANE_FRAME_GRAY:
                break;
            case SANE_FRAME_RGB:
                colour = true;
                break;
            case SANE_FRAME_RED:
            case SANE_FRAME_GREEN:
            case SANE_FRAME_BLUE:
                colour = true;
                // SANE numbers red, green and blue consecutively, so this maps them to planes 0, 1
                // and 2.
                plane = p.format - SANE_FRAME_RED;
                break;
            default:
                return QImage();
            }
            planes[plane].clear();
            if (!ReadFrame(handle_, planes[plane]))
                return QImage();
            if (p.last_frame)
                break;
        }
        const int width = p.pixels_per_line;
        // When SANE reports the line count as unknown, the count comes from the bytes actually
        // read. For example, 300000 bytes at 1000 bytes per line gives 300 lines.
        const int height = p.lines > 0 ? p.lines : int(planes[0].size() / p.bytes_per_line);
        if (height <= 0)
            return QImage();
        QImage image(width, height, QImage::Format_RGB32);
        // This case covers a colour page that was sent as separate frames. A plane that never
        // arrived stays empty, and Sample returns 0 for it.
        const bool separate = p.format != SANE_FRAME_RGB && colour;
        for (int y = 0; y < height; ++y) {
            auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
            for (int x = 0; x < width; ++x) {
                if (!colour) {
                    const int v = Sample(planes[0], p, y, x);
                    line[x] = qRgb(v, v, v);
                } else if (separate) {
                    line[x] = qRgb(Sample(planes[0], p, y, x), Sample(planes[1], p, y, x), Sample(planes[2], p, y, x));
                } else {
                    // In a packed RGB frame, pixel x has its red, green and blue samples at
                    // indexes 3x, 3x+1 and 3x+2 of the line.
                    line[x] = qRgb(Sample(planes[0], p, y, x * 3), Sample(planes[0], p, y, x * 3 + 1),
                                   Sample(planes[0], p, y, x * 3 + 2));
                }
            }
        }
        return image;
    }

    SANE_Handle handle_ = nullptr;
};

} // namespace

std::unique_ptr<ScannerService> MakeSaneScanner()
{
    return std::make_unique<SaneScanner>();
}

ScannerService &Scanner()
{
    std::unique_ptr<ScannerService> &service = Installed();
    if (!service)
        service = MakeSaneScanner();
    return *service;
}

std::unique_ptr<ScannerService> SetScannerService(std::unique_ptr<ScannerService> service)
{
    // Moving out of Installed leaves it null until the new service is stored. If that new service
    // is null, the next call to Scanner() builds a fresh SANE service.
    std::unique_ptr<ScannerService> previous = std::move(Installed());
    Installed() = std::move(service);
    return previous;
}

} // namespace platform
