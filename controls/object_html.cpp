#include "controls/object_html.h"

#include "runtime/control_command.h"
#include "runtime/control_type_code.h"
#include "runtime/design_slots.h"
#include "runtime/panel_steps.h"

#include "core/param_substitution.h"
#include "core/split_head.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"
#include "data/eval_java_script.h"
#include "platform/message_box.h"
#include "platform/program_folder.h"

#include <QUrl>

namespace {

// The value the page passed for a name: the first pair of that exact name.
std::optional<QString> PageValue(const QList<QPair<QString, QString>> &values, const QString &name)
{
    for (const auto &pair : values)
        if (pair.first == name)
            return pair.second;
    return std::nullopt;
}

} // namespace

CObjectHtml::CObjectHtml(QWidget *parent) : platform::BrowserHost(parent), RuntimeControl(this, CONTROL_HTML)
{
    SetExternalHandler([this](const QString &text) { return HtmlJs(text); });
}

void CObjectHtml::ReadDesign(const CDlgFile &record)
{
    SetControlName(DesignS(record, 0));
    setObjectName(ControlName());
    Page = DesignS(record, 1);
    MessageList = DesignS(record, 2);
    ScrollBars = DesignE(record, 0);
}

void CObjectHtml::OnCreated()
{
    SetScrollBars(ScrollBars != 0);
    if (!Page.isEmpty())
        Navigate(Page);
}

void CObjectHtml::Navigate(const QString &page)
{
    if (IsWebAddressPage(page))
        platform::BrowserHost::Navigate(QUrl(page));
    else
        platform::BrowserHost::Navigate(QUrl::fromLocalFile(platform::programPath(page)));
}

QString CObjectHtml::CallScript(const QString &function, const QString &argument)
{
    return CallFunction(function, argument, kScriptWaitMs);
}

LRESULT CObjectHtml::OnDataChange(int code, ControlCommandRecord &record)
{
    switch (code) {
    case CMD_RUN_HTML_FUNCTION: {
        const qsizetype colon = record.value.indexOf(u':');
        const QString function = colon < 0 ? QString() : record.value.left(colon);
        const QString argument = colon < 0 ? record.value : record.value.mid(colon + 1);
        record.value = function.isEmpty() ? QString() : CallScript(function, argument);
        return 1;
    }
    case CMD_UPDATE_URL:
        if (record.value.isEmpty())
            return 0;
        Navigate(record.value);
        return 1;
    default:
        return 0;
    }
}

bool CObjectHtml::HtmlJs(const QString &text)
{
    int only = -1;
    QString pairsText = text;
    const qsizetype at = text.indexOf(u'@');
    if (at >= 0) {
        qsizetype digits = 0;
        while (digits < at && text[digits].isDigit() && text[digits].unicode() < 128)
            ++digits;
        only = digits ? text.left(digits).toInt() : 0;
        pairsText = text.mid(at + 1);
    }
    QList<QPair<QString, QString>> values;
    for (const QString &pair : pairsText.split(u';')) {
        QString rest = pair;
        const QString name = SplitHead(rest, QStringLiteral("="));
        values.append({name, rest});
    }

    CXmlDoc list;
    if (MessageList.isEmpty() || !list.SetDocText(MessageList) || !list.FindElement())
        return true;
    for (int index = 0; list.FindChildElement(QStringLiteral("ITEM")); ++index) {
        if (only >= 0 && index != only)
            continue;
        const bool go = RunItem(list.GetChildText(), list.GetChildAttribute(QStringLiteral("ACCEPT")),
                                list.GetChildAttribute(QStringLiteral("SENDCON")).trimmed().toInt(),
                                list.GetChildAttribute(QStringLiteral("MESSAGETYPE")).trimmed().toInt(),
                                list.GetChildAttribute(QStringLiteral("MESSAGEPAR")), values);
        if (!go || only >= 0)
            break;
    }
    return true;
}

bool CObjectHtml::RunItem(const QString &conditionText, const QString &target, int mode, int code, QString parameter,
                          const QList<QPair<QString, QString>> &values)
{
    // A parameter the page does not pass stands for the empty text, once no shorter
    // name glued to the text after it was passed.
    const ParamLookup passed = [&values](const QString &name) { return PageValue(values, name); };
    const ParamFillRules emptyWhenNotPassed{.unanswered = QString()};
    // The parameter is the command's value: the page's values go in as its receiver
    // reads it (escaped in a document, whole in a list), or the receiver fills
    // them itself.
    ControlCommandRecord record;
    record.target = target;
    SetMessageValue(record, code, parameter, passed, emptyWhenNotPassed);
    // The condition is script, looked at only when the mode evaluates it: a value
    // goes in only as a literal or a number, and one that cannot stand there stays
    // a missing parameter. A "?" inside a value is the page's own.
    QString condition = conditionText;
    if ((mode == 1 || mode == 2) && !FillParams(condition, ParamTarget::Script, passed, emptyWhenNotPassed)) {
        platform::messageBox(this,
                             QString::asprintf("参数不全,JS命令无法执行.\r\nJS语句:\r\n%ls", qUtf16Printable(condition)),
                             QStringLiteral("警告"));
        return false;
    }
    bool send = false;
    switch (mode) {
    case 0:
        send = true;
        break;
    case 1:
        send = EvalJavaScript(condition) != QLatin1String("0");
        break;
    case 2:
        send = EvalJavaScript(condition) == QLatin1String("0");
        break;
    default:
        break;
    }
    if (send)
        SendParentToWnd(code, record);
    // A refused write ends the list: what follows would drop what it left.
    return ListGoesOn(record);
}
