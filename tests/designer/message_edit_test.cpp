// The control message editor on the customer panel's canvas: receivers with the
// panel first, the types each receiver kind is offered, hints and parameter modes,
// the checks of confirmation in their order, and opening stored entries (a receiver
// by its whole name, one that is gone kept as stored). Both engines.
#include "designer_fixture.h"

#include "support/grab_png.h"

#include "designer/editors/message_edit.h"
#include "designer/editors/message_types.h"

#include "runtime/control_command.h"

#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>

namespace vesk::test {
namespace {

QStringList Names(const QList<int> &codes)
{
    QStringList names;
    for (int code : codes)
        names.append(MessageVocabulary::Control().ByCode(code)->Name);
    return names;
}

class MessageEditTest : public CustomerCanvasTest {
protected:
    // The editor opened on the canvas for an entry (a new one by default).
    std::unique_ptr<CMessageEdit> Opened(const QString &receiver = QString(), int type = -1, int condition = -1,
                                         const QString &parameter = QString(), const QString &expression = QString())
    {
        auto dialog = std::make_unique<CMessageEdit>();
        dialog->Canvas = view;
        dialog->Receiver = receiver;
        dialog->MessageType = type;
        dialog->SendCondition = condition;
        dialog->Parameter = parameter;
        dialog->Condition = expression;
        dialog->show();
        return dialog;
    }

};

TEST_P(MessageEditTest, ReceiversStartWithThePanelAndEachKindIsOfferedItsTypesInOrder)
{
    auto dialog = Opened();
    QStringList expected{QStringLiteral("客户面板")};
    for (const KeyValueItem &item : view->Controls)
        expected.append(item.Name);
    EXPECT_EQ(Entries(dialog->Receivers), expected);
    // A new entry: the first placed control, its types, none chosen.
    EXPECT_EQ(dialog->Receivers->currentText(), QStringLiteral("lblName"));
    EXPECT_EQ(Entries(dialog->Types), Names({9, 10, 11, 12, 13, 22}));
    EXPECT_EQ(dialog->Types->currentIndex(), -1);
    EXPECT_EQ(dialog->SendConditions->currentIndex(), -1);
    EXPECT_EQ(Entries(dialog->SendConditions),
              (QStringList{QStringLiteral("无条件发送"), QStringLiteral("结果为真发送"), QStringLiteral("结果为假发送")}));

    const struct {
        const char *receiver;
        QList<int> codes;
    } kinds[] = {
        {"客户面板", {0, 1, 3, 4, 5, 6, 7, 8, 9, 17, 18, 19, 70}},
        {"客户名称", {10, 11, 12, 13, 14, 15, 16, 22, 32, 65}},
        {"客户类别", {10, 11, 12, 13, 14, 15, 16, 9}},
        {"建档日期", {10, 11, 12, 13, 22}},
        {"联系人", {0, 1, 2, 9, 10, 11, 12, 13, 19, 20, 21, 23, 24, 25, 26, 37, 38, 73}},
        {"保存", {10, 11, 12, 13}},
    };
    dialog->Hint->setText(QStringLiteral("旧提示"));
    for (const auto &kind : kinds) {
        Choose(dialog->Receivers, QString::fromUtf8(kind.receiver));
        EXPECT_EQ(Entries(dialog->Types), Names(kind.codes)) << kind.receiver;
        EXPECT_EQ(dialog->Types->currentIndex(), -1) << kind.receiver;
    }
    // A changed receiver leaves the hint as it was.
    EXPECT_EQ(dialog->Hint->text(), QStringLiteral("旧提示"));
    grabToPng(dialog.get(), QStringLiteral("message-edit-%1").arg(onPostgres() ? "pg" : "sqlite"));

    // The button editor's own types are not the control editor's, and 58 is not the
    // button editor's.
    const MessageVocabulary &control = MessageVocabulary::Control();
    const MessageVocabulary &button = MessageVocabulary::Button();
    for (int code : {52, 53, 55, 56, 77, 79, 80}) {
        EXPECT_EQ(control.ByCode(code), nullptr) << code;
        ASSERT_NE(button.ByCode(code), nullptr) << code;
    }
    EXPECT_EQ(button.ByCode(58), nullptr);
    EXPECT_EQ(button.Offered(CONTROL_PANEL), (QList<int>{0, 1, 3, 4, 5, 6, 7, 8, 9, 17, 18, 19, 53, 70, 77, 79, 80}));
    EXPECT_EQ(button.Offered(CONTROL_GROUPBOX), (QList<int>{10, 11, 12, 13, 22}));
    EXPECT_EQ(button.ByCode(20)->Mode, ParamMode::None);
    EXPECT_EQ(control.ByCode(20)->Mode, ParamMode::Required);
    EXPECT_TRUE(control.Offered(CONTROL_TABPAGE).isEmpty());
}

TEST_P(MessageEditTest, ATypesModeSetsTheParameterBoxAndWhatConfirmationAsks)
{
    auto dialog = Opened();
    Choose(dialog->Receivers, QStringLiteral("客户面板"));
    dialog->SendConditions->setCurrentIndex(0);

    // Required: the box is emptied and enabled, an empty parameter refused.
    dialog->ParameterEdit->setPlainText(QStringLiteral("旧参数"));
    Choose(dialog->Types, QStringLiteral("打开窗口"));
    EXPECT_TRUE(dialog->ParameterEdit->toPlainText().isEmpty());
    EXPECT_TRUE(dialog->ParameterEdit->isEnabled());
    EXPECT_TRUE(dialog->Hint->text().startsWith(QStringLiteral("需参数如:16@")));
    dialog->OnOK();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("请输入参数")});
    EXPECT_EQ(dialog->result(), 0);

