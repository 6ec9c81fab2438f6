#include "core/chinese_numbers.h"

namespace {

const QString capitalDigits = QStringLiteral("零壹贰叁肆伍陆柒捌玖");
const QString ordinaryDigits = QStringLiteral("0一二三四五六七八九");
const QString placeUnits[] = {QString(), QStringLiteral("拾"), QStringLiteral("佰"),
                              QStringLiteral("仟")};

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool anyNonZero(const QString &digits, qsizetype lowPlace, qsizetype highPlace)
{
    const qsizetype n = digits.size();
    for (qsizetype place = lowPlace; place <= highPlace && place < n; ++place) {
        if (digits.at(n - 1 - place) != QLatin1Char('0'))
            return true;
    }
    return false;
}

// Whole yuan in capital numerals without "元"; empty for zero. Every run of zeros
// between non-zero digits is written as one "零"; "万" and "亿" follow only the
// groups that hold a non-zero digit, so 100000000 is "壹亿", not "壹亿万".
QString integerWords(const QString &digits)
{
    QString words;
    bool pendingZero = false;
    const qsizetype n = digits.size();
    for (qsizetype i = 0; i < n; ++i) {
        const qsizetype place = n - 1 - i;
        const int d = digits.at(i).digitValue();
        if (d == 0) {
            pendingZero = !words.isEmpty();
        } else {
            if (pendingZero)
                words += QStringLiteral("零");
            pendingZero = false;
            words += capitalDigits.at(d) + placeUnits[place % 4];
        }
        if ((place == 4 || place == 12) && anyNonZero(digits, place, place + 3))
            words += QStringLiteral("万");
        else if (place == 8 && anyNonZero(digits, 8, n - 1))
            words += QStringLiteral("亿");
    }
    return words;
}

// "负" when the text opens with '-'; every '-' is then removed from it.
QString takeSign(QString &text)
{
    if (text.isEmpty() || text.front() != QLatin1Char('-'))
        return QString();
    text.remove(QLatin1Char('-'));
    return QStringLiteral("负");
}

// Each digit by the table, the point as "点"; empty when anything else occurs.
QString digitByDigit(const QString &text, const QString &digits)
{
    QString result;
    for (QChar c : text) {
        if (isDigit(c))
            result += digits.at(c.digitValue());
        else if (c == QLatin1Char('.'))
            result += QStringLiteral("点");
        else
            return QString();
    }
    return result;
}

} // namespace

QString AmountToChinese(const QString &number)
{
    if (number.isEmpty())
        return QString();
    QString text = number;
    const QString sign = takeSign(text);
    text = text.trimmed();
    if (text.isEmpty())
        return sign;
    text.remove(QLatin1Char(','));
    for (QChar c : text) {
        if (!isDigit(c) && c != QLatin1Char('.'))
            return QStringLiteral("输入的字符串不能含有非数字字符！");
    }
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    QString integer = point < 0 ? text : text.left(point);
    const QString decimals = point < 0 ? QString() : text.mid(point + 1);
    if (decimals.contains(QLatin1Char('.')))
        return sign + QStringLiteral("输入的小写数字串中本能超个1个小数点'.'");
    if (integer.isEmpty() && decimals.isEmpty())
        return sign;

    while (integer.startsWith(QLatin1Char('0')))
        integer.remove(0, 1);
    if (integer.size() > 13)
        return QStringLiteral("对不起，目前只具有处理小数点前最多13位数的能力！");

    const QString yuan = integerWords(integer);
    const int jiao = decimals.size() > 0 ? decimals.at(0).digitValue() : 0;
    const int fen = decimals.size() > 1 ? decimals.at(1).digitValue() : 0;
    QString cents;
    if (jiao != 0)
        cents += capitalDigits.at(jiao) + QStringLiteral("角");
    if (fen != 0) {
        // 1.05 is "壹元零伍分": the zero jiao must not vanish after whole yuan.
        if (jiao == 0 && !yuan.isEmpty())
            cents += QStringLiteral("零");
        cents += capitalDigits.at(fen) + QStringLiteral("分");
    }

    if (yuan.isEmpty() && cents.isEmpty())
        return QStringLiteral("零元整"); // zero has no sign
    QString result = sign;
    if (!yuan.isEmpty())
        result += yuan + QStringLiteral("元");
    result += cents.isEmpty() ? QStringLiteral("整") : cents;
    return result;
}

QString DigitsToChineseCapital(const QString &number)
{
    QString text = number;
    const QString sign = takeSign(text);
    const QString digits = digitByDigit(text, capitalDigits);
    return digits.isEmpty() && !text.isEmpty() ? QString() : sign + digits;
}

QString DigitsToChinese(const QString &number)
{
    return digitByDigit(number, ordinaryDigits);
}
