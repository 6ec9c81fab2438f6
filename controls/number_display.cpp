/*
 * Formats a text with DefaultPrecision's decimals only when IsDecimalText accepts it: "-3.5" is
 * formatted, while "35", "1.2.3" and the empty text are returned unchanged.
 */
#include "controls/number_display.h"

#include "core/number_text.h"
#include "shell/app_settings.h"

namespace {

bool IsDecimalText(const QString &text)
{
    for (QChar c : text)
        if (!((c >= u'0' && c <= u'9') || c == u'.' || c == u'-'))
            return false;
    return text.count(u'.') == 1 && text.count(u'-') <= 1;
}

} // namespace

QString WithSystemDecimals(const QString &text)
{
    return IsDecimalText(text) ? FormatNumberText(DefaultPrecision(), text) : text;
}