    // Optional: emptied too, but an empty parameter is accepted; the mark of the
    // type before is gone.
    Choose(dialog->Types, QStringLiteral("增加"));
    EXPECT_EQ(dialog->ParamRequired, 0);
    EXPECT_TRUE(dialog->ParameterEdit->isEnabled());

    // None: emptied and disabled.
    dialog->ParameterEdit->setPlainText(QStringLiteral("x"));
    Choose(dialog->Types, QStringLiteral("保存"));
    EXPECT_TRUE(dialog->ParameterEdit->toPlainText().isEmpty());
    EXPECT_FALSE(dialog->ParameterEdit->isEnabled());
    EXPECT_EQ(dialog->Hint->text(), QStringLiteral("此消息不需要参数"));

    boxes.clear();
    Choose(dialog->Types, QStringLiteral("增加"));
    dialog->OnOK();
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_EQ(dialog->Receiver, QStringLiteral("客户面板"));
    EXPECT_EQ(dialog->MessageType, 0);
    EXPECT_EQ(dialog->SendCondition, 0);
}

TEST_P(MessageEditTest, TheFirstFailingCheckIsShownAndTheDialogStaysOpen)
{
    // Each case starts from a complete entry and spoils some of it; the message is
    // that of the first check in order that fails.
    const struct {
        const char *label;
        std::function<void(CMessageEdit &)> spoil;
        const char *message;
    } cases[] = {
        {"no receiver, nothing else either",
         [](CMessageEdit &d) {
             d.Receivers->setCurrentIndex(-1);
             d.SendConditions->setCurrentIndex(-1);
         },
         "请选择接收者"},
        {"no type, no condition", [](CMessageEdit &d) {
             d.Types->setCurrentIndex(-1);
             d.SendConditions->setCurrentIndex(-1);
         }, "请选择消息类型"},
        {"no send condition", [](CMessageEdit &d) { d.SendConditions->setCurrentIndex(-1); }, "请选择发送条件"},
        {"when true without an expression",
         [](CMessageEdit &d) {
             d.SendConditions->setCurrentIndex(1);
             d.ConditionEdit->clear();
         },
         "请输入JavaScript命令"},
        {"when false without an expression",
         [](CMessageEdit &d) {
             d.SendConditions->setCurrentIndex(2);
             d.ConditionEdit->clear();
         },
         "请输入JavaScript命令"},
        {"always, without an expression", [](CMessageEdit &d) { d.ConditionEdit->clear(); }, nullptr},
    };
    for (const auto &c : cases) {
        boxes.clear();
        auto dialog = Opened(QStringLiteral("备注"), CMD_SET_VALUE, 0, QStringLiteral("?客户名称"),
                             QStringLiteral("1==1"));
        c.spoil(*dialog);
        dialog->OnOK();
        if (!c.message) {
            EXPECT_EQ(boxes.count(), 0) << c.label;
            EXPECT_EQ(dialog->result(), QDialog::Accepted) << c.label;
            continue;
        }
        ASSERT_EQ(boxes.count(), 1) << c.label;
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.message)) << c.label;
        EXPECT_EQ(boxes.last().buttons(), platform::MB_OK);
        EXPECT_TRUE(dialog->isVisible()) << c.label;
        EXPECT_EQ(dialog->result(), 0) << c.label;
    }
}

