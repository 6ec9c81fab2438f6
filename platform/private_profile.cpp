#include "platform/private_profile.h"

#include "platform/codepage.h"
#include "platform/program_folder.h"

#include <QFile>
#include <QList>
#include <QMutex>
#include "platform/whole_file.h"

namespace platform {

namespace {

// Writers on several threads (the login's connection test writes from a worker)
// must not interleave their read-modify-write of one file.
QMutex profileMutex;

struct ProfileLine {
    QByteArray bytes; // without its line break, in the file's encoding
    QByteArray eol;   // "\r\n", "\n", "\r" or empty for a last line without one
};

// Windows writes profiles in the ANSI code page, or in UTF-16 with a byte-order
// mark; editors save them as UTF-8 with a mark, and old Mac ones end lines with
// CR alone. Each is read, and a key written keeps the file's own form.
enum class Encoding { CodePage936, Utf8, Utf16Le, Utf16Be };

struct ProfileFile {
    Encoding encoding = Encoding::CodePage936;
    QByteArray bom;
    QList<ProfileLine> lines;
    QByteArray tail; // a stray last byte of a UTF-16 file, kept after every line
};

int unitSize(Encoding encoding)
{
    return encoding == Encoding::Utf16Le || encoding == Encoding::Utf16Be ? 2 : 1;
}

char16_t unitAt(const QByteArray &content, qsizetype at, Encoding encoding)
{
    const auto byte = [&](qsizetype i) { return char16_t(uchar(content[i])); };
    switch (encoding) {
    case Encoding::Utf16Le: return char16_t(byte(at) | byte(at + 1) << 8);
    case Encoding::Utf16Be: return char16_t(byte(at) << 8 | byte(at + 1));
    default: return byte(at);
    }
}

Encoding detectEncoding(const QByteArray &content, QByteArray *bom)
{
    if (content.startsWith("\xEF\xBB\xBF")) {
        *bom = content.left(3);
        return Encoding::Utf8;
    }
    if (content.startsWith("\xFF\xFE") || content.startsWith("\xFE\xFF")) {
        *bom = content.left(2);
        return content[0] == '\xFF' ? Encoding::Utf16Le : Encoding::Utf16Be;
    }
    // UTF-16 without a mark, as Windows writes it (little endian): its first
    // character, "[" or ";", is ASCII. Big endian needs its mark: a file that
    // begins with a zero byte is damaged, and reading it as UTF-16 would make a
    // key written to it unreadable.
    if (content.size() >= 2 && content[0] != '\0' && content[1] == '\0')
        return Encoding::Utf16Le;
    return Encoding::CodePage936;
}

QString decode(const QByteArray &bytes, Encoding encoding)
{
    switch (encoding) {
    case Encoding::CodePage936: return fromCodePage936(bytes);
    case Encoding::Utf8: return QString::fromUtf8(bytes);
    default: {
        QString text;
        text.reserve(bytes.size() / 2);
        for (qsizetype i = 0; i + 1 < bytes.size(); i += 2)
            text.append(QChar(unitAt(bytes, i, encoding)));
        return text;
    }
    }
}

QByteArray encode(const QString &text, Encoding encoding)
{
    switch (encoding) {
    case Encoding::CodePage936: return toCodePage936(text);
    case Encoding::Utf8: return text.toUtf8();
    default: {
        QByteArray bytes;
        bytes.reserve(text.size() * 2);
        for (const QChar c : text) {
            const char low = char(c.unicode() & 0xFF), high = char(c.unicode() >> 8);
            bytes.append(encoding == Encoding::Utf16Le ? low : high);
            bytes.append(encoding == Encoding::Utf16Le ? high : low);
        }
        return bytes;
    }
    }
}

// Lines end at LF, CR LF or a CR alone.
ProfileFile splitLines(const QByteArray &content)
{
    ProfileFile file;
    file.encoding = detectEncoding(content, &file.bom);
    const int unit = unitSize(file.encoding);
    const qsizetype end = content.size() - (content.size() - file.bom.size()) % unit;
    qsizetype from = file.bom.size();
    qsizetype at = from;
    while (at < end) {
        const char16_t c = unitAt(content, at, file.encoding);
        if (c != u'\n' && c != u'\r') {
            at += unit;
            continue;
        }
        qsizetype next = at + unit;
        if (c == u'\r' && next < end && unitAt(content, next, file.encoding) == u'\n')
            next += unit;
        file.lines.append(ProfileLine{content.mid(from, at - from), content.mid(at, next - at)});
        from = at = next;
    }
    if (from < end)
        file.lines.append(ProfileLine{content.mid(from, end - from), QByteArray()});
    file.tail = content.mid(end);
    return file;
}

bool sectionName(const QString &trimmed, QString *name)
{
    if (!trimmed.startsWith(QLatin1Char('[')))
        return false;
    const qsizetype close = trimmed.indexOf(QLatin1Char(']'));
    *name = (close < 0 ? trimmed.mid(1) : trimmed.mid(1, close - 1)).trimmed();
    return true;
}

bool keyLine(const QString &trimmed, QString *key, QString *value)
{
    if (trimmed.startsWith(QLatin1Char(';')))
        return false;
    const qsizetype eq = trimmed.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return false;
    *key = trimmed.left(eq).trimmed();
    *value = trimmed.mid(eq + 1).trimmed();
    return !key->isEmpty();
}

// Where a section and a key sit in the file's lines (-1 when missing).
struct Location {
    qsizetype section = -1;
    qsizetype key = -1;
    qsizetype lastEntry = -1; // last non-blank line of the section
    QString value;
};

Location locate(const ProfileFile &file, const QString &section, const QString &key)
{
    const QList<ProfileLine> &lines = file.lines;
    Location loc;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString text = decode(lines[i].bytes, file.encoding).trimmed();
        QString name;
        if (sectionName(text, &name)) {
            if (inSection)
                break;
            if (loc.section < 0 && name.compare(section, Qt::CaseInsensitive) == 0) {
                inSection = true;
                loc.section = i;
                loc.lastEntry = i;
            }
            continue;
        }
        if (!inSection)
            continue;
        if (!text.isEmpty())
            loc.lastEntry = i;
        QString k, v;
        if (loc.key < 0 && keyLine(text, &k, &v) && k.compare(key, Qt::CaseInsensitive) == 0) {
            loc.key = i;
            loc.value = v;
        }
    }
    return loc;
}

QString stripQuotes(const QString &value)
{
    if (value.size() >= 2) {
        const QChar first = value.front();
        if ((first == QLatin1Char('"') || first == QLatin1Char('\'')) && value.back() == first)
            return value.mid(1, value.size() - 2);
    }
    return value;
}

// The file's lines, as they read, in UTF-8 after a byte-order mark.
void toUtf8(ProfileFile &file)
{
    for (ProfileLine &line : file.lines) {
        line.bytes = decode(line.bytes, file.encoding).toUtf8();
        line.eol = decode(line.eol, file.encoding).toUtf8();
    }
    file.encoding = Encoding::Utf8;
    file.bom = QByteArrayLiteral("\xEF\xBB\xBF");
}

bool breaksLayout(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

bool readProfileFile(const QString &filePath, QByteArray *content, QString *problem)
{
    QFile file(toDiskPath(filePath));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Read one byte past the limit: a device or pipe states no size.
    if (file.size() <= MaxProfileFileSize) {
        *content = file.read(MaxProfileFileSize + 1);
        if (content->size() <= MaxProfileFileSize)
            return true;
    }
    content->clear();
    if (problem)
        *problem = QStringLiteral("文件\"%1\"过大(超过了%2字节),不是有效的设置文件,未读取").arg(filePath, QString::number(MaxProfileFileSize));
    return false;
}

QString readProfileString(const QString &filePath, const QString &section, const QString &key,
                          const QString &defaultValue)
{
    QMutexLocker lock(&profileMutex);
    QByteArray content;
    if (!readProfileFile(filePath, &content))
        return defaultValue;
    const Location loc = locate(splitLines(content), section, key);
    if (loc.key < 0)
        return defaultValue;
    return stripQuotes(loc.value);
}

QStringList decodeProfileLines(const QByteArray &content)
{
    const ProfileFile file = splitLines(content);
    QStringList lines;
    for (const ProfileLine &line : file.lines)
        lines.append(decode(line.bytes, file.encoding));
    return lines;
}

bool writeProfileString(const QString &filePath, const QString &section, const QString &key,
                        const QString &value)
{
    const QString sectionTrimmed = section.trimmed();
    const QString keyTrimmed = key.trimmed();
    if (sectionTrimmed.isEmpty() || keyTrimmed.isEmpty() || breaksLayout(section)
        || breaksLayout(key) || breaksLayout(value) || sectionTrimmed.contains(QLatin1Char(']'))
        || keyTrimmed.contains(QLatin1Char('=')) || keyTrimmed.startsWith(QLatin1Char('['))
        || keyTrimmed.startsWith(QLatin1Char(';')))
        return false;

    QMutexLocker lock(&profileMutex);
    const QString path = toDiskPath(filePath);
    QByteArray content;
    if (QFile::exists(path) && !readProfileFile(path, &content))
        return false;
    ProfileFile profile = splitLines(content);
    // Code page 936 has no bytes for every character: a key that needs others
    // takes the whole file to UTF-8 with a byte-order mark, which reads back
    // every key as it was, rather than store a "?" in the character's place.
    if (profile.encoding == Encoding::CodePage936
        && !fitsCodePage936(sectionTrimmed + keyTrimmed + QLatin1Char('=') + value))
        toUtf8(profile);
    QList<ProfileLine> &lines = profile.lines;
    // New lines follow the file's own line breaks; a new file gets Windows ones.
    QByteArray eol = encode(QStringLiteral("\r\n"), profile.encoding);
    for (const ProfileLine &line : lines) {
        if (!line.eol.isEmpty()) {
            eol = line.eol;
            break;
        }
    }

    const Location loc = locate(profile, sectionTrimmed, keyTrimmed);
    const QByteArray entry = encode(keyTrimmed + QLatin1Char('=') + value, profile.encoding);
    if (loc.key >= 0) {
        lines[loc.key].bytes = entry;
    } else if (loc.section >= 0) {
        ProfileLine &after = lines[loc.lastEntry];
        if (after.eol.isEmpty())
            after.eol = eol;
        lines.insert(loc.lastEntry + 1, ProfileLine{entry, eol});
    } else {
        if (!lines.isEmpty() && lines.back().eol.isEmpty())
            lines.back().eol = eol;
        lines.append(ProfileLine{encode(QLatin1Char('[') + sectionTrimmed + QLatin1Char(']'), profile.encoding), eol});
        lines.append(ProfileLine{entry, eol});
    }

    QByteArray out = profile.bom;
    out.reserve(content.size() + entry.size() + 16);
    for (const ProfileLine &line : lines)
        out += line.bytes + line.eol;
    out += profile.tail;

    WholeFileWriter file(path);
    return file.open(true) && file.write(out) && file.commit();
}

} // namespace platform
