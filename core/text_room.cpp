#include "core/text_room.h"

#include <algorithm>

namespace {

// What the text's own block takes; a block shared with other texts is theirs too.
int64_t ownBytes(const QString &text)
{
    return text.isDetached() ? platform::textBytes(text.capacity()) : 0;
}

} // namespace

bool TextRoom::Ensure(QString &text, qsizetype units)
{
    return make(text, units, nullptr);
}

bool TextRoom::Hold(QString &text, qsizetype units, QString *refusal)
{
    QString ignored;
    return make(text, units, refusal ? refusal : &ignored);
}

bool TextRoom::make(QString &text, qsizetype units, QString *heldRefusal)
{
    if (text.isDetached() && units <= text.capacity())
        return true;
    const qsizetype capacity = text.isDetached() ? text.capacity() : 0;
    // Doubled where that fits, so that a text written piece by piece moves
    // seldom; near its limit by an eighth; else to what it needs.
    qsizetype wanted = std::max(units, 2 * capacity);
    if (wanted > units && !measure_.tryGrow(ownBytes(text) + platform::textBytes(wanted)))
        wanted = std::max(units, capacity + capacity / 8);
    if (wanted > units && !measure_.tryGrow(ownBytes(text) + platform::textBytes(wanted)))
        wanted = units;
    const int64_t moving = ownBytes(text) + platform::textBytes(wanted);
    if (!(heldRefusal ? measure_.hold(moving, heldRefusal) : measure_.grow(moving)))
        return false;
    text.reserve(wanted);
    measure_.grow(ownBytes(text));
    return true;
}

void TextRoom::Reserve(QString &text, qsizetype units)
{
    if (text.isDetached() && units <= text.capacity())
        return;
    if (!measure_.tryGrow(ownBytes(text) + platform::textBytes(units)))
        return;
    text.reserve(units);
    Recount(text);
}

void TextRoom::Recount(const QString &text)
{
    measure_.grow(ownBytes(text));
}
