#include "runtime/panel_steps.h"

#include "runtime/control_command.h"

#include "core/param_substitution.h"
#include "core/word_substitution.h"
#include "core/xml_doc.h"
#include "data/debug_message_sink.h"
#include "data/eval_java_script.h"
#include "platform/message_box.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

namespace {

enum : int { SendAlways = 0, SendWhenTrue = 1, SendWhenFalse = 2 };

// Lists that set values run the lists of the controls they set, which may set
// the first again. Deeper than this the chain is taken to go round in a circle.
constexpr int kMaxMessageDepth = 16;
int t_depth = 0; // the user-interface thread only

struct DepthGuard {
    DepthGuard() { ++t_depth; }
    ~DepthGuard() { --t_depth; }
    DepthGuard(const DepthGuard &) = delete;
    DepthGuard &operator=(const DepthGuard &) = delete;
};

} // namespace

MessageValues MessageValuesFor(int code, QStringView parameter)
{
    switch (code) {
    case CMD_ADD:             // a grid's field "=" value ";" ...
    case CMD_EDIT:
    case CMD_OPEN_WINDOW:     // node "@" name "=" value ";" ...
    case CMD_SEND_SMS:        // numbers "&" text
    case CMD_MAP_LINE:        // name "=" value "&" ...
    case CMD_MAP_MARKER:
    case CMD_MAP_SQL_MARKERS:
        return MessageValues::List;
    case CMD_FUZZY_FILTER: // a condition of the receiver's query
    case CMD_REBUILD_TREE: // a query the tree runs
        return MessageValues::Sql;
    case CMD_UPDATE_URL:
        if (IsWebAddressPage(parameter))
            return MessageValues::Url;
        return MessageValues::Text;
    default:
        return IsXmlDocumentText(parameter) ? MessageValues::Markup : MessageValues::Text;
    }
}

bool IsWebAddressPage(QStringView page)
{
    return page.left(4).compare(u"http", Qt::CaseInsensitive) == 0;
}

QString FillMessageParameter(QString text, int code, const ParamLookup &valueOf, const ParamFillRules &rules)
{
    FillMessageParams(text, MessageValuesFor(code, text), valueOf, rules);
    return text;
}

bool ReceiverFillsWords(int code)
{
    return code == CMD_FUZZY_FILTER || code == CMD_SEND_SMS || code == CMD_EXPORT_WORD || code == CMD_BULK_SMS;
}

void SetMessageValue(ControlCommandRecord &record, int code, const QString &parameter, const ParamLookup &valueOf,
                     const ParamFillRules &rules)
{
    if (!ReceiverFillsWords(code)) {
        record.value = FillMessageParameter(parameter, code, valueOf, rules);
        return;
    }
    record.value = parameter;
    record.senderValues = valueOf;
    record.senderRules = rules;
}

ReceivedValues ValuesForReceiver(const ControlCommandRecord &record, const ParamLookup &own,
                                 const ParamFillRules &ownRules)
{
    const ParamLookup none = [](const QString &) { return std::optional<HeldValue>(); };
    if (!record.senderValues)
        return {own ? own : none, ownRules};
    if (record.senderRules.unanswered || !own)
        return {record.senderValues, record.senderRules};
    const ParamLookup sender = record.senderValues;
    return {[sender, own](const QString &name) {
                std::optional<HeldValue> value = sender(name);
                return value ? value : own(name);
            },
            ownRules};
}

QString SenderAnswersDocument(const ControlCommandRecord &record, const QString &text)
{
    if (!record.senderValues)
        return QString();
    CXmlDoc answers;
    answers.AddSiblingElement(QStringLiteral("Contents"));
    // The words the sender answers, as the one fill of the text would take them; a
    // word it has no value for is left to the later step, whatever the sender's
    // rules would fill it with.
    QString scratch = text;
    FillParams(scratch, ParamTarget::Text, [&](const QString &name) -> std::optional<HeldValue> {
        const std::optional<HeldValue> value = record.senderValues(name);
        if (value) {
            answers.AddChildElement(QStringLiteral("ITEM"), value->EngineText());
            answers.SetChildAttribute(QStringLiteral("KEY"), name);
        }
        return value;
    });
    return answers.GetDocText();
}

void SendControlMessages(const QString &messageList, QWidget *sender)
{
    if (messageList.isEmpty() || !sender)
        return;
    if (t_depth >= kMaxMessageDepth) {
        SendDebugMessage(QStringLiteral("配置消息嵌套超过%1层,已停止:%2").arg(kMaxMessageDepth).arg(sender->objectName()));
        return;
    }
    const DepthGuard guard;
    CXmlDoc list;
    if (!list.SetDocText(messageList) || !list.FindElement())
        return;
    // A receiver may close the panel; the list ends with its sender.
    const QPointer<QWidget> alive(sender);
    while (alive && list.FindChildElement(QStringLiteral("ITEM"))) {
        QWidget *parent = sender->parentWidget();
        if (!parent)
            return;
        const QString condition = list.GetChildText();
        const int when = list.GetChildAttribute(QStringLiteral("SENDCON")).trimmed().toInt();
        const int code = list.GetChildAttribute(QStringLiteral("MESSAGETYPE")).trimmed().toInt();
        ControlCommandRecord record;
        record.target = list.GetChildAttribute(QStringLiteral("ACCEPT"));
        const ParamLookup ask = [parent](const QString &name) { return AskNamedValue(parent, name); };
        SetMessageValue(record, code, list.GetChildAttribute(QStringLiteral("MESSAGEPAR")), ask);
        if (when == SendWhenTrue || when == SendWhenFalse) {
            // A value that cannot stand where its word is leaves the "?" in; a "?"
            // inside a value is the user's own.
            QString filled = condition;
            if (!FillParams(filled, ParamTarget::Script, ask)) {
                platform::messageBox(sender->window(),
                                     QStringLiteral("参数不全,JS命令无法执行.\r\nJS语句:\r\n%1").arg(filled),
                                     QStringLiteral("警告"));
                return;
            }
            QString result;
            if (!TryEvalJavaScript(filled, &result)) {
                // The reason went to the debug window; the rest of the list is not run.
                SendDebugMessage(QStringLiteral("配置消息的条件出错,消息列表停止:") + filled);
                return;
            }
            const bool isFalse = result == QLatin1String("0");
            if ((when == SendWhenTrue) == isFalse)
                continue;
        } else if (when != SendAlways) {
            continue;
        }
        SendConfiguredMessage(parent, code, record, sender);
        // A refused write ends the list: what follows would drop what it left.
        if (!ListGoesOn(record))
            return;
    }
}
