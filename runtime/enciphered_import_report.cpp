// What an applied enciphered import tells its user.
#include "runtime/enciphered_transfer.h"

#include <QStringList>

namespace {

QString ReasonText(SkippedRow::Reason why)
{
    switch (why) {
    case SkippedRow::NoBidColumn:
        return QStringLiteral("表中没有BID列,记录无法对应");
    case SkippedRow::NoBid:
        return QStringLiteral("记录没有BID,无法对应");
    case SkippedRow::MayNotAdd:
        return QStringLiteral("您的权限不允许增加");
    case SkippedRow::MayNotChange:
        return QStringLiteral("您的权限不允许修改数据");
    }
    return QString();
}

} // namespace

QString ImportReport(const ImportCounts &counts)
{
    if (counts.Imported == counts.Expected)
        return QStringLiteral("全部导入成功完成");
    QStringList lines{QStringLiteral("导入完成。成功导入%1条,应导入%2条。未导入的记录:")
                          .arg(counts.Imported)
                          .arg(counts.Expected)};
    for (const SkippedRow &row : counts.Skipped) {
        // One pass: a table's or BID's own "%2" is its text.
        const QString place = row.Bid.isEmpty()
                                  ? QStringLiteral("%1第%2条").arg(row.Table, QString::number(row.Row))
                                  : QStringLiteral("%1第%2条(BID=%3)").arg(row.Table, QString::number(row.Row), row.Bid);
        lines << place + QLatin1Char(':') + ReasonText(row.Why);
    }
    const int skipped = counts.Expected - counts.Imported;
    if (skipped > counts.Skipped.size())
        lines << QStringLiteral("……另有%1条未导入").arg(skipped - counts.Skipped.size());
    // A second import of the file brings none of these, and adds its rows
    // without a BID once more.
    if (counts.AddedWithoutBid > 0)
        lines << QStringLiteral("没有BID的%1条记录已作为新记录增加,再次导入本文件会再次增加它们。").arg(counts.AddedWithoutBid);
    return lines.join(QLatin1Char('\n'));
}
