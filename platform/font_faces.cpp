/*
 * Maps the font descriptions that stored designs use onto fonts that exist here: a fixed table
 * sends the listed faces to one installed family, and logical heights become Qt pixel sizes.
 * pixelSizeForLogicalHeight divides a positive height by the family's cell-to-character ratio,
 * which cellToCharacterRatio measures and caches per family behind a mutex. fontForLogicalFont
 * combines that size with weight, italic, underline, strike-out, style hint and pitch.
 */
#include "platform/font_faces.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace platform {

namespace {

// Every table entry maps to this single family.
constexpr auto cjkFamily = "WenQuanYi Micro Hei";

struct FaceEntry {
    const char16_t *face;
    const char *family;
};

// Faces that stored designs name; none of them is installed on Linux.
constexpr FaceEntry faceTable[] = {
    {u"宋体", cjkFamily},   {u"新宋体", cjkFamily}, {u"黑体", cjkFamily},
    {u"SimSun", cjkFamily}, {u"NSimSun", cjkFamily}, {u"SimHei", cjkFamily},
    {u"MS Sans Serif", cjkFamily},
};

constexpr int defaultCharacterHeight = 12;
// Measuring at a large size keeps the rounding in the metrics small relative to the ratio.
constexpr int referencePixelSize = 1000;

// Cell height over character height of a family, measured once per family.
qreal cellToCharacterRatio(const QString &family)
{
    static std::mutex mutex;
    static QHash<QString, qreal> ratios;
    // The lock is held through measuring, so two threads never measure or insert the same family
    // at once.
    std::lock_guard lock(mutex);
    if (const auto it = ratios.constFind(family); it != ratios.constEnd())
        return *it;
    // Without a GUI application there are no font metrics: take the cell as
    // the character height, and measure once an application exists.
    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return 1.0;
    QFont font(family);
    font.setPixelSize(referencePixelSize);
    const QFontMetricsF metrics(font);
    const qreal cell = metrics.ascent() + metrics.descent();
    // Example: ascent 880 and descent 240 give a cell of 1120 and a ratio of 1.12; a zero cell
    // falls back to 1.0.
    const qreal ratio = cell > 0 ? cell / referencePixelSize : 1.0;
    ratios.insert(family, ratio);
    return ratio;
}

QFont::StyleHint styleHintFor(quint8 pitchAndFamily)
{
    // Only the high four bits pick the hint; any other value there, including 0, leaves the choice
    // to Qt.
    switch (pitchAndFamily & 0xF0) {
    case 0x10: return QFont::Serif;
    case 0x20: return QFont::SansSerif;
    case 0x30: return QFont::TypeWriter;
    case 0x40: return QFont::Cursive;
    case 0x50: return QFont::Decorative;
    default: return QFont::AnyStyle;
    }
}

} // namespace

QString installedFamilyForFace(const QString &face)
{
    for (const FaceEntry &entry : faceTable) {
        // Matching ignores case, so "simsun" maps just as "SimSun" does.
        if (face.compare(QString::fromUtf16(entry.face), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(entry.family);
    }
    return face;
}

void installFaceSubstitutions()
{
    // Qt adds a substitute only once.
    for (const FaceEntry &entry : faceTable)
        QFont::insertSubstitution(QString::fromUtf16(entry.face), QString::fromLatin1(entry.family));
}

int pixelSizeForLogicalHeight(int height, const QString &face)
{
    // Negating the smallest int would overflow, so it maps to the largest int instead.
    if (height < 0)
        return height == std::numeric_limits<int>::min() ? std::numeric_limits<int>::max() : -height;
    if (height == 0)
        return defaultCharacterHeight;
    const qreal ratio = cellToCharacterRatio(installedFamilyForFace(face));
    // With a ratio of 1.12, a cell height of 14 gives 14 / 1.12 = 12.5, rounded to 13; tiny
    // heights never go below 1 pixel.
    return std::max(1, int(std::lround(height / ratio)));
}

QFont fontForLogicalFont(const LogicalFontRequest &request)
{
    QFont font(installedFamilyForFace(request.face));
    font.setPixelSize(std::max(1, pixelSizeForLogicalHeight(request.height, request.face)));
    // A weight of 0 becomes 400; any other value is clamped to 1 through 1000 before the cast to
    // QFont::Weight.
    const int weight = request.weight == 0 ? 400 : std::clamp(request.weight, 1, 1000);
    font.setWeight(QFont::Weight(weight));
    font.setItalic(request.italic);
    font.setUnderline(request.underline);
    font.setStrikeOut(request.strikeOut);
    font.setStyleHint(styleHintFor(request.pitchAndFamily));
    // Fixed pitch is set only when the low two bits equal 1.
    font.setFixedPitch((request.pitchAndFamily & 0x03) == 0x01);
    return font;
}

} // namespace platform
