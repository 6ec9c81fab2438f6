// The edit field: the value it shows, what typing and pasting may put in, the text
// commands, the required check and the verification rule, Enter and Tab, input
// assist and the identity-card reader, each through the commands a panel sends.
#include "control_test_support.h"
#include "fake_id_card_reader.h"

#include "controls/edit_ch.h"
#include "controls/id_card_reader.h"
#include "controls/input_assist_lookup.h"

#include "core/result_rows.h"
#include "platform/message_box_recorder.h"
#include "platform/program_folder.h"
#include "support/event_wait.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QTest>
#include <QtEndian>

namespace vesk::test {
namespace {

// An edit as the designer places it: no tab index, empty allowed.
std::unique_ptr<CDlgFile> EditDesign(const QString &name, const QString &defaultText = QString())
{
    auto record = ControlDesign(3, {10, 10, 160, 22}, name, defaultText);
    SlotI(*record, 4) = -1;
    SlotE(*record, 1) = 1;
    return record;
}

class EditFieldTest : public ::testing::Test {
protected:
    CEditCh *Make(const CDlgFile &record) { return CreateFromDesign<CEditCh>(record, &parent); }

    RecordingParent parent;
    MessageQueueRecorder messages;
    platform::MessageBoxRecorder boxes;
};

TEST_F(EditFieldTest, ANumbersOnlyFieldShowsDecimalNumbersWithTheSystemsDecimals)
{
    PrecisionScope precision(2);
    const struct {
        int numbersOnly;
        const char *value, *shown;
    } cases[] = {
        {1, "3.14159", "3.14"}, {1, "-2.5", "-2.50"}, {1, ".5", "0.50"},
        {1, "42", "42"},           // no decimal point: as it is
        {1, "1.2.3", "1.2.3"},     // two points
        {1, "-1-2.5", "-1-2.5"},   // two signs
        {1, "abc", "abc"},         // not a number at all
        {1, "", "无"},             // the default text
        {0, "3.14159", "3.14159"}, // a plain field formats nothing
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.value);
        auto record = EditDesign(QStringLiteral("金额"), QStringLiteral("无"));
        SlotI(*record, 5) = c.numbersOnly;
        SlotS(*record, 4) = QStringLiteral("<Contents/>");
        CEditCh *edit = Make(*record);
        messages.runs.clear();
        EXPECT_EQ(Command(edit, CMD_SET_VALUE, QString::fromUtf8(c.value)), 1);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown));
        QString value;
        EXPECT_EQ(Command(edit, CMD_GET_VALUE, QString(), &value), 1);
        EXPECT_EQ(value, QString::fromUtf8(c.shown));
        // The messages run after every set, also when the text stays the same.
        Command(edit, CMD_SET_VALUE, QString::fromUtf8(c.value));
        EXPECT_EQ(messages.RunsOf(QStringLiteral("金额")), 2);
        delete edit;
    }
}

