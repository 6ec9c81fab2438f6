#pragma once

#include <QtGlobal>

namespace platform {

// The UTF-16 units of UTF-8 bytes that QString::fromUtf8 reads plainly, one
// character per well-formed sequence; -1 where they hold anything else
// (malformed, overlong or cut sequences, surrogates, a byte-order mark,
// non-characters), whose reading is left to Qt.
qsizetype plainUtf8Units(const char *bytes, qsizetype size);
// Decodes bytes plainUtf8Units accepted into dst, which has room for that many
// units; returns the end of what was written.
char16_t *decodePlainUtf8(char16_t *dst, const char *bytes, qsizetype size);

} // namespace platform
