#pragma once

#include <QFont>
#include <QString>

namespace platform {

// The installed family that draws a face named by stored designs ("宋体",
// "新宋体", "黑体", "MS Sans Serif" and their English names); other faces
// are returned unchanged for fontconfig to resolve.
QString installedFamilyForFace(const QString &face);

// Registers the face table with QFont's substitutions, so the faces resolve even
// where the fontconfig alias is missing. Idempotent; needs a QGuiApplication.
void installFaceSubstitutions();

// The one rule that turns a logical-font height into the character (em) height
// in pixels: a negative height is the character height itself; a positive one
// is the cell height, internal leading included, so it shrinks by the face's
// leading; 0 asks for the default, a 12-pixel character.
int pixelSizeForLogicalHeight(int height, const QString &face);

// What a logical-font description asks of a font.
struct LogicalFontRequest {
    QString face;
    int height = -12;
    int weight = 400;        // 0 means normal
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    quint8 pitchAndFamily = 0;
};

// A QFont for the description, with the face mapped and the height ruled as above.
QFont fontForLogicalFont(const LogicalFontRequest &request);

} // namespace platform
