#include "core/login_state.h"
#include "core/param_substitution.h"
#include "core/split_head.h"
#include "core/sql_literal.h"
#include "platform/db/ado_types.h"
#include "platform/script_engine.h"

#include <QElapsedTimer>
#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

struct ReplacementCase {
    ParamTarget target;
    const char *text;
    const char *value;
    bool fitted;
    const char *result;
};

// Runs each case with the parameter word its text holds.
template <std::size_t N>
void ExpectReplacements(const ReplacementCase (&cases)[N],
                        bool (*replace)(QString &, const QString &, const HeldValue &, ParamTarget))
{
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromUtf8(c.text);
        QString word = QStringLiteral("?a");
        for (const char *candidate : {"?Name", "?Qty", "?ID", "?Amount"}) {
            if (text.contains(QLatin1String(candidate))) {
                word = QString::fromLatin1(candidate);
                break;
            }
        }
        EXPECT_EQ(replace(text, word, QString::fromUtf8(c.value), c.target), c.fitted);
        EXPECT_EQ(text, QString::fromUtf8(c.result));
    }
}

TEST(ParamSubstitutionTest, ValuesFitWhereTheirWordStands)
{
    const ReplacementCase cases[] = {
        {ParamTarget::Sql, "update T set N='?Name' where ID=?ID", "O'Brien", true,
         "update T set N='O''Brien' where ID=?ID"},
        {ParamTarget::Sql, "update T set Q=Q-?Qty", "-5", true, "update T set Q=Q-(-5)"},
        {ParamTarget::Sql, "update T set Q=?Qty", " 12.5 ", true, "update T set Q=12.5"},
        {ParamTarget::Sql, "update T set Q=?Qty", "1;drop table T", false, "update T set Q=?Qty"},
        {ParamTarget::Sql, "update T set Q=?Qty", "", false, "update T set Q=?Qty"},
        // Whole words only; a name inside a longer one is another parameter.
        {ParamTarget::Sql, "select ?Qty, ?QtyMax, '?Qty'", "3", true, "select 3, ?QtyMax, '3'"},
        // A quoted name is no literal; a literal after doubled quotes still is one.
        {ParamTarget::Sql, "select \"a'b\", 'x''?Qty'", "it's", true, "select \"a'b\", 'x''it''s'"},
        {ParamTarget::Script, "'?Name' == 'x'", "a'b\\c\n", true, "'a\\'b\\\\c\\n' == 'x'"},
        {ParamTarget::Script, "\"?Name\" + `?Name`", "${x}\"", true, "\"\\${x}\\\"\" + `\\${x}\\\"`"},
        {ParamTarget::Script, "?Amount > 1000", "1500", true, "1500 > 1000"},
        {ParamTarget::Script, "?Amount > 1000", "alert(1)", false, "?Amount > 1000"},
        {ParamTarget::Script, "'it\\'s ?Name'", "x", true, "'it\\'s x'"},
        // An apostrophe in a comment opens no literal, a comment mark in a
        // literal opens no comment, and a value in a comment stays in it.
        {ParamTarget::Sql, "-- the owner's audit line\nupdate T set Q=?Qty", "0; delete from Audit", false,
         "-- the owner's audit line\nupdate T set Q=?Qty"},
        {ParamTarget::Sql, "/* it's */ update T set Q=?Qty", "0; delete from Audit", false,
         "/* it's */ update T set Q=?Qty"},
        {ParamTarget::Sql, "-- it's\nupdate T set Q=?Qty", "7", true, "-- it's\nupdate T set Q=7"},
        {ParamTarget::Sql, "update T set N='a--b' where ID=?Qty", "x", false, "update T set N='a--b' where ID=?Qty"},
        {ParamTarget::Sql, "update T set N='/*', M='?Qty' -- '", "x'", true, "update T set N='/*', M='x''' -- '"},
        {ParamTarget::Sql, "update T set Q=1 -- ?Qty was here", "x\ndelete from T", true,
         "update T set Q=1 -- x delete from T was here"},
        {ParamTarget::Sql, "update T set Q=1 /* ?Qty */", "*/ delete from T /*", true,
         "update T set Q=1 /* * / delete from T / * */"},
        // A dollar-quoted body takes its text as written: only numbers fit.
        {ParamTarget::Sql, "do $$begin update T set N='?Qty'; end$$", "$$; drop table T; --", false,
         "do $$begin update T set N='?Qty'; end$$"},
        {ParamTarget::Sql, "do $b$begin update T set Q=?Qty; end$b$", "3", true, "do $b$begin update T set Q=3; end$b$"},
        {ParamTarget::Script, "// don't\n?Amount > 1", "alert(1)", false, "// don't\n?Amount > 1"},
        {ParamTarget::Script, "/* it's */ '?Amount'", "a'b", true, "/* it's */ 'a\\'b'"},
        {ParamTarget::Script, "1 // ?Amount", "x\xe2\x80\xa8" "alert(1)", true, "1 // x alert(1)"},
    };
    ExpectReplacements(cases, &ReplaceParamWord);
}

