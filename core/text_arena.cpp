#include "core/text_arena.h"

#include "platform/huge_pages.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// 4 MiB of characters at most per block: large enough for the system to back
// the block with huge pages, small enough that a text kept long after its load
// holds little memory that nobody reads.
constexpr qsizetype kLargestBlockChars = qsizetype(2) << 20;
constexpr qsizetype kSmallestBlockChars = 256;

} // namespace

TextArena::TextArena(qsizetype expectedChars)
    : nextBlockChars_(std::clamp(expectedChars, kSmallestBlockChars, kLargestBlockChars))
{
}

TextArena::~TextArena()
{
    Retire();
}

// The references taken in advance that no text took are given back; the block
// then lives as long as its texts (and the arena's own reference, dropped next).
void TextArena::Retire()
{
    if (block_.d_ptr() && advanceRefs_ > handedOut_)
        block_.d_ptr()->ref_.fetchAndSubRelaxed(advanceRefs_ - handedOut_);
    advanceRefs_ = handedOut_ = 0;
}

char16_t *TextArena::NewBlock(qsizetype chars)
{
    const qsizetype blockChars = std::max(chars, nextBlockChars_);
    nextBlockChars_ = kLargestBlockChars;
    QString::DataPointer block(QTypedArrayData<char16_t>::allocate(blockChars));
    if (!block.d_ptr())
        throw std::bad_alloc();
    if (blockChars >= kLargestBlockChars)
        platform::AdviseHugePages(block.data(), size_t(blockChars) * sizeof(char16_t));
    Retire();
    block_ = std::move(block);
    used_ = 0;
    capacity_ = blockChars;
    // Every text takes at least two characters (one and its zero): one atomic
    // addition stands for the references of all the texts the block can hold,
    // instead of one per text.
    advanceRefs_ = int(std::min<qsizetype>(blockChars / 2, std::numeric_limits<int>::max() / 2));
    block_.d_ptr()->ref_.fetchAndAddRelaxed(advanceRefs_);
    return block_.data();
}

QString TextArena::AddNumber(qint64 number)
{
    char16_t digits[24];
    qsizetype size = 0;
    quint64 magnitude = number < 0 ? 0 - quint64(number) : quint64(number);
    do {
        digits[size++] = char16_t(u'0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude);
    if (number < 0)
        digits[size++] = u'-';
    char16_t *at = Reserve(size + 1);
    std::reverse_copy(digits, digits + size, at);
    return Slice(at, size);
}
