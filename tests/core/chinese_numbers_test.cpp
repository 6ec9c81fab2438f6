/*
 * Checks AmountToChinese, which writes an amount in capital Chinese numerals with yuan, jiao and
 * fen. It also checks the digit-by-digit forms DigitsToChineseCapital and DigitsToChinese, and
 * PinyinInitials, which turns first-level code page 936 characters into their initial letters.
 * Each table pairs an input with the exact expected string, refusals included.
 */
#include "core/chinese_numbers.h"
#include "core/pinyin_initials.h"

#include <gtest/gtest.h>

namespace {

// These are the exact refusal texts AmountToChinese returns: for a character that is not a digit,
// for more than 13 digits before the point, and for a second point.
const QString NotDigits = QStringLiteral("输入的字符串不能含有非数字字符！");
const QString TooLong = QStringLiteral("对不起，目前只具有处理小数点前最多13位数的能力！");
const QString TwoPoints = QStringLiteral("输入的小写数字串中本能超个1个小数点'.'");

TEST(ChineseNumbersTest, AmountsInWords)
{
    // Commas and surrounding spaces are dropped and leading zeros are not counted, so
    // 0012345678901.5 has 11 digits and passes, while 12345678901234 has 14 and is refused. Only
    // two decimals count: 1.999 gives one yuan, nine jiao, nine fen. The sign is written before
    // the second point is found, so -1.2.3 gives 负 followed by the refusal.
    const struct {
        const char *input;
        QString expected;
    } cases[] = {
        {"1001", "壹仟零壹元整"},
        {"100001", "壹拾万零壹元整"},
        {"-12.3", "负壹拾贰元叁角"},
        {".05", "伍分"},
        {"10", "壹拾元整"},
        {"1010", "壹仟零壹拾元整"},
        {"1,234,567.89", "壹佰贰拾叁万肆仟伍佰陆拾柒元捌角玖分"},
        {"  42  ", "肆拾贰元整"},
        {"007", "柒元整"},
        {"12.", "壹拾贰元整"},
        {"1.999", "壹元玖角玖分"}, // further decimals are ignored
        // Amounts the old rules wrote wrongly.
        {"0.5", "伍角"},
        {"0", "零元整"},
        {"0.00", "零元整"},
        {"-0", "零元整"},
        {"-0.5", "负伍角"},
        {"100000000", "壹亿元整"},
        {"100000001", "壹亿零壹元整"},
        {"100010000", "壹亿零壹万元整"},
        {"10100", "壹万零壹佰元整"},
        {"1000000", "壹佰万元整"},
        {"203000000", "贰亿零叁佰万元整"},
        {"1.05", "壹元零伍分"},
        {"1.5", "壹元伍角"},
        {"999999999999", "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元整"},
        {"1234567890123", "壹万贰仟叁佰肆拾伍亿陆仟柒佰捌拾玖万零壹佰贰拾叁元整"},
        {"1000000000000", "壹万亿元整"},
        {"1000100000000", "壹万零壹亿元整"},
        {"1000000010000", "壹万亿零壹万元整"},
        // Refusals and the empty cases.
        {"", ""},
        {"-", "负"},
        {"- ", "负"},
        {".", ""},
        {"12a", NotDigits},
        {"-12a", NotDigits},
        {"1-2", NotDigits},
        {"1.2.3", "" + TwoPoints},
        {"-1.2.3", "负" + TwoPoints},
        {"12345678901234", TooLong},
        {"0012345678901.5", "壹佰贰拾叁亿肆仟伍佰陆拾柒万捌仟玖佰零壹元伍角"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(AmountToChinese(QString::fromUtf8(c.input)), c.expected) << c.input;
}

TEST(ChineseNumbersTest, DigitByDigit)
{
    // Only the capital form takes a leading minus. Commas, spaces, a trailing sign or non-ASCII
    // digits give empty results in both forms, and the ordinary form keeps zero as the digit 0.
    const struct {
        const char *input;
        QString capital, ordinary;
    } cases[] = {
        {"2013", "贰零壹叁", "二0一三"},
        {"3.14", "叁点壹肆", "三点一四"},
        {"-5", "负伍", ""},
        {"5-", "", ""},
        {"1,000", "", ""},
        {" 1", "", ""},
        {"", "", ""},
        {"一", "", ""},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DigitsToChineseCapital(QString::fromUtf8(c.input)), c.capital) << c.input;
        EXPECT_EQ(DigitsToChinese(QString::fromUtf8(c.input)), c.ordinary) << c.input;
    }
}

TEST(ChineseNumbersTest, PinyinInitials)
{
    // Only the first-level range 0xB0A1..0xD7F9 maps to a letter. ASCII passes unchanged, a
    // second-level character is dropped, and characters the code page cannot encode are kept as
    // they are rather than becoming ?.
    const struct {
        const char *input;
        const char *expected;
    } cases[] = {
        {"客户管理", "KHGL"},
        {"ABC发票2号", "ABCFP2H"},
        {"啊", "A"},             // first code of the table, 0xB0A1
        {"座", "Z"},             // last code, 0xD7F9
        {"亍", ""},              // second-level character: no range
        {"€x", "x"},             // the single-byte euro sign does not swallow the x
        {"한a😀客", "한a😀K"},   // outside the code page: kept as it is, never a "?"
        {"A😀中B", "A😀ZB"},
        {"?客", "?K"},           // a typed "?" stays
        {"", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PinyinInitials(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected)) << c.input;
    EXPECT_EQ(NumberToChinesePlain(QStringLiteral("中国")), QStringLiteral("ZG"));
}

} // namespace