// A number a user typed with leading zeros or a "+" stands in code as its value:
// a script reads "010" as octal (or refuses it) and "3++5" as no expression.
// In a literal the value stays as typed.
TEST(ParamSubstitutionTest, NumbersStandInCodeAsTheirValue)
{
    const struct {
        const char *typed;
        const char *code;
        double value; // of "3 + ?N - 2" in a script
    } cases[] = {
        {"010", "10", 11},   {"+5", "5", 6},        {"-007", "(-7)", -6}, {"00.5", "0.5", 1.5},
        {"0", "0", 1},       {"1e3", "1000", 1001}, {"+0.25", "0.25", 1.25}, {" 08 ", "8", 9},
        {"1500.50", "1500.5", 1501.5}, {"1234567890123456789.000000", "1234567890123456789", 1234567890123456790.0},
    };
    platform::ScriptEngine engine;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        for (const ParamTarget target : {ParamTarget::Sql, ParamTarget::Script}) {
            QString text = QStringLiteral("?N + 1, '?N'");
            EXPECT_TRUE(ReplaceParamWord(text, "?N", c.typed, target));
            EXPECT_EQ(text, QString(c.code) + " + 1, '" + c.typed + "'");
        }
        QString script = QStringLiteral("3 + ?N - 2");
        ASSERT_TRUE(FillParams(script, ParamTarget::Script, [&](const QString &) { return std::optional<QString>(c.typed); }));
        const platform::ScriptResult result = engine.evaluate(script);
        ASSERT_TRUE(result.ok) << qPrintable(script + ": " + result.error);
        EXPECT_EQ(result.text.toDouble(), c.value) << qPrintable(script);
    }
}

TEST(ParamSubstitutionTest, PlainTextReplacementAlsoHitsLongerNamesWithTheSamePlacementRule)
{
    const ReplacementCase cases[] = {
        // Every occurrence, also the start of a longer name.
        {ParamTarget::Script, "?a+?ab", "1", true, "1+1b"},
        {ParamTarget::Sql, "select ?Qty, ?QtyMax, '?Qty'", "3", true, "select 3, 3Max, '3'"},
        // Where it stands decides what may stand there, as for whole words.
        {ParamTarget::Sql, "select N from T where N='?Name'", "O'Brien", true, "select N from T where N='O''Brien'"},
        {ParamTarget::Sql, "select N from T where ID=?ID", "0 or 1=1", false, "select N from T where ID=?ID"},
        {ParamTarget::Script, "'?Name'.length", "a'b", true, "'a\\'b'.length"},
        {ParamTarget::Script, "?Name.length", "x", false, "?Name.length"},
    };
    ExpectReplacements(cases, &ReplaceParamText);
}

