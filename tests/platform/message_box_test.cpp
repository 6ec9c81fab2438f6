/*
 * Tests messageBox in two modes. While a MessageBoxRecorder exists, boxes are recorded and
 * answered by the default button, a fixed answer, a queue of answers or a decision function.
 * Without one, a real QMessageBox appears, and here a timer-driven BoxPresser presses it. The
 * cases cover default-button flags, boxes from worker threads, nested recorders, Chinese button
 * labels, and the caption falling back to the program title.
 */
#include "platform/message_box.h"
#include "platform/message_box_recorder.h"
#include "support/event_wait.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <future>

using namespace platform;
using vesk::test::waitUntil;

namespace {

TEST(MessageBoxTest, RecorderKeepsEachBoxAndAnswersIt)
{
    MessageBoxRecorder boxes;
    QWidget parent;
    // No answer is set yet, so the recorder returns the box's default button, which is IDYES for
    // MB_YESNO.
    EXPECT_EQ(messageBox(&parent, QStringLiteral("真的要退出系统吗"), QStringLiteral("询问"),
                         MB_YESNO | MB_ICONQUESTION),
              IDYES) << "unanswered boxes take their default button";
    // From here on, this recorder answers every box with IDNO.
    boxes.answerWith(IDNO);
    EXPECT_EQ(messageBox(nullptr, QStringLiteral("是否备份数据库?"), QStringLiteral("询问"), MB_YESNO), IDNO);

    ASSERT_EQ(boxes.count(), 2);
    const RecordedMessageBox first = boxes.boxes().at(0);
    EXPECT_EQ(first.parent, &parent);
    EXPECT_EQ(first.text, QStringLiteral("真的要退出系统吗"));
    EXPECT_EQ(first.caption, QStringLiteral("询问"));
    EXPECT_EQ(first.buttons(), MB_YESNO);
    EXPECT_EQ(first.icon(), MB_ICONQUESTION);
    EXPECT_EQ(first.answer, IDYES);
    EXPECT_EQ(boxes.last().answer, IDNO);
    EXPECT_TRUE(boxes.contains(QStringLiteral("备份")));
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("真的要退出系统吗"), QStringLiteral("是否备份数据库?")}));
}

TEST(MessageBoxTest, AnswersInTurnThenByDecisionAndOnlyWithButtonsTheBoxHas)
{
    MessageBoxRecorder boxes;
    boxes.answerWith([](const MessageBoxRequest &box) { return box.caption == QStringLiteral("警告") ? IDCANCEL : IDYES; });
    // Queued answers are used first, in order: "a" gets IDNO and "b" gets IDCANCEL. Once both are
    // spent, the decision function answers, giving IDCANCEL to "c" (caption 警告) and IDYES to "d".
    boxes.answerInTurn({IDNO, IDCANCEL});
    EXPECT_EQ(messageBox(nullptr, QStringLiteral("a"), QStringLiteral("询问"), MB_YESNOCANCEL), IDNO);
    EXPECT_EQ(messageBox(nullptr, QStringLiteral("b"), QStringLiteral("询问"), MB_YESNOCANCEL), IDCANCEL);
    EXPECT_EQ(messageBox(nullptr, QStringLiteral("c"), QStringLiteral("警告"), MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(messageBox(nullptr, QStringLiteral("d"), QStringLiteral("询问"), MB_YESNO), IDYES);
    // An OK box has no Yes: the user could only have pressed OK.
    EXPECT_EQ(messageBox(nullptr, QStringLiteral("e"), QStringLiteral("提示"), MB_OK), IDOK);
    EXPECT_EQ(boxes.count(), 5);
    boxes.clear();
    EXPECT_EQ(boxes.count(), 0);
    // After clear, last() on an empty recorder gives a record whose answer is 0 rather than
    // failing.
    EXPECT_EQ(boxes.last().answer, 0);
}

TEST(MessageBoxTest, DefaultButtonsFollowTheFlags)
{
    const struct {
        UINT type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_YESNO | MB_DEFBUTTON3, IDYES}, // no third button: the first
    };
    MessageBoxRecorder boxes;
    for (const auto &c : cases) {
        // Each flag set is checked twice, through messageBoxDefaultAnswer directly and through a
        // recorded box, so both paths must agree on the default.
        EXPECT_EQ(messageBoxDefaultAnswer(c.type), c.answer) << std::hex << c.type;
        EXPECT_EQ(messageBox(nullptr, QStringLiteral("x"), QStringLiteral("y"), c.type), c.answer) << std::hex << c.type;
    }
}

TEST(MessageBoxTest, BoxesFromWorkersAreRecordedAndRecordersNest)
{
    MessageBoxRecorder outer;
    {
        // While the inner recorder lives it takes the boxes, including one raised on another
        // thread. The outer recorder sees only the box raised after inner is destroyed.
        MessageBoxRecorder inner;
        inner.answerWith(IDCANCEL);
        auto answer = std::async(std::launch::async, [] {
            return messageBox(nullptr, QStringLiteral("连接服务器失败"), QStringLiteral("警告"), MB_OKCANCEL);
        });
        // The wait is bounded, so a box that blocks the worker fails the test instead of hanging
        // it.
        ASSERT_EQ(answer.wait_for(std::chrono::milliseconds(vesk::test::kPatienceMs)), std::future_status::ready);
        EXPECT_EQ(answer.get(), IDCANCEL);
        EXPECT_EQ(inner.count(), 1);
    }
    messageBox(nullptr, QStringLiteral("after"), QStringLiteral("提示"));
    ASSERT_EQ(outer.count(), 1);
    EXPECT_EQ(outer.last().text, QStringLiteral("after"));
}

// Presses the button with this text on the next modal box, and keeps what it saw.
struct BoxPresser {
    QString press;
    QStringList buttonTexts;
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    // Width of the box when it was found, compared against the caption's width in the last test.
    int width = 0;
    QTimer timer;

    explicit BoxPresser(const QString &buttonText)
        : press(buttonText)
    {
        // messageBox runs the box's own event loop on this thread, so a polling timer, firing
        // inside that loop, is how the presser reaches the box. Five milliseconds keeps the wait
        // short.
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The timer stops before any click, so this presser handles one box only. A later box
            // needs a new presser.
            timer.stop();
            text = box->text();
            caption = box->windowTitle();
            icon = box->icon();
            width = box->width();
            // Every button's text is collected, even after the matching one is clicked, so the
            // test can check the whole set of labels.
            for (QAbstractButton *button : box->buttons()) {
                buttonTexts.append(button->text());
                if (button->text() == press)
                    button->click();
            }
        });
        timer.start();
    }
};

