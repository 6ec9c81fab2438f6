// The short-message centre as a network client: the request goes to the real
// application server on 127.0.0.1, which queues the messages for a logged-in
// non-administrator, and the reply comes back to the dialog from the request
// thread. An expired login is told as such. Both engines.
#include "../server/server_fixture.h"
#include "../data/sms_fixture.h"

#include "automation/sms_dialog.h"
#include "data/sms_outbox.h"
#include "support/event_wait.h"
#include "support/reply_hold.h"

#include "core/login_state.h"
#include "core/md5_digest.h"
#include "core/request_workers.h"

#include <QFile>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

namespace vesk::test {
namespace {

class SmsCentreServerTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec(QStringLiteral("insert into UserOption(GroupName,GroupLevel,ParentLevel,MayDesign) values('职员组','01','0',0)"
                            "\r\ngo\r\ninsert into UserList(UserName,GroupLevel,TheOption) values('clerk','01','%1')")
                 .arg(Md5HexOfString(QStringLiteral("secret"))));
        startServer();
    }

    // Types the numbers and the text, presses "开始发送" and waits for a box.
    QStringList Send(CSMSDialog &dialog, const QString &numbers, const QString &text)
    {
        boxes.clear();
        dialog.NumbersEdit->setPlainText(numbers);
        dialog.TextEdit->setPlainText(text);
        dialog.SendButton->click();
        EXPECT_TRUE(waitUntil([this] { return boxes.count() > 0; }));
        runEventsFor(50);
        return boxes.texts();
    }
};

TEST_P(SmsCentreServerTest, ANonAdministratorQueuesThroughTheServerAndAnExpiredLoginIsTold)
{
    SmsServerScope smsServer;
    ASSERT_NO_FATAL_FAILURE(logInAs(QStringLiteral("clerk"), Md5HexOfString(QStringLiteral("secret"))));
    CSMSDialog dialog;
    dialog.show();
    const QString text = QStringLiteral("货已发出");
    EXPECT_EQ(Send(dialog, QStringLiteral("13800000001,13900000002,15000000003"), text),
              QStringList{QStringLiteral("短信已推送到短信猫发送队列")});
    EXPECT_EQ(ReadOutbox(), (QStringList{QStringLiteral("13800000001: ") + text, QStringLiteral("13900000002: ") + text,
                                         QStringLiteral("15000000003: ") + text}));

    LoginState expired = CurrentLogin();
    expired.Token += 1000;
    SetLoginState(expired);
    EXPECT_TRUE(Send(dialog, QStringLiteral("13800000001"), text).contains(QStringLiteral("登陆身份过期,请重新登陆!")));
    EXPECT_EQ(ReadOutbox().size(), 3);
    SetLoginState(LoginState());
}

// "开始发送" pressed again, by click or by Enter, while the first request is on its
// way queues nothing more: the numbers get the message once. Once the reply is in,
// the button sends again.
TEST_P(SmsCentreServerTest, ASecondPressBeforeTheReplyQueuesNothingMore)
{
    SmsServerScope smsServer;
    ASSERT_NO_FATAL_FAILURE(logInAs(QStringLiteral("clerk"), Md5HexOfString(QStringLiteral("secret"))));
    CSMSDialog dialog;
    dialog.show();
    const QString text = QStringLiteral("货已发出");
    dialog.NumbersEdit->setPlainText(QStringLiteral("13800000001,13900000002"));
    dialog.TextEdit->setPlainText(text);
    boxes.clear();
    {
        ReplyHold hold;
        bool pressed = false;
        hold.Arm(ReplyHold::kRequestSent, [&] {
            pressed = true;
            QTest::mouseClick(dialog.SendButton, Qt::LeftButton);
            QTest::keyClick(dialog.SendButton, Qt::Key_Return);
            dialog.OnSend();
            EXPECT_FALSE(dialog.SendButton->isEnabled());
            hold.Release();
        });
        dialog.SendButton->click();
        EXPECT_TRUE(waitUntil([&] { return pressed && boxes.count() > 0; }));
        // Anything a second request would have queued has come back by now too.
        ASSERT_TRUE(waitUntil([&dialog] { return dialog.SendButton->isEnabled(); }));
        ASSERT_TRUE(waitUntil([] { return RequestWorkerCount() == 0; }));
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("短信已推送到短信猫发送队列")});
    EXPECT_EQ(ReadOutbox(), (QStringList{QStringLiteral("13800000001: ") + text, QStringLiteral("13900000002: ") + text}));

    EXPECT_EQ(Send(dialog, QStringLiteral("13800000001"), text), QStringList{QStringLiteral("短信已推送到短信猫发送队列")});
    EXPECT_EQ(ReadOutbox().size(), 3);
    SetLoginState(LoginState());
}

