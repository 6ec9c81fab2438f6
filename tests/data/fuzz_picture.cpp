// Pictures come with records and designs (BMP, PNG, JPEG, GIF, icons): whatever
// the bytes, a picture decodes and draws or is refused, and an animated one
// gives its frames with their delays, within the bounds of the bytes.
#include "data/pic_ex.h"
#include "data/picture.h"
#include "tests/fuzz/fuzz_support.h"

#include <QApplication>
#include <QImage>
#include <QImageReader>
#include <QPainter>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        FuzzApplication<QApplication>();
        // The decoders refuse pictures past their allocation limit (128 MB by
        // default). Far lower here: a picture of a few bytes may declare tens of
        // megapixels, which take a second or more to decode, and each input must
        // stay within the fuzzer's time and memory.
        QImageReader::setAllocationLimit(16);
        return true;
    }();
    (void)ready;
    if (size > (1 << 20))
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    CPicture picture;
    if (picture.LoadPictureData(bytes)) {
        QImage canvas(40, 30, QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&canvas);
        FUZZ_REQUIRE(picture.RenderPicture(&painter, QRect(0, 0, 40, 30)));
    }
    CPicEx animation;
    if (animation.LoadFromMemory(bytes)) {
        FUZZ_REQUIRE(animation.FrameCount() >= 1 && animation.FrameDelays().size() == animation.FrameCount());
        for (const int delay : animation.FrameDelays())
            FUZZ_REQUIRE(delay >= 0);
        animation.Stop();
    }
    return 0;
}
