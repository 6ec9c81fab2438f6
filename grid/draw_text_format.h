#pragma once

#include <QtGlobal>

class QPainter;
class QRect;
class QString;

// The text formats cells store, with the bit values of the drawing call that
// designs and the data binding were written for.
namespace DrawTextFormat {
constexpr quint32 Left = 0x0000;
constexpr quint32 Center = 0x0001;
constexpr quint32 Right = 0x0002;
constexpr quint32 VCenter = 0x0004;
constexpr quint32 Bottom = 0x0008;
constexpr quint32 WordBreak = 0x0010;
constexpr quint32 SingleLine = 0x0020;
constexpr quint32 ExpandTabs = 0x0040;
constexpr quint32 NoClip = 0x0100;
constexpr quint32 NoPrefix = 0x0800;
constexpr quint32 EndEllipsis = 0x8000;
} // namespace DrawTextFormat

// Draws the text into the rectangle, whose right and bottom edges lie outside it
// (as the drawing call took them): aligned as the format says (vertical alignment
// only for single lines), word-wrapped, clipped, cut with "..." at the end when
// EndEllipsis. An "&" is drawn as it stands (as with NoPrefix): cells hold data,
// and no cell takes a mnemonic.
void DrawFormattedText(QPainter &painter, const QRect &rect, const QString &text, quint32 format);
