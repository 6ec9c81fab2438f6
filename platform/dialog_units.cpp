#include "platform/dialog_units.h"

#include <QFont>
#include <QFontMetrics>

#include <cstdint>
#include <limits>
#include <utility>
#include <vector>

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
    // A panel asks with its own font and its tab pages with theirs, one after
    // the other for every panel opened: the text of each is measured once. The
    // program adds no fonts while it runs, so a font's measure stays what it
    // was. Kept by the font's key, not the font, so that nothing of the font
    // system outlives the application at exit; the few fonts a program's
    // windows use fit, and one more takes the place of the one measured first.
    constexpr size_t kFontsKept = 8;
    thread_local std::vector<std::pair<QString, DialogBaseUnits>> measured;
    thread_local size_t oldest = 0;
    const QString key = dialogFont.key();
    for (const auto &[font, units] : measured) {
        if (font == key)
            return units;
    }
    static const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetrics metrics(dialogFont);
    const DialogBaseUnits units{(metrics.horizontalAdvance(alphabet) / 26 + 1) / 2, metrics.height()};
    if (measured.size() < kFontsKept) {
        measured.emplace_back(key, units);
    } else {
        measured[oldest] = {key, units};
        oldest = (oldest + 1) % kFontsKept;
    }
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