// On a program folder without the SMS server program nothing is queued, and the
// user reads why under a caption, on the own database and through the server.
TEST_P(SmsCentreServerTest, WithoutTheServerProgramTheUserIsToldWhyNothingIsQueued)
{
    ASSERT_FALSE(QFile::exists(SmsServerPath()));
    for (const bool network : {false, true}) {
        SCOPED_TRACE(network ? "network" : "local");
        if (network) {
            useNetwork();
            ASSERT_NO_FATAL_FAILURE(logInAs(QStringLiteral("clerk"), Md5HexOfString(QStringLiteral("secret"))));
        } else {
            useLocal();
        }
        CSMSDialog dialog;
        dialog.show();
        EXPECT_EQ(Send(dialog, QStringLiteral("13800000001"), QStringLiteral("货已发出")),
                  QStringList{QStringLiteral("短信服务程序Assist\\SMS\\Sms_Server.exe不存在,短信没有加入发送队列")});
        EXPECT_FALSE(boxes.last().caption.isEmpty());
        EXPECT_FALSE(QFile::exists(SmsOutboxPath()));
    }
    SetLoginState(LoginState());
}

// A list of which the outbox takes some numbers and refuses others: the
// dialog says how many went in and keeps only the numbers that did not, so
// that "开始发送" pressed again sends no number a second time.
TEST_P(SmsCentreServerTest, APartlyQueuedListKeepsOnlyTheNumbersNotQueued)
{
    SmsServerScope smsServer;
    ASSERT_NO_FATAL_FAILURE(CreateOutboxWithOneMessagePerNumber());
    ASSERT_NO_FATAL_FAILURE(logInAs(QStringLiteral("clerk"), Md5HexOfString(QStringLiteral("secret"))));
    CSMSDialog dialog;
    dialog.show();
    const QString text = QStringLiteral("货已发出");
    ASSERT_EQ(Send(dialog, QStringLiteral("13800000001"), text), QStringList{QStringLiteral("短信已推送到短信猫发送队列")});
    const QStringList told = Send(dialog, QStringLiteral("13900000002,13800000001,15000000003"), text);
    ASSERT_EQ(told.size(), 1);
    EXPECT_TRUE(told.first().startsWith(QStringLiteral("短信未能加入发送队列:13800000001"))) << qPrintable(told.first());
    EXPECT_TRUE(told.first().contains(QStringLiteral("其余2条短信已加入发送队列"))) << qPrintable(told.first());
    EXPECT_EQ(dialog.NumbersEdit->toPlainText(), QStringLiteral("13800000001"));
    boxes.clear();
    dialog.SendButton->click();
    EXPECT_TRUE(waitUntil([this] { return boxes.count() > 0; }));
    EXPECT_EQ(ReadOutbox(), (QStringList{QStringLiteral("13800000001: ") + text, QStringLiteral("13900000002: ") + text,
                                         QStringLiteral("15000000003: ") + text}));
    SetLoginState(LoginState());
}

// "开始发送" refused by the server (no SMS server program) and the centre closed
// (Esc) before the reply, the centre being gone once closed as the program's is.
// Before, it closed and the refusal went unsaid. Now it takes no input while the
// request travels, and the refusal is said.
TEST_P(SmsCentreServerTest, ARefusalIsSaidThoughTheCentreWasClosedMeanwhile)
{
    ASSERT_NO_FATAL_FAILURE(logInAs(QStringLiteral("clerk"), Md5HexOfString(QStringLiteral("secret"))));
    const QPointer<CSMSDialog> dialog(new CSMSDialog);
    QObject::connect(dialog.data(), &QDialog::finished, dialog.data(), &QObject::deleteLater);
    dialog->show();
    dialog->NumbersEdit->setPlainText(QStringLiteral("13800000001"));
    dialog->TextEdit->setPlainText(QStringLiteral("货已发出"));
    boxes.clear();
    ReplyHold hold;
    bool pressed = false;
    hold.Arm(ReplyHold::kRequestSent, [&] {
        pressed = true;
        if (dialog)
            QTest::keyClick(dialog, Qt::Key_Escape);
        hold.Release();
    });
    dialog->SendButton->click();
    ASSERT_TRUE(waitUntil([&] { return pressed; }));
    ASSERT_TRUE(waitUntil([] { return RequestWorkerCount() == 0; }));
    ASSERT_TRUE(waitUntil([&] { return boxes.count() > 0 || !dialog; }));
    runEventsFor(50);
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("短信服务程序Assist\\SMS\\Sms_Server.exe不存在,短信没有加入发送队列")});
    EXPECT_TRUE(dialog && dialog->isVisible());
    delete dialog.data();
    SetLoginState(LoginState());
}

VESK_SERVER_TEST_SUITE(SmsCentreServerTest);

} // namespace
} // namespace vesk::test
