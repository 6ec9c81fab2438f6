#pragma once

// What the tests of single controls share: a parent window that notes the
// commands its controls send it, a recorder of the configured messages they
// run, the system's number precision for a test, controls made from design
// records as the kind table makes them, and the shape of a tree's items.
#include "support/panel_designs.h"
#include "support/test_env.h"

#include "controls/message_queue.h"
#include "controls/runtime_control.h"
#include "runtime/control_command.h"

#include "core/registered_messages.h"
#include "core/settings_file.h"
#include "platform/message_target.h"
#include "shell/app_settings.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QTreeWidgetItem>
#include <QWidget>

#include <functional>

namespace vesk::test {

// One command as the parent got it, copied when it arrived.
struct SentCommand {
    bool sendToWnd = false; // WM_SENDTOWND; else WM_DATACHANGE
    int code = -1;
    QString target;
    QString part;
    QString value;
};

// The window the controls of a test live in: notes every WM_DATACHANGE and
// WM_SENDTOWND, and lets the test answer them.
class RecordingParent : public QWidget, public platform::MessageTarget {
public:
    RecordingParent() : platform::MessageTarget(this) { resize(400, 300); }

    LRESULT OnMessage(UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        if (msg != WM_DATACHANGE && msg != WM_SENDTOWND)
            return 0;
        ControlCommandRecord *record = CommandRecordOf(lParam);
        SentCommand sent;
        sent.sendToWnd = msg == WM_SENDTOWND;
        sent.code = int(wParam);
        if (record) {
            sent.target = record->target;
            sent.part = record->part;
            sent.value = record->value;
        }
        commands.append(sent);
        return answer && record ? answer(int(wParam), *record) : 0;
    }

    // Answers get value (31) for the names in `values` as their controls would.
    void AnswerValues()
    {
        answer = [this](int code, ControlCommandRecord &record) -> LRESULT {
            if (code != CMD_GET_VALUE || !values.contains(record.target))
                return 0;
            record.value = values.value(record.target);
            record.delivered = 1;
            return 1;
        };
    }

    QList<SentCommand> commands;
    std::function<LRESULT(int code, ControlCommandRecord &record)> answer;
    QHash<QString, QString> values;
};

// Notes the configured messages the controls run, by sender name, while it lives.
class MessageQueueRecorder {
public:
    MessageQueueRecorder()
    {
        previous_ = SetMessageQueueRunner([this](const QString &queue, QWidget *sender) {
            const auto *control = dynamic_cast<const RuntimeControl *>(sender);
            runs.append({control ? control->ControlName() : QString(), queue});
        });
    }
    ~MessageQueueRecorder() { SetMessageQueueRunner(previous_); }

    // How many times the control of this name ran its messages.
    int RunsOf(const QString &name) const
    {
        int count = 0;
        for (const auto &run : runs)
            count += run.first == name ? 1 : 0;
        return count;
    }

    QList<QPair<QString, QString>> runs;

private:
    MessageQueueRunner previous_;
};

// The system's decimals ("SoftPrecision") for one test, read from a settings file
// of the test's own program folder as the program reads it at start.
class PrecisionScope {
public:
    explicit PrecisionScope(int decimals)
    {
        WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("SoftPrecision"), QString::number(decimals));
        LoadSettings();
    }
    ~PrecisionScope()
    {
        WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("SoftPrecision"), QStringLiteral("0"));
        LoadSettings();
    }

private:
    ProgramFolderScope folder_;
};

// Design slots by the names the control classes give them: In, Sn and En.
inline qint32 &SlotI(CDlgFile &record, int n)
{
    return record.Integer(n + 1);
}
inline QString &SlotS(CDlgFile &record, int n)
{
    return record.String(n + 1);
}
inline qint32 &SlotE(CDlgFile &record, int n)
{
    return record.Trailing(n + 1);
}

// A control made from its design record inside `parent`, as the kind table makes it.
template <class Control>
Control *CreateFromDesign(const CDlgFile &record, QWidget *parent, int id = 1)
{
    auto *control = new Control(parent);
    control->ReadDesign(record);
    EXPECT_TRUE(control->CreateRuntimeWindow(QRect(record.Left, record.Top, record.Width, record.Height), parent, id));
    return control;
}

// Sends a command to a control as its host would.
inline LRESULT Command(QWidget *control, int code, const QString &value = QString(), QString *answer = nullptr)
{
    ControlCommandRecord record;
    record.target = control->objectName();
    record.value = value;
    const LRESULT result = SendDataChange(control, code, &record);
    if (answer)
        *answer = record.value;
    return result;
}

// Types the text into the widget one character at a time, as a keyboard would
// (QTest types ASCII only).
inline void TypeText(QWidget *widget, const QString &text)
{
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

// The texts of the items below `item`, depth first, indented by level.
inline QStringList Shape(const QTreeWidgetItem *item, int level = 0)
{
    QStringList lines{QString(level * 2, u' ') + item->text(0)};
    for (int i = 0; i < item->childCount(); ++i)
        lines += Shape(item->child(i), level + 1);
    return lines;
}

} // namespace vesk::test
