#pragma once

#include <QString>
#include <QStringView>

#include <cstring>

// The texts of a load (a grid's cells, a tree's nodes), written one after
// another into a few large blocks instead of one heap block each. Every text
// handed out is a QString that shares its block (implicit sharing, as any copy
// of a QString does): a block is freed when the last text in it goes, and a text
// that is changed later gets a block of its own as any shared QString does. Each
// text is followed by a zero, so that utf16() of a shared text reads as of any
// other.
class TextArena {
public:
    // `expectedChars`: about how many characters the texts will take; it sizes
    // the first block.
    explicit TextArena(qsizetype expectedChars);
    ~TextArena();

    TextArena(const TextArena &) = delete;
    TextArena &operator=(const TextArena &) = delete;

    // The text, in the arena; an empty text comes back as a null string, as
    // an element without text reads. Inline: a load adds a text per value.
    QString Add(QStringView text)
    {
        if (text.isEmpty())
            return QString();
        char16_t *at = Reserve(text.size() + 1);
        std::memcpy(at, text.utf16(), size_t(text.size()) * sizeof(char16_t));
        return Slice(at, text.size());
    }
    // The number written in decimal, as QString::number writes it.
    QString AddNumber(qint64 number);

private:
    char16_t *Reserve(qsizetype chars)
    {
        return capacity_ - used_ >= chars ? block_.data() + used_ : NewBlock(chars);
    }
    char16_t *NewBlock(qsizetype chars);
    QString Slice(char16_t *at, qsizetype chars)
    {
        at[chars] = u'\0';
        used_ += chars + 1;
        // The new string takes one of the references taken in advance.
        ++handedOut_;
        return QString(QString::DataPointer(block_.d_ptr(), at, chars));
    }
    void Retire();

    QString::DataPointer block_; // the block being filled; the arena holds one reference
    qsizetype used_ = 0;
    qsizetype capacity_ = 0;
    qsizetype nextBlockChars_ = 0;
    // References taken in advance for the texts of the block, and those handed out.
    int advanceRefs_ = 0;
    int handedOut_ = 0;
};
