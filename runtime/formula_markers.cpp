// Marker texts of calculations (engine 2): ready-made values for a result control.
// Some always write, the "null" markers only into an empty control, which makes
// them default values of new records. They run on demand (codes 17 and 18, the
// initial calculations) and, those that need no other control, after every fill.
#include "runtime/panel_host.h"

#include "core/chinese_numbers.h"
#include "core/date_text.h"
#include "core/login_state.h"
#include "core/param_substitution.h"
#include "core/pinyin_initials.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"

#include <QDateTime>


namespace {

// When a marker writes.
enum class When { Always, ResultEmpty };

// The markers that take their value from the control named by the text's parameter,
// searched in the text as written.
struct ConversionMarker {
    const char16_t *text;
    QString (*convert)(const QString &);
};
const ConversionMarker kConversions[] = {
    {u"$^", &AmountToChinese},
    {u"$0^", &DigitsToChineseCapital},
    {u"%^", &DigitsToChinese},
};

// The markers searched in the lower-cased text, in the order they are evaluated.
enum class Value { Date, DateTime, Pinyin, User, True, False };
struct NamedMarker {
    const char16_t *text;
    Value value;
    When when;
    bool onLoad; // also run after every fill: it needs no other control
};
const NamedMarker kNamedMarkers[] = {
    {u"#^date()", Value::Date, When::Always, true},
    {u"#^nulldate()", Value::Date, When::ResultEmpty, true},
    {u"#^datetime()", Value::DateTime, When::Always, true},
    {u"#^nulldatetime()", Value::DateTime, When::ResultEmpty, true},
    {u"@^pym(", Value::Pinyin, When::Always, false},
    {u"@^curuser()", Value::User, When::Always, true},
    {u"@^nullcuruser(", Value::User, When::ResultEmpty, true},
    {u"@^nulltrue", Value::True, When::ResultEmpty, true},
    {u"@^nullfalse", Value::False, When::ResultEmpty, true},
};

// The named markers of one text evaluated in table order. On load only those that
// need no other control run, and blanks alone count as empty for the user marker.
void EvaluateNamedMarkers(PanelHost &host, const QString &result, const QString &formula, bool onLoad)
{
    const QString lower = formula.toLower();
    for (const NamedMarker &marker : kNamedMarkers) {
        if ((onLoad && !marker.onLoad) || !lower.contains(QStringView(marker.text)))
            continue;
        if (marker.when == When::ResultEmpty) {
            QString current = host.GetControlValue(result);
            if (onLoad && marker.value == Value::User)
                current = current.trimmed();
            if (!current.isEmpty())
                continue;
        }
        QString value;
        switch (marker.value) {
        case Value::Date:
            value = FormatDateTime(QDateTime::currentDateTime(), DateOnlyFormat());
            break;
        case Value::DateTime:
            value = FormatDateTime(QDateTime::currentDateTime(), DateTimeFormat());
            break;
        case Value::Pinyin:
            // The whole parameter list names the source: one parameter, one control.
            value = PinyinInitials(host.GetControlValue(CollectParamNames(formula)));
            break;
        case Value::User:
            value = CurrentLogin().UserName;
            break;
        case Value::True:
            value = QStringLiteral("1");
            break;
        case Value::False:
            value = QStringLiteral("0");
            break;
        }
        host.SetControlValue(result, value);
    }
}

} // namespace

void PanelHost::EvaluateFormulaMacros(const QString &result, const QString &formula)
{
    for (const ConversionMarker &marker : kConversions) {
        if (!formula.contains(QStringView(marker.text)))
            continue;
        // The whole list as one name: a text with no parameter or with several
        // names no control, and the conversion gets the empty text.
        SetControlValue(result, marker.convert(GetControlValue(CollectParamNames(formula))));
    }
    EvaluateNamedMarkers(*this, result, formula, false);
}

void PanelHost::ApplyLoadFormulas()
{
    CXmlDoc list;
    if (FieldCalText.isEmpty() || !list.SetDocText(FieldCalText) || !list.FindElement())
        return;
    while (list.FindChildElement(QStringLiteral("ITEM"))) {
        const QString result = list.GetChildAttribute(QStringLiteral("RESULT"));
        const QString formula = list.GetChildText();
        switch (list.GetChildAttribute(QStringLiteral("ENGINE")).trimmed().toInt()) {
        case CALC_SQL: {
            // A statement (a blank after its first character) runs as stored. One
            // that takes control values is for codes 17 and 18: it is not sent with
            // its parameters open.
            if (formula.indexOf(u' ', 1) < 0 || HoldsParamWord(formula))
                break;
            QString value;
            if (QueryFirstValue(formula, &value))
                SetControlValue(result, value);
            break;
        }
        case CALC_MARKERS:
            EvaluateNamedMarkers(*this, result, formula, true);
            break;
        default:
            break;
        }
    }
}
