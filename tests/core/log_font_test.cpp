/*
 * Tests pin down CLogFont's archived form as a fixed 96-byte record and check that loading and
 * storing keep every byte. They also cover how assignment, the setters and CopyFontAndColor treat
 * the face, height, weight, other flags and colour. A record built from a face name differs from
 * the default one in the sign of its height. The conversion to QFont and the colour applied to a
 * painter are read from the description at call time. The archived helper serialises into a fresh
 * CArchive and returns its bytes; an archive built from bytes is the one a record loads from.
 */
#include "archive_bytes.h"

#include "core/archive.h"
#include "core/log_font.h"

#include <QFontInfo>
#include <QImage>
#include <QPainter>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

QByteArray archived(CLogFont &font)
{
    CArchive ar;
    font.Serialize(ar);
    return ar.bytes();
}

TEST(LogFontTest, DefaultRecordIs96BytesFromTheTable)
{
    CLogFont font;
    const QByteArray bytes = archived(font);
    // The default record is exactly 96 bytes and must match the shared default-font bytes used
    // elsewhere in the tests.
    ASSERT_EQ(bytes.size(), 96);
    // height 12, width, escapement, orientation 0, weight 400; flags; "宋体"; colour 0.
    const QByteArray expected = QByteArray::fromHex("0c000000000000000000000000000000"
                                                    "90010000"
                                                    "0000000100000212"
                                                    "8b5b534f")
                                + QByteArray(60, '\0') + QByteArray(4, '\0');
    EXPECT_EQ(bytes.toHex(), expected.toHex());
    EXPECT_EQ(bytes.toHex(), ArchiveBytes().defaultFont().bytes().toHex());
}

TEST(LogFontTest, FaceConstructorUsesNegativeHeight)
{
    CLogFont font(QStringLiteral("黑体"));
    // The face constructor stores height -12, where the default record holds a positive 12.
    EXPECT_EQ(font.LogFont.lfHeight, -12);
    EXPECT_EQ(font.LogFont.lfWeight, 400);
    EXPECT_EQ(font.LogFont.lfPitchAndFamily, 18);
    EXPECT_EQ(font.FaceName(), QStringLiteral("黑体"));
}

TEST(LogFontTest, LoadingKeepsEveryByte)
{
    // Bytes after the face's NUL and odd flag values come back unchanged.
    QByteArray bytes(96, '\0');
    // Each byte gets its own pattern value, wrapping in char; byte 92, for example, holds 645 -
    // 512 = 133. The face field starts at byte 28 as UTF-16, so 'A' followed by a zero unit makes
    // the face "A" while bytes 32 to 91 keep the pattern.
    for (int i = 0; i < 96; ++i)
        bytes[i] = char(i * 7 + 1);
    bytes[28] = 'A';
    bytes[29] = 0;
    bytes[30] = 0;
    bytes[31] = 0;
    CLogFont font;
    {
        CArchive ar(bytes.constData(), bytes.size());
        font.Serialize(ar);
        // The load consumes the whole 96 bytes and nothing more.
        EXPECT_EQ(ar.remaining(), 0);
    }
    EXPECT_EQ(font.FaceName(), "A");
    // The colour is the little-endian word in the last four bytes.
    EXPECT_EQ(font.TextColor, qFromLittleEndian<quint32>(bytes.constData() + 92));
    // Storing again reproduces even the bytes after the face's terminator.
    EXPECT_EQ(archived(font), bytes);
}

TEST(LogFontTest, AssignmentCopiesFaceHeightWeightAndColourOnly)
{
    CLogFont source(QStringLiteral("Arial"));
    source.SetHeight(-20);
    source.SetWeight(700);
    source.TextColor = 0x0000FF;
    source.LogFont.lfCharSet = 134;

    CLogFont target;
    target.LogFont.lfItalic = 1;
    target.LogFont.lfUnderline = 1;
    // The target keeps its italic and underline flags, and its character set reads 1 afterwards
    // rather than the source's 134.
    target = source;
    EXPECT_EQ(target.FaceName(), "Arial");
    EXPECT_EQ(target.LogFont.lfHeight, -20);
    EXPECT_EQ(target.LogFont.lfWeight, 700);
    EXPECT_EQ(target.TextColor, 0x0000FFu);
    EXPECT_EQ(target.LogFont.lfItalic, 1);
    EXPECT_EQ(target.LogFont.lfUnderline, 1);
    EXPECT_EQ(target.LogFont.lfCharSet, 1);

    CLogFont &self = target;
    // Assigning a record to itself must leave the face intact.
    target = self;
    EXPECT_EQ(target.FaceName(), "Arial");
}