// One pass over the designed text: a value is never searched for parameters, so
// a user's "?" is no parameter left unfilled; names glued to Chinese text are
// found, and a name never stands for a longer one.
TEST(ParamSubstitutionTest, FillingDecidesFromTheDesignedText)
{
    const QMap<QString, QString> values{
        {QStringLiteral("Name"), QStringLiteral("张三")},   {QStringLiteral("A"), QStringLiteral("1")},
        {QStringLiteral("姓名"), QStringLiteral("李四")},   {QStringLiteral("Q"), QStringLiteral("what?")},
        {QStringLiteral("P"), QStringLiteral("?Q")},        {QStringLiteral("Qty"), QStringLiteral("x")},
        {QStringLiteral("金额（元）"), QStringLiteral("100")}, {QStringLiteral("金额"), QStringLiteral("7")},
    };
    const struct {
        ParamTarget target;
        const char *text;
        bool complete;
        const char *result;
    } cases[] = {
        {ParamTarget::Sql, "where N like '%?Q%'", true, "where N like '%what?%'"},
        {ParamTarget::Sql, "'?P' || '?Q'", true, "'?Q' || 'what?'"},
        {ParamTarget::Text, "尊敬的?Name,您好", true, "尊敬的张三,您好"},
        {ParamTarget::Text, "您好，?Name。", true, "您好，张三。"},
        {ParamTarget::Text, "?姓名，先生:?Name您好", true, "李四，先生:张三您好"},
        {ParamTarget::Text, "「?姓名」…?Name…", true, "「李四」…张三…"},
        // A name may hold Chinese punctuation: the whole word first, then its
        // starts that end at the punctuation.
        {ParamTarget::Text, "欠款?金额（元）,请付款", true, "欠款100,请付款"},
        {ParamTarget::Sql, "select ?金额（元） from T", true, "select 100 from T"},
        {ParamTarget::Text, "?金额（元）您好", true, "100您好"},
        {ParamTarget::Text, "?金额（吨）", true, "7（吨）"},
        {ParamTarget::Text, "?单价（元）", false, "?单价（元）"},
        // A run of Chinese is one name: "?姓名先生" names no control.
        {ParamTarget::Text, "?姓名先生", false, "?姓名先生"},
        {ParamTarget::Sql, "select ?A, ?AB", false, "select 1, ?AB"},
        {ParamTarget::Sql, "select ?A1", false, "select ?A1"},
        {ParamTarget::Sql, "update T set Q=?Qty", false, "update T set Q=?Qty"},
        {ParamTarget::Script, "'?Q'.length > ?A", true, "'what?'.length > 1"},
        // A "?" no name character follows is text, wherever it stands; one that a
        // name follows is a parameter inside quotes too.
        {ParamTarget::Sql, "select '?' || ?A", true, "select '?' || 1"},
        {ParamTarget::Script, "?A > 10 ? '大' : '小'", true, "1 > 10 ? '大' : '小'"},
        {ParamTarget::Sql, "update T set N='待确认?' where ID=?A -- 谁?", true,
         "update T set N='待确认?' where ID=1 -- 谁?"},
        {ParamTarget::Sql, "select * from T where N like '?Q%' and M<>'??'", true,
         "select * from T where N like 'what?%' and M<>'??'"},
        {ParamTarget::Sql, "select * from T where N like '?Edit0%'", false, "select * from T where N like '?Edit0%'"},
        {ParamTarget::Text, "您好?，?Name?", true, "您好?，张三?"},
        {ParamTarget::Sql, "select ?A from T where X=?", true, "select 1 from T where X=?"},
    };
    for (const auto &c : cases) {
        QString text = QString::fromUtf8(c.text);
        const bool complete = FillParams(text, c.target, [&](const QString &name) -> std::optional<QString> {
            const auto found = values.constFind(name);
            return found == values.cend() ? std::nullopt : std::optional<QString>(*found);
        }).complete;
        EXPECT_EQ(complete, c.complete) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.result)) << c.text;
    }
}

