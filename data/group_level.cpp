/*
 * Builds and compares group codes by a fixed symbol alphabet. A lookup table gives each symbol its
 * position, the largest child code is chosen by the position of its last symbol, and the next code
 * appends the symbol that follows it. The default name for a new group comes from the numbered
 * default names already in use.
 */
#include "data/group_level.h"

#include <QHash>

#include <limits>

const QString &GroupLevelAlphabet()
{
    static const QString alphabet = QStringLiteral(
        "0123456789八丙菜藏辰称成丑地调丁冬兑二艮庚光癸果海亥寒号洪荒黄火己甲剑结芥金九巨坎坤来离李列六露吕律卯木柰"
        "七乾秋阙壬日闰三申十收暑霜水巳四宿岁腾天土往为未五午戊辛戌玄巽阳夜一乙寅盈酉余宇雨月云昃张珍震致重宙珠子");
    return alphabet;
}

int GroupSymbolIndex(QChar symbol)
{
    // Built once, on the first call; a symbol listed twice would keep its later position.
    static const QHash<QChar, int> positions = [] {
        QHash<QChar, int> map;
        const QString &alphabet = GroupLevelAlphabet();
        for (int i = 0; i < alphabet.size(); ++i)
            map.insert(alphabet[i], i);
        return map;
    }();
    return positions.value(symbol, -1);
}

QString LargestChildLevel(const QStringList &childLevels)
{
    QString largest;
    int largestIndex = -1;
    for (const QString &level : childLevels) {
        // Only the last symbol is compared, so with children 01 and 09 under 0, 09 wins with index
        // 9. On equal indexes the earlier code in the list stays.
        const int index = level.isEmpty() ? -1 : GroupSymbolIndex(level.back());
        if (index > largestIndex) {
            largestIndex = index;
            largest = level;
        }
    }
    return largest;
}

QString NextGroupLevel(const QString &parentLevel, const QString &largestChild)
{
    const QString &alphabet = GroupLevelAlphabet();
    if (largestChild.isEmpty())
        return parentLevel + alphabet.front();
    const int index = GroupSymbolIndex(largestChild.back());
    // With a largest child ending in 9 (index 9), the result is the parent followed by the symbol
    // at index 10. The last index has no successor, and a symbol outside the alphabet has none
    // either.
    if (index < 0 || index + 1 >= alphabet.size())
        return QString();
    return parentLevel + alphabet[index + 1];
}

QString NextNewGroupName(const QStringList &groupNames)
{
    const QString prefix = QStringLiteral("新用户组");
    qint64 largest = 0;
    for (const QString &name : groupNames) {
        // Names that lack the prefix, or are the bare prefix, carry no number and are skipped.
        if (!name.startsWith(prefix) || name.size() == prefix.size())
            continue;
        const QStringView digits = QStringView(name).mid(prefix.size());
        bool allDigits = true;
        for (const QChar c : digits)
            allDigits = allDigits && c >= u'0' && c <= u'9';
        bool number = false;
        const qint64 n = allDigits ? digits.toLongLong(&number) : 0;
        // The digit check rejects signs and spaces that toLongLong would accept, and the bound
        // keeps largest + 1 from overflowing. With names ending in 2 and 7, the result ends in 8.
        if (number && n > largest && n < std::numeric_limits<qint64>::max())
            largest = n;
    }
    return prefix + QString::number(largest + 1);
}
