#pragma once

#include "core/log_font.h"

#include <QLabel>
#include <QRect>

// The static text of panels and navigation pages: a label with its own font and
// text colour and the page it belongs to (-1: every page).
class CStaticCh : public QLabel {
public:
    explicit CStaticCh(QWidget *parent = nullptr);

    // Places the label at `rect` under `parent` with a random control id and the
    // label's own font; false when there is no parent to hold it.
    bool CreateRuntimeWindow(const QRect &rect, QWidget *parent);
    void SetFontAndColor(const CLogFont &font, quint32 color);

    int Page = 0;
    QString PageName;
    CLogFont Font{QStringLiteral("宋体")};

private:
    void ApplyFont();
};