TEST_F(EditFieldTest, TypedAndPastedTextKeepsOnlyNumbersInANumbersOnlyField)
{
    auto numbers = EditDesign(QStringLiteral("数量"));
    SlotI(*numbers, 5) = 1;
    CEditCh *edit = Make(*numbers);
    CEditCh *plain = Make(*EditDesign(QStringLiteral("备注")));
    parent.show();

    QTest::keyClicks(edit, QStringLiteral("1a2.b5-x "));
    EXPECT_EQ(edit->text(), QStringLiteral("12.5-"));
    EXPECT_TRUE(edit->IsModified());
    // A refused character does not even replace the selection.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("abc"));
    EXPECT_EQ(edit->text(), QStringLiteral("12.5-"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    EXPECT_TRUE(edit->text().isEmpty());

    QApplication::clipboard()->setText(QStringLiteral("x8字9"));
    Command(edit, CMD_SET_VALUE, QStringLiteral("7"));
    EXPECT_FALSE(edit->IsModified());
    edit->setCursorPosition(1);
    QTest::keySequence(edit, QKeySequence::Paste); // the key
    EXPECT_EQ(edit->text(), QStringLiteral("789"));
    edit->setCursorPosition(0);
    edit->paste(); // the context menu's command
    EXPECT_EQ(edit->text(), QStringLiteral("89789"));

    // What the program set stays as it is; only what is put in is filtered.
    Command(edit, CMD_SET_VALUE, QStringLiteral("abc"));
    edit->end(false);
    QTest::keyClicks(edit, QStringLiteral("1z"));
    EXPECT_EQ(edit->text(), QStringLiteral("abc1"));

    // A plain field takes anything.
    plain->setFocus();
    plain->paste();
    QTest::keyClicks(plain, QStringLiteral("a"));
    EXPECT_EQ(plain->text(), QStringLiteral("x8字9a"));
}

TEST_F(EditFieldTest, AppendUpdateAndBackspace)
{
    CEditCh *edit = Make(*EditDesign(QStringLiteral("编号"), QStringLiteral("空")));
    EXPECT_EQ(edit->text(), QStringLiteral("空")); // the default text at creation
    EXPECT_EQ(Command(edit, CMD_UPDATE_TEXT, QStringLiteral("A")), 1);
    EXPECT_EQ(Command(edit, CMD_APPEND_TEXT, QStringLiteral("BC")), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("ABC"));
    // A character of two code units goes whole.
    Command(edit, CMD_SET_VALUE, QStringLiteral("A😀"));
    EXPECT_EQ(Command(edit, CMD_BACKSPACE), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("A"));
    Command(edit, CMD_SET_VALUE, QStringLiteral("7"));
    EXPECT_EQ(Command(edit, CMD_BACKSPACE), 1);
    EXPECT_EQ(edit->text(), QStringLiteral("空")); // emptied, so the default text

    CEditCh *bare = Make(*EditDesign(QStringLiteral("无默认")));
    EXPECT_EQ(Command(bare, CMD_BACKSPACE), 0);
    EXPECT_TRUE(bare->text().isEmpty());
}

TEST_F(EditFieldTest, ARequiredFieldThatIsEmptyIsRefusedBeforeItsRuleRuns)
{
    auto record = EditDesign(QStringLiteral("金额"));
    SlotE(*record, 1) = 0;                      // AllowNull
    SlotS(*record, 2) = QStringLiteral("规则不成立"); // TipContents
    SlotS(*record, 3) = QStringLiteral("1");      // a rule that fails on condition 0
    CEditCh *edit = Make(*record);

    QString answer;
    EXPECT_EQ(Command(edit, CMD_VALIDATE, QString(), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("0"));
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("金额不能为空"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));

    // With a value the rule decides.
    Command(edit, CMD_SET_VALUE, QStringLiteral("5"));
    EXPECT_EQ(Command(edit, CMD_VALIDATE, QString(), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("0"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("规则不成立"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("提示"));
}

TEST_F(EditFieldTest, AJScriptRulePassesByItsCondition)
{
    const struct {
        const char *rule;
        int condition, afterTip;
        const char *answer;
        bool tip;
    } cases[] = {
        {"", 0, 0, "1", false},        // no rule
        {"1-1", 0, 0, "1", false},     // "0" on condition 0
        {"1+1", 0, 0, "0", true},
        {"2>1", 1, 0, "1", false},     // "-1" is not "0"
        {"2<1", 1, 0, "0", true},      // false is "0"
        {"2<1", 1, 1, "1", true},      // after the tip the value passes
        {"2<1", 2, 0, "1", false},     // conditions 2 and 3 are for SQL rules
        {"2<1", 3, 0, "1", false},
        {"this is no script", 0, 0, "0", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        auto record = EditDesign(QStringLiteral("规则"));
        SlotS(*record, 2) = QStringLiteral("提示文字");
        SlotS(*record, 3) = QString::fromUtf8(c.rule);
        SlotI(*record, 8) = c.condition;
        SlotI(*record, 9) = c.afterTip;
        CEditCh *edit = Make(*record);
        boxes.clear();
        QString answer;
        EXPECT_EQ(Command(edit, CMD_VALIDATE, QString(), &answer), 1);
        EXPECT_EQ(answer, QString::fromUtf8(c.answer));
        EXPECT_EQ(boxes.count(), c.tip ? 1 : 0);
        if (c.tip) {
            EXPECT_EQ(boxes.last().text, QStringLiteral("提示文字"));
        }
        delete edit;
    }
}

TEST_F(EditFieldTest, EnterOrTabNamesTheNextControlOrLeavesTheKey)
{
    auto last = EditDesign(QStringLiteral("末项"));
    SlotS(*last, 4) = QStringLiteral("<Contents/>");
    CEditCh *alone = Make(*last);
    QString answer;
    EXPECT_EQ(Command(alone, CMD_ENTER_OR_TAB, QString(), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("0")); // the key keeps its default handling
    EXPECT_TRUE(parent.commands.isEmpty());
    EXPECT_EQ(messages.RunsOf(QStringLiteral("末项")), 0);
    // A typed change runs its messages then.
    alone->setFocus();
    parent.show();
    QTest::keyClicks(alone, QStringLiteral("x"));
    Command(alone, CMD_ENTER_OR_TAB, QString(), &answer);
    EXPECT_EQ(messages.RunsOf(QStringLiteral("末项")), 1);
    EXPECT_FALSE(alone->IsModified());

    auto middle = EditDesign(QStringLiteral("中项"));
    SlotI(*middle, 4) = 4;
    CEditCh *edit = Make(*middle);
    EXPECT_EQ(Command(edit, CMD_ENTER_OR_TAB, QString(), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("1"));
    ASSERT_EQ(parent.commands.size(), 1);
    EXPECT_FALSE(parent.commands[0].sendToWnd);
    EXPECT_EQ(parent.commands[0].code, CMD_ENTER_OR_TAB);
    EXPECT_EQ(parent.commands[0].value, QStringLiteral("4"));
}

// The panel's lookup window as an edit sees it, noting what it was given.
class FakeLookup : public QObject, public InputAssistLookup {
public:
    void SetTargetControl(QWidget *control) override { target = control; }
    void ShowAssist(const AssistRequest &request) override { shown.append(request); }
    QWidget *target = nullptr;
    QList<AssistRequest> shown;
};

TEST_F(EditFieldTest, InputAssistShowsThePanelsLookupWithTheFieldsDefinition)
{
    FakeLookup lookup;
    parent.answer = [&](int code, ControlCommandRecord &record) -> LRESULT {
        if (code != CMD_INPUT_ASSIST)
            return 0;
        record.param = &lookup;
        return 1;
    };
    auto record = EditDesign(QStringLiteral("客户"));
    SlotS(*record, 5) = QStringLiteral("select 名称,电话 from 客户 where 名称 like '%'+?客户+'%'");
    SlotS(*record, 6) = QStringLiteral("名称,电话");
    SlotS(*record, 7) = QStringLiteral("客户=名称;电话=电话");
    SlotS(*record, 8) = QStringLiteral("<Contents/>");
    SlotI(*record, 4) = 2;
    CEditCh *edit = Make(*record);
    parent.show();
    edit->setFocus();
    QApplication::clipboard()->setText(QStringLiteral("王"));
    edit->paste();

    // Typing and Enter opens the lookup with what was typed.
    QString answer;
    EXPECT_EQ(Command(edit, CMD_ENTER_OR_TAB, QString(), &answer), 1);
    EXPECT_EQ(answer, QStringLiteral("1"));
    ASSERT_EQ(lookup.shown.size(), 1);
    EXPECT_EQ(lookup.target, edit);
    const AssistRequest &shown = lookup.shown[0];
    EXPECT_EQ(shown.OwnerName, QStringLiteral("客户"));
    EXPECT_EQ(shown.Query, SlotS(*record, 5));
    EXPECT_EQ(shown.ShowFields, QStringLiteral("名称,电话"));
    EXPECT_EQ(shown.Mapping, QStringLiteral("客户=名称;电话=电话"));
    EXPECT_EQ(shown.ColumnFormats, QStringLiteral("<Contents/>"));
    EXPECT_EQ(shown.FilterText, QStringLiteral("王"));
    EXPECT_EQ(shown.Mode, 0);
    EXPECT_EQ(shown.ScreenRect, QRect(edit->mapToGlobal(QPoint(0, 0)), edit->size()));

    // Without a query, or in a mode without assist, the panel is not asked.
    for (const auto &[mode, query] : {std::pair{-1, "select 1"}, {3, "select 1"}, {0, ""}}) {
        auto other = EditDesign(QStringLiteral("另一"));
        SlotE(*other, 0) = mode;
        SlotS(*other, 5) = QString::fromUtf8(query);
        CEditCh *field = Make(*other);
        parent.commands.clear();
        EXPECT_EQ(Command(field, CMD_INPUT_ASSIST), 1);
        EXPECT_TRUE(parent.commands.isEmpty()) << mode;
    }
}

TEST_F(EditFieldTest, ModesCodesAndFocus)
{
    const struct {
        int mode;
        bool readOnly, enabled;
        QLineEdit::EchoMode echo;
    } modes[] = {
        {0, false, true, QLineEdit::Normal},
        {1, false, false, QLineEdit::Normal},
        {2, true, true, QLineEdit::Normal},
        {3, false, true, QLineEdit::Password},
    };
    for (const auto &m : modes) {
        auto record = EditDesign(QStringLiteral("模式"), QStringLiteral("默认"));
        SlotI(*record, 6) = m.mode;
        CEditCh *edit = Make(*record);
        EXPECT_EQ(edit->isReadOnly(), m.readOnly) << m.mode;
        EXPECT_EQ(edit->isEnabled(), m.enabled) << m.mode;
        EXPECT_EQ(edit->echoMode(), m.echo) << m.mode;
        EXPECT_EQ(edit->text(), QStringLiteral("默认"));
        EXPECT_EQ(edit->font().family(), CLogFont().ToQFont().family()); // its own font, not the design's
    }

    auto record = EditDesign(QStringLiteral("代码"));
    SlotS(*record, 4) = QStringLiteral("<Contents/>");
    CEditCh *edit = Make(*record);
    CEditCh *other = Make(*EditDesign(QStringLiteral("别处")));
    parent.show();
    Command(edit, CMD_SET_VALUE, QStringLiteral("原样"));
    // Show, hide, enable and disable answer 1 also when nothing changes.
    for (int code : {CMD_HIDE, CMD_HIDE, CMD_SHOW, CMD_SHOW, CMD_DISABLE, CMD_DISABLE, CMD_ENABLE, CMD_ENABLE})
        EXPECT_EQ(Command(edit, code), 1) << code;
    EXPECT_TRUE(edit->isVisible());
    EXPECT_TRUE(edit->isEnabled());
    // Codes the field does not answer.
    for (int code : {int(CMD_ADD), int(CMD_RELOAD), int(CMD_UNCHECK), int(CMD_CHECK_WHEN_MATCHES), 99})
        EXPECT_EQ(Command(edit, code, QStringLiteral("变")), 0) << code;
    EXPECT_EQ(edit->text(), QStringLiteral("原样"));

    // Focus: taken by code 65; the messages of a typed change run when it leaves.
    messages.runs.clear();
    parent.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&parent, vesk::test::kPatienceMs));
    EXPECT_EQ(Command(edit, CMD_TAKE_FOCUS), 1);
    ASSERT_TRUE(edit->hasFocus());
    other->setFocus();
    EXPECT_EQ(messages.RunsOf(QStringLiteral("代码")), 0); // nothing typed
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("z"));
    other->setFocus();
    EXPECT_EQ(messages.RunsOf(QStringLiteral("代码")), 1);
    EXPECT_FALSE(edit->IsModified());
}

class IdCardReaderTest : public EditFieldTest {
protected:
    void SetUp() override { previous_ = SetIdCardReaderFactory({}); }
    void TearDown() override { SetIdCardReaderFactory(previous_); }

    void UseReader(FakeIdCardReader::Step failAt)
    {
        SetIdCardReaderFactory([this, failAt] { return std::make_unique<FakeIdCardReader>(failAt, log); });
    }

    CEditCh *CardField(const QString &map = QStringLiteral(
                           "姓名=姓名;性别=性别;照片=照片;无等号;生日=出生年月;号码=身份证号码;"
                           "别的=未知;止=有效终止时间;地址=地址;起=有效起始时间;民族=民族;机关=签发机构"))
    {
        auto record = EditDesign(QStringLiteral("读卡"));
        SlotE(*record, 0) = CEditCh::AssistIdCard;
        SlotS(*record, 7) = map;
        return Make(*record);
    }

    QString PhotoPath() const { return platform::programPath(QStringLiteral("Temporary\\CardImage.bmp")); }

    ProgramFolderScope folder;
    FakeIdCardReader::Log log;

private:
    IdCardReaderFactory previous_;
};

TEST_F(IdCardReaderTest, OnThisSystemTheReaderCannotBeLoaded)
{
    CEditCh *edit = CardField();
    EXPECT_EQ(Command(edit, CMD_INPUT_ASSIST), 1);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("加载驱动失败"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
    EXPECT_TRUE(parent.commands.isEmpty());
}

TEST_F(IdCardReaderTest, ACardFillsTheNamedControlsAfterItsPhoto)
{
    UseReader(FakeIdCardReader::FailNowhere);
    bool photoThereWhenHandedOn = false;
    parent.answer = [&](int code, ControlCommandRecord &record) -> LRESULT {
        if (code == CMD_SHOW_PICTURE_FILE)
            photoThereWhenHandedOn = QFile::exists(record.part);
        return 1;
    };
    CEditCh *edit = CardField();
    EXPECT_EQ(Command(edit, CMD_INPUT_ASSIST), 1);
    EXPECT_EQ(boxes.count(), 0);

    ASSERT_EQ(parent.commands.size(), 2);
    const SentCommand &photo = parent.commands[0];
    EXPECT_TRUE(photo.sendToWnd);
    EXPECT_EQ(photo.code, CMD_SHOW_PICTURE_FILE);
    EXPECT_EQ(photo.target, QStringLiteral("照片"));
    // As the picture control reads it: the local file as the part, the name as the value.
    EXPECT_EQ(photo.part, PhotoPath());
    EXPECT_EQ(photo.value, QStringLiteral("身份证照片.bmp"));
    EXPECT_TRUE(photoThereWhenHandedOn);

    const SentCommand &values = parent.commands[1];
    EXPECT_FALSE(values.sendToWnd);
    EXPECT_EQ(values.code, CMD_SET_VALUE);
    QList<QPair<QString, QString>> items;
    ASSERT_TRUE(ReadKeyedItems(values.value, QStringLiteral("KEY"), &items)) << qPrintable(values.value);
    const QList<QPair<QString, QString>> expected = {
        {QStringLiteral("姓名"), QStringLiteral("张三")},
        {QStringLiteral("性别"), QStringLiteral("男")},
        {QStringLiteral("生日"), QStringLiteral("1990-01-02")},
        {QStringLiteral("号码"), QStringLiteral("110101199001021234")},
        {QStringLiteral("止"), QStringLiteral("2035-03-01")},
        {QStringLiteral("地址"), QStringLiteral("北京市东城区某街1号")},
        {QStringLiteral("起"), QStringLiteral("2015-03-01")},
        {QStringLiteral("民族"), QStringLiteral("汉")},
        {QStringLiteral("机关"), QStringLiteral("北京市公安局")},
    };
    EXPECT_EQ(items, expected);

    // The reader was closed and freed; the photo stays for its picture control,
    // whose upload may read it later.
    EXPECT_TRUE(log.closed);
    EXPECT_TRUE(log.destroyed);
    EXPECT_TRUE(log.photoWritten);
    EXPECT_TRUE(QFile::exists(PhotoPath()));

    // A map without a photo entry: nobody takes the photo, and it is gone.
    parent.commands.clear();
    CEditCh *textsOnly = CardField(QStringLiteral("姓名=姓名"));
    EXPECT_EQ(Command(textsOnly, CMD_INPUT_ASSIST), 1);
    ASSERT_EQ(parent.commands.size(), 1);
    EXPECT_EQ(parent.commands[0].code, CMD_SET_VALUE);
    EXPECT_FALSE(QFile::exists(PhotoPath()));
}

TEST_F(IdCardReaderTest, EachFailureSaysWhyAndChangesNothing)
{
    const struct {
        FakeIdCardReader::Step step;
        const char *text;
        bool closed;
    } cases[] = {
        {FakeIdCardReader::FailLoad, "加载驱动失败", false},
        {FakeIdCardReader::FailFunctions, "动态库函数调用失败", false}, // the reader had nothing to add
        {FakeIdCardReader::FailOpen, "端口打开失败", false},           // the reader's own words
        {FakeIdCardReader::FailRead, "请放卡", true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        log = {};
        UseReader(c.step);
        boxes.clear();
        parent.commands.clear();
        CEditCh *edit = CardField();
        EXPECT_EQ(Command(edit, CMD_INPUT_ASSIST), 1);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_EQ(boxes.last().text, QString::fromUtf8(c.text));
        EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
        EXPECT_TRUE(parent.commands.isEmpty());
        EXPECT_EQ(log.closed, c.closed);
        EXPECT_TRUE(log.destroyed);
        EXPECT_FALSE(QFile::exists(PhotoPath()));
        delete edit;
    }
}

TEST(IdCardRecordTest, FieldsEndAtTheirFirstNulOrTheirWidth)
{
    QByteArray bytes(kIdCardRecordBytes, '\0');
    const auto put = [&bytes](int offset, const QString &text) {
        for (int i = 0; i < text.size(); ++i)
            qToLittleEndian<quint16>(text[i].unicode(), bytes.data() + offset + 2 * i);
    };
    put(0, QStringLiteral("欧阳  ")); // padded with blanks
    put(32, QStringLiteral("女民")); // fills its two characters; the next field follows
    put(36, QStringLiteral("满"));
    const IdCardRecord card = ParseIdCardRecord(bytes);
    EXPECT_EQ(card.Name, QStringLiteral("欧阳"));
    EXPECT_EQ(card.Sex, QStringLiteral("女民"));
    EXPECT_EQ(card.Nation, QStringLiteral("满"));
    EXPECT_TRUE(card.ValidTo.isEmpty());
    // A short buffer gives what it holds.
    EXPECT_EQ(ParseIdCardRecord(bytes.left(3)).Name, QStringLiteral("欧"));
}

} // namespace
} // namespace vesk::test
