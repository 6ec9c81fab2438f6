#include "core/xml_escape.h"

#include "core/xml_doc.h"
#include "core/xml_entities.h"

namespace {

// The code of "#65", "#x41" or an entity name; 0 when there is none.
char32_t referenceCode(QStringView name)
{
    if (name.front() != u'#')
        return XmlEntityCode(name);
    const bool hex = name.size() > 1 && (name[1] == u'x' || name[1] == u'X');
    char32_t code = 0;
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
        if (code > 0x10FFFF)
            return 0;
    }
    return code;
}

} // namespace

void XmlAppendEscaped(QString &out, QStringView text, bool attribute)
{
    qsizetype run = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QStringView entity;
        switch (text[i].unicode()) {
        case u'<': entity = u"&lt;"; break;
        case u'&': entity = u"&amp;"; break;
        case u'>': entity = u"&gt;"; break;
        case u'\'': if (attribute) entity = u"&apos;"; break;
        case u'"': if (attribute) entity = u"&quot;"; break;
        default: break;
        }
        if (entity.isEmpty())
            continue;
        out += text.sliced(run, i - run);
        out += entity;
        run = i + 1;
    }
    out += text.sliced(run);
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
        for (qsizetype k = amp + 1; k < n && k <= amp + kReach; ++k) {
            const char16_t c = text[k].unicode();
            if (c >= 128)
                break;
            if (c == u';') {
                semicolon = k;
                break;
            }
        }
        const char32_t code = semicolon > amp + 1 ? referenceCode(text.sliced(amp + 1, semicolon - amp - 1)) : 0;
        if (code == 0) {
            out += u'&';
            i = amp + 1;
            continue;
        }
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
    out.reserve(text.size());
    XmlAppendEscaped(out, text, attribute);
    return out;
}

QString CXmlDoc::UnescapeText(QStringView text)
{
    if (!text.contains(u'&'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    XmlAppendUnescaped(out, text);
    return out;
}

void XmlAppendElement(QString &out, QStringView name, QStringView text)
{
    out += u'<';
    out += name;
    if (text.isEmpty()) {
        out += u"/>";
        return;
    }
    out += u'>';
    XmlAppendEscaped(out, text, false);
    out += u"</";
    out += name;
    out += u'>';
}
