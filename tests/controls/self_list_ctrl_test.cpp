// The editable list: its value text both ways, its commands, cells edited in place
// by real double clicks, a blank refused in a cell, and a panel whose list value is
// stored in a row and read back on both engines.
#include "control_test_support.h"
#include "panel_record_driver.h"

#include "../runtime/panel_engine_fixture.h"
#include "support/grab_png.h"

#include "controls/register_controls.h"
#include "controls/self_list_ctrl.h"

#include <QScrollBar>
#include <QTest>

namespace vesk::test {
namespace {

const QString kColumnList = QStringLiteral(
    "<Contents><COL FieldText=\"序号\" FieldWidth=\"50\" ColType=\"0\" SelStr=\"\"/>"
    "<COL FieldText=\"品名\" FieldWidth=\"110\" ColType=\"1\" SelStr=\"\"/>"
    "<COL FieldText=\"已付\" FieldWidth=\"50\" ColType=\"2\" SelStr=\"\"/>"
    "<COL FieldText=\"单位\" FieldWidth=\"70\" ColType=\"3\" SelStr=\"箱#件#公斤\"/></Contents>");

std::unique_ptr<CDlgFile> ListDesign(const QString &columns = kColumnList)
{
    auto record = ControlDesign(CONTROL_SELFLIST, QRect(10, 10, 300, 160), QStringLiteral("明细表"));
    SlotS(*record, 1) = columns;
    SlotS(*record, 2) = QStringLiteral("<Contents><ITEM ACCEPT=\"x\" MESSAGETYPE=\"22\"/></Contents>");
    return record;
}

class SelfListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        list = CreateFromDesign<CSelfListCtrl>(*ListDesign(), &parent);
        parent.resize(320, 180);
        parent.show();
        QCoreApplication::processEvents();
    }

    QString Cell(int row, int column) const
    {
        const QTableWidgetItem *cell = list->item(row, column);
        return cell ? cell->text() : QString();
    }

    QPoint CellCentre(int row, int column) const
    {
        return list->visualItemRect(list->item(row, column)).center();
    }

    void DoubleClick(int row, int column)
    {
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(row, column));
    }

    void Click(int row, int column)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, CellCentre(row, column));
    }

    RecordingParent parent;
    CSelfListCtrl *list = nullptr;
    MessageQueueRecorder messages;
    platform::MessageBoxRecorder boxes;
};

TEST_F(SelfListTest, TheDesignGivesTheColumns)
{
    ASSERT_EQ(list->Columns.size(), 4);
    EXPECT_EQ(list->columnCount(), 4);
    EXPECT_EQ(list->horizontalHeaderItem(3)->text(), QStringLiteral("单位"));
    EXPECT_EQ(list->columnWidth(1), 110);
    EXPECT_EQ(list->Columns[3].Choices, QStringLiteral("箱#件#公斤"));
    EXPECT_EQ(list->NoAdd, 0);
    EXPECT_EQ(list->palette().color(QPalette::Base), QColor(247, 247, 255));
    EXPECT_FALSE(list->InPlaceEdit()->isVisible());
    EXPECT_FALSE(list->InPlaceCombo()->isVisible());

    RecordingParent other;
    for (const QString &columns : {QString(), QStringLiteral("<broken")}) {
        auto *bare = CreateFromDesign<CSelfListCtrl>(*ListDesign(columns), &other);
        EXPECT_EQ(bare->columnCount(), 0);
        EXPECT_TRUE(bare->Columns.isEmpty());
    }
}

TEST_F(SelfListTest, TheValueTextRoundTrips)
{
    const struct {
        const char *set;
        int rows;
        const char *get;
    } cases[] = {
        {"", 0, ""},
        {"1 苹果 √ 箱", 1, "1 苹果 √ 箱"},
        {"1 苹果 √ 箱\r\n2 梨 × 件\r\n", 2, "1 苹果 √ 箱\r\n2 梨 × 件"},
        {"a b c\r\nd e", 2, "a b c \r\nd e  "},      // empty cells read as empty
        {"\r\n\r\n3  × 公斤\r\n", 1, "3  × 公斤"}, // two blanks enclose an empty cell
        {"1 2 3 4 5 6", 1, "1 2 3 4"},              // cells beyond the columns are dropped
    };
    for (const auto &c : cases) {
        messages.runs.clear();
        EXPECT_EQ(Command(list, CMD_SET_VALUE, QString::fromUtf8(c.set)), 1);
        EXPECT_EQ(list->rowCount(), c.rows) << c.set;
        QString value;
        EXPECT_EQ(Command(list, CMD_GET_VALUE, QString(), &value), 1);
        EXPECT_EQ(value, QString::fromUtf8(c.get)) << c.set;
        // Rows set: the first becomes current and the messages run.
        EXPECT_EQ(messages.RunsOf(QStringLiteral("明细表")), c.rows > 0 ? 1 : 0) << c.set;
        if (c.rows > 0) {
            EXPECT_EQ(list->CurrentRow, 0);
        }
    }
    // Set again, the text read gives the same rows.
    Command(list, CMD_SET_VALUE, QStringLiteral("1 苹果 √ 箱\r\n2 梨 × 件"));
    const QString once = list->GetRowsText();
    list->SetRowsText(once);
    EXPECT_EQ(list->GetRowsText(), once);
}

