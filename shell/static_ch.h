#pragma once

#include "core/log_font.h"

#include <QLabel>
#include <QRect>

namespace shell {

// The static text as navigation pages use it: a label with its own font and text
// colour and the page it belongs to (-1: every page). The static text of panels
// (controls/static_ch.h) is this label with the behaviour of a run-time control.
class CStaticCh : public QLabel {
public:
    explicit CStaticCh(QWidget *parent = nullptr);

    // Places the label at `rect` under `parent` with a random control id and the
    // label's own font; false when there is no parent to hold it.
    bool CreateRuntimeWindow(const QRect &rect, QWidget *parent);
    // The font's description (or the given one) and a colour (0x00BBGGRR) as the
    // label's.
    void SetFontAndColor(const CLogFont &font, quint32 color);
    void SetLogFontAndColor(const LOGFONTW &logFont, quint32 color);

    int Page = 0;
    QString PageName;
    CLogFont Font{QStringLiteral("宋体")};

private:
    void ApplyFont();
};

} // namespace shell
