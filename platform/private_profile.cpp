#include "platform/private_profile.h"

#include "platform/codepage.h"
#include "platform/program_folder.h"

#include <QFile>
#include <QList>
#include <QMutex>
#include <QSaveFile>

namespace platform {

namespace {

// Writers on several threads (the login's connection test writes from a worker)
// must not interleave their read-modify-write of one file.
QMutex profileMutex;

struct ProfileLine {
    QByteArray bytes; // without its line break
    QByteArray eol;   // "\r\n", "\n" or empty for a last line without one
};

QList<ProfileLine> splitLines(const QByteArray &content)
{
    QList<ProfileLine> lines;
    qsizetype from = 0;
    while (from < content.size()) {
        const qsizetype nl = content.indexOf('\n', from);
        ProfileLine line;
        if (nl < 0) {
            line.bytes = content.mid(from);
            from = content.size();
        } else {
            line.bytes = content.mid(from, nl - from);
            line.eol = "\n";
            if (line.bytes.endsWith('\r')) {
                line.bytes.chop(1);
                line.eol = "\r\n";
            }
            from = nl + 1;
        }
        lines.append(line);
    }
    return lines;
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

Location locate(const QList<ProfileLine> &lines, const QString &section, const QString &key)
{
    Location loc;
    bool inSection = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString text = fromCodePage936(lines[i].bytes).trimmed();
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

bool breaksLayout(const QString &text)
{
    return text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'));
}

} // namespace

QString readProfileString(const QString &filePath, const QString &section, const QString &key,
                          const QString &defaultValue)
{
    QMutexLocker lock(&profileMutex);
    QFile file(toDiskPath(filePath));
    if (!file.open(QIODevice::ReadOnly))
        return defaultValue;
    const QList<ProfileLine> lines = splitLines(file.readAll());
    const Location loc = locate(lines, section, key);
    if (loc.key < 0)
        return defaultValue;
    return stripQuotes(loc.value);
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
    {
        QFile file(path);
        if (file.exists()) {
            if (!file.open(QIODevice::ReadOnly))
                return false;
            content = file.readAll();
        }
    }
    QList<ProfileLine> lines = splitLines(content);
    // New lines follow the file's own line breaks; a new file gets Windows ones.
    QByteArray eol = "\r\n";
    for (const ProfileLine &line : lines) {
        if (!line.eol.isEmpty()) {
            eol = line.eol;
            break;
        }
    }

    const Location loc = locate(lines, sectionTrimmed, keyTrimmed);
    const QByteArray entry = toCodePage936(keyTrimmed + QLatin1Char('=') + value);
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
        lines.append(ProfileLine{toCodePage936(QLatin1Char('[') + sectionTrimmed + QLatin1Char(']')), eol});
        lines.append(ProfileLine{entry, eol});
    }

    QByteArray out;
    out.reserve(content.size() + entry.size() + 16);
    for (const ProfileLine &line : lines)
        out += line.bytes + line.eol;

    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(out) != out.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace platform
