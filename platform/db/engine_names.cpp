/*
 * Walks the UTF-16 units and charges each character its UTF-8 length: 1, 2 or 3 bytes, or 4 for a
 * surrogate pair read as one. It cuts before the first character that would push the total past
 * `bytes`, so no character is ever split.
 */
#include "platform/db/engine_names.h"

namespace platform::db {

QString cutToUtf8Bytes(const QString &name, qsizetype bytes)
{
    qsizetype used = 0;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        qsizetype length = 1;
        int units = 1;
        if (unit >= 0x800) {
            length = 3;
            // A pair beyond the basic plane is one character of four bytes.
            if (QChar::isHighSurrogate(unit) && i + 1 < name.size() && name[i + 1].isLowSurrogate()) {
                length = 4;
                units = 2;
            }
        } else if (unit >= 0x80) {
            length = 2;
        }
        // With bytes = 3, "éé" (2 + 2) returns "é". A lone surrogate is charged 3 bytes.
        if (used + length > bytes)
            return name.left(i);
        used += length;
        i += units - 1;
    }
    return name;
}

} // namespace platform::db