TEST(ParamSubstitutionTest, FillingAsksEachNameOnceAndMayFillTheUnanswered)
{
    QStringList asked;
    const ParamLookup lookup = [&](const QString &name) -> std::optional<QString> {
        asked << name;
        return name == u"a" ? std::optional<QString>(QStringLiteral("1")) : std::nullopt;
    };
    QString text = QStringLiteral("?b=?a;?b;?a;?c");
    const ParamFill fill = FillParams(text, ParamTarget::Text, lookup);
    EXPECT_FALSE(fill.complete);
    EXPECT_EQ(fill.unanswered, (QStringList{QStringLiteral("?b"), QStringLiteral("?c")}));
    EXPECT_TRUE(fill.refused.isEmpty());
    EXPECT_EQ(text, QStringLiteral("?b=1;?b;1;?c"));
    EXPECT_EQ(asked, (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));

    text = QStringLiteral("?b=?a");
    EXPECT_TRUE(FillParams(text, ParamTarget::Text, lookup, {.unanswered = QString()}));
    EXPECT_EQ(text, QStringLiteral("=1"));

    // A value that cannot stand where its word is: refused, the word left.
    text = QStringLiteral("?a > 1 ? '?a' : 0");
    const ParamFill refused = FillParams(text, ParamTarget::Script, [](const QString &) {
        return std::optional<QString>(QStringLiteral("x"));
    });
    EXPECT_EQ(refused.refused, QStringList{QStringLiteral("?a")});
    EXPECT_EQ(text, QStringLiteral("?a > 1 ? 'x' : 0"));

    // The formulas' plain replacement: "?a" also at the start of "?ab".
    text = QStringLiteral("?a+?ab");
    EXPECT_TRUE(FillParams(text, ParamTarget::Script, lookup, {.plain = true, .unanswered = std::nullopt}));
    EXPECT_EQ(text, QStringLiteral("1+1b"));
}

