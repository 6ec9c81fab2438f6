/*
 * Reads node ids from property texts: either the number after the last dash, or the integer a text
 * begins with.
 */
#include "core/node_name_id.h"

#include "core/decimal_text.h"
#include "core/number_text.h"

#include <cstdint>

int NodeIdAfterLastDash(const QString &name)
{
    const qsizetype dash = name.lastIndexOf(u'-');
    return dash < 0 ? 0 : DecimalTextValue(name.mid(dash + 1));
}

int NodeIdAfterLastDashOrWhole(const QString &name)
{
    const qsizetype dash = name.lastIndexOf(u'-');
    return DecimalTextValue(dash < 0 ? name : name.mid(dash + 1));
}

int LeadingNodeId(const QString &text)
{
    std::int64_t id = 0;
    // Digits beyond 64 bits fail LeadingInteger. Negative ids and ids above INT32_MAX also give 0,
    // so int(id) never wraps.
    if (!LeadingInteger(text, &id) || id < 0 || id > INT32_MAX)
        return 0;
    return int(id);
}
