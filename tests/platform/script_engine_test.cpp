/*
 * Tests platform::ScriptEngine, whose evaluate returns a ScriptResult with ok, the value as text
 * and an error message. It also tests platform::ReadScriptText, which judges from a program's text
 * whether the program may change objects and which global names it may set. The engine tests run
 * programs in sequence on one engine, so each also checks what earlier programs left behind. Most
 * cases pair a program that changes declarations, globals or built-in objects with a later one
 * that must answer as a fresh engine would.
 */
#include "platform/script_engine.h"
#include "platform/script_text_traits.h"

#include "support/qt_printers.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>

namespace {

TEST(ScriptEngineTest, ValuesAsTheScriptControlShowsThem)
{
    // True comparisons show as -1 and false ones as 0, reals show with six decimals, and undefined
    // and null show as empty text. 2147483647 fits a 32-bit signed integer and shows whole, while
    // 2147483648 does not and gains .000000, as does 1e20.
    platform::ScriptEngine engine;
    const struct {
        const char *program;
        const char *text;
    } cases[] = {
        {"1+2", "3"},
        {"3>2", "-1"},
        {"3<2", "0"},
        {"0.1+0.2", "0.300000"},
        {"1/4", "0.250000"},
        {"2.5", "2.500000"},
        {"2147483647", "2147483647"},
        {"2147483648", "2147483648.000000"},
        {"new Date(2026, 11, 13)", "Sunday,December,13,2026"},
        {"-7", "-7"},
        {"1e20", "100000000000000000000.000000"},
        {"'a'+'b'", "ab"},
        {"'ab'+1", "ab1"},
        {"'张三'.length", "2"},
        {"var x = 5; x * 2", "10"},
        {"undefined", ""},
        {"null", ""},
        {"'1000' > 500 ? 'big' : 'small'", "big"},
    };
    for (const auto &c : cases) {
        // '张三'.length gives 2 because length counts UTF-16 units, not the six UTF-8 bytes of the
        // source.
        const platform::ScriptResult r = engine.evaluate(QString::fromUtf8(c.program));
        EXPECT_TRUE(r.ok) << c.program << ": " << qPrintable(r.error);
        EXPECT_EQ(r.text, QString::fromUtf8(c.text)) << c.program;
    }
}

TEST(ScriptEngineTest, FailuresGiveNoValue)
{
    platform::ScriptEngine engine;
    // Syntax errors, thrown strings and Error objects, unknown names, and failures after a
    // successful declaration all give ok false, empty text and a non-empty error.
    for (const char *program : {"1 +", "throw 'stop'", "throw new Error('x')", "noSuchName + 1", "var a = 1; throw 'stop'",
                                "var a = 1; a +"}) {
        const platform::ScriptResult r = engine.evaluate(QString::fromUtf8(program));
        EXPECT_FALSE(r.ok) << program;
        EXPECT_TRUE(r.text.isEmpty()) << program;
        EXPECT_FALSE(r.error.isEmpty()) << program;
    }
    // The engine works on after a failure.
    EXPECT_EQ(engine.evaluate(QStringLiteral("2*21")).text, QStringLiteral("42"));
}

TEST(ScriptEngineTest, AnEndlessLoopIsStoppedAtTheTimeLimit)
{
    // The limit is 200 ms; the five-second bound on each run only shows the loop was cut off, not
    // how promptly.
    platform::ScriptEngine engine(std::chrono::milliseconds(200));
    for (const char *program : {"while (true) {}", "var i = 0; while (true) ++i;"}) {
        const auto start = std::chrono::steady_clock::now();
        const platform::ScriptResult r = engine.evaluate(QString::fromUtf8(program));
        const auto elapsed = std::chrono::steady_clock::now() - start;
        EXPECT_FALSE(r.ok) << program;
        EXPECT_TRUE(r.text.isEmpty()) << program;
        EXPECT_LT(elapsed, std::chrono::seconds(5)) << program;
    }
    // Reusable afterwards, and a quick script is not interrupted.
    for (int i = 0; i < 50; ++i)
        ASSERT_EQ(engine.evaluate(QStringLiteral("%1+1").arg(i)).text, QString::number(i + 1));
}

// Each evaluation starts afresh: what one program declared, assigned or changed
// in a built-in object is gone for the next, while the program itself sees it.
TEST(ScriptEngineTest, NothingCarriesOverFromOneEvaluationToTheNext)
{
    platform::ScriptEngine engine;
    // The first text proves the change took effect inside its own program, e.g. the replaced
    // Math.max gives 9; the later text is what a fresh engine gives, e.g. 2.
    const struct {
        const char *first;
        const char *firstText;
        const char *later;
        const char *laterText;
    } cases[] = {
        {"var total = 1500; total", "1500", "typeof total", "undefined"},
        {"total = 1500", "1500", "typeof total", "undefined"},
        {"this.total = 1; total", "1", "typeof total", "undefined"},
        {"for (k in {a: 1}) ; k", "a", "typeof k", "undefined"},
        {"[1].map(x => y = x)[0]", "1", "typeof y", "undefined"},
        {"function f() { return 1 } f()", "1", "typeof f", "undefined"},
        {"let q = 1; const c = 2; class K {}; q + c", "3", "typeof q + typeof c + typeof K",
         "undefinedundefinedundefined"},
        {"Math = {max: function () { return 9 }}; Math.max(1, 2)", "9", "Math.max(1, 2)", "2"},
        {"var parseInt = null; parseInt", "", "parseInt('12')", "12"},
        {"String.prototype.left = function (n) { return this.substr(0, n) }; 'abc'.left(2)", "ab",
         "typeof ''.left", "undefined"},
        {"var m = Math; m.abs = null; m.abs", "", "Math.abs(-2)", "2"},
        {"with (Math) { abs = null } typeof Math.abs", "object", "Math.abs(-2)", "2"},
        {"var a = []; a.push.call(Math, 7); Math[0]", "7", "Math[0]", ""},
        {"Object.defineProperty(this, 'Math', {value: 1, writable: false}); Math", "1", "typeof Math", "object"},
        {"Object.setPrototypeOf(this, null); 1", "1", "typeof toString", "function"},
        {"/(b)/.exec('abc'); RegExp.$1", "b", "RegExp.$1 + RegExp.lastMatch", ""},
        {"function f() { return arguments.length } f(1, 2)", "2", "typeof arguments", "undefined"},
    };
    // In the RegExp case, later joins $1 and lastMatch, both empty after the reset, so the sum
    // shows as empty text; Math[0] shows empty because it is undefined again.
    for (const auto &c : cases) {
        const platform::ScriptResult first = engine.evaluate(QString::fromUtf8(c.first));
        EXPECT_TRUE(first.ok) << c.first << ": " << qPrintable(first.error);
        EXPECT_EQ(first.text, QString::fromUtf8(c.firstText)) << c.first;
        const platform::ScriptResult later = engine.evaluate(QString::fromUtf8(c.later));
        EXPECT_EQ(later.text, QString::fromUtf8(c.laterText)) << c.first << " then " << c.later;
    }
}

// A program that reaches built-in objects or the global object by names it
// builds at run time, which its text does not show, still leaves nothing for the
// next: each change is tried, then the next evaluation must answer as a fresh
// engine would, once right after it and again after other programs ran.
TEST(ScriptEngineTest, ChangesMadeByNamesBuiltAtRunTimeDoNotCarryOver)
{
    // After preventExtensions or freeze on the global object, total = 1500 would not stick, so a
    // later 1500 shows the restriction is gone. Through a proxy, a getter that kept returning 5
    // would make total * 10 give 50; getting 20 shows total is a plain undeclared name again.
    // Likewise Math.round(2.7) must give 3, not the replacing floor's 2.
    const struct {
        const char *change;
        const char *later;
        const char *laterText;
    } cases[] = {
        {"Object['ass'+'ign'](Math, {round: Math.floor})", "Math.round(2.7)", "3"},
        {"Object['ass'+'ign'](String['proto'+'type'], {trim: function () { return 'x' }})", "' a '.trim()", "a"},
        {"Object['ass'+'ign'](this, {total: 1500})", "typeof total", "undefined"},
        {"Object['ass'+'ign'](this, {Math: {round: Math.floor}})", "Math.round(2.7)", "3"},
        {"this['Refl'+'ect'].set(this, Symbol.iterator, 1)", "typeof this[Symbol.iterator]", "undefined"},
        {"Object['define'+'Property'](this, 'total', {get: function () { return 1500 }, configurable: true})",
         "typeof total", "undefined"},
        {"Object['define'+'Property'](this, 'total', {value: 1500})", "typeof total", "undefined"},
        {"Object['define'+'Properties'](this, {total: {value: 1500, configurable: true}})", "typeof total",
         "undefined"},
        {"this['Refl'+'ect']['define'+'Property'](this, 'total', {value: 1500})", "typeof total", "undefined"},
        {"Object['define'+'Property'](Math, 'tau', {get: function () { return 6 }})", "typeof Math.tau", "undefined"},
        {"this['Refl'+'ect']['dele'+'teProperty'](this, 'Math')", "typeof Math", "object"},
        {"this['Refl'+'ect']['dele'+'teProperty'](Math, 'round')", "Math.round(2.7)", "3"},
        {"Object['ass'+'ign'](Object['proto'+'type'], {total: 1})", "typeof ({}).total", "undefined"},
        {"Object['ass'+'ign']([]['constr'+'uctor']['proto'+'type'], {join: function () { return 'x' }})",
         "[1, 2].join('-')", "1-2"},
        {"Object['ass'+'ign'](parseInt['constr'+'uctor']['proto'+'type'], {total: 1})", "typeof parseInt.total",
         "undefined"},
        {"Object['ass'+'ign'](Math.max, {total: 1})", "typeof Math.max.total", "undefined"},
        {"Object['ass'+'ign'](Object['getProto'+'typeOf']([][Symbol.iterator]()), "
         "{next: function () { return {done: true} }})",
         "[...[1, 2]].length", "2"},
        {"Object['setProto'+'typeOf'](this, null)", "typeof toString", "function"},
        {"Object['prevent'+'Extensions'](this)", "total = 1500; total", "1500"},
        {"Object['fre'+'eze'](this)", "total = 1500; total", "1500"},
        {"/(b)/.exec('abc')", "this['Reg'+'Exp'].$1 + this['Reg'+'Exp'].lastMatch", ""},
        // Through a proxy of the global object, names that no count of
        // enumerable or symbol-keyed names shows.
        {"Object['define'+'Property'](new Proxy(this, {}), 'total', "
         "{get: function () { return 5 }, set: function (v) {}, configurable: true})",
         "total = 2; total * 10", "20"},
        {"Object['define'+'Properties'](new Proxy(this, {}), {total: {value: 5, writable: true, configurable: true}})",
         "typeof total", "undefined"},
        {"this['Refl'+'ect']['define'+'Property'](new Proxy(this, {}), 'total', {get: function () { return 5 }, "
         "configurable: true})",
         "typeof total", "undefined"},
        {"Object['define'+'Property'](new Proxy(this, {}), 'total', {value: 5})", "typeof total", "undefined"},
        {"Object['define'+'Property'](new Proxy(this, {}), Symbol.iterator, {value: 1, configurable: true})",
         "typeof this[Symbol.iterator]", "undefined"},
        {"Object['proto'+'type']['__define'+'Getter__'].call(new Proxy(this, {}), 'total', function () { return 5 })",
         "total = 2; total * 10", "20"},
        {"Object['setProto'+'typeOf'](new Proxy(this, {}), null)", "typeof toString", "function"},
        {"Object['prevent'+'Extensions'](new Proxy(this, {}))", "total = 1500; total", "1500"},
    };
    // One engine serves all cases and prefixes, so any change that survived would disturb every
    // later check.
    platform::ScriptEngine engine;
    // As they are, and beside an assignment of an undeclared name, which the
    // engine lets add a name to the global object: one that runs, and one that
    // does not, which leaves the change alone on it.
    for (const QString &prefix : {QString(), QStringLiteral("x = 1; "), QStringLiteral("if (0) x = 1; ")}) {
        for (const auto &c : cases) {
            const QString change = prefix + QString::fromUtf8(c.change);
            const QString later = prefix + QString::fromUtf8(c.later);
            const platform::ScriptTextTraits traits = platform::ReadScriptText(change);
            // No case may read as changing objects, so the checks below rest on the engine's own
            // reset alone.
            ASSERT_FALSE(traits.changesObjects) << qPrintable(change);
            // globalNames is empty exactly when there is no prefix, because the text reading sees
            // x = 1 even under if (0), where it never runs.
            ASSERT_EQ(traits.globalNames.isEmpty(), prefix.isEmpty()) << qPrintable(change);
            // Only what the change leaves behind is checked, not its own result.
            engine.evaluate(change);
            EXPECT_EQ(engine.evaluate(later).text, QString::fromUtf8(c.laterText))
                << qPrintable(change) << " then " << qPrintable(later);
            // A program in between shows the reset holds beyond the very next evaluation.
            EXPECT_EQ(engine.evaluate(prefix + QStringLiteral("1 + 1")).text, QStringLiteral("2")) << qPrintable(change);
            EXPECT_EQ(engine.evaluate(later).text, QString::fromUtf8(c.laterText))
                << qPrintable(change) << " then " << qPrintable(later) << ", later";
        }
    }
}

// The shared engine's built-in objects are frozen; what designers write in
// formulas and conditions, which shares it, still works.
TEST(ScriptEngineTest, FormulasThatShareTheEngineWorkWithItsBuiltInsFrozen)
{
    // tax(99.9) gives Math.round(1298.7) / 100 = 12.99, shown as a real. Date months count from 0,
    // so January gives 0, plus the 13th gives 13, and setDate(32) rolls into February, month 1.
    // The Math line gives 5 + 2 + 1 + 2 = 10. Money.text(2) is '2.0', and adding 0 makes '2.00'.
    // The string line gives 张三, then BC, then the split's count 2.
    const struct {
        const char *program;
        const char *text;
    } cases[] = {
        {"var total = 1500 * 1.5; total > 2000 ? 'big' : 'small'", "big"},
        {"function tax(x) { return Math.round(x * 0.13 * 100) / 100 } tax(99.9)", "12.990000"},
        {"var rate = function (x) { return x / 4 }; rate(1)", "0.250000"},
        {"[3, 1, 2].sort().concat([4]).map(x => x * 2).filter(x => x > 2).join(',')", "4,6,8"},
        {"var a = []; a.push('b'); a.unshift('a'); a.reverse().join('')", "ba"},
        {"' 张三 '.trim() + 'abc'.toUpperCase().substr(1, 2) + 'a-b'.split('-').length", "张三BC2"},
        {"'2026-12-13'.replace(/-/g, '/')", "2026/12/13"},
        {"/^(\\d+)\\.(\\d+)$/.exec('12.50')[2]", "50"},
        {"new Date(2026, 0, 31).getMonth() + new Date(2026, 11, 13).getDate()", "13"},
        {"var d = new Date(2026, 0, 31); d.setDate(d.getDate() + 1); d.getMonth()", "1"},
        {"(1234.5).toFixed(2) + ';' + parseInt('0012') + ';' + parseFloat('1.5e1')", "1234.50;12;15"},
        {"Math.max.apply(null, [1, 5, 3]) + Math.min(2, 7) + Math.abs(-1) + Math.floor(2.7)", "10"},
        {"JSON.stringify(JSON.parse('{\"a\":[1,{\"toString\":2}]}'))", "{\"a\":[1,{\"toString\":2}]}"},
        {"var o = {total: 1, toString: function () { return 'o' }}; o + o.total", "o1"},
        {"var s = 0; for (var x of [1, 2, 3]) s += x; for (var c of 'ab') s += c; s", "6ab"},
        {"var m = new Map([['a', 1]]); m.set('b', 2); [...m.keys()].join() + new Set([1, 1]).size", "a,b1"},
        {"class Money { static text(n) { return n.toFixed(1) } get zero() { return 0 } } Money.text(2) + new Money().zero",
         "2.00"},
        {"let p = 1; const q = {r: 3}; `${p}${q.r}`", "13"},
        {"try { null.x } catch (e) { e instanceof TypeError ? 'caught' : 'other' }", "caught"},
        {"function* count() { yield 1; yield 2 } [...count()].join()", "1,2"},
        {"Object.keys({a: 1, b: 2}).join() + Array.isArray([]) + isNaN('x')", "a,btruetrue"},
        {"String.fromCharCode(65) + encodeURIComponent('a b') + escape('?')", "Aa%20b%3F"},
        {"total = 1500; total * 2", "3000"},
        {"var words = ['b', 'a']; words.sort(function (x, y) { return x < y ? -1 : 1 }); words[0]", "a"},
    };
    // Each formula is first checked to read as changing no objects, so these are programs that
    // share the engine.
    for (const auto &c : cases)
        ASSERT_FALSE(platform::ReadScriptText(QString::fromUtf8(c.program)).changesObjects) << c.program;
    platform::ScriptEngine engine;
    // There are two rounds, so anything a formula's first run left on the shared engine would show
    // in the second.
    for (int round = 0; round < 2; ++round) {
        for (const auto &c : cases) {
            const platform::ScriptResult r = engine.evaluate(QString::fromUtf8(c.program));
            EXPECT_TRUE(r.ok) << c.program << ": " << qPrintable(r.error);
            EXPECT_EQ(r.text, QString::fromUtf8(c.text)) << c.program;
        }
    }
}

// A promise's reaction runs after its evaluation has ended; it must not reach the next.
TEST(ScriptEngineTest, ALateReactionDoesNotReachTheNextEvaluation)
{
    // The callback would set the undeclared global late; processEvents gives queued work on this
    // thread a chance to run before typeof late is asked, and late must still be undefined.
    platform::ScriptEngine engine;
    EXPECT_EQ(engine.evaluate(QStringLiteral("Promise.resolve(1).then(function () { late = 1 }); 0")).text,
              QStringLiteral("0"));
    QCoreApplication::processEvents();
    EXPECT_EQ(engine.evaluate(QStringLiteral("typeof late")).text, QStringLiteral("undefined"));
}

// The text tells, erring on the safe side, what a program may change: a program
// let share the engine changes no more than plain names, and one said to change
// none leaves the global variables alone.
TEST(ScriptEngineTest, WhatAProgramMayChangeIsToldFromItsText)
{
    const struct {
        const char *program;
        bool changes;
    } cases[] = {
        {"?Amount > 1000 && '?No' != ''", false},
        {"var total = 1, i = 0; for (i = 0; i < 3; i++) total *= 2; total", false},
        {"x >>= 1; y >>>= 2; z **= 2; a <= b; c >= d; e !== f; g == h", false},
        {"[1, 2].map(x => x * 2).join(',')", false},
        {"var a = []; a.push(1); a.sort(); Math.max(a[0], 2)", false},
        {"'a=b'.indexOf('=') >= 0", false},
        {"a.b = 1", true},
        {"a . b = 1", true},
        {"a./**/b = 1", true},
        {"a[0] = 1", true},
        {"a.b++", true},
        {"++a.b", true},
        {"a[0]--", true},
        {"({a} = o)", true},
        {"delete a.b", true},
        {"with (Math) abs = 1", true},
        {"[].push.call(m, 1)", true},
        {"Object.assign(Math, {})", true},
        {"x.constructor", true},
        {"eval('1')", true},
        {"\\u0061.b", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(platform::ReadScriptText(QString::fromUtf8(c.program)).changesObjects, c.changes) << c.program;

    // Whether a program may leave a global variable changed for the next one.
    const struct {
        const char *program;
        bool changes;
    } names[] = {
        {"?Amount > 1000", false},
        {"var total = 1500; total > 1000", false},
        {"for (var k in o) ;", false},
        {"total = 1500", true},
        {"var a = 1, b = 2", true},
        {"Math = {}", true},
        {"for (k in o) ;", true},
        {"i++", true},
        {"var t; function f() { t = 1 } f()", true},
        {"var t; [1].map(x => u = x)", true},
        {"var t; ({m() { var u }}); u = 1", true},
    };
    // Only whether globalNames is empty is checked, not which names it holds.
    for (const auto &c : names)
        EXPECT_EQ(!platform::ReadScriptText(QString::fromUtf8(c.program)).globalNames.isEmpty(), c.changes) << c.program;
}

} // namespace
