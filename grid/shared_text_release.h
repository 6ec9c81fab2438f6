#pragma once

#include <QString>

// Lets go of many texts at once. Texts that share one block, as the texts of a
// load do (core/text_arena.h), give back their references to it with one atomic
// subtraction instead of one each: a grid that ends hundreds of thousands of
// cells would otherwise spend most of that time on those subtractions. A text
// of a block of its own is let go of as any text is.
class SharedTextRelease {
public:
    SharedTextRelease() = default;
    ~SharedTextRelease();

    SharedTextRelease(const SharedTextRelease &) = delete;
    SharedTextRelease &operator=(const SharedTextRelease &) = delete;

    // `text` becomes null at once; its block is let go of with the others of that
    // block, at the latest when this ends.
    void Take(QString &text);

private:
    void Flush();

    QTypedArrayData<char16_t> *block_ = nullptr;
    int references_ = 0; // those of block_ taken from texts
};
