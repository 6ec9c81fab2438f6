// Saving a design: the record tree written back into the model row with its type,
// show type and time, the rights rows' type, the byte gate over every fixture
// design, what a control kind keeps of its record, and what a failed save leaves.
// Both engines.
#include "designer_fixture.h"

#include "designer/design_slot_table.h"

#include "../controls/order_panel.h"
#include "../grid/grid_panel_design.h"

#include "support/recording_executor.h"

#include "runtime/control_factory.h"
#include "runtime/placeholder_kinds.h"
#include "runtime/runtime_class.h"

#include "core/date_text.h"
#include "core/get_data.h"
#include "core/result_rows.h"
#include "core/send_data.h"

#include <QLineEdit>
#include <QRegularExpression>

namespace vesk::test {
namespace {

bool IsModelWrite(const CSendData &request)
{
    return request.Command == 4;
}

bool IsRightsTypeWrite(const CSendData &request)
{
    return request.Command == 2 && request.SqlText.startsWith(QStringLiteral("update UserFuction"));
}

// A control of a kind whose own class is built: it keeps the design members the
// kind's slots stand for, and nothing else of its record.
class BuiltEdit : public QLineEdit, public RuntimeClass {
public:
    using QLineEdit::QLineEdit;
    QString GetRuntimeClassName() const override { return QStringLiteral("CEditCh"); }
};

class DesignerSaveTest : public DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        executor = std::make_shared<RecordingExecutor>(service);
        SetLocalExecutor(executor);
    }

    // Opens the node, saves it as it stands and answers what the save told.
    QStringList OpenAndSave(int nodeId)
    {
        CDlgView &view = *Open(nodeId)->GetActiveView();
        boxes.clear();
        view.OnSaveDesign();
        return boxes.texts();
    }

    std::shared_ptr<RecordingExecutor> executor;
};

// Every slot a record holds filled, font and both pictures too.
void FillEverySlot(CDlgFile &record, int tag)
{
    FillSlots(record, tag, SlotRange(5, 18), SlotRange(2, 35), SlotRange(1, 6));
    record.Data1 = QByteArray("picture one");
    record.Data2 = QByteArray("picture two");
    SetDesignFont(record, QStringLiteral("新宋体"), -15, 700, 0x00336699u);
    record.Font.LogFont.lfItalic = 1;
    record.Font.LogFont.lfCharSet = 134;
}

// Every font of a design made whole: italic, underline and strike-out on, the
// Chinese character set, quality and pitch of its own.
void MakeFontsWhole(CDlgFile &record)
{
    for (qsizetype i = 0; i < record.Children.GetSize(); ++i) {
        CDlgFile &child = *record.Child(i);
        if (DesignSlotsOf(child.ControlKind).Font) {
            LOGFONTW &font = child.Font.LogFont;
            font.lfItalic = font.lfUnderline = font.lfStrikeOut = 1;
            font.lfCharSet = 134;
            font.lfQuality = 5;
            font.lfPitchAndFamily = 49;
        }
        MakeFontsWhole(child);
    }
}

TEST_P(DesignerSaveTest, EveryFixtureDesignOpenedAndSavedUnchangedKeepsItsBytes)
{
    auto inner = CustomerPanel();
    inner->Page = 3;
    auto unchecked = AllKindsPanel();
    unchecked->Page = 5;
    auto empty = PanelDesign(QSize(320, 240), QStringLiteral("空"));
    auto wholeFonts = AllKindsPanel();
    MakeFontsWhole(*wholeFonts);
    const struct {
        int node;
        std::unique_ptr<CDlgFile> design;
    } fixtures[] = {
        {601, CustomerPanel()}, {602, AllKindsPanel()}, {603, std::move(inner)},
        {604, std::move(unchecked)}, {605, std::move(empty)}, {606, OrderPanel()}, {607, GridPanel()},
        {608, std::move(wholeFonts)},
    };
    for (const auto &fixture : fixtures) {
        SCOPED_TRACE(fixture.node);
        Store(fixture.node, *fixture.design);
        const QByteArray bytes = ObjectToBytes(fixture.design.get());
        ASSERT_EQ(StoredBytes(fixture.node), bytes);
        EXPECT_EQ(OpenAndSave(fixture.node), QStringList{QStringLiteral("保存成功!")});
        EXPECT_EQ(StoredBytes(fixture.node), bytes);
        QDateTime modified;
        EXPECT_TRUE(ParseDateText(ModelText(fixture.node, QStringLiteral("ModifyTime")), &modified));
        // And again, from what the first save wrote.
        EXPECT_EQ(OpenAndSave(fixture.node), QStringList{QStringLiteral("保存成功!")});
        EXPECT_EQ(StoredBytes(fixture.node), bytes);
    }
}

