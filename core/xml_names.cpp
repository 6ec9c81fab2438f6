#include "core/xml_names.h"

namespace {

bool isNameStart(char32_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':'
           || (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF)
           || (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || (c >= 0x200C && c <= 0x200D)
           || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF)
           || (c >= 0xF900 && c <= 0xFDCF) || (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool isNameChar(char32_t c)
{
    return isNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.' || c == 0xB7
           || (c >= 0x300 && c <= 0x36F) || (c >= 0x203F && c <= 0x2040);
}

// The UTF-16 units of the name character at i, or 0 when what stands there
// cannot stand in a name at that place (a lone surrogate counts as such).
int nameUnitsAt(QStringView name, qsizetype i)
{
    const char16_t u = name[i].unicode();
    char32_t c = u;
    int units = 1;
    if (QChar::isHighSurrogate(u) && i + 1 < name.size() && QChar::isLowSurrogate(name[i + 1].unicode())) {
        c = QChar::surrogateToUcs4(u, name[i + 1].unicode());
        units = 2;
    } else if (QChar::isSurrogate(u)) {
        return 0;
    }
    return (i == 0 ? isNameStart(c) : isNameChar(c)) ? units : 0;
}

int hexValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'A' && c <= u'F')
        return c - u'A' + 10;
    if (c >= u'a' && c <= u'f')
        return c - u'a' + 10;
    return -1;
}

// "x" and four hexadecimal digits from i on; their value, or -1.
int escapedUnitAfter(QStringView text, qsizetype i)
{
    if (i + 5 > text.size() || text[i] != u'x')
        return -1;
    int value = 0;
    for (qsizetype k = i + 1; k < i + 5; ++k) {
        const int digit = hexValue(text[k].unicode());
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

// Whether the "_" at i would read as the start of an escape once the name is
// written: "x" and four digits follow, and after them a "_" or a character
// that is itself escaped.
bool underscoreReadsAsEscape(QStringView name, qsizetype i)
{
    if (escapedUnitAfter(name, i + 1) < 0 || i + 6 >= name.size())
        return false;
    return name[i + 6] == u'_' || nameUnitsAt(name, i + 6) == 0;
}

void appendEscape(QString &out, char16_t unit)
{
    static const char16_t digits[] = u"0123456789ABCDEF";
    out += u"_x";
    for (int shift = 12; shift >= 0; shift -= 4)
        out += QChar(digits[(unit >> shift) & 0xF]);
    out += u'_';
}

} // namespace

bool IsXmlName(QStringView name)
{
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size();) {
        const int units = nameUnitsAt(name, i);
        if (units == 0)
            return false;
        i += units;
    }
    return true;
}

QString XmlElementNameOf(const QString &column)
{
    const QStringView name(column);
    qsizetype i = 0;
    // Most names stand as they are: they are handed back without a copy.
    for (; i < name.size(); ++i) {
        const int units = nameUnitsAt(name, i);
        if (units == 0 || (name[i] == u'_' && underscoreReadsAsEscape(name, i)))
            break;
        i += units - 1;
    }
    if (i == name.size())
        return column;
    QString out = column.left(i);
    while (i < name.size()) {
        const int units = nameUnitsAt(name, i);
        if (units == 0 || (name[i] == u'_' && underscoreReadsAsEscape(name, i))) {
            appendEscape(out, name[i].unicode());
            ++i;
            continue;
        }
        out += name.sliced(i, units);
        i += units;
    }
    return out;
}

QString ColumnNameOfElement(const QString &name)
{
    const QStringView element(name);
    qsizetype at = element.indexOf(u"_x");
    if (at < 0)
        return name;
    QString out;
    out.reserve(element.size());
    qsizetype from = 0;
    for (; at >= 0; at = element.indexOf(u"_x", at + 1)) {
        const int unit = escapedUnitAfter(element, at + 1);
        if (unit < 0 || at + 6 >= element.size() || element[at + 6] != u'_')
            continue;
        out += element.sliced(from, at - from);
        out += QChar(char16_t(unit));
        from = at + 7;
        at += 6;
    }
    out += element.sliced(from);
    return out;
}
