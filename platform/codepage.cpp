#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <vector>

namespace platform {

namespace {

// iconv handles are not thread-safe; each conversion opens its own.
class Iconv {
public:
    Iconv(const char *to, const char *from) : cd_(iconv_open(to, from)) {}
    ~Iconv()
    {
        if (valid())
            iconv_close(cd_);
    }
    Iconv(const Iconv &) = delete;
    Iconv &operator=(const Iconv &) = delete;
    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    iconv_t get() const { return cd_; }

private:
    iconv_t cd_;
};

} // namespace

QByteArray toCodePage936(const QString &text)
{
    QByteArray out;
    if (text.isEmpty())
        return out;
    Iconv cd("GBK", "UTF-16LE");
    if (!cd.valid())
        return text.toLatin1();

    const QByteArray in(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    char *src = const_cast<char *>(in.constData());
    size_t srcLeft = size_t(in.size());
    std::vector<char> buffer(size_t(in.size()) + 16);
    while (srcLeft > 0) {
        char *dst = buffer.data();
        size_t dstLeft = buffer.size();
        const size_t rc = iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer.data(), int(dst - buffer.data()));
        if (rc != size_t(-1))
            break;
        if (errno == E2BIG)
            continue;
        // A character GBK cannot hold (or a lone surrogate): one '?' for the whole code point.
        out.append('?');
        const char16_t unit = char16_t(uchar(src[0]) | (uchar(src[1]) << 8));
        size_t skip = 2;
        if (unit >= 0xD800 && unit < 0xDC00 && srcLeft >= 4) {
            const char16_t low = char16_t(uchar(src[2]) | (uchar(src[3]) << 8));
            if (low >= 0xDC00 && low < 0xE000)
                skip = 4;
        }
        skip = std::min(skip, srcLeft);
        src += skip;
        srcLeft -= skip;
    }
    return out;
}

QString fromCodePage936(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    Iconv cd("UTF-16LE", "GBK");
    if (!cd.valid())
        return QString::fromLatin1(bytes);

    QString out;
    out.reserve(bytes.size());
    char *src = const_cast<char *>(bytes.constData());
    size_t srcLeft = size_t(bytes.size());
    std::vector<char> buffer(size_t(bytes.size()) * 2 + 16);
    while (srcLeft > 0) {
        char *dst = buffer.data();
        size_t dstLeft = buffer.size();
        const size_t rc = iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft);
        out.append(QString::fromUtf16(reinterpret_cast<const char16_t *>(buffer.data()),
                                      (dst - buffer.data()) / 2));
        if (rc != size_t(-1))
            break;
        if (errno == E2BIG)
            continue;
        // EILSEQ, or EINVAL for a lead byte cut off at the end: replace one byte.
        out.append(QChar(0xFFFD));
        ++src;
        --srcLeft;
    }
    return out;
}

} // namespace platform