TEST_F(SelfListTest, CommandsAddDeleteAndReadTheCurrentRow)
{
    QString value;
    ControlCommandRecord get;
    get.part = QStringLiteral("品名");
    EXPECT_EQ(SendDataChange(list, CMD_GET_VALUE, &get), 1);
    EXPECT_EQ(get.value, QString()); // no current row yet

    EXPECT_EQ(Command(list, CMD_ADD), 1);
    EXPECT_EQ(Cell(0, 0), QStringLiteral("1"));
    list->SetRowsText(QStringLiteral("1 a\r\n2 b\r\n3 c\r\n4 d"));
    EXPECT_EQ(Command(list, CMD_ADD), 1);
    EXPECT_EQ(Cell(4, 0), QStringLiteral("5"));

    EXPECT_EQ(Command(list, CMD_DELETE), 0); // nothing marked
    Click(1, 1);
    EXPECT_EQ(list->CurrentRow, 1);
    get.value = QStringLiteral("old");
    EXPECT_EQ(SendDataChange(list, CMD_GET_VALUE, &get), 1);
    EXPECT_EQ(get.value, QStringLiteral("b"));
    get.part = QStringLiteral("没有的列");
    get.value = QStringLiteral("old");
    SendDataChange(list, CMD_GET_VALUE, &get);
    EXPECT_EQ(get.value, QStringLiteral("old"));
    EXPECT_EQ(Command(list, CMD_DELETE), 1);
    EXPECT_EQ(list->GetRowsText(), QStringLiteral("1 a  \r\n3 c  \r\n4 d  \r\n5   "));

    EXPECT_EQ(Command(list, CMD_RELOAD), 0);
}

