#pragma once

#include <QString>
#include <QStringView>

// The texts of a load's cells, written one after another into a few large
// blocks instead of one heap block each. Every text handed out is a QString that
// shares its block (implicit sharing, as any copy of a QString does): a block is
// freed when the last text in it goes, and a text that is changed later gets a
// block of its own as any shared QString does. Each text is followed by a zero,
// so that utf16() of a shared text reads as of any other.
class CellTextArena {
public:
    // `expectedChars`: about how many characters the texts will take; it sizes
    // the first block.
    explicit CellTextArena(qsizetype expectedChars);
    ~CellTextArena();

    CellTextArena(const CellTextArena &) = delete;
    CellTextArena &operator=(const CellTextArena &) = delete;

    // The text, in the arena; an empty text comes back as a null string, as
    // an element without text reads.
    QString Add(QStringView text);
    // The number written in decimal, as QString::number writes it.
    QString AddNumber(qint64 number);

private:
    char16_t *Reserve(qsizetype chars);
    QString Slice(char16_t *at, qsizetype chars);
    void Retire();

    QString::DataPointer block_; // the block being filled; the arena holds one reference
    qsizetype used_ = 0;
    qsizetype capacity_ = 0;
    qsizetype nextBlockChars_ = 0;
    // References taken in advance for the texts of the block, and those handed out.
    int advanceRefs_ = 0;
    int handedOut_ = 0;
};