TEST_P(DesignerSaveTest, TheSaveWritesTheModelRowByItsKeyThenTheRightsRowsType)
{
    ASSERT_NO_FATAL_FAILURE(StoreCustomerPanel(kCustomerNode, 2, 1));
    CDlgView &view = *Open(kCustomerNode)->GetActiveView();
    executor->requests.clear();
    ASSERT_TRUE(view.OnSaveDesign());
    ASSERT_EQ(executor->requests.size(), 2);
    const CSendData &save = *executor->requests[0];
    EXPECT_EQ(save.Command, 4);
    EXPECT_EQ(save.SqlText, QString());
    EXPECT_EQ(save.TableName, QStringLiteral("MODEL"));
    EXPECT_EQ(save.KeyField, QStringLiteral("ID"));
    EXPECT_EQ(save.KeyValue, QString::number(kCustomerNode));
    QList<QPair<QString, QString>> items;
    ASSERT_TRUE(ReadKeyedItems(save.XmlData, QStringLiteral("KEY"), &items));
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0], qMakePair(QStringLiteral("NodeType"), QStringLiteral("2")));
    EXPECT_EQ(items[1], qMakePair(QStringLiteral("ShowType"), QStringLiteral("0")));
    EXPECT_EQ(items[2].first, QStringLiteral("ModifyTime"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$")).match(items[2].second).hasMatch());
    EXPECT_EQ(items[3], qMakePair(QStringLiteral("SHOWOBJECT"), ObjectToBase64(CustomerPanel().get())));
    EXPECT_EQ(executor->requests[1]->Command, 2);
    EXPECT_EQ(executor->requests[1]->SqlText,
              QStringLiteral("update UserFuction set NodeType=2 where ID=%1").arg(int(kCustomerNode)));
    // The show type is the design's: the root's integer 7.
    EXPECT_EQ(ModelText(kCustomerNode, QStringLiteral("ShowType")).toInt(), 0);
}

TEST_P(DesignerSaveTest, KindsNotBuiltYetKeepTheirWholeRecordAndToolRecordsAreLeftOut)
{
    // A chart and a map with every slot filled, their classes taken out of the
    // table again so that stand-ins make them; records of the designer's tools and
    // of the embedded form make nothing.
    RegisterPlaceholderKinds([](int kind, ControlBuilder builder) {
        if (kind == CONTROL_CHART || kind == CONTROL_MAP)
            RegisterControlKind(kind, std::move(builder));
    });
    auto design = PanelDesign(QSize(700, 500), QStringLiteral("未建"));
    FillEverySlot(AddControl(*design, 15, {10, 10, 300, 200}, QStringLiteral("图表")), 15);
    FillEverySlot(AddControl(*design, 24, {320, 10, 300, 200}, QStringLiteral("地图")), 24);
    AddControl(*design, 19, {10, 220, 100, 30}, QStringLiteral("工具"));
    AddControl(*design, 23, {10, 260, 100, 30}, QStringLiteral("表单"));
    Store(701, *design);
    EXPECT_EQ(OpenAndSave(701), QStringList{QStringLiteral("保存成功!")});
    design->Children.RemoveAt(3);
    design->Children.RemoveAt(2);
    EXPECT_EQ(StoredBytes(701), ObjectToBytes(design.get()));
}

TEST_P(DesignerSaveTest, ABuiltKindWritesTheSlotsItsKindKeepsAndNoOthers)
{
    const ControlBuilder previous = FindControlKind(CONTROL_EDIT);
    ASSERT_TRUE(RegisterControlKind(CONTROL_EDIT, [](const CDlgFile &record, const ControlSite &site) {
        auto *edit = new BuiltEdit(record.Caption, site.Parent);
        edit->setGeometry(site.Rect);
        edit->show();
        return edit;
    }));
    auto design = PanelDesign(QSize(400, 300), QStringLiteral("已建"));
    CDlgFile &edit = AddControl(*design, CONTROL_EDIT, {10, 10, 200, 24}, QStringLiteral("编号"));
    FillEverySlot(edit, 3);
    Store(702, *design);
    CDlgView &view = *Open(702)->GetActiveView();
    ASSERT_NE(dynamic_cast<BuiltEdit *>(Control(view, QStringLiteral("编号"))), nullptr);
    // Moved on the canvas.
    Drag(view, QPoint(50, 20), QPoint(70, 60));
    EXPECT_EQ(view.Modified, 1);
    boxes.clear();
    ASSERT_TRUE(view.OnSaveDesign());
    RegisterControlKind(CONTROL_EDIT, previous);

    // The edit keeps integers 5 to 10, strings 1 to 9 and trailing 1 and 2; no font,
    // no pictures.
    auto expected = PanelDesign(QSize(400, 300), QStringLiteral("已建"));
    CDlgFile &kept = AddControl(*expected, CONTROL_EDIT, {30, 50, 200, 24}, QStringLiteral("编号"));
    for (int n = 5; n <= 10; ++n)
        kept.Integer(n) = edit.Integer(n);
    for (int n = 1; n <= 9; ++n)
        kept.String(n) = edit.String(n);
    kept.Trailing(1) = edit.Trailing(1);
    kept.Trailing(2) = edit.Trailing(2);
    EXPECT_EQ(StoredBytes(702), ObjectToBytes(expected.get()));
    // Opened and saved again, it stays so.
    EXPECT_TRUE(RegisterControlKind(CONTROL_EDIT, [](const CDlgFile &record, const ControlSite &site) {
        auto *built = new BuiltEdit(record.Caption, site.Parent);
        built->setGeometry(site.Rect);
        return built;
    }));
    EXPECT_EQ(OpenAndSave(702), QStringList{QStringLiteral("保存成功!")});
    RegisterControlKind(CONTROL_EDIT, previous);
    EXPECT_EQ(StoredBytes(702), ObjectToBytes(expected.get()));
}

TEST_P(DesignerSaveTest, AFailedSaveKeepsTheChangesAndTheDesignerOpen)
{
    ASSERT_NO_FATAL_FAILURE(StoreCustomerPanel());
    const QByteArray before = StoredBytes(kCustomerNode);
    QPointer<CDlgFrame> frame = Open(kCustomerNode);
    CDlgView &view = *frame->GetActiveView();
    Drag(view, QPoint(150, 30), QPoint(170, 70));
    ASSERT_EQ(view.Modified, 1);

    executor->failWhen = IsModelWrite;
    boxes.clear();
    frame->CommandAction(ID_SAVE_DESIGN)->trigger();
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存新数据失败")});
    EXPECT_EQ(view.Modified, 1);
    EXPECT_EQ(StoredBytes(kCustomerNode), before);

    // Closing asks; a save that fails on Yes keeps the designer open.
    boxes.clear();
    boxes.answerWith(platform::IDYES);
    EXPECT_FALSE(frame->close());
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("数据已更改,需要保存吗"), QStringLiteral("保存新数据失败")}));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(boxes.boxes()[0].caption, QStringLiteral("警告"));

    // Once the database takes it, Yes saves and closes.
    executor->failWhen = nullptr;
    boxes.clear();
    EXPECT_TRUE(frame->close());
    EXPECT_EQ(boxes.texts(), QStringList({QStringLiteral("数据已更改,需要保存吗"), QStringLiteral("保存成功!")}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());
    const auto saved = StoredDesign(kCustomerNode);
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(QRect(saved->Child(1)->Left, saved->Child(1)->Top, saved->Child(1)->Width, saved->Child(1)->Height),
              QRect(130, 60, 200, 22));

    // No closes without saving; an unchanged design closes without a question.
    QPointer<CDlgFrame> other = Open(kCustomerNode);
    Drag(*other->GetActiveView(), QPoint(150, 70), QPoint(150, 90));
    boxes.clear();
    boxes.answerWith(platform::IDNO);
    const QByteArray saved1 = StoredBytes(kCustomerNode);
    EXPECT_TRUE(other->close());
    EXPECT_EQ(boxes.count(), 1);
    EXPECT_EQ(StoredBytes(kCustomerNode), saved1);
    boxes.clear();
    EXPECT_TRUE(Open(kCustomerNode)->close());
    EXPECT_EQ(boxes.count(), 0);
}

TEST_P(DesignerSaveTest, ARightsRowsTypeThatCannotBeWrittenIsTold)
{
    ASSERT_NO_FATAL_FAILURE(StoreCustomerPanel());
    CDlgView &view = *Open(kCustomerNode)->GetActiveView();
    Drag(view, QPoint(150, 30), QPoint(170, 70));
    executor->failWhen = IsRightsTypeWrite;
    boxes.clear();
    EXPECT_TRUE(view.OnSaveDesign());
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("窗口已保存,但用户权限中的节点类型未能更新!")});
    // The design itself is stored.
    EXPECT_EQ(view.Modified, 0);
    EXPECT_EQ(StoredDesign(kCustomerNode)->Child(1)->Top, 60);
}

} // namespace

VESK_DATABASE_TEST_SUITE(DesignerSaveTest);

} // namespace vesk::test
