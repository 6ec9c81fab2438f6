// A value read from a row keeps its exact value and takes its form from its
// reader: the engine's exact form where a statement reads it, the form the row
// shows where a person or a script reads it.
#include "core/held_value.h"
#include "core/param_substitution.h"
#include "platform/db/ado_types.h"
#include "platform/db/exact_number.h"
#include "platform/db/ole_date.h"
#include "platform/script_engine.h"

#include <gtest/gtest.h>

namespace {

using namespace platform::db::ado;
using platform::db::Value;

double oleOf(const char *text)
{
    double when = 0;
    EXPECT_TRUE(platform::db::parseDateText(QString::fromUtf8(text), &when)) << text;
    return when;
}

// Each column kind, as the engines give its value, in both forms.
TEST(HeldValueTest, EachKindTakesTheEnginesFormAndThePersonsForm)
{
    const struct {
        const char *what;
        int type;
        Value value;
        const char *engine;
        const char *person;
    } cases[] = {
        {"integer", adInteger, Value::fromI4(42), "42", "42"},
        {"bigint beyond a double", adBigInt, Value::fromI8(9007199254740993), "9007199254740993", "9007199254740993"},
        {"numeric above 2^53", adNumeric, Value::fromDecimal("1234567890123456789"), "1234567890123456789",
         "1234567890123456789"},
        {"numeric of many digits", adNumeric, Value::fromDecimal("123456789.1234567891"), "123456789.1234567891",
         "123456789.1234567891"},
        {"numeric padded to its scale", adNumeric, Value::fromDecimal("1500.5000"), "1500.5", "1500.5"},
        {"numeric as SQLite writes a real", adNumeric, Value::fromDecimal("1.0e+20"), "100000000000000000000",
         "100000000000000000000"},
        {"real", adDouble, Value::fromR8(0.1234567), "0.1234567", "0.1234567"},
        {"single", adSingle, Value::fromR4(19.99f), "19.99", "19.99"},
        {"money", adCurrency, Value::fromCurrencyUnits(15005000), "1500.5", "1500.5"},
        {"date without a time", adDate, Value::fromDate(oleOf("2013-03-05")), "2013-03-05 00:00:00", "2013-03-05"},
        {"a date column", adDBDate, Value::fromDate(oleOf("2013-03-05")), "2013-03-05 00:00:00", "2013-03-05"},
        {"time", adDate, Value::fromDate(oleOf("10:30:00")), "1899-12-30 10:30:00", "10:30:00"},
        {"a time column at midnight", adDBTime, Value::fromDate(oleOf("00:00:00")), "1899-12-30 00:00:00", "00:00:00"},
        {"timestamp", adDBTimeStamp, Value::fromDate(oleOf("2013-03-05 10:30:00")), "2013-03-05 10:30:00",
         "2013-03-05 10:30:00"},
        {"true", adBoolean, Value::fromBool(true), "1", "-1"},
        {"false", adBoolean, Value::fromBool(false), "0", "0"},
        {"text with blanks", adVarWChar, Value::fromText("a  b "), "a  b ", "a  b "},
        {"text that looks like a number", adVarWChar, Value::fromText("010"), "010", "010"},
        {"a loosely kept text in a number column", adDouble, Value::fromText("abc"), "abc", "abc"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const HeldValue held = HeldValue::OfStored(c.type, c.value);
        EXPECT_FALSE(held.IsNull());
        EXPECT_EQ(held.EngineText(), QString::fromUtf8(c.engine));
        EXPECT_EQ(held.PersonText(), QString::fromUtf8(c.person));
        // A client reads the same value from the text a result document carries.
        if (c.type != adDouble || c.value.type() != platform::db::VarType::BStr) {
            const QString document = held.DocumentText();
            EXPECT_EQ(HeldValue::OfDocumentText(c.type, document).EngineText(), held.EngineText()) << qPrintable(document);
        }
    }
    // A null: NULL to a statement, as the row shows it to a person.
    for (const int type : {int(adInteger), int(adNumeric), int(adBoolean), int(adDate), int(adVarWChar)}) {
        const HeldValue null = HeldValue::OfStored(type, Value::null());
        EXPECT_TRUE(null.IsNull()) << type;
        EXPECT_EQ(null.EngineText(), QString()) << type;
        EXPECT_EQ(null.PersonText(), type == adDate || type == adVarWChar ? QString() : QStringLiteral("0")) << type;
    }
    // A number a person typed in its plain form is what the person reads of it,
    // when it is that very value; any other form reads as held.
    const HeldValue price = HeldValue::OfStored(adNumeric, Value::fromDecimal("1500.5000"));
    EXPECT_EQ(price.WithTyped("1500.50").PersonText(), QStringLiteral("1500.50"));
    EXPECT_EQ(price.WithTyped("1500.50").EngineText(), QStringLiteral("1500.5"));
    EXPECT_EQ(price.WithTyped("1,500.50").PersonText(), QStringLiteral("1500.5"));
    EXPECT_EQ(price.WithTyped("1500.51").PersonText(), QStringLiteral("1500.5"));
}

// Numbers compared, rounded and written by their digits, never as doubles.
TEST(HeldValueTest, ExactNumbersAreNeverADoublesNeighbour)
{
    using namespace platform::db;
    const auto exact = [](const char *text) {
        ExactNumber n;
        EXPECT_TRUE(parseExactNumber(QString::fromUtf8(text), &n)) << text;
        return n;
    };
    EXPECT_EQ(compareExactNumbers(exact("1234567890123456789"), exact("1234567890123456768")), 1);
    EXPECT_EQ(compareExactNumbers(exact("1234567890123456789.000"), exact(" 1234567890123456789 ")), 0);
    EXPECT_EQ(compareExactNumbers(exact("-0.5"), exact("-0.25")), -1);
    EXPECT_EQ(compareExactNumbers(exact("-0"), exact("0.000")), 0);
    EXPECT_EQ(exactNumberText(roundedExactNumber(exact("0.1234567"), 6), 6), QStringLiteral("0.123457"));
    EXPECT_EQ(exactNumberText(roundedExactNumber(exact("99.995"), 2), 2), QStringLiteral("100.00"));
    EXPECT_EQ(exactNumberText(roundedExactNumber(exact("-0.004"), 2), 2), QStringLiteral("0.00"));
    EXPECT_EQ(exactNumberText(exact("1.5e-3"), 6), QStringLiteral("0.001500"));
    int64_t whole = 0;
    EXPECT_TRUE(exactNumberToInteger(exact("9223372036854775807"), &whole));
    EXPECT_EQ(whole, INT64_MAX);
    EXPECT_FALSE(exactNumberToInteger(exact("9223372036854775808"), &whole));
    EXPECT_FALSE(exactNumberToInteger(exact("12.5"), &whole));
    for (const char *no : {"", "-", "1.2.3", "1e", "abc", "1,500", "1e99999"}) {
        ExactNumber n;
        EXPECT_FALSE(parseExactNumber(QString::fromUtf8(no), &n)) << no;
    }
}

// A null filling a quoted literal alone, or standing in code, is NULL to a
// statement; in a longer literal it is empty. A script and a message take the
// form the row shows: a date without a time it does not have, true as -1.
TEST(HeldValueTest, AStatementTakesTheEnginesFormAndAScriptThePersons)
{
    const HeldValue emptyDate = HeldValue::OfStored(adDate, Value::null());
    const HeldValue made = HeldValue::OfStored(adDate, Value::fromDate(oleOf("2013-03-05")));
    const HeldValue done = HeldValue::OfStored(adBoolean, Value::fromBool(true));
    const HeldValue price = HeldValue::OfStored(adSingle, Value::fromR4(19.99f));
    const HeldValue key = HeldValue::OfStored(adNumeric, Value::fromDecimal("1234567890123456789.0000"));
    const ParamLookup row = [&](const QString &name) -> std::optional<HeldValue> {
        if (name == QLatin1String("Empty"))
            return emptyDate;
        if (name == QLatin1String("Made"))
            return made;
        if (name == QLatin1String("Done"))
            return done;
        if (name == QLatin1String("Price"))
            return price;
        if (name == QLatin1String("Key"))
            return key;
        return std::nullopt;
    };
    const struct {
        ParamTarget target;
        const char *text;
        const char *filled;
    } cases[] = {
        {ParamTarget::Sql, "values('?Empty','?Made',?Done,'?Price',?Key)",
         "values(NULL,'2013-03-05 00:00:00',1,'19.99',1234567890123456789)"},
        {ParamTarget::Sql, "where D=?Empty or D='x?Empty' or D=N'?Empty' or D='?Empty''s'",
         "where D=NULL or D='x' or D=N'' or D='''s'"},
        {ParamTarget::Script, "'?Made' == '2013-03-05' && ?Done == -1 && ?Price >= 19.99 && '?Empty' == ''",
         "'2013-03-05' == '2013-03-05' && (-1) == -1 && 19.99 >= 19.99 && '' == ''"},
        {ParamTarget::Text, "?Made ?Done ?Price (?Empty)", "2013-03-05 -1 19.99 ()"},
    };
    for (const auto &c : cases) {
        QString text = QString::fromUtf8(c.text);
        EXPECT_TRUE(FillParams(text, c.target, row).complete) << c.text;
        EXPECT_EQ(text, QString::fromUtf8(c.filled));
    }
    QString script = QString::fromUtf8(cases[2].text);
    FillParams(script, ParamTarget::Script, row);
    platform::ScriptEngine engine;
    const platform::ScriptResult result = engine.evaluate(script);
    ASSERT_TRUE(result.ok) << qPrintable(result.error);
    EXPECT_TRUE(result.text == QLatin1String("true") || result.text == QLatin1String("-1")) << qPrintable(script + " = " + result.text);
}

} // namespace
