#include "platform/script_text_traits.h"

#include <QList>

#include <array>

namespace platform {

namespace {

bool isNameUnit(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'$'
           || u >= 0x80;
}

bool isSpace(QChar c)
{
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\v' || c == u'\f' || c.unicode() == 0xA0
           || c.unicode() == 0x2028 || c.unicode() == 0x2029 || c.unicode() == 0xFEFF;
}

// Names through which a program reaches a built-in object's insides, changes an
// object without assigning to it, or runs text it builds itself; and
// "arguments".
constexpr std::array kReachingNames = {
    u"delete",         u"with",
    u"prototype",      u"constructor",
    u"__proto__",      u"getPrototypeOf",
    u"setPrototypeOf", u"defineProperty",
    u"defineProperties", u"getOwnPropertyDescriptor",
    u"getOwnPropertyDescriptors", u"getOwnPropertyNames",
    u"getOwnPropertySymbols", u"assign",
    u"freeze",         u"seal",
    u"preventExtensions", u"Reflect",
    u"eval",           u"Function",
    u"Promise",        u"then",
    u"__defineGetter__", u"__defineSetter__",
    u"__lookupGetter__", u"__lookupSetter__",
    u"import",         u"arguments",
};

// Methods that change the array (or any object) they are called on; harmless on
// the program's own arrays, but through call, apply or bind they reach any object.
constexpr std::array kChangingMethods = {
    u"push", u"pop", u"shift", u"unshift", u"splice", u"sort", u"reverse", u"fill", u"copyWithin",
};

constexpr std::array kRedirectingNames = {u"call", u"apply", u"bind"};

constexpr std::array kDeclaringNames = {u"var", u"let", u"const", u"function", u"class"};

template <size_t N>
bool among(QStringView word, const std::array<const char16_t *, N> &names)
{
    for (const char16_t *name : names)
        if (word == QStringView(name))
            return true;
    return false;
}

// What an assignment or an update reaches: a plain name (`name`), nothing (an
// "=" inside a string), or something else (`plain` false): a member, a
// destructuring pattern, a parenthesised expression.
struct Target {
    bool plain = false;
    QStringView name;
};

// The target that ends just before `end` (spaces skipped): a plain name is a run
// of name units not preceded by "." (a member), nor by the end of a comment that
// might hide one. A quote there ends a literal, to which nothing can be
// assigned: the "=" stands inside a string.
Target targetEndingAt(QStringView text, qsizetype end)
{
    qsizetype i = end - 1;
    while (i >= 0 && isSpace(text.at(i)))
        --i;
    if (i >= 0 && (text.at(i) == u'\'' || text.at(i) == u'"'))
        return {true, {}};
    if (i < 0 || !isNameUnit(text.at(i)))
        return {};
    const qsizetype last = i;
    while (i >= 0 && isNameUnit(text.at(i)))
        --i;
    const QStringView name = text.mid(i + 1, last - i);
    while (i >= 0 && isSpace(text.at(i)))
        --i;
    if (i >= 0 && (text.at(i) == u'.' || text.at(i) == u'/'))
        return {};
    return {true, name};
}

// The target that starts at `start` (spaces skipped): a plain name not followed
// by a member access.
Target targetStartingAt(QStringView text, qsizetype start)
{
    qsizetype i = start;
    while (i < text.size() && isSpace(text.at(i)))
        ++i;
    if (i >= text.size() || !isNameUnit(text.at(i)))
        return {};
    const qsizetype first = i;
    while (i < text.size() && isNameUnit(text.at(i)))
        ++i;
    const QStringView name = text.mid(first, i - first);
    while (i < text.size() && isSpace(text.at(i)))
        ++i;
    if (i < text.size() && (text.at(i) == u'.' || text.at(i) == u'[' || text.at(i) == u'/'))
        return {};
    return {true, name};
}

// The next character at or after `from` that is no space, or a null character.
QChar nextUnit(QStringView text, qsizetype from)
{
    while (from < text.size() && isSpace(text.at(from)))
        ++from;
    return from < text.size() ? text.at(from) : QChar();
}

// Whether the run of "=" at `at` assigns: comparisons and arrows do not.
bool assigns(QStringView text, qsizetype at, qsizetype run)
{
    if (run >= 2)
        return false; // == === !==
    const QChar before = at > 0 ? text.at(at - 1) : QChar();
    const QChar twoBefore = at > 1 ? text.at(at - 2) : QChar();
    if (at + 1 < text.size() && text.at(at + 1) == u'>')
        return false; // =>
    return !(before == u'!' || (before == u'<' && twoBefore != u'<') || (before == u'>' && twoBefore != u'>'));
}

// What a program assigns and declares, to tell whether it can leave a variable
// of the global object changed.
struct Assignments {
    QList<QStringView> assigned;
    QList<QStringView> declaredByVar; // the name right after each "var"
    bool functionBodies = false;      // "function", "class", "=>", or ") {"

