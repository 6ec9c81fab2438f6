/*
 * Escapes text for XML element content and attribute values, and resolves entity and character
 * references back to characters. The writers first compute the exact size, grow the output once
 * through extend, and then write through a raw pointer, so each size function must match its
 * writer unit for unit. Unescaping moves from one '&' to the next, copies the plain runs and
 * replaces each reference that referenceCode understands.
 */
#include "core/xml_escape.h"

#include "core/xml_doc.h"
#include "core/xml_entities.h"

#include <algorithm>

namespace {

// The code of "#65", "#x41" or an entity name; 0 when there is none.
char32_t referenceCode(QStringView name)
{
    // Requires a non-empty name; XmlAppendUnescaped only calls this with at least one unit.
    if (name.front() != u'#')
        return XmlEntityCode(name);
    const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
    char32_t code = 0;
    // Digits are read up to the first other unit, which ends the number without failing: "#12z"
    // gives 12, and "#x" alone gives 0.
    for (qsizetype i = hex ? 2 : 1; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (hex && c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (hex && c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            break;
        code = code * (hex ? 16 : 10) + char32_t(digit);
        // Checking after each digit keeps code below overflow as well as inside the Unicode range.
        if (code > 0x10FFFF)
            return 0;
    }
    return code;
}

} // namespace

namespace {

// The characters escaped in element text (< & >) and, in attribute values, also
// the quotes; all of them are below 64.
constexpr quint64 kTextSpecials = (1ull << '<') | (1ull << '&') | (1ull << '>');
constexpr quint64 kAttributeSpecials = kTextSpecials | (1ull << '\'') | (1ull << '"');

bool isSpecial(char16_t c, quint64 specials)
{
    // The c < 64 test keeps the shift within the 64-bit mask.
    return c < 64 && ((specials >> c) & 1);
}

QStringView entityOf(char16_t c)
{
    switch (c) {
    case u'<': return u"&lt;";
    case u'&': return u"&amp;";
    case u'>': return u"&gt;";
    case u'\'': return u"&apos;";
    // Only the five specials reach this switch, so the default case stands for '"'.
    default: return u"&quot;";
    }
}

qsizetype escapedSize(QStringView text, quint64 specials)
{
    qsizetype n = text.size();
    for (const QChar c : text) {
        if (isSpecial(c.unicode(), specials))
            n += entityOf(c.unicode()).size() - 1;
    }
    return n;
}

char16_t *writeEscaped(char16_t *dst, QStringView text, quint64 specials)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!isSpecial(u, specials)) {
            *dst++ = u;
            continue;
        }
        const QStringView entity = entityOf(u);
        dst = std::copy(entity.utf16(), entity.utf16() + entity.size(), dst);
    }
    return dst;
}

char16_t *writeRaw(char16_t *dst, QStringView text)
{
    return std::copy(text.utf16(), text.utf16() + text.size(), dst);
}

// Room for n more characters at the end of out; where they go.
char16_t *extend(QString &out, qsizetype n)
{
    const qsizetype at = out.size();
    out.resize(at + n);
    // data() is taken after the resize, so the pointer points into the grown buffer.
    return reinterpret_cast<char16_t *>(out.data()) + at;
}

} // namespace

char16_t *XmlWriteEscaped(char16_t *dst, QStringView text, bool attribute)
{
    return writeEscaped(dst, text, attribute ? kAttributeSpecials : kTextSpecials);
}

void XmlAppendEscaped(QString &out, QStringView text, bool attribute)
{
    const quint64 specials = attribute ? kAttributeSpecials : kTextSpecials;
    writeEscaped(extend(out, escapedSize(text, specials)), text, specials);
}

qsizetype XmlElementSize(QStringView name, QStringView text, QStringView attribute, QStringView value)
{
    const qsizetype valueSize = attribute.isEmpty() ? 0 : escapedSize(value, kAttributeSpecials);
    // The 4 counts the space, the '=' and the two quotes around the value.
    qsizetype n = 1 + name.size() + (attribute.isEmpty() ? 0 : attribute.size() + 4 + valueSize);
    // Example: name "a" and text "x<" with no attribute give 2 + (1 + 5 + 2 + 1 + 1) = 12, the
    // length of "<a>x&lt;</a>".
    n += text.isEmpty() ? 2 : 1 + escapedSize(text, kTextSpecials) + 2 + name.size() + 1;
    return n;
}

char16_t *XmlWriteElement(char16_t *dst, QStringView name, QStringView text, QStringView attribute, QStringView value)
{
    *dst++ = u'<';
    // Tag names and attribute names are written as given, without escaping.
    dst = writeRaw(dst, name);
    if (!attribute.isEmpty()) {
        *dst++ = u' ';
        dst = writeRaw(dst, attribute);
        *dst++ = u'=';
        *dst++ = u'"';
        dst = writeEscaped(dst, value, kAttributeSpecials);
        *dst++ = u'"';
    }
    if (text.isEmpty()) {
        *dst++ = u'/';
        *dst++ = u'>';
        return dst;
    }
    *dst++ = u'>';
    dst = writeEscaped(dst, text, kTextSpecials);
    *dst++ = u'<';
    *dst++ = u'/';
    dst = writeRaw(dst, name);
    *dst++ = u'>';
    return dst;
}

void XmlAppendElement(QString &out, QStringView name, QStringView text, QStringView attribute, QStringView value)
{
    // One resize for the whole element: documents of many rows are made of these.
    XmlWriteElement(extend(out, XmlElementSize(name, text, attribute, value)), name, text, attribute, value);
}

void XmlAppendUnescaped(QString &out, QStringView text)
{
    constexpr qsizetype kReach = 9; // characters after '&' that may hold the ';'
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype amp = text.indexOf(u'&', i);
        if (amp < 0) {
            out += text.sliced(i);
            return;
        }
        out += text.sliced(i, amp - i);
        qsizetype semicolon = -1;
        // The ';' is looked for within the 9 units after '&', and the search stops at the first
        // non-ASCII unit.
        for (qsizetype k = amp + 1; k < n && k <= amp + kReach; ++k) {
            const char16_t c = text[k].unicode();
            if (c >= 128)
                break;
            if (c == u';') {
                semicolon = k;
                break;
            }
        }
        // No ';' or an empty name such as "&;" leaves code at 0.
        const char32_t code = semicolon > amp + 1 ? referenceCode(text.sliced(amp + 1, semicolon - amp - 1)) : 0;
        if (code == 0) {
            // An unresolved '&' is copied alone and the scan resumes right after it, so the text
            // that follows is kept as written.
            out += u'&';
            i = amp + 1;
            continue;
        }
        // Codes above 0xFFFF become a surrogate pair; for example, "&#x1F600;" yields two units.
        if (code > 0xFFFF) {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        } else {
            out += QChar(char16_t(code));
        }
        i = semicolon + 1;
    }
}

QString CXmlDoc::EscapeText(QStringView text, bool attribute)
{
    QString out;
    // The input size is only a lower bound for the reservation, since escaping never shortens
    // text.
    out.reserve(text.size());
    XmlAppendEscaped(out, text, attribute);
    return out;
}

QString CXmlDoc::UnescapeText(QStringView text)
{
    // Text without '&' holds no reference, so it is copied as it is.
    if (!text.contains(u'&'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    XmlAppendUnescaped(out, text);
    return out;
}