// The rights, from the design or from codes 46 to 48: no cell edited by the user,
// no row added or deleted by a command; the program still sets the value.
TEST_F(SelfListTest, TheRightsHoldOnEveryCell)
{
    auto design = ListDesign();
    SlotE(*design, 1) = 1; // no adding
    auto *locked = CreateFromDesign<CSelfListCtrl>(*design, &parent);
    EXPECT_EQ(locked->NoAdd, 1);
    EXPECT_EQ(Command(locked, CMD_ADD), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您的权限不允许增加")});
    delete locked;

    list->SetRowsText(QStringLiteral("1 苹果 √ 箱\r\n2 梨 × 件"));
    // An editor the user opened before the rights came writes nothing.
    DoubleClick(0, 1);
    ASSERT_TRUE(list->InPlaceEdit()->isVisible());
    list->InPlaceEdit()->setText(QStringLiteral("红富士"));
    for (const int code : {CMD_SET_READ_ONLY, CMD_SET_NO_DELETE})
        EXPECT_EQ(Command(list, code), 1);
    EXPECT_EQ(list->ReadOnly, 1);
    EXPECT_EQ(list->NoDelete, 1);
    EXPECT_FALSE(list->InPlaceEdit()->isVisible());
    for (int column = 1; column < 4; ++column) {
        DoubleClick(1, column);
        EXPECT_FALSE(list->InPlaceEdit()->isVisible()) << column;
        EXPECT_FALSE(list->InPlaceCombo()->isVisible()) << column;
    }
    Click(1, 1);
    boxes.clear();
    EXPECT_EQ(Command(list, CMD_DELETE), 0);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您的权限不允许删除")});
    EXPECT_EQ(list->GetRowsText(), QStringLiteral("1 苹果 √ 箱\r\n2 梨 × 件"));
    EXPECT_EQ(Command(list, CMD_SET_VALUE, QStringLiteral("1 桃 √ 箱")), 1);
    EXPECT_EQ(list->GetRowsText(), QStringLiteral("1 桃 √ 箱"));
}

// An editor left open while the list's rows change: rows set anew (the panel
// moved to another record) take nothing of what was typed for the rows before;
// a row deleted above it moves nothing typed into another row. Before, the next
// click wrote the text into the cell of the editor's old row number.
TEST_F(SelfListTest, AnEditorLeftOpenWritesIntoItsOwnRowOrNowhere)
{
    list->SetRowsText(QStringLiteral("1 苹果 √ 箱\r\n2 梨 × 件"));
    DoubleClick(1, 1);
    ASSERT_TRUE(list->InPlaceEdit()->isVisible());
    list->InPlaceEdit()->setText(QStringLiteral("雪梨"));
    EXPECT_EQ(Command(list, CMD_SET_VALUE, QStringLiteral("1 桃 √ 箱\r\n2 李 × 件")), 1);
    EXPECT_FALSE(list->InPlaceEdit()->isVisible());
    Click(0, 1);
    EXPECT_EQ(list->GetRowsText(), QStringLiteral("1 桃 √ 箱\r\n2 李 × 件"));

    list->SetRowsText(QStringLiteral("1 苹果 √ 箱\r\n2 梨 × 件\r\n3 橙 √ 件"));
    DoubleClick(1, 1);
    ASSERT_TRUE(list->InPlaceEdit()->isVisible());
    list->InPlaceEdit()->setText(QStringLiteral("雪梨"));
    list->selectRow(0);
    EXPECT_EQ(Command(list, CMD_DELETE), 1);
    Click(1, 1);
    EXPECT_EQ(list->GetRowsText(), QStringLiteral("2 雪梨 × 件\r\n3 橙 √ 件"));
}

TEST_F(SelfListTest, AClickOnTheCurrentRowRunsNoMessages)
{
    list->SetRowsText(QStringLiteral("1 a\r\n2 b"));
    messages.runs.clear();
    Click(1, 1);
    Click(1, 2);
    Click(0, 1);
    EXPECT_EQ(messages.RunsOf(QStringLiteral("明细表")), 2);
}

TEST_F(SelfListTest, CellsAreEditedInPlace)
{
    list->SetRowsText(QStringLiteral("1 苹果 √ 箱\r\n2 梨 哦 件"));
    // A text column opens the edit over the cell; the next click writes it.
    DoubleClick(0, 1);
    CListEdit *edit = list->InPlaceEdit();
    ASSERT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text(), QStringLiteral("苹果"));
    EXPECT_EQ(edit->geometry().topLeft(), list->visualItemRect(list->item(0, 1)).topLeft());
    EXPECT_EQ(edit->width(), 110); // the column's width
    edit->setText(QStringLiteral("红富士"));
    Click(1, 0);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(Cell(0, 1), QStringLiteral("红富士"));

    // A check column toggles; any other text becomes a tick first.
    DoubleClick(0, 2);
    EXPECT_EQ(Cell(0, 2), QStringLiteral("×"));
    DoubleClick(1, 2);
    EXPECT_EQ(Cell(1, 2), QStringLiteral("√"));
    DoubleClick(1, 2);
    EXPECT_EQ(Cell(1, 2), QStringLiteral("×"));

    // A choice column offers its choices, the cell's own selected.
    DoubleClick(1, 3);
    CListComboBox *combo = list->InPlaceCombo();
    ASSERT_TRUE(combo->isVisible());
    EXPECT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->currentText(), QStringLiteral("件"));
    combo->setCurrentIndex(2);
    QCoreApplication::processEvents();
    const QString png = grabToPng(&parent, QStringLiteral("editable-list"));
    EXPECT_TRUE(QFile::exists(png));
    Click(0, 0);
    EXPECT_FALSE(combo->isVisible());
    EXPECT_EQ(Cell(1, 3), QStringLiteral("公斤"));

    // The number column opens nothing.
    DoubleClick(0, 0);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_FALSE(combo->isVisible());
    EXPECT_EQ(list->GetRowsText(), QStringLiteral("1 红富士 × 箱\r\n2 梨 × 公斤"));
    EXPECT_EQ(boxes.count(), 0);
}

