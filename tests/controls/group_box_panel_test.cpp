// Edits inside a group box on a real panel, on both engines: what they send their
// window reaches the group's controls or goes on past the group, as on a tab page.
// Typing and Enter opens the input assist, whose row fills the group's fields;
// Enter and Tab walk the group's fields by their tab index; an identity card fills
// the fields it maps inside the group and beside it. The group's own value is
// none of theirs.
#include "control_test_support.h"
#include "fake_id_card_reader.h"
#include "panel_record_driver.h"

#include "../runtime/panel_engine_fixture.h"
#include "support/grab_png.h"

#include "controls/edit_ch.h"
#include "controls/register_controls.h"
#include "controls/word_shift.h"
#include "runtime/my_log.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace vesk::test {
namespace {

constexpr int kReceiptPanel = 352;

class GroupBoxPanelTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterControls();
        previousReader_ = SetIdCardReaderFactory(
            [this] { return std::make_unique<FakeIdCardReader>(FakeIdCardReader::FailNowhere, log); });
        exec(QStringLiteral("create table 商品(编号 int primary key, 名称 varchar(30))"));
        int id = 0;
        for (const char *name : {"螺母", "螺丝", "垫片", "长螺丝"})
            exec(QStringLiteral("insert into 商品 values(%1, '%2')").arg(++id).arg(QString::fromUtf8(name)));

        auto root = PanelDesign(QSize(460, 300), QStringLiteral("收货"), QStringLiteral("收货面板"), 2);
        // The panel's own field of index 0, which the group's walk never reaches.
        AddEdit(*root, {20, 10, 150, 22}, QStringLiteral("单号"), 0);
        CDlgFile &group = AddControl(*root, CONTROL_GROUPBOX, {10, 40, 430, 200}, QStringLiteral("货品"),
                                     QStringLiteral("货品"));
        CDlgFile &goods = AddEdit(group, {10, 20, 150, 22}, QStringLiteral("商品"), 0);
        SlotE(goods, 0) = 0; // the ordinary input assist
        SlotS(goods, 5) = QStringLiteral("select 编号,名称 from 商品 where 名称 like '%?商品%' order by 编号");
        SlotS(goods, 6) = QStringLiteral("名称");
        SlotS(goods, 7) = QStringLiteral("货号=编号;品名=名称");
        AddEdit(group, {10, 50, 150, 22}, QStringLiteral("货号"), 1);
        AddEdit(group, {10, 80, 150, 22}, QStringLiteral("品名"), 2);
        CDlgFile &card = AddEdit(group, {200, 20, 150, 22}, QStringLiteral("读卡"), -1);
        SlotE(card, 0) = CEditCh::AssistIdCard;
        SlotS(card, 7) = QStringLiteral("姓名=姓名;证号=身份证号码");
        AddEdit(group, {200, 50, 150, 22}, QStringLiteral("姓名"), -1);
        // The card's number goes to a field beside the group.
        AddEdit(*root, {20, 250, 200, 22}, QStringLiteral("证号"), -1);
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kReceiptPanel, 0, QStringLiteral("收货"), 2, 0}, root.get()));
    }

    void TearDown() override
    {
        SetIdCardReaderFactory(previousReader_);
        LocalPanelTest::TearDown();
    }

    static CDlgFile &AddEdit(CDlgFile &parent, const QRect &rect, const QString &name, int tabIndex)
    {
        CDlgFile &edit = AddControl(parent, CONTROL_EDIT, rect, name);
        SlotI(edit, 4) = tabIndex;
        SlotE(edit, 0) = -1; // no input assist unless given
        SlotE(edit, 1) = 1;
        return edit;
    }

    static void PressKey(QWidget *widget, Qt::Key key)
    {
        QTest::keyClick(widget, key);
        // The panel acts on Enter after the key is through.
        QCoreApplication::processEvents();
    }

    FakeIdCardReader::Log log;

private:
    IdCardReaderFactory previousReader_;
};

TEST_P(GroupBoxPanelTest, EditsInAGroupGetTheirInputAssistTheirTabStepAndTheCardsValues)
{
    CMyLog dialog;
    dialog.SetNodeID(kReceiptPanel);
    ASSERT_TRUE(dialog.LoadPanel());
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog, vesk::test::kPatienceMs));
    const auto edit = [&](const char *name) { return PanelRecordDriver::Find<CEditCh>(&dialog, QString::fromUtf8(name)); };
    ASSERT_TRUE(edit("商品") && edit("货号") && edit("品名") && edit("读卡"));

    // Typed text and Enter open the lookup; its row fills the group's two fields.
    edit("商品")->setFocus();
    TypeText(edit("商品"), QStringLiteral("螺丝"));
    PressKey(edit("商品"), Qt::Key_Return);
    auto *lookup = dynamic_cast<CWordShift *>(dialog.InputAssistWindow.data());
    ASSERT_NE(lookup, nullptr) << "the group kept the input assist to itself";
    EXPECT_TRUE(lookup->isVisible());
    ASSERT_EQ(lookup->List()->rowCount(), 2);
    lookup->List()->selectRow(1);
    PressKey(lookup->List(), Qt::Key_Return);
    EXPECT_FALSE(lookup->isVisible());
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("货号")), QStringLiteral("4"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("品名")), QStringLiteral("长螺丝"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("货品")), QString());

    // Enter and Tab walk the group's fields 0, 1, 2 and round to 0 again.
    QApplication::setActiveWindow(&dialog);
    const struct {
        const char *from;
        Qt::Key key;
        const char *to;
    } walks[] = {{"货号", Qt::Key_Tab, "品名"}, {"品名", Qt::Key_Return, "商品"}, {"商品", Qt::Key_Tab, "货号"}};
    for (const auto &w : walks) {
        SCOPED_TRACE(w.from);
        edit(w.from)->setFocus();
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::focusWidget() == edit(w.from), vesk::test::kPatienceMs);
        PressKey(edit(w.from), w.key);
        EXPECT_EQ(QApplication::focusWidget(), edit(w.to));
    }

    // The card fills the name inside the group and the number beside it.
    boxes.clear();
    EXPECT_EQ(Command(edit("读卡"), CMD_INPUT_ASSIST), 1);
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("姓名")), QStringLiteral("张三"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("证号")), QStringLiteral("110101199001021234"));
    EXPECT_EQ(dialog.GetControlValue(QStringLiteral("货品")), QString());
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    grabToPng(&dialog, QStringLiteral("controls-group-box-panel-%1").arg(onPostgres() ? "pg" : "sqlite"));
}

VESK_DATABASE_TEST_SUITE(GroupBoxPanelTest);

} // namespace
} // namespace vesk::test