TEST(LogFontTest, SettersReturnThePreviousValue)
{
    CLogFont font;
    // Each setter returns the old value, here the default height 12 and weight 400.
    EXPECT_EQ(font.SetHeight(-16), 12);
    EXPECT_EQ(font.SetWeight(700), 400);
    EXPECT_EQ(font.SetFaceNameStr(QStringLiteral("MS Sans Serif")), QStringLiteral("宋体"));
    // A shorter face leaves nothing of the longer one behind the NUL.
    const char16_t *buffer = font.SetFaceName(u"Arial");
    EXPECT_EQ(buffer, font.LogFont.lfFaceName);
    EXPECT_EQ(font.FaceName(), "Arial");
    for (int i = 5; i < 32; ++i)
        EXPECT_EQ(font.LogFont.lfFaceName[i], 0) << i;
    // A face too long for the field is cut to 31 units and stays terminated.
    font.SetFaceNameStr(QString(40, 'x'));
    EXPECT_EQ(font.FaceName(), QString(31, 'x'));
    EXPECT_EQ(font.LogFont.lfFaceName[31], 0);
}

TEST(LogFontTest, QtFontFollowsTheDescription)
{
    CLogFont font;
    font.SetHeight(-16);
    // The negative height -16 becomes a pixel size of 16.
    QFont qf = font.ToQFont();
    EXPECT_EQ(qf.pixelSize(), 16);
    EXPECT_EQ(QFontInfo(qf).family(), "WenQuanYi Micro Hei");
    EXPECT_EQ(qf.weight(), QFont::Normal);

    font.SetWeight(700);
    EXPECT_EQ(font.ToQFont().weight(), QFont::Bold);
    // Direct edits of the description count too.
    font.LogFont.lfItalic = 1;
    font.LogFont.lfHeight = -30;
    EXPECT_TRUE(font.ToQFont().italic());
    EXPECT_EQ(font.ToQFont().pixelSize(), 30);
}

TEST(LogFontTest, CopyFontAndColorCopiesTheWholeFontAndAppliesTheColourToThePainter)
{
    CLogFont source(QStringLiteral("黑体"));
    source.SetHeight(-14);
    source.SetWeight(700);
    // The low byte is red, so 0x00123456 gives red 0x56, green 0x34 and blue 0x12.
    source.TextColor = 0x00123456; // 0x00BBGGRR
    source.LogFont.lfItalic = 1;
    source.LogFont.lfUnderline = 1;
    source.LogFont.lfStrikeOut = 1;
    source.LogFont.lfCharSet = 134;

    QImage image(4, 4, QImage::Format_ARGB32);
    QPainter painter(&image);
    CLogFont target;
    // With a painter attached, CopyFontAndColor also sets the painter's pen to the copied colour.
    target.DeviceContext = &painter;
    CopyFontAndColor(source, target);
    EXPECT_EQ(target.FaceName(), QStringLiteral("黑体"));
    EXPECT_EQ(target.LogFont.lfHeight, -14);
    EXPECT_EQ(target.LogFont.lfWeight, 700);
    // Nothing of the font is left behind.
    EXPECT_TRUE(target.LogFont == source.LogFont);
    EXPECT_TRUE(target.ToQFont().italic());
    EXPECT_TRUE(target.ToQFont().underline());
    EXPECT_TRUE(target.ToQFont().strikeOut());
    EXPECT_EQ(painter.pen().color(), QColor(0x56, 0x34, 0x12));
    EXPECT_EQ(target.Color(), QColor(0x56, 0x34, 0x12));

    // Copied onto itself, a record keeps its face and the rest; so does a face
    // set from the record's own field.
    CopyFontAndColor(target, target);
    EXPECT_EQ(target.FaceName(), QStringLiteral("黑体"));
    EXPECT_EQ(target.LogFont.lfHeight, -14);
    EXPECT_EQ(target.LogFont.lfWeight, 700);
    // Each element is read from the text and then through the name lookups with the empty name,
    // "a" and "ROW".
    target.SetFaceName(target.LogFont.lfFaceName);
    EXPECT_EQ(target.FaceName(), QStringLiteral("黑体"));
}

} // namespace
