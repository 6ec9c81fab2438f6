#pragma once

#include "core/object.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <optional>

class QPainter;

// The logical-font description that stored designs carry, laid out exactly as
// archived: 92 bytes, little-endian, no padding.
struct LOGFONTW {
    qint32 lfHeight;
    qint32 lfWidth;
    qint32 lfEscapement;
    qint32 lfOrientation;
    qint32 lfWeight;
    quint8 lfItalic;
    quint8 lfUnderline;
    quint8 lfStrikeOut;
    quint8 lfCharSet;
    quint8 lfOutPrecision;
    quint8 lfClipPrecision;
    quint8 lfQuality;
    quint8 lfPitchAndFamily;
    char16_t lfFaceName[32];

    static constexpr int faceNameUnits = 32;
    static constexpr int archivedSize = 92;
    bool operator==(const LOGFONTW &other) const;
};
static_assert(sizeof(LOGFONTW) == LOGFONTW::archivedSize, "LOGFONTW must stay 92 bytes");

// A font with its full description and a text colour, so the description can
// be read back, changed field by field and stored. Archived inline (no class
// header) as the 92 description bytes and the colour.
class CLogFont : public CObject {
public:
    // Height 12, weight 400, character set 1, quality 2, pitch and family 18, face "宋体".
    CLogFont();
    // The same with height -12 and the given face.
    explicit CLogFont(const QString &face);

    // Copies face name, height, weight and text colour only; the other fields stay.
    CLogFont(const CLogFont &) = delete;
    CLogFont &operator=(const CLogFont &other);

    void ConstructWithFace(const QString &face);

    int SetHeight(int height);
    int SetWeight(int weight);
    QString SetFaceNameStr(const QString &face);
    // Returns the description's face-name buffer.
    const char16_t *SetFaceName(const char16_t *face);
    void SetLogFont(const LOGFONTW &logFont);
    QString FaceName() const;

    // The font drawn with: made from the description whenever it has changed
    // (also after direct edits of LogFont). Not for concurrent use of one record.
    const QFont &ToQFont() const;
    QColor Color() const;

    void Serialize(CArchive &ar) override;

    LOGFONTW LogFont;
    quint32 TextColor = 0; // 0x00BBGGRR
    // When set, CopyFontAndColor also makes the colour the painter's text colour.
    // Not owned; the owner clears it when the painter goes.
    QPainter *DeviceContext = nullptr;

private:
    mutable std::optional<QFont> m_font;
    mutable LOGFONTW m_fontMadeFrom{};
};

// The whole description (face, height, weight, italic, underline, strike-out,
// character set and the rest), recreating the target's font, and the text
// colour; with a device context, the colour becomes its text colour.
void CopyFontAndColor(const CLogFont &source, CLogFont &target);
