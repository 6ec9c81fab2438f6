/*
 * A label placed as a run-time control. Construction gives it placeholder text and a see-through
 * background. Every font or colour change goes through ApplyFont, which turns the stored CLogFont
 * into the widget's font and its WindowText colour, then repaints.
 */
#include "shell/static_ch.h"

#include "platform/control_id.h"

#include <cstdlib>

namespace shell {

CStaticCh::CStaticCh(QWidget *parent)
    : QLabel(QStringLiteral("静态框"), parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setWordWrap(true);
}

bool CStaticCh::CreateRuntimeWindow(const QRect &rect, QWidget *parent)
{
    if (!parent)
        return false;
    setParent(parent);
    setGeometry(rect);
    // The id is drawn from 0 to 64999 with std::rand.
    platform::setControlId(this, std::rand() % 65000);
    ApplyFont();
    return true;
}

void CStaticCh::SetFontAndColor(const CLogFont &font, quint32 color)
{
    SetLogFontAndColor(font.LogFont, color);
}

void CStaticCh::SetLogFontAndColor(const LOGFONTW &logFont, quint32 color)
{
    Font.SetLogFont(logFont);
    Font.TextColor = color;
    ApplyFont();
}

void CStaticCh::ApplyFont()
{
    setFont(Font.ToQFont());
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, Font.Color());
    setPalette(palette);
    update();
}

} // namespace shell