    void add(const Target &target, ScriptTextTraits &traits)
    {
        if (!target.plain)
            traits.changesObjects = true;
        else if (!target.name.isEmpty())
            assigned.append(target.name);
    }

    // Without function bodies, a name declared by "var" is one of the program's
    // own variables wherever it stands; any other assigned name may be the
    // global object's.
    QStringList mayChangeGlobals() const
    {
        QStringList names;
        for (const QStringView name : assigned) {
            if ((functionBodies || !declaredByVar.contains(name)) && !names.contains(name))
                names.append(name.toString());
        }
        return names;
    }
};

} // namespace

ScriptTextTraits ReadScriptText(QStringView program)
{
    ScriptTextTraits traits;
    Assignments assignments;
    bool changingMethod = false;
    bool redirecting = false;
    qsizetype i = 0;
    while (i < program.size()) {
        const QChar c = program.at(i);
        if (isNameUnit(c)) {
            const qsizetype start = i;
            while (i < program.size() && isNameUnit(program.at(i)))
                ++i;
            const QStringView word = program.mid(start, i - start);
            if (among(word, kReachingNames))
                traits.changesObjects = true;
            if (among(word, kDeclaringNames))
                traits.declares = true;
            if (word == u"function" || word == u"class")
                assignments.functionBodies = true;
            if (word == u"var") {
                const Target declared = targetStartingAt(program, i);
                if (!declared.name.isEmpty())
                    assignments.declaredByVar.append(declared.name);
            }
            if (word == u"for") {
                // The head "(k in o)" assigns k; "(var k", "(let k", "(const k" declare it.
                qsizetype open = i;
                while (open < program.size() && isSpace(program.at(open)))
                    ++open;
                if (open < program.size() && program.at(open) == u'(' && nextUnit(program, open + 1) != u';') {
                    const Target head = targetStartingAt(program, open + 1);
                    if (head.name != u"var" && head.name != u"let" && head.name != u"const")
                        assignments.add(head, traits);
                }
            }
            changingMethod = changingMethod || among(word, kChangingMethods);
            redirecting = redirecting || among(word, kRedirectingNames);
            continue;
        }
        if (c == u'\\' && i + 1 < program.size() && program.at(i + 1) == u'u') {
            traits.changesObjects = true; // a name may be spelt with escapes
        } else if (c == u')' && nextUnit(program, i + 1) == u'{') {
            assignments.functionBodies = true; // a method, or a block after a condition
        } else if (c == u'=') {
            qsizetype run = 1;
            while (i + run < program.size() && program.at(i + run) == u'=')
                ++run;
            if (i + 1 < program.size() && program.at(i + 1) == u'>')
                assignments.functionBodies = true;
            if (assigns(program, i, run)) {
                // The target stands left of any compound operator.
                qsizetype end = i;
                while (end > 0 && QStringView(u"+-*/%&|^<>?").contains(program.at(end - 1)))
                    --end;
                assignments.add(targetEndingAt(program, end), traits);
            }
            i += run;
            continue;
        } else if ((c == u'+' || c == u'-') && i + 1 < program.size() && program.at(i + 1) == c) {
            // ++ and -- update the name on their left, or else the one on their right.
            qsizetype k = i - 1;
            while (k >= 0 && isSpace(program.at(k)))
                --k;
            const bool nameOnLeft = k >= 0 && isNameUnit(program.at(k));
            assignments.add(nameOnLeft ? targetEndingAt(program, i) : targetStartingAt(program, i + 2), traits);
            i += 2;
            continue;
        }
        ++i;
    }
    if (changingMethod && redirecting)
        traits.changesObjects = true;
    traits.globalNames = assignments.mayChangeGlobals();
    return traits;
}

} // namespace platform