TEST_F(SelfListTest, TheRightButtonNeitherCommitsNorMovesTheCurrentRow)
{
    list->SetRowsText(QStringLiteral("1 苹果 √ 箱\r\n2 梨 × 件"));
    DoubleClick(0, 1);
    CListEdit *edit = list->InPlaceEdit();
    ASSERT_TRUE(edit->isVisible());
    edit->setText(QStringLiteral("红富士"));
    messages.runs.clear();

    QTest::mouseClick(list->viewport(), Qt::RightButton, Qt::NoModifier, CellCentre(1, 1));
    QTest::mouseDClick(list->viewport(), Qt::RightButton, Qt::NoModifier, CellCentre(1, 2));
    EXPECT_TRUE(edit->isVisible());
    EXPECT_EQ(Cell(0, 1), QStringLiteral("苹果"));
    EXPECT_EQ(Cell(1, 2), QStringLiteral("×"));
    EXPECT_EQ(messages.RunsOf(QStringLiteral("明细表")), 0);
    EXPECT_EQ(list->CurrentRow, 0);

    // The left button commits and moves on as always.
    Click(1, 1);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(Cell(0, 1), QStringLiteral("红富士"));
    EXPECT_EQ(messages.RunsOf(QStringLiteral("明细表")), 1);
}

TEST_F(SelfListTest, TheEditorsStandRightAfterTheListInTheFocusOrder)
{
    // A control made after the list, then the first edit, which makes the editors.
    auto *after = new QLineEdit(&parent);
    after->setGeometry(10, 175, 100, 20);
    after->show();
    list->SetRowsText(QStringLiteral("1 苹果 √ 箱"));
    DoubleClick(0, 1);
    CListEdit *edit = list->InPlaceEdit();
    ASSERT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->font(), CLogFont().ToQFont());
    EXPECT_EQ(edit->palette().color(QPalette::Base), QColor(247, 247, 255));

    QList<QWidget *> order;
    for (QWidget *w = list->nextInFocusChain(); w != list && order.size() < 3; w = w->nextInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus)
            order.append(w);
    }
    const QList<QWidget *> expected{edit, list->InPlaceCombo(), after};
    EXPECT_EQ(order, expected);
}

TEST_F(SelfListTest, AnEditedColumnIsScrolledIntoView)
{
    list->SetRowsText(QStringLiteral("1 苹果 √ 箱"));
    list->resize(200, 160);
    QCoreApplication::processEvents();
    const int client = list->viewport()->width();
    ASSERT_LT(client, 210); // the unit column (210 to 280) lies outside
    // The tick column (160 to 210) runs past the right edge: scrolled by the overflow.
    QRect rect = list->GetCellRect(0, 2);
    EXPECT_EQ(list->horizontalScrollBar()->value(), 210 - client);
    EXPECT_EQ(rect.right() + 1, client);
    EXPECT_EQ(rect.width(), 50);
    // The unit column starts outside: scrolled towards its left edge as far as the
    // bar goes, and the rectangle is where the column then stands.
    list->horizontalScrollBar()->setValue(0);
    rect = list->GetCellRect(0, 3);
    EXPECT_EQ(list->horizontalScrollBar()->value(), list->horizontalScrollBar()->maximum());
    EXPECT_EQ(rect.left(), 210 - list->horizontalScrollBar()->value());
    EXPECT_LE(rect.right(), client);
    EXPECT_EQ(rect.width(), 70);
    // The name column fits where it is.
    list->horizontalScrollBar()->setValue(0);
    EXPECT_EQ(list->GetCellRect(0, 1), QRect(50, 0, 110, list->rowHeight(0)));
    EXPECT_EQ(list->horizontalScrollBar()->value(), 0);
}

TEST_F(SelfListTest, ABlankIsRefusedInACell)
{
    list->SetRowsText(QStringLiteral("1 苹果 √ 箱"));
    DoubleClick(0, 1);
    list->InPlaceEdit()->setText(QStringLiteral("红 富士"));
    Click(0, 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("列表单元格中不能含有空格或换行")));
    EXPECT_EQ(Cell(0, 1), QStringLiteral("苹果"));
    // Blanks around a text are trimmed off and fit.
    EXPECT_TRUE(CSelfListCtrl::CellTextFits(QStringLiteral("  富士 ")));
    EXPECT_FALSE(CSelfListCtrl::CellTextFits(QStringLiteral("a\r\nb")));
    EXPECT_EQ(list->GetRowsText(), QStringLiteral("1 苹果 √ 箱"));
}

