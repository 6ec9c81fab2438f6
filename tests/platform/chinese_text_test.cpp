/*
 * Checks that both design faces draw Chinese with a font that really holds it. Each character is
 * looked up in the resolved font, then drawn alone at 32 pixels and judged by its dark pixels,
 * against the picture of an unassigned code point, and against every character drawn before it.
 */
#include <QFont>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Draws the text centred in black on a white 48 by 48 image, so that pictures of single characters
// compare pixel for pixel.
QImage render(const QFont &font, const QString &text)
{
    QImage image(48, 48, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(image.rect(), Qt::AlignCenter, text);
    return image;
}

// Counts pixels darker than mid grey, qGray below 128; faint antialiased edges are not counted.
int inkPixels(const QImage &image)
{
    int ink = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            ink += qGray(image.pixel(x, y)) < 128;
    }
    return ink;
}

// The faces of stored designs must draw Chinese with a font that has it, not boxes.
TEST(ChineseTextTest, DesignFacesDrawRealChineseGlyphs)
{
    const QString characters = QStringLiteral("中文报表宋体");
    for (const QString &face : {QStringLiteral("宋体"), QStringLiteral("MS Sans Serif")}) {
        SCOPED_TRACE(qPrintable(face));
        QFont font(face);
        font.setPixelSize(32);
        const QFontMetrics metrics(font);
        for (const QChar c : characters)
            EXPECT_TRUE(metrics.inFontUcs4(c.unicode())) << "resolved to " << qPrintable(QFontInfo(font).family());

        // An unassigned code point shows what a missing glyph looks like in this font.
        const QImage missing = render(font, QString(QChar(0x0378)));
        QList<QImage> glyphs;
        for (const QChar c : characters) {
            const QImage glyph = render(font, QString(c));
            EXPECT_GT(inkPixels(glyph), 40) << "no ink for " << qPrintable(QString(c));
            EXPECT_NE(glyph, missing) << qPrintable(QString(c)) << " drew as a missing glyph";
            // A font that draws every character as one shared fallback shape fails here.
            for (const QImage &other : glyphs)
                EXPECT_NE(glyph, other) << "two characters drew alike";
            glyphs.append(glyph);
        }
    }
}

// At 12 pixels a glyph covers far fewer pixels, so the bar for the two characters together drops
// to 10.
TEST(ChineseTextTest, SmallDesignSizeStillHasInk)
{
    QFont font(QStringLiteral("宋体"));
    font.setPixelSize(12);
    EXPECT_GT(inkPixels(render(font, QStringLiteral("确定"))), 10);
}

} // namespace
