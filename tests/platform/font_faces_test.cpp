/*
 * Checks how font faces stored in Windows terms become Qt fonts. installedFamilyForFace maps a
 * face name to an installed family, and installFaceSubstitutions registers those mappings with
 * QFont. pixelSizeForLogicalHeight turns a logical height into a pixel size, and
 * fontForLogicalFont builds a QFont from a LogicalFontRequest.
 */
#include "platform/font_faces.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QStringList>

#include <gtest/gtest.h>

namespace {

TEST(FontFacesTest, StoredFacesMapToTheInstalledCjkFont)
{
    const char16_t *mapped[] = {u"宋体", u"新宋体", u"黑体", u"MS Sans Serif", u"SimSun", u"ms sans serif"};
    // Face names match whatever their case, and QFontInfo checks the family Qt actually resolved,
    // not just the one asked for.
    for (const char16_t *face : mapped) {
        SCOPED_TRACE(QString::fromUtf16(face).toStdString());
        EXPECT_EQ(platform::installedFamilyForFace(QString::fromUtf16(face)), "WenQuanYi Micro Hei");
        const QFont font = platform::fontForLogicalFont({QString::fromUtf16(face), -12});
        EXPECT_EQ(QFontInfo(font).family(), "WenQuanYi Micro Hei");
    }
    // A face that is installed maps to itself.
    EXPECT_EQ(platform::installedFamilyForFace("DejaVu Sans"), "DejaVu Sans");
}

TEST(FontFacesTest, SubstitutionsLetQtResolveTheFacesByName)
{
    platform::installFaceSubstitutions();
    // The second call must not add the substitute again.
    platform::installFaceSubstitutions();
    // Qt keeps substitutes in lower case.
    EXPECT_EQ(QFont::substitutes(QStringLiteral("宋体")).count("wenquanyi micro hei"), 1);
    EXPECT_EQ(QFontInfo(QFont(QStringLiteral("新宋体"))).family(), "WenQuanYi Micro Hei");
}

TEST(FontFacesTest, HeightRule)
{
    // Negative: the character height itself; zero: the default.
    EXPECT_EQ(platform::pixelSizeForLogicalHeight(-12, "宋体"), 12);
    EXPECT_EQ(platform::pixelSizeForLogicalHeight(-328, "宋体"), 328);
    EXPECT_EQ(platform::pixelSizeForLogicalHeight(0, "宋体"), 12);

    // Positive: the cell height, so the font's ascent plus descent comes out at it.
    for (int cell : {12, 16, 24, 48}) {
        SCOPED_TRACE(cell);
        // The result must not exceed the cell height, and it is measured in the family the face
        // maps to.
        const int pixels = platform::pixelSizeForLogicalHeight(cell, "宋体");
        EXPECT_LE(pixels, cell);
        QFont font("WenQuanYi Micro Hei");
        font.setPixelSize(pixels);
        const QFontMetricsF metrics(font);
        EXPECT_NEAR(metrics.ascent() + metrics.descent(), cell, 1.0);
    }
}

TEST(FontFacesTest, DescriptionFields)
{
    platform::LogicalFontRequest request;
    request.face = "黑体";
    request.height = -20;
    request.weight = 700;
    request.italic = true;
    request.underline = true;
    request.strikeOut = true;
    // The pitch bits give fixed pitch, and the family bits give the TypeWriter style hint checked
    // below.
    request.pitchAndFamily = 0x31; // modern, fixed pitch
    const QFont font = platform::fontForLogicalFont(request);
    EXPECT_EQ(font.pixelSize(), 20);
    EXPECT_EQ(font.weight(), QFont::Bold);
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.underline());
    EXPECT_TRUE(font.strikeOut());
    EXPECT_TRUE(font.fixedPitch());
    EXPECT_EQ(font.styleHint(), QFont::TypeWriter);

    request.weight = 0; // "don't care" is normal
    EXPECT_EQ(platform::fontForLogicalFont(request).weight(), QFont::Normal);
}

} // namespace
