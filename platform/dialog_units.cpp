#include "platform/dialog_units.h"

#include <QFont>
#include <QFontMetrics>

#include <cstdint>
#include <limits>
#include <optional>
#include <utility>

namespace platform {

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t product = std::int64_t(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    const std::uint64_t magnitude = product < 0 ? std::uint64_t(-product) : std::uint64_t(product);
    const std::uint64_t divisor = denominator < 0 ? std::uint64_t(-std::int64_t(denominator))
                                                  : std::uint64_t(denominator);
    const std::uint64_t quotient = (magnitude + divisor / 2) / divisor;
    if (quotient > std::uint64_t(std::numeric_limits<int>::max()))
        return -1;
    return negative ? -int(quotient) : int(quotient);
}

DialogBaseUnits dialogBaseUnits(const QFont &dialogFont)
{
    // Every window and tab page of a panel asks with the same font; its text is
    // measured once. The program adds no fonts while it runs, so a font's
    // measure stays what it was. Kept by the font's key, not the font, so that
    // nothing of the font system outlives the application at exit.
    thread_local std::optional<std::pair<QString, DialogBaseUnits>> last;
    const QString key = dialogFont.key();
    if (last && last->first == key)
        return last->second;
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetrics metrics(dialogFont);
    const DialogBaseUnits units{(metrics.horizontalAdvance(alphabet) / 26 + 1) / 2, metrics.height()};
    last.emplace(key, units);
    return units;
}

QRect mapDialogRect(const QRect &dialogUnits, const DialogBaseUnits &base)
{
    const int left = MulDiv(dialogUnits.x(), base.x, 4);
    const int top = MulDiv(dialogUnits.y(), base.y, 8);
    const int right = MulDiv(dialogUnits.x() + dialogUnits.width(), base.x, 4);
    const int bottom = MulDiv(dialogUnits.y() + dialogUnits.height(), base.y, 8);
    return QRect(left, top, right - left, bottom - top);
}

QRect mapDialogRect(const QRect &dialogUnits, const QFont &dialogFont)
{
    return mapDialogRect(dialogUnits, dialogBaseUnits(dialogFont));
}

QSize mapDialogSize(const QSize &dialogUnits, const QFont &dialogFont)
{
    return mapDialogRect(QRect(QPoint(0, 0), dialogUnits), dialogFont).size();
}

} // namespace platform
