// Any bytes: the reader either gives a whole record or none, never crashes, and
// never allocates more than the bytes hold. A record it gives archives again to
// bytes that read back to the same bytes.
#include "core/base64.h"
#include "core/object_encoding.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const char *bytes = reinterpret_cast<const char *>(data);
    if (auto object = BytesToObject(bytes, qsizetype(size))) {
        const QByteArray first = ObjectToBytes(object.get());
        if (first.isEmpty())
            std::abort();
        auto again = BytesToObject(first);
        if (!again || ObjectToBytes(again.get()) != first)
            std::abort();
    }

    // The same bytes as Base64 text: every text decodes, and decoded bytes encode back.
    const QByteArray decoded = Base64ToBytes(QString::fromLatin1(bytes, qsizetype(size)));
    if (Base64ToBytes(BytesToBase64(decoded)) != decoded)
        std::abort();
    return 0;
}