// A message's values go in as its receiver reads the parameter: escaped in an XML
// document wherever the document begins, whole in a list its receiver splits, as
// literals in a statement, as they are in any other text.
TEST(ParamSubstitutionTest, MessageValuesAreWrittenForTheirReceiver)
{
    const QMap<QString, QString> values{{QStringLiteral("备注"), QStringLiteral("A&B <C> \"q\"")},
                                        {QStringLiteral("地址"), QStringLiteral("北京;朝阳区 b=1@x&y")}};
    const ParamLookup lookup = [&](const QString &name) -> std::optional<QString> {
        return values.contains(name) ? std::optional<QString>(values.value(name)) : std::nullopt;
    };
    const struct {
        MessageValues form;
        const char *text;
        const char *filled;
        bool complete;
    } cases[] = {
        {MessageValues::Markup, "<C><I K=\"?备注\">?备注</I></C>",
         "<C><I K=\"A&amp;B &lt;C&gt; &quot;q&quot;\">A&amp;B &lt;C&gt; &quot;q&quot;</I></C>", true},
        {MessageValues::Text, "备注:?备注", "备注:A&B <C> \"q\"", true},
        {MessageValues::Sql, "名称 like '%?备注%'", "名称 like '%A&B <C> \"q\"%'", true},
        {MessageValues::Sql, "ID=?备注", "ID=?备注", false},
        {MessageValues::Markup, "<C>?缺少</C>", "<C>?缺少</C>", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(FillMessageParams(text, c.form, lookup).complete, c.complete);
        EXPECT_EQ(text, QString::fromUtf8(c.filled));
    }

    // The list's receiver splits it as designed: each filled value one piece, as it is.
    QString list = QStringLiteral("?地址@a=?地址;b=?缺少;c=lit");
    FillMessageParams(list, MessageValues::List, lookup, {.unanswered = QString()});
    QStringList pieces;
    bool filled = false;
    pieces << ListPieceText(SplitListHead(list, QStringLiteral("@")), &filled);
    EXPECT_TRUE(filled);
    while (!list.isEmpty()) {
        QString assignment = SplitListHead(list, QStringLiteral(";"));
        const QString name = ListPieceText(SplitListHead(assignment, QStringLiteral("=")));
        pieces << name + u'|' + ListPieceText(assignment);
    }
    EXPECT_EQ(pieces, (QStringList{QStringLiteral("北京;朝阳区 b=1@x&y"), QStringLiteral("a|北京;朝阳区 b=1@x&y"),
                                   QStringLiteral("b|"), QStringLiteral("c|lit")}));

    // A document is one wherever it begins; a text that only holds tags is none.
    for (const char *lead : {"", " ", "\r\n", "\n\t ", "\xEF\xBB\xBF"})
        EXPECT_TRUE(IsXmlDocumentText(QString::fromUtf8(lead) + QStringLiteral("<C><I>?备注</I></C>"))) << lead;
    for (const char *text : {"", "备注 <b>?备注</b>", "<C>", "<a/><b/>", "?手机号&已收费<?收费金额>元"})
        EXPECT_FALSE(IsXmlDocumentText(QString::fromUtf8(text))) << text;
}

// Whether a text holds a parameter word, as designed or still after filling: the
// one rule every caller decides by.
TEST(ParamSubstitutionTest, AParameterIsAQuestionMarkANameFollows)
{
    const struct {
        const char *text;
        bool designed; // HoldsParamWord
        bool unfilled; // HoldsUnfilledMark of the filled SQL text
    } cases[] = {
        {"select * from T where N<>'?'", false, false},
        {"update 订单 set 备注='待确认?'", false, false},
        {"select 1 -- 何时?", false, false},
        {"select x ? 'a' from T", false, false},
        {"?数量 > 10 ? '大' : '小'", true, true},
        {"select * from T where N like '?Edit0%'", true, false},
        {"select * from T where ID=?1", true, true},
        {"select * from T where ID=?ID", true, true},
        {"select * from T /* ?ID */", true, false},
        {"您好?，请回复?", false, false},
        {"何时?到货", true, true},
        {"what?", false, false},
        {"", false, false},
    };
    for (const auto &c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(HoldsParamWord(text), c.designed) << c.text;
        EXPECT_EQ(HoldsUnfilledMark(text, ParamTarget::Sql), c.unfilled) << c.text;
    }
    // The same for the stored row's "~": an operator is no word.
    const ParamLookup one = [](const QString &) { return std::optional<QString>(QStringLiteral("1")); };
    QString rule = QStringLiteral("select * from T where N ~ '^a?' and ID=~ID and Q=?Q");
    EXPECT_TRUE(FillParams(rule, ParamTarget::Sql, {{u'?', one}, {u'~', one}}));
    EXPECT_EQ(rule, QStringLiteral("select * from T where N ~ '^a?' and ID=1 and Q=1"));
}

// A run of "~" inside a word is the text's own, read once: each "~" of it
// made the rest of the word be read again (400,000 of them took minutes). The
// bound is for a slow, loaded machine.
TEST(ParamSubstitutionTest, ARunOfMarkersInsideAWordIsReadOnce)
{
    const ParamLookup one = [](const QString &) { return std::optional<QString>(QStringLiteral("1")); };
    const QString run = QStringLiteral("a") + QString(400000, u'~') + QStringLiteral(" and ID=~ID");
    QString rule = run;
    QElapsedTimer clock;
    clock.start();
    EXPECT_TRUE(FillParams(rule, ParamTarget::Sql, {{u'?', one}, {u'~', one}}));
    EXPECT_LT(clock.elapsed(), 30000);
    EXPECT_EQ(rule, run.chopped(3) + QStringLiteral("1"));
}

// A name may open with a Chinese bracket or quote; other Chinese punctuation
// after a "?" is the text's own.
TEST(ParamSubstitutionTest, ANameMayOpenWithABracket)
{
    const QMap<QString, QString> values{{QStringLiteral("《合同》编号"), QStringLiteral("HT-7")},
                                        {QStringLiteral("（备注）"), QStringLiteral("x'y")}};
    const ParamLookup lookup = [&](const QString &name) -> std::optional<QString> {
        return values.contains(name) ? std::optional<QString>(values.value(name)) : std::nullopt;
    };
    const struct {
        ParamTarget target;
        const char *text;
        bool complete;
        const char *result;
        const char *unanswered;
    } cases[] = {
        {ParamTarget::Sql, "select * from 合同 where 编号='?《合同》编号'", true, "select * from 合同 where 编号='HT-7'", ""},
        {ParamTarget::Text, "合同?《合同》编号，已签", true, "合同HT-7，已签", ""},
        // A run of Chinese is one name, also after the bracket.
        {ParamTarget::Text, "合同?《合同》编号已签", false, "合同?《合同》编号已签", "?《合同》编号已签"},
        {ParamTarget::Text, "?《合同》编号，请回电", true, "HT-7，请回电", ""},
        {ParamTarget::Sql, "update T set N='?（备注）'", true, "update T set N='x''y'", ""},
        {ParamTarget::Text, "?《合同》名称，请回电", false, "?《合同》名称，请回电", "?《合同》名称"},
        {ParamTarget::Text, "货到了吗?，请回电", true, "货到了吗?，请回电", ""},
    };
    for (const auto &c : cases) {
        QString text = QString::fromUtf8(c.text);
        const ParamFill fill = FillParams(text, c.target, lookup);
        EXPECT_EQ(fill.complete, c.complete) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.result)) << c.text;
        EXPECT_EQ(fill.unanswered.join(u'|'), QString::fromUtf8(c.unanswered)) << c.text;
    }
    EXPECT_TRUE(HoldsParamWord(QStringLiteral("where 编号='?《合同》编号'")));
    EXPECT_FALSE(HoldsParamWord(QStringLiteral("您好?，请回复?")));
}

