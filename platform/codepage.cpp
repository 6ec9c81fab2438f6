#include "platform/codepage.h"

#include <iconv.h>

#include <cerrno>
#include <algorithm>
#include <array>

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

namespace {

// The code page 936 bytes of every UTF-16 unit outside the surrogates, asked of
// iconv once: a two-byte code as it stands (its lead byte is 0x81 or more), a
// one-byte code below 0x100, 0 for a character GBK lacks (U+0000 is its own byte).
// GBK has no shift states, so a text converts unit by unit.
struct Gbk936Table {
    std::array<quint16, 0x10000> Code{};
    bool Valid = false;
};

const Gbk936Table &Gbk936()
{
    static const Gbk936Table table = [] {
        Gbk936Table t;
        Iconv cd("GBK", "UTF-16LE");
        if (!cd.valid())
            return t;
        for (unsigned unit = 1; unit < 0x10000; ++unit) {
            if (unit >= 0xD800 && unit < 0xE000)
                continue;
            char in[2] = {char(unit & 0xFF), char(unit >> 8)};
            char out[4];
            char *src = in, *dst = out;
            size_t srcLeft = 2, dstLeft = sizeof out;
            if (iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft) == size_t(-1)) {
                iconv(cd.get(), nullptr, nullptr, nullptr, nullptr);
                continue;
            }
            const qsizetype n = dst - out;
            if (n == 1)
                t.Code[unit] = quint16(uchar(out[0]));
            else if (n == 2)
                t.Code[unit] = quint16((uchar(out[0]) << 8) | uchar(out[1]));
        }
        t.Valid = true;
        return t;
    }();
    return table;
}

} // namespace

char *writeCodePage936(char *dst, QStringView text, bool *lacking)
{
    const Gbk936Table &table = Gbk936();
    const char16_t *src = text.utf16();
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t unit = src[i];
        if (unit < 0x80) {
            *dst++ = char(unit);
            continue;
        }
        const quint16 code = table.Valid ? table.Code[unit] : quint16(unit < 0x100 ? unit : 0);
        if (code >= 0x100) {
            *dst++ = char(code >> 8);
            *dst++ = char(code & 0xFF);
        } else if (code != 0) {
            *dst++ = char(code);
        } else {
            // A character GBK cannot hold (or a lone surrogate): one '?' for the whole code point.
            *dst++ = '?';
            if (lacking)
                *lacking = true;
            if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < n && src[i + 1] >= 0xDC00 && src[i + 1] < 0xE000)
                ++i;
        }
    }
    return dst;
}

char *writeCodePage936FromUtf8(char *dst, const char *src, qsizetype size, bool *lacking)
{
    const auto *in = reinterpret_cast<const unsigned char *>(src);
    const unsigned char *const end = in + size;
    if (size >= 3 && in[0] == 0xEF && in[1] == 0xBB && in[2] == 0xBF)
        return nullptr;
    const Gbk936Table &table = Gbk936();
    const auto tail = [](unsigned char c) { return (c & 0xC0) == 0x80; };
    while (in < end) {
        const unsigned char lead = *in;
        if (lead < 0x80) {
            *dst++ = char(lead);
            ++in;
            continue;
        }
        char16_t unit = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            if (end - in < 2 || !tail(in[1]))
                return nullptr;
            unit = char16_t(((lead & 0x1F) << 6) | (in[1] & 0x3F));
            in += 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            // No overlong forms (E0 below A0) and no surrogates (ED above 9F).
            if (end - in < 3 || !tail(in[1]) || !tail(in[2]) || (lead == 0xE0 && in[1] < 0xA0)
                || (lead == 0xED && in[1] > 0x9F))
                return nullptr;
            unit = char16_t(((lead & 0x0F) << 12) | ((in[1] & 0x3F) << 6) | (in[2] & 0x3F));
            in += 3;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            // Beyond the basic plane, which GBK does not hold: one '?' for it.
            if (end - in < 4 || !tail(in[1]) || !tail(in[2]) || !tail(in[3]) || (lead == 0xF0 && in[1] < 0x90)
                || (lead == 0xF4 && in[1] > 0x8F))
                return nullptr;
            *dst++ = '?';
            if (lacking)
                *lacking = true;
            in += 4;
            continue;
        } else {
            return nullptr;
        }
        const quint16 code = table.Valid ? table.Code[unit] : quint16(unit < 0x100 ? unit : 0);
        if (code >= 0x100) {
            *dst++ = char(code >> 8);
            *dst++ = char(code & 0xFF);
        } else if (code != 0) {
            *dst++ = char(code);
        } else {
            *dst++ = '?';
            if (lacking)
                *lacking = true;
        }
    }
    return dst;
}

bool inCodePage936(char16_t unit)
{
    if (unit < 0x80)
        return true;
    const Gbk936Table &table = Gbk936();
    return (table.Valid ? table.Code[unit] : quint16(unit < 0x100 ? unit : 0)) != 0;
}

qsizetype firstOutsideCodePage936(QStringView text)
{
    const char16_t *units = text.utf16();
    for (qsizetype i = 0; i < text.size(); ++i)
        if (units[i] >= 0x80 && !inCodePage936(units[i]))
            return i;
    return -1;
}

QString codePage936Refusal(QStringView text)
{
    const qsizetype at = firstOutsideCodePage936(text);
    if (at < 0)
        return QString();
    char32_t point = text[at].unicode();
    qsizetype length = 1;
    if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) {
        point = QChar::surrogateToUcs4(text[at], text[at + 1]);
        length = 2;
    }
    // A lone surrogate has no text of its own to show.
    const QString shown = QChar::isSurrogate(point) ? QString() : text.mid(at, length).toString();
    return QStringLiteral("字符\"%1\"(U+%2)不能以代码页936写入")
        .arg(shown, QString::number(uint(point), 16).toUpper().rightJustified(4, QLatin1Char('0')));
}

QByteArray toCodePage936OrUtf8(const QString &text)
{
    if (fitsCodePage936(text))
        return toCodePage936(text);
    return QByteArrayLiteral("\xEF\xBB\xBF") + text.toUtf8();
}

void appendCodePage936(QByteArray &out, QStringView text)
{
    const qsizetype used = out.size();
    out.resize(used + text.size() * 2);
    out.truncate(writeCodePage936(out.data() + used, text) - out.constData());
}

QByteArray toCodePage936(const QString &text)
{
    QByteArray out;
    appendCodePage936(out, text);
    return out;
}

QString fromCodePage936(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QString();
    Iconv cd("UTF-16LE", "GBK");
    if (!cd.valid())
        return QString::fromLatin1(bytes);

    // Converted straight into the result: at most one UTF-16 unit per byte.
    QString out(bytes.size() + 8, Qt::Uninitialized);
    char *src = const_cast<char *>(bytes.constData());
    size_t srcLeft = size_t(bytes.size());
    qsizetype used = 0; // UTF-16 units
    while (srcLeft > 0) {
        char *dst = reinterpret_cast<char *>(out.data() + used);
        size_t dstLeft = size_t(out.size() - used) * 2;
        const size_t rc = iconv(cd.get(), &src, &srcLeft, &dst, &dstLeft);
        used = reinterpret_cast<QChar *>(dst) - out.data();
        if (rc != size_t(-1))
            break;
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ, or EINVAL for a lead byte cut off at the end: replace one byte.
        out[used++] = QChar(0xFFFD);
        ++src;
        --srcLeft;
    }
    out.truncate(used);
    return out;
}

} // namespace platform
