#pragma once

#include "core/number_text.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <charconv>
#include <cstring>

// The export's document written straight into code page 936 bytes.
namespace export_document {

// A tag written many times: a short one is copied as a whole 32-byte block.
struct Tag {
    std::array<char, 32> Block{};
    QByteArray Bytes;

    Tag() = default;
    explicit Tag(const QByteArray &bytes);
};

// The document's bytes, in a buffer that grows by doubling and is cut to its
// length at the end.
class DocumentBytes {
public:
    qsizetype Size() const { return used_; }
    char *Data() { return buffer_.data(); }
    QByteArray Take()
    {
        buffer_.truncate(used_);
        used_ = 0;
        return std::move(buffer_);
    }

    void Ascii(const char *text, qsizetype n)
    {
        std::memcpy(Room(n), text, size_t(n));
        used_ += n;
    }
    void Ascii(const char *text) { Ascii(text, qsizetype(std::strlen(text))); }
    void Ascii(const QByteArray &text) { Ascii(text.constData(), text.size()); }
    void Put(const Tag &tag)
    {
        if (tag.Bytes.size() > qsizetype(tag.Block.size()))
            return Ascii(tag.Bytes);
        std::memcpy(Room(qsizetype(tag.Block.size())), tag.Block.data(), tag.Block.size());
        used_ += tag.Bytes.size();
    }
    // Text escaped for element content or an attribute value.
    void Escaped(QStringView text, bool attribute);
    // Element text from the engine's UTF-8 bytes; false, with nothing written,
    // for bytes that are no plain UTF-8 and must go through a QString.
    bool EscapedUtf8(const char *text, qsizetype n);
    // Why a text written so far cannot stand in the file: its first character
    // code page 936 lacks (written as "?"); empty while there is none.
    const QString &Refusal() const { return refusal_; }
    // Room for about `n` more bytes, so that a large document is not copied as it grows.
    void Expect(qsizetype n)
    {
        if (used_ + n > buffer_.size())
            buffer_.resize(used_ + n);
    }
    void Integer(qint64 value)
    {
        char *at = Room(24);
        used_ = std::to_chars(at, at + 24, value).ptr - buffer_.data();
    }
    // The shortest fixed-point text that reads back as the same number.
    void Shortest(double value)
    {
        char *at = Room(kNumberTextRoom);
        used_ = WriteShortestFixed(at, value) - buffer_.data();
    }
    void Shortest(float value)
    {
        char *at = Room(kNumberTextRoom);
        used_ = std::to_chars(at, at + kNumberTextRoom, value, std::chars_format::fixed).ptr - buffer_.data();
    }

private:
    char *Room(qsizetype n)
    {
        if (used_ + n > buffer_.size())
            buffer_.resize(std::max(buffer_.size() * 2, used_ + n + 4096));
        return buffer_.data() + used_;
    }
    void CodePage(QStringView text);

    QByteArray buffer_;
    qsizetype used_ = 0;
    QString refusal_;
};

} // namespace export_document