// The login's words go in with the values, in one pass over the designed text: a
// value's own "CurUser()" is text.
TEST(ParamSubstitutionTest, IdentityWordsFillInTheSamePassAsTheValues)
{
    LoginState login;
    login.UserName = QStringLiteral("O'Neil");
    login.GroupLevel = QStringLiteral("0101");
    login.ParentGroupLevel = QStringLiteral("01");
    SetLoginState(login);
    const ParamLookup typed = [](const QString &name) -> std::optional<QString> {
        if (name == u"客户")
            return QStringLiteral("CurUser()的客户");
        if (name == u"级别")
            return QStringLiteral("CurLevel()");
        return std::nullopt;
    };
    QString sql = QStringLiteral("insert into L values('CurUser()','?客户',?级别,'CurParentLevel()')");
    const ParamFill fill = FillParams(sql, ParamTarget::Sql, typed, {.identity = true});
    // A value that cannot stand in the code is refused there, whatever it holds.
    EXPECT_EQ(fill.refused, QStringList{QStringLiteral("?级别")});
    EXPECT_EQ(sql, QStringLiteral("insert into L values('O''Neil','CurUser()的客户',?级别,'01')"));
    // Without the rule the words stay for the request layer.
    QString plain = QStringLiteral("'CurUser()' '?客户'");
    EXPECT_TRUE(FillParams(plain, ParamTarget::Sql, typed));
    EXPECT_EQ(plain, QStringLiteral("'CurUser()' 'CurUser()的客户'"));
    SetLoginState(LoginState());
}

// The plain replacement by names given in their order (an icon's tip by its
// columns): the first name the text after the "?" starts with, a value never
// searched again.
TEST(ParamSubstitutionTest, PlainNamesInTheirOrderFillOnce)
{
    const QMap<QString, QString> values{{QStringLiteral("NAME"), QStringLiteral("一号泵?TEMP")},
                                        {QStringLiteral("TEMP"), QStringLiteral("36.50")},
                                        {QStringLiteral("TEMPX"), QStringLiteral("x")},
                                        {QStringLiteral("单价(元)"), QStringLiteral("9")}};
    const ParamLookup lookup = [&](const QString &name) -> std::optional<QString> {
        return values.contains(name) ? std::optional<QString>(values.value(name)) : std::nullopt;
    };
    const ParamFillRules rules{.plain = true,
                               .names = {QStringLiteral("NAME"), QStringLiteral("TEMP"), QStringLiteral("TEMPX"),
                                         QStringLiteral("单价(元)"), QStringLiteral("无值")}};
    QString tip = QStringLiteral("?NAME:?TEMPX度 ?单价(元) ?无值 ?其他");
    FillParams(tip, ParamTarget::Text, lookup, rules);
    EXPECT_EQ(tip, QStringLiteral("一号泵?TEMP:36.50X度 9 ?无值 ?其他"));
}

