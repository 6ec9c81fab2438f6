#pragma once

#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>

// MD5 as the stored password digests were made: the standard transform, but the
// final block is always a single one. When the message length mod 64 is 56 to 63,
// the bit length overwrites the last message bytes and the 0x80 marker instead of
// spilling into a second block, so those digests differ from standard MD5. Stored
// digests depend on it; do not "fix" it.
class CMD5Digest {
public:
    // Starts a new message.
    void Start();
    // Appends bytes; the digest is the same however the message is split.
    void Update(const void *data, std::size_t length);
    // 32 lower-case hex digits, or an empty text (with ErrorText set) when the
    // digest could not be made. The text stays until the next Start.
    QString Result();

    bool Ok() const { return ok_; }
    const QString &ErrorText() const { return error_; }

private:
    void transform(const std::uint8_t *block);
    void fail(const char *text);

    std::array<std::uint32_t, 4> state_{};
    std::array<std::uint8_t, 64> block_{};
    std::size_t pending_ = 0;
    std::uint64_t length_ = 0;
    bool ok_ = false;
    bool finished_ = false;
    QString error_;
    QString result_;
};

// The digest of the text's code page 936 bytes up to the first zero byte (of its
// UTF-8 bytes when it holds a character code page 936 lacks); empty when it
// could not be made.
QString Md5HexOfString(const QString &text);