TEST(MessageBoxTest, RealBoxShowsChineseButtonsAndReturnsThePressedOne)
{
    BoxPresser presser(QStringLiteral("否"));
    // The presser clicks 否, so the call must return IDNO rather than the default IDYES.
    EXPECT_EQ(messageBox(nullptr, QStringLiteral("是否保存?"), QStringLiteral("询问"), MB_YESNOCANCEL | MB_ICONQUESTION),
              IDNO);
    EXPECT_EQ(presser.text, QStringLiteral("是否保存?"));
    EXPECT_EQ(presser.caption, QStringLiteral("询问"));
    EXPECT_EQ(presser.icon, QMessageBox::Question);
    EXPECT_EQ(presser.buttonTexts.size(), 3);
    for (const QString &label : {QStringLiteral("是"), QStringLiteral("否"), QStringLiteral("取消")})
        EXPECT_TRUE(presser.buttonTexts.contains(label)) << qPrintable(label);
}

TEST(MessageBoxTest, RealBoxFromAWorkerRunsOnTheUserInterfaceThread)
{
    BoxPresser presser(QStringLiteral("取消"));
    auto answer = std::async(std::launch::async, [] {
        return messageBox(nullptr, QStringLiteral("连接服务器失败"), QStringLiteral("警告"), MB_OKCANCEL | MB_ICONWARNING);
    });
    // The future is polled with a zero timeout instead of blocked on, so this thread stays free to
    // run the presser's timer while the worker waits for its answer.
    ASSERT_TRUE(waitUntil([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(answer.get(), IDCANCEL);
    EXPECT_EQ(presser.icon, QMessageBox::Warning);
    EXPECT_TRUE(presser.buttonTexts.contains(QStringLiteral("确定")));
}

// A box without a caption of its own shows the program's title, never the
// executable's name; a short text under a long caption still shows the caption
// whole, the box being wide enough for it.
TEST(MessageBoxTest, ABoxShowsTheProgramsTitleAndIsWideEnoughForItsCaption)
{
    // Clears the program title so the first recorded box shows the built-in fallback caption 提示.
    setProgramTitle(QString());
    {
        MessageBoxRecorder boxes;
        messageBox(nullptr, QStringLiteral("删除成功"), QString());
        EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
        setProgramTitle(QStringLiteral("新管理系统"));
        messageBox(nullptr, QStringLiteral("删除成功"), QString());
        EXPECT_EQ(boxes.last().caption, QStringLiteral("新管理系统"));
    }
    const QString caption = QStringLiteral("客户资料管理系统之数据窗口设计提示");
    BoxPresser presser(QStringLiteral("确定"));
    messageBox(nullptr, QStringLiteral("好"), caption);
    EXPECT_EQ(presser.caption, caption);
    QFont bold = QApplication::font("QMessageBox");
    bold.setBold(true);
    // The box must be at least as wide as the caption in the bold message-box font, plus 100
    // pixels.
    EXPECT_GE(presser.width, QFontMetrics(bold).horizontalAdvance(caption) + 100);
    // A second presser is needed because the first stopped its timer after pressing.
    BoxPresser untitled(QStringLiteral("确定"));
    messageBox(nullptr, QStringLiteral("好"), QString());
    EXPECT_EQ(untitled.caption, QStringLiteral("新管理系统"));
    EXPECT_NE(untitled.caption, QCoreApplication::applicationName());
    // Resets the title so later tests start with no program title.
    setProgramTitle(QString());
}

} // namespace
