#pragma once

#include <QProxyStyle>

// The one style of every BCMenu, over the Fusion style: menu items are measured
// and drawn by BCMenu::MeasureItem and BCMenu::DrawItem; the menu's frame, its
// margins and whether a disabled item may be drawn selected follow the look in
// effect (BCMenu::DrawingStyle) here.
class BCMenuStyle : public QProxyStyle {
public:
    BCMenuStyle();

    // The style every BCMenu uses; made on first use, destroyed with the
    // application.
    static BCMenuStyle *Instance();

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
