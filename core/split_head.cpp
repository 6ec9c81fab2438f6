/*
 * Splits separator lists one head at a time. It also wraps values between two noncharacter marks,
 * so that SplitListHead skips any separators inside them. JoinWholeValues wraps each value before
 * joining. SplitWholeValues takes heads with SplitListHead and strips the marks from each with
 * ListPieceText.
 */
#include "core/split_head.h"

namespace {

// The part of `text` before `at`, leaving what follows the separator there; the
// whole text when `at` is -1.
QString cutAt(QString &text, qsizetype at, qsizetype separatorSize)
{
    if (at < 0) {
        QString head = text;
        text.clear();
        return head;
    }
    QString head = text.left(at);
    // The separator is removed along with the head. For "a;b" cut at 1 with ";", this returns "a"
    // and leaves "b".
    text.remove(0, at + separatorSize);
    return head;
}

constexpr char16_t kWholeOpen = 0xFDD0;
constexpr char16_t kWholeClose = 0xFDD1;

bool isMark(QChar c)
{
    return c.unicode() == kWholeOpen || c.unicode() == kWholeClose;
}

} // namespace

QString SplitHead(QString &text, const QString &separator)
{
    // An empty separator counts as never found, so the whole text is taken.
    return cutAt(text, separator.isEmpty() ? -1 : text.indexOf(separator), separator.size());
}

QString WholeListValue(QStringView value)
{
    QString whole;
    whole.reserve(value.size() + 2);
    whole += QChar(kWholeOpen);
    for (const QChar c : value)
        if (!isMark(c))
            whole += c;
    whole += QChar(kWholeClose);
    return whole;
}

QString SplitListHead(QString &text, const QString &separator)
{
    qsizetype at = -1;
    if (!separator.isEmpty()) {
        bool inside = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t c = text.at(i).unicode();
            // The marks do not nest: any close mark ends the span, and any open mark starts one
            // again.
            if (c == kWholeOpen)
                inside = true;
            else if (c == kWholeClose)
                inside = false;
            else if (!inside && QStringView(text).mid(i).startsWith(separator)) {
                at = i;
                break;
            }
        }
    }
    return cutAt(text, at, separator.size());
}

QString ListPieceText(QStringView piece, bool *holdsValue)
{
    QString text;
    text.reserve(piece.size());
    bool marked = false;
    for (const QChar c : piece) {
        if (isMark(c))
            marked = true;
        else
            text += c;
    }
    if (holdsValue)
        *holdsValue = marked;
    return text;
}

QString JoinWholeValues(const QStringList &values, const QString &separator)
{
    QString list;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i > 0)
            list += separator;
        list += WholeListValue(values[i]);
    }
    return list;
}

QStringList SplitWholeValues(const QString &list, const QString &separator)
{
    QStringList values;
    QString rest = list;
    for (;;) {
        const qsizetype before = rest.size();
        const QString head = SplitListHead(rest, separator);
        values.append(ListPieceText(head));
        // The separator was found when more than the head was taken: a value
        // follows it, an empty one too.
        if (rest.isEmpty() && before == head.size())
            return values;
    }
}
