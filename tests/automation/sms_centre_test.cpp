// The short-message centre opened from the main frame: only empty numbers or an
// empty text are refused, one text goes to the outbox once per number, as typed,
// through the request layer, and the reply is shown. Both engines for the system database (the
// outbox is the SMS server program's own SQLite file).
#include "runner_fixture.h"

#include "../data/sms_fixture.h"

#include "automation/sms_dialog.h"
#include "data/request_rights.h"
#include "data/sms_outbox.h"
#include "core/get_data.h"
#include "core/login_state.h"

#include <QPlainTextEdit>
#include <QPushButton>

namespace vesk::test {
namespace {

class SmsCentreTest : public RunnerTest {
protected:
    void TearDown() override
    {
        RunnerTest::TearDown();
        RegisterFrameDialog(ID_SMS_CENTER, {});
    }

    // Opens the centre from the frame's command and runs the steps in it; the
    // dialog is closed after them.
    void WithCentre(std::function<void(CSMSDialog &)> steps)
    {
        ModalSteps<CSMSDialog> modal;
        modal.steps.push_back([&](CSMSDialog &dialog) {
            steps(dialog);
            dialog.reject();
        });
        ASSERT_TRUE(Trigger(ID_SMS_CENTER));
        EXPECT_EQ(modal.shown, 1);
    }

    // Types the numbers and the text and presses "开始发送"; the boxes shown.
    QStringList Send(CSMSDialog &dialog, const QString &numbers, const QString &text)
    {
        boxes.clear();
        dialog.NumbersEdit->setPlainText(numbers);
        dialog.TextEdit->setPlainText(text);
        dialog.SendButton->click();
        QCoreApplication::processEvents();
        return boxes.texts();
    }

    SmsServerScope server;
};

// One text to three numbers: three outbox rows, the queue's message, and the
// texts kept for the next message. Missing numbers and a missing text are refused
// with nothing queued; numbers of any form go as typed.
TEST_P(SmsCentreTest, QueuesOneTextPerNumberAsTypedAndRefusesOnlyEmptiness)
{
    const QString text = QStringLiteral("明天九点开会");
    WithCentre([&](CSMSDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("短信中心"));
        EXPECT_TRUE(dialog.SendButton->isDefault());
        grabToPng(&dialog, QStringLiteral("sms-centre-%1").arg(GetParam() == platform::db::Engine::Postgres ? "pg" : "sqlite"));

        const struct {
            const char *numbers;
            const char *text;
            const char *box;
        } refused[] = {
            {"", "你好", "请填写接收方的手机号码"},
            {"", "", "请填写接收方的手机号码"},
            {"13800000001", "", "请填写短信内容"},
            {"010-65432100", "", "请填写短信内容"},
        };
        for (const auto &r : refused)
            EXPECT_EQ(Send(dialog, QString::fromUtf8(r.numbers), QString::fromUtf8(r.text)),
                      QStringList{QString::fromUtf8(r.box)})
                << r.numbers;
        EXPECT_EQ(ReadOutbox(), QStringList{});

        EXPECT_EQ(Send(dialog, QStringLiteral("13800000001,13900000002，15000000003"), text),
                  QStringList{QStringLiteral("短信已推送到短信猫发送队列")});
        EXPECT_EQ(dialog.NumbersEdit->toPlainText(), QStringLiteral("13800000001,13900000002，15000000003"));
        EXPECT_EQ(dialog.TextEdit->toPlainText(), text);
        // A landline, a number with the country code and one of ten digits are no
        // business of the centre's.
        EXPECT_EQ(Send(dialog, QStringLiteral("010-65432100,+8613800000001,1380000000"), QStringLiteral("第二条")),
                  QStringList{QStringLiteral("短信已推送到短信猫发送队列")});
    });
    EXPECT_EQ(ReadOutbox(), (QStringList{QStringLiteral("13800000001: ") + text, QStringLiteral("13900000002: ") + text,
                                         QStringLiteral("15000000003: ") + text, QStringLiteral("010-65432100: 第二条"),
                                         QStringLiteral("+8613800000001: 第二条"), QStringLiteral("1380000000: 第二条")}));
    // The server program is only recorded as started, never runs: each send starts it.
    EXPECT_EQ(server.started(), (QStringList{SmsServerPath(), SmsServerPath()}));
}

// A non-administrator's session may queue messages by hand (no system table and
// no panel's data is written); a message the outbox refuses comes back as the
// reply's own text.
TEST_P(SmsCentreTest, NonAdministratorQueuesAndARefusalShowsTheRepliesText)
{
    Exec(QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) values('营业','0012','001',0)"));
    Exec(QStringLiteral("insert into UserList(UserName,GroupLevel) values('张三','0012')"));
    ASSERT_TRUE(ReadRequestRights(frame->DbHolder().Service(), CurrentLogin(), false).Restricted);
    ASSERT_NO_FATAL_FAILURE(CreateOutboxWithOneMessagePerNumber());
    WithCentre([&](CSMSDialog &dialog) {
        EXPECT_EQ(Send(dialog, QStringLiteral("13800000001,13900000002"), QStringLiteral("第一条")),
                  QStringList{QStringLiteral("短信已推送到短信猫发送队列")});
        const QStringList second = Send(dialog, QStringLiteral("13800000001"), QStringLiteral("第二条"));
        ASSERT_EQ(second.size(), 1);
        EXPECT_TRUE(second.first().startsWith(QStringLiteral("短信未能加入发送队列:13800000001"))) << qPrintable(second.first());
        // A refusal without words of its own still says that nothing was queued,
        // rather than an empty box.
        CGetData wordless;
        wordless.Status = 0;
        boxes.clear();
        dialog.OnSocketReturn(CSMSDialog::ReplySend, &wordless);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("短信没有加入发送队列")});
    });
    EXPECT_EQ(ReadOutbox(), (QStringList{QStringLiteral("13800000001: 第一条"), QStringLiteral("13900000002: 第一条")}));
}

VESK_RUNNER_SUITE(SmsCentreTest);

} // namespace
} // namespace vesk::test
