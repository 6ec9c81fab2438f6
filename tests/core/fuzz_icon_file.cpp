// Icons and shaped-window bitmaps come with designs from the database: whatever
// the bytes, an icon is read (at most the images the program looks at) or none,
// and a bitmap is decoded or refused, without crashing.
#include "core/bitmap_region.h"
#include "core/icon_file.h"
#include "tests/fuzz/fuzz_support.h"

#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QImageReader>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const bool ready = [] {
        FuzzApplication<QGuiApplication>();
        // Far lower than the decoders' own limit (128 MB): a picture of a few
        // bytes may declare tens of megapixels, which take a second or more to
        // decode, and each input must stay within the fuzzer's time and memory.
        QImageReader::setAllocationLimit(16);
        return true;
    }();
    (void)ready;
    if (size > (1 << 20))
        return 0;
    const char *bytes = reinterpret_cast<const char *>(data);
    const QIcon icon = LoadIconFile(bytes, qsizetype(size));
    FUZZ_REQUIRE(icon.isNull() || icon.availableSizes().value(0) == QSize(32, 32));
    QImage bitmap;
    const bool loaded = LoadBitmapFromBytes(bytes, qsizetype(size), bitmap) == 1;
    FUZZ_REQUIRE(loaded != bitmap.isNull());
    if (loaded && qint64(bitmap.width()) * bitmap.height() <= (1 << 16))
        CreateRegionFromBitmap(bitmap, 0x00FFFFFF, 0x101010);
    return 0;
}