TEST_P(MessageEditTest, AStoredEntryOpensWithItsValuesAndAnExactReceiverBeforeALongerName)
{
    // A stored entry shows its parameter although its type's hint empties the box.
    auto dialog = Opened(QStringLiteral("备注"), CMD_SET_VALUE, 1, QStringLiteral("?客户名称"),
                         QStringLiteral("'?客户类别'=='批发'"));
    EXPECT_EQ(dialog->Receivers->currentText(), QStringLiteral("备注"));
    EXPECT_EQ(dialog->Types->currentText(), QStringLiteral("给控件值"));
    EXPECT_EQ(dialog->SendConditions->currentIndex(), 1);
    EXPECT_EQ(dialog->ParameterEdit->toPlainText(), QStringLiteral("?客户名称"));
    EXPECT_EQ(dialog->ConditionEdit->toPlainText(), QStringLiteral("'?客户类别'=='批发'"));
    EXPECT_EQ(dialog->ParamRequired, 1);

    // A code this editor has no name for, or that the receiver is not offered,
    // opens with no type; a receiver that is gone opens with none at all.
    EXPECT_EQ(Opened(QStringLiteral("客户面板"), CMD_EXPORT_WORD, 0)->Types->currentIndex(), -1);
    EXPECT_EQ(Opened(QStringLiteral("备注"), CMD_SAVE, 0)->Types->currentIndex(), -1);
    auto gone = Opened(QStringLiteral("已删除的控件"), CMD_SHOW, 0);
    EXPECT_EQ(gone->Receivers->currentIndex(), -1);
    EXPECT_EQ(gone->Types->count(), 0);

    const auto place = [this](int kind, const QString &name, int y) {
        CDlgFile record;
        record.ControlKind = kind;
        record.Left = 20;
        record.Top = y;
        record.Width = 80;
        record.Height = 20;
        record.Name = name;
        return view->AddNewControl(view->Panel, record);
    };
    // A receiver that is gone is not taken for one whose name begins with it:
    // "确定" without a change keeps the entry as stored.
    ASSERT_NE(place(CONTROL_EDIT, QStringLiteral("Edit10"), 380), nullptr);
    for (const char *stored : {"Edit1", "edit", "已删除的控件"}) {
        SCOPED_TRACE(stored);
        auto kept = Opened(QString::fromUtf8(stored), CMD_SHOW, 0);
        EXPECT_EQ(kept->Receivers->currentIndex(), -1);
        EXPECT_EQ(kept->Receivers->placeholderText(), QString::fromUtf8(stored));
        boxes.clear();
        kept->OnOK();
        EXPECT_EQ(boxes.count(), 0);
        EXPECT_EQ(kept->result(), QDialog::Accepted);
        EXPECT_EQ(kept->Receiver, QString::fromUtf8(stored));
        EXPECT_EQ(kept->MessageType, CMD_SHOW);
        EXPECT_EQ(kept->SendCondition, 0);
    }
    // Edit10 placed before Edit1: the stored Edit1 is Edit1.
    ASSERT_NE(place(CONTROL_STATIC, QStringLiteral("Edit1"), 400), nullptr);
    auto exact = Opened(QStringLiteral("Edit1"), CMD_SET_VALUE, 0, QStringLiteral("1"));
    EXPECT_EQ(exact->Receivers->currentText(), QStringLiteral("Edit1"));
    EXPECT_EQ(exact->Types->currentText(), QStringLiteral("给控件值"));
    // Another receiver chosen offers its types and needs one of them.
    ChooseEntry(exact->Receivers, QStringLiteral("Edit10"));
    exact->OnOK();
    EXPECT_EQ(exact->Receiver, QStringLiteral("Edit10"));
    EXPECT_EQ(exact->MessageType, -1);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("请选择消息类型"));
}

} // namespace

VESK_DATABASE_TEST_SUITE(MessageEditTest);

} // namespace vesk::test
