/*
 * Keeps a font as a fixed 92-byte logical-font record plus a colour: setters edit the record in
 * place, ToQFont builds a QFont from it lazily and rebuilds when the record's bytes differ from
 * those last used, and Serialize stores or loads the record field by field in little-endian order
 * followed by the colour.
 */
#include "core/log_font.h"

#include "core/archive.h"
#include "platform/color_ref.h"
#include "platform/font_faces.h"

#include <QPainter>
#include <QtEndian>

#include <cstring>
#include <utility>

bool LOGFONTW::operator==(const LOGFONTW &other) const
{
    // Byte-for-byte comparison, including the face units after its terminating NUL; setFace clears
    // those, so equal names compare equal.
    return std::memcmp(this, &other, sizeof(LOGFONTW)) == 0;
}

namespace {

LOGFONTW defaultLogFont(int height, const QString &face)
{
    LOGFONTW lf;
    std::memset(&lf, 0, sizeof lf);
    lf.lfHeight = height;
    lf.lfWeight = 400;
    lf.lfCharSet = 1;
    lf.lfQuality = 2;
    lf.lfPitchAndFamily = 18;
    // At most 31 units are copied onto the zeroed record, so the face always ends in a NUL.
    const qsizetype units = std::min<qsizetype>(face.size(), LOGFONTW::faceNameUnits - 1);
    std::memcpy(lf.lfFaceName, face.utf16(), size_t(units) * 2);
    return lf;
}

// The face name as it is cut to the field and NUL-terminated; units after the
// name are cleared so a shorter name leaves nothing of a longer one behind. The
// name may be the field itself (a record's face set from its own), so it is
// taken before the field is cleared.
void setFace(LOGFONTW &lf, const char16_t *face, qsizetype length)
{
    char16_t name[LOGFONTW::faceNameUnits] = {};
    if (face && length > 0)
        std::memcpy(name, face, size_t(std::min<qsizetype>(length, LOGFONTW::faceNameUnits - 1)) * 2);
    std::memcpy(lf.lfFaceName, name, sizeof lf.lfFaceName);
}

} // namespace

CLogFont::CLogFont() : LogFont(defaultLogFont(12, QStringLiteral("宋体"))) {}

CLogFont::CLogFont(const QString &face) : LogFont(defaultLogFont(-12, face)) {}

void CLogFont::ConstructWithFace(const QString &face)
{
    LogFont = defaultLogFont(-12, face);
}

CLogFont &CLogFont::operator=(const CLogFont &other)
{
    if (this == &other)
        return *this;
    // Only these four are copied; italic, character set and the rest keep the target's values, and
    // ToQFont rebuilds because the record bytes changed.
    std::memcpy(LogFont.lfFaceName, other.LogFont.lfFaceName, sizeof LogFont.lfFaceName);
    LogFont.lfHeight = other.LogFont.lfHeight;
    LogFont.lfWeight = other.LogFont.lfWeight;
    TextColor = other.TextColor;
    return *this;
}

int CLogFont::SetHeight(int height)
{
    // Returns the previous height; SetWeight does the same for the weight.
    return std::exchange(LogFont.lfHeight, height);
}

int CLogFont::SetWeight(int weight)
{
    return std::exchange(LogFont.lfWeight, weight);
}

QString CLogFont::SetFaceNameStr(const QString &face)
{
    QString previous = FaceName();
    setFace(LogFont, reinterpret_cast<const char16_t *>(face.utf16()), face.size());
    return previous;
}

const char16_t *CLogFont::SetFaceName(const char16_t *face)
{
    qsizetype length = 0;
    // Counts up to 32 units without reading past them; a null pointer gives length 0, which clears
    // the face.
    while (face && length < LOGFONTW::faceNameUnits && face[length])
        ++length;
    setFace(LogFont, face, length);
    return LogFont.lfFaceName;
}

void CLogFont::SetLogFont(const LOGFONTW &logFont)
{
    LogFont = logFont;
}

QString CLogFont::FaceName() const
{
    qsizetype length = 0;
    while (length < LOGFONTW::faceNameUnits && LogFont.lfFaceName[length])
        ++length;
    // A face filling all 32 units has no NUL, so the read stops at the field's end.
    return QString::fromUtf16(LogFont.lfFaceName, length);
}

const QFont &CLogFont::ToQFont() const
{
    // Rebuilt on the first call and after any byte of LogFont changed, including loads and direct
    // edits; the returned reference is the cached font, which the next rebuild overwrites.
    if (!m_font || !(m_fontMadeFrom == LogFont)) {
        platform::LogicalFontRequest request;
        request.face = FaceName();
        request.height = LogFont.lfHeight;
        request.weight = LogFont.lfWeight;
        request.italic = LogFont.lfItalic != 0;
        request.underline = LogFont.lfUnderline != 0;
        request.strikeOut = LogFont.lfStrikeOut != 0;
        request.pitchAndFamily = LogFont.lfPitchAndFamily;
        m_font = platform::fontForLogicalFont(request);
        m_fontMadeFrom = LogFont;
    }
    return *m_font;
}

QColor CLogFont::Color() const
{
    return platform::colorFromColorRef(TextColor);
}

void CLogFont::Serialize(CArchive &ar)
{
    char bytes[LOGFONTW::archivedSize];
    if (ar.IsStoring()) {
        char *at = bytes;
        for (qint32 v : {LogFont.lfHeight, LogFont.lfWidth, LogFont.lfEscapement,
                         LogFont.lfOrientation, LogFont.lfWeight}) {
            qToLittleEndian(v, at);
            at += 4;
        }
        // Italic through pitch-and-family are eight adjacent single bytes, copied as they lie: 5 x
        // 4 + 8 + 32 x 2 = 92 bytes.
        std::memcpy(at, &LogFont.lfItalic, 8);
        at += 8;
        for (char16_t unit : LogFont.lfFaceName) {
            qToLittleEndian(quint16(unit), at);
            at += 2;
        }
        ar.WriteRaw(bytes, sizeof bytes);
        // The colour follows the 92 bytes as a separate double word, read back in the same order
        // when loading.
        ar.WriteDword(TextColor);
    } else {
        ar.ReadRaw(bytes, sizeof bytes);
        const char *at = bytes;
        for (qint32 *v : {&LogFont.lfHeight, &LogFont.lfWidth, &LogFont.lfEscapement,
                          &LogFont.lfOrientation, &LogFont.lfWeight}) {
            *v = qFromLittleEndian<qint32>(at);
            at += 4;
        }
        std::memcpy(&LogFont.lfItalic, at, 8);
        at += 8;
        for (char16_t &unit : LogFont.lfFaceName) {
            unit = char16_t(qFromLittleEndian<quint16>(at));
            at += 2;
        }
        TextColor = ar.ReadDword();
    }
}

void CopyFontAndColor(const CLogFont &source, CLogFont &target)
{
    // The whole description: a font copied face, height and weight only would
    // lose its italic, underline, strike-out and character set on every copy
    // (a design opened and saved, a control made from its record).
    target.SetLogFont(source.LogFont);
    target.TextColor = source.TextColor;
    // Without a painter, only the record and the colour change.
    if (target.DeviceContext)
        target.DeviceContext->setPen(target.Color());
}