TEST_F(SelfListTest, Code56FillsACellOfTheCurrentRowFromAControl)
{
    parent.values[QStringLiteral("品名框")] = QStringLiteral("葡萄");
    parent.values[QStringLiteral("备注框")] = QStringLiteral("两 个词");
    parent.AnswerValues();
    EXPECT_EQ(Command(list, CMD_SET_SELFLIST_ROW, QStringLiteral("品名框@品名")), 0); // no current row
    list->SetRowsText(QStringLiteral("1 苹果 √ 箱"));
    const struct {
        const char *value;
        LRESULT answer;
    } cases[] = {
        {"", 0}, {"@品名", 0}, {"品名框@", 0}, {"品名框", 0}, {"无名框@品名", 0}, {"品名框@没有的列", 0},
        {"备注框@品名", 0}, // a blank cannot stand in a cell
        {"品名框@品名", 1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(Command(list, CMD_SET_SELFLIST_ROW, QString::fromUtf8(c.value)), c.answer) << c.value;
    EXPECT_EQ(list->GetRowsText(), QStringLiteral("1 葡萄 √ 箱"));
    EXPECT_EQ(boxes.count(), 1);
}

// A panel whose editable list is a column of its record, on both engines.
class SelfListPanelTest : public LocalPanelTest {
protected:
    static constexpr int kNode = 511;

    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        RegisterControls();
        exec(QStringLiteral("create table 装箱单(ID int primary key, 明细表 varchar(400))"));
        exec(QStringLiteral("insert into 装箱单 values(1, '1 苹果 √ 箱' || char(13) || char(10) || '2 梨 × 件')")
                 .replace(QStringLiteral("char("), onPostgres() ? QStringLiteral("chr(") : QStringLiteral("char(")));
        auto root = PanelDesign(QSize(340, 200), QStringLiteral("装箱单"), QStringLiteral("装箱面板"), 2);
        root->Str3 = QStringLiteral("select * from 装箱单 where ID=1");
        root->Str4 = QStringLiteral("装箱单");
        root->Str5 = QStringLiteral("ID");
        CDlgFile &list = AddControl(*root, CONTROL_SELFLIST, {10, 10, 300, 160}, QStringLiteral("明细表"));
        SlotS(list, 1) = kColumnList;
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kNode, 0, QStringLiteral("装箱单"), 2, 1}, root.get()));
    }

    const PanelRecordDriver driver{QStringLiteral("装箱单"), {QStringLiteral("明细表")}, kNode};
};
VESK_DATABASE_TEST_SUITE(SelfListPanelTest);

TEST_P(SelfListPanelTest, TheListIsStoredAndShownAgain)
{
    auto host = std::make_unique<CMyLog>();
    host->SetNodeID(kNode);
    ASSERT_TRUE(host->LoadPanel());
    auto *list = PanelRecordDriver::Find<CSelfListCtrl>(host.get(), QStringLiteral("明细表"));
    ASSERT_NE(list, nullptr) << "the editable list kind is built by the list control";
    ASSERT_NO_FATAL_FAILURE(driver.LoadRecord(host.get(), 1));
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(list->item(1, 1)->text(), QStringLiteral("梨"));

    host->show();
    QCoreApplication::processEvents();
    const QPoint tick = list->visualItemRect(list->item(1, 2)).center();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, tick);
    EXPECT_EQ(Command(list, CMD_ADD), 1);
    ASSERT_TRUE(driver.SaveRecord(host.get(), 1));

    auto again = std::make_unique<CMyLog>();
    again->SetNodeID(kNode);
    ASSERT_TRUE(again->LoadPanel());
    ASSERT_NO_FATAL_FAILURE(driver.LoadRecord(again.get(), 1));
    EXPECT_EQ(driver.ShownValues(again.get()).at(QStringLiteral("明细表")),
              QStringLiteral("1 苹果 √ 箱\r\n2 梨 √ 件\r\n3   "));
}

// The panel's own save stores what the user did to the list: the panel reads the
// list's whole value by its name.
TEST_P(SelfListPanelTest, ThePanelsSaveStoresTheEditedList)
{
    CMyLog host;
    host.SetNodeID(kNode);
    ASSERT_TRUE(host.LoadPanel());
    host.RequestData(true);
    auto *list = PanelRecordDriver::Find<CSelfListCtrl>(&host, QStringLiteral("明细表"));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->rowCount(), 2);
    EXPECT_EQ(host.GetControlValue(QStringLiteral("明细表")), QStringLiteral("1 苹果 √ 箱\r\n2 梨 × 件"));

    host.show();
    QCoreApplication::processEvents();
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(1, 2)).center());
    boxes.clear();
    EXPECT_EQ(host.SaveRecord(), 1);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功")});
    CADORecordset rs(db);
    ASSERT_TRUE(rs.OpenQuery(QStringLiteral("select 明细表 from 装箱单 where ID=1"))) << qPrintable(rs.GetLastErrorText());
    EXPECT_EQ(rs.GetFieldTextAt(0, 2, 1), QStringLiteral("1 苹果 √ 箱\r\n2 梨 √ 件"));
}

} // namespace
} // namespace vesk::test
