#pragma once

#include <QProxyStyle>

class QFontMetrics;

// The look of BCMenu's items, over the Fusion style: a white text area beside an
// image column in the button face; the selected item filled with the highlight
// colour lightened by 0.7 and framed in the plain highlight colour, its image
// lifted one pixel up and left over its shadow; a checked item's image on a box
// lightened by 0.85 (a check mark without image); disabled text in the grey text
// colour lightened by 0.4, never drawn selected; separators as an etched line
// beside the column; accelerator texts right aligned; mnemonics underlined.
class BCMenuStyle : public QProxyStyle {
public:
    BCMenuStyle();

    // The one style every BCMenu uses; made on first use, destroyed with the
    // application.
    static BCMenuStyle *Instance();

    // The item margin: 7 (three-dimensional images).
    static constexpr int Margin = 7;
    // The image column: image width plus the margin.
    static int ColumnWidth();
    // The system menu height for the menu font.
    static int MenuHeight(const QFontMetrics &metrics);
    // An item's size: the text (without its accelerator, for which the menu adds
    // its own column) plus image, margin and 8 wide, as high as the larger of
    // image height plus margin and the menu height. A separator is as high as the
    // larger of (margin + image height) / 2 and half the menu height.
    static QSize MeasureItem(const QString &text, bool separator, const QFontMetrics &metrics);

    QSize sizeFromContents(ContentsType type, const QStyleOption *option, const QSize &size,
                           const QWidget *widget) const override;
    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption *option, QPainter *painter,
                       const QWidget *widget) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override;
    int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget,
                  QStyleHintReturn *returnData) const override;
};