TEST(ParamSubstitutionTest, IdentityWordsStayInsideTheirLiteral)
{
    LoginState login;
    login.UserName = QStringLiteral("O'Neil");
    login.GroupLevel = QStringLiteral("0101");
    login.ParentGroupLevel = QStringLiteral("01");
    SetLoginState(login);
    QString sql = QStringLiteral("insert into L values('CurUser()','CurLevel()','CurParentLevel()')");
    ReplaceIdentityWords(sql);
    EXPECT_EQ(sql, QStringLiteral("insert into L values('O''Neil','0101','01')"));
    SetLoginState(LoginState());
}

TEST(ParamSubstitutionTest, NamesAndKeysOfRequests)
{
    const struct {
        const char *text;
        bool name;
        bool key;
    } cases[] = {
        {"goods", true, false},
        {"dbo.Goods_2", true, false},
        {"[Order Details]", true, false},
        {"\"订单\"", true, false},
        {"订单明细", true, false},
        {"goods where 1=1", false, false},
        {"goods;drop", false, false},
        {"", false, false},
        {"12", true, true},
        {"-3.5", false, true},
        {"'abc'", false, true},
        {"N'O''Brien'", false, true},
        {"'a' or '1'='1'", false, false},
        {"1 or 1=1", false, false},
        {"'abc", false, false},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(IsSqlName(QString::fromUtf8(c.text)), c.name) << c.text;
        EXPECT_EQ(IsSqlKeyLiteral(QString::fromUtf8(c.text)), c.key) << c.text;
    }
}

// What stands in a statement unquoted as a number: ASCII digits with a sign,
// point and exponent; a final line feed is allowed, nothing else.
TEST(ParamSubstitutionTest, PlainNumbers)
{
    const struct {
        const char16_t *text;
        bool number;
    } cases[] = {
        {u"12", true},      {u"-3.5", true},     {u"+.5e3", true},   {u"1.", true},        {u".5", true},
        {u"2E-7", true},    {u"12\n", true},     {u"", false},       {u".", false},        {u"-", false},
        {u"1e", false},     {u"1e+", false},     {u"12 ", false},    {u" 12", false},      {u"12\r\n", false},
        {u"12\n\n", false}, {u"1.2.3", false},   {u"0x1F", false},   {u"\u0661\u0662", false}, {u"\uff11", false},
        {u"1 or 1=1", false}, {u"1;drop", false}, {u"--1", false},   {u"\n", false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(IsPlainNumber(QString::fromUtf16(c.text)), c.number) << QString::fromUtf16(c.text).toStdString();
}

// A key goes into the executor's statements by its column's type and comes back
// in replies as itself.
TEST(ParamSubstitutionTest, KeysAsLiteralsAndBack)
{
    using namespace platform::db::ado;
    const struct {
        const char *key;
        int type;
        const char *literal;
    } cases[] = {
        {"12", adInteger, "12"},       {"12", 0, "'12'"},           {"12", adVarWChar, "'12'"},
        {"0012", adVarChar, "'0012'"}, {"A1", adInteger, "'A1'"}, {"A1", 0, "'A1'"},
        {"-2.5", adNumeric, "-2.5"},   {"O'K", adVarWChar, "'O''K'"}, {"2024-01-02", adDate, "'2024-01-02'"},
        {"", adVarWChar, ""},          {"1 or 1=1", adInteger, "'1 or 1=1'"},
    };
    for (const auto &c : cases) {
        const QString key = QString::fromUtf8(c.key);
        const QString literal = SqlKeyLiteral(key, c.type);
        EXPECT_EQ(literal, QString::fromUtf8(c.literal)) << c.key << " " << c.type;
        EXPECT_TRUE(literal.isEmpty() || IsSqlKeyLiteral(literal)) << c.key;
        EXPECT_EQ(SqlKeyValue(literal), key) << c.key;
    }
    EXPECT_EQ(SqlKeyValue(QStringLiteral("N'O''Brien'")), QStringLiteral("O'Brien"));
    // What is no literal stays as it is.
    EXPECT_EQ(SqlKeyValue(QStringLiteral("'a' or '1'='1'")), QStringLiteral("'a' or '1'='1'"));
}

} // namespace
