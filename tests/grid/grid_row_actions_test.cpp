// What a grid's row actions do to the order's lines, on both engines, row by row
// and saved all at once: the Delete key that asks about the row leaves the row
// as it was when the user says no; an edit or a delete acts on the line its
// window or question was opened for, also when the grid loaded again meanwhile
// (another user deleted a line), and is refused when that line is gone; and a
// save answers what happened: a save with nothing changed is a success that
// loads the grid again, a refused add or delete says why.
#include "grid_binding_fixture.h"

#include <QSet>
#include <functional>
#include <QTest>

namespace vesk::test {
namespace {

class GridRowActionsTest : public GridBindingFixture {
protected:
    // The order panels, the grid's Delete key asking about the row when `deleteKey`.
    void StoreOrderedPanels(bool uniteSave, bool deleteKey = false)
    {
        GridBindingFixture::StoreOrderedPanels(uniteSave, [deleteKey](CDlgFile &grid) { grid.Integer(10) = deleteKey ? 1 : 0; });
    }

    // Another user deletes a line, and the grid loads again.
    void DeleteAndReload(CGridCtrl &grid, int key)
    {
        exec(QStringLiteral("delete from 订单明细 where ID=%1").arg(key));
        ControlCommandRecord reload;
        reload.target = grid.ControlName;
        SendDataChange(&grid, CMD_RELOAD, &reload);
        EXPECT_TRUE(waitUntil([&] { return grid.LoadBusy == 0 && grid.FindRowByKey(QString::number(key)) < 0; }));
    }

    // The user's command to the grid on the row of that key; a grid that saves all
    // at once is saved after it when `thenSave`.
    void Command(CGridCtrl &grid, int key, int command, bool thenSave)
    {
        const int row = grid.FindRowByKey(QString::number(key));
        ASSERT_GT(row, 0) << key;
        grid.SetFocusCell(row, 2);
        ControlCommandRecord record;
        SendDataChange(&grid, command, &record);
        if (thenSave && grid.IsUniteSave)
            SendDataChange(&grid, CMD_SAVE_ALL, &record);
        QCoreApplication::processEvents();
    }
};
VESK_DATABASE_TEST_SUITE(GridRowActionsTest);

// Before, the key asked and then emptied the focus cell whatever the answer; the
// row's next edit stored the empty name.
TEST_P(GridRowActionsTest, SayingNoToTheDeleteKeysQuestionLeavesTheRowAsItWas)
{
    for (const bool uniteSave : {false, true}) {
        SCOPED_TRACE(uniteSave ? "saved all at once" : "saved row by row");
        StoreOrderedPanels(uniteSave, true);
        const auto dialog = Opened();
        CGridCtrl &grid = Grid(*dialog);
        const int row = grid.FindRowByKey(QStringLiteral("3"));
        int name = -1;
        for (int col = 1; col < grid.GetColumnCount(); ++col)
            name = grid.GetItemText(0, col) == QStringLiteral("品名") ? col : name;
        ASSERT_GT(name, 0);
        grid.SetFocusCell(row, name);
        boxes.clear();
        boxes.answerWith(platform::IDNO);
        QTest::keyClick(&grid, Qt::Key_Delete);
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("您真的要删除当前记录吗?")});
        EXPECT_EQ(grid.GetItemText(row, name), QStringLiteral("品3"));

        // The row's next edit stores what it changes, nothing of the key's.
        boxes.clear();
        {
            PanelUser user([](CMyLog &panel) {
                panel.SetControlValue(QStringLiteral("数量"), QStringLiteral("9"));
                EXPECT_TRUE(PressOk(panel));
            });
            Command(grid, 3, CMD_EDIT, true);
        }
        ASSERT_TRUE(waitUntil([&] { return Line(3, "数量") == QStringLiteral("9"); })) << qPrintable(boxes.texts().join(u'|'));
        EXPECT_EQ(Line(3, "品名"), QStringLiteral("品3"));

        // Yes deletes the row.
        boxes.answerWith(platform::IDYES);
        ASSERT_TRUE(waitUntil([&] { return grid.LoadBusy == 0 && grid.FindRowByKey(QStringLiteral("3")) > 0; }));
        grid.SetFocusCell(grid.FindRowByKey(QStringLiteral("3")), name);
        QTest::keyClick(&grid, Qt::Key_Delete);
        EXPECT_TRUE(waitUntil([&] { return Line(3, "品名").isEmpty(); }));
        exec(QStringLiteral("insert into 订单明细(ID,订单,品名,数量,单价) values(3,1,'品3',4,4.5)"));
    }
}

// Before, the window's or question's row was taken again by its place after the
// modal window ended: with a line above deleted meanwhile, the edit was stored
// in the next line and the delete removed it.
TEST_P(GridRowActionsTest, AnEditOrADeleteActsOnTheLineItsWindowWasOpenedFor)
{
    for (const bool uniteSave : {false, true}) {
        SCOPED_TRACE(uniteSave ? "saved all at once" : "saved row by row");
        StoreOrderedPanels(uniteSave);
        const struct {
            const char *what;
            int removed; // the line another user deletes while the window is open
            bool gone;
        } cases[] = {{"a line above", 2, false}, {"the line itself", 5, true}};
        for (const auto &c : cases) {
            SCOPED_TRACE(c.what);
            const auto dialog = Opened();
            CGridCtrl &grid = Grid(*dialog);
            boxes.clear();
            {
                PanelUser user([&](CMyLog &panel) {
                    DeleteAndReload(grid, c.removed);
                    panel.SetControlValue(QStringLiteral("品名"), QStringLiteral("改过"));
                    EXPECT_TRUE(PressOk(panel));
                });
                Command(grid, 5, CMD_EDIT, !c.gone);
            }
            if (c.gone) {
                EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("更新失败\r\n要修改的行已不存在")});
            } else {
                EXPECT_TRUE(waitUntil([&] { return Line(5, "品名") == QStringLiteral("改过"); }))
                    << qPrintable(boxes.texts().join(u'|'));
            }
            EXPECT_EQ(Line(6, "品名"), QStringLiteral("品6"));
            EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 品名='改过' and ID<>5")), QStringLiteral("0"));
            exec(QStringLiteral("delete from 订单明细 where ID=%1").arg(c.removed));
            exec(QStringLiteral("update 订单明细 set 品名='品5' where ID=5"));
            exec(QStringLiteral("insert into 订单明细(ID,订单,品名,数量,单价) values(%1,1,'品%1',1,1.5)").arg(c.removed));
        }
        const struct {
            const char *what;
            int removed;
            bool gone;
        } deletes[] = {{"a line above", 3, false}, {"the line itself", 7, true}};
        for (const auto &c : deletes) {
            SCOPED_TRACE(c.what);
            const auto dialog = Opened();
            CGridCtrl &grid = Grid(*dialog);
            boxes.clear();
            boxes.answerWith([&](const platform::MessageBoxRequest &box) {
                if (box.text == QStringLiteral("您真的要删除当前记录吗?")) {
                    DeleteAndReload(grid, c.removed);
                    return platform::IDYES;
                }
                return platform::IDOK;
            });
            Command(grid, 7, CMD_DELETE, false);
            if (c.gone) {
                EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("您真的要删除当前记录吗?"),
                                                      QStringLiteral("删除失败\r\n要删除的行已不存在")}));
            } else {
                EXPECT_TRUE(waitUntil([&] { return Line(7, "品名").isEmpty(); })) << qPrintable(boxes.texts().join(u'|'));
            }
            EXPECT_EQ(Line(8, "品名"), QStringLiteral("品8"));
            exec(QStringLiteral("delete from 订单明细 where ID in (%1,7)").arg(c.removed));
            for (const int key : QSet<int>{c.removed, 7})
                exec(QStringLiteral("insert into 订单明细(ID,订单,品名,数量,单价) values(%1,1,'品%1',1,1.5)").arg(key));
        }
    }
}

// Before, a row edit took its row by its place again after the before-update
// question: a reload under the question with a line above gone stored the
// right line but gave the next line the edited line's key, and one with fewer
// rows crashed the client.
TEST_P(GridRowActionsTest, AnEditActsOnTheLineItsBeforeUpdateQuestionAskedAbout)
{
    GridBindingFixture::StoreOrderedPanels(false, [](CDlgFile &grid) {
        grid.String(19) = QStringLiteral("<Contents><ITEM NAME=\"问\" TIME=\"3\" TIPTYPE=\"0\" TIPCONDITION=\"1\" "
                                         "TIPCONTENTS=\"真的更新吗?\" ENGINE=\"0\">1</ITEM></Contents>");
    });
    const auto filterTo = [](CGridCtrl &grid, const QString &condition) {
        ControlCommandRecord filter;
        filter.value = condition;
        SendDataChange(&grid, CMD_FUZZY_FILTER, &filter);
        EXPECT_TRUE(waitUntil([&] { return grid.LoadBusy == 0; }));
    };
    const struct {
        const char *what;
        int edited;
        std::function<void(CGridCtrl &)> underQuestion;
        bool stored;
    } cases[] = {
        {"a line above deleted", 5, [this](CGridCtrl &grid) { DeleteAndReload(grid, 2); }, true},
        {"the line itself deleted", 5, [this](CGridCtrl &grid) { DeleteAndReload(grid, 5); }, false},
        {"fewer lines shown", 30, [&](CGridCtrl &grid) { filterTo(grid, QStringLiteral(" ID<10 ")); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const auto dialog = Opened();
        CGridCtrl &grid = Grid(*dialog);
        boxes.clear();
        boxes.answerWith([&](const platform::MessageBoxRequest &box) {
            if (box.text == QStringLiteral("真的更新吗?")) {
                c.underQuestion(grid);
                return platform::IDYES;
            }
            return platform::IDOK;
        });
        {
            PanelUser user([](CMyLog &panel) {
                panel.SetControlValue(QStringLiteral("品名"), QStringLiteral("改过"));
                EXPECT_TRUE(PressOk(panel));
            });
            Command(grid, c.edited, CMD_EDIT, false);
        }
        ASSERT_TRUE(waitUntil([&] { return boxes.count() > 1 && grid.LoadBusy == 0; }));
        const QString name = QStringLiteral("品%1").arg(c.edited);
        if (c.stored) {
            EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("真的更新吗?"), QStringLiteral("更新成功")}));
            EXPECT_EQ(Line(c.edited, "品名"), QStringLiteral("改过"));
        } else {
            EXPECT_EQ(boxes.texts(),
                      (QStringList{QStringLiteral("真的更新吗?"), QStringLiteral("更新失败\r\n要修改的行已不存在")}));
        }
        EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where 品名='改过' and ID<>%1").arg(c.edited)),
                  QStringLiteral("0"));
        // Every row keeps its own key and shows its own line.
        for (int row = 1; row < grid.GetRowCount(); ++row) {
            const QString key = grid.GetCell(row, 0)->KeyValue();
            EXPECT_EQ(grid.GetTextByHeader(QStringLiteral("品名"), row), key == QString::number(c.edited) && c.stored
                                                                          ? QStringLiteral("改过")
                                                                          : QStringLiteral("品") + key)
                << row;
        }
        exec(QStringLiteral("delete from 订单明细 where ID in (2,5)"));
        exec(QStringLiteral("update 订单明细 set 品名='%1' where ID=%2").arg(name).arg(c.edited));
        for (const int key : {2, 5})
            exec(QStringLiteral("insert into 订单明细(ID,订单,品名,数量,单价) values(%1,1,'品%1',1,1.5)").arg(key));
    }
}

// Before, "保存" with nothing changed answered "保存失败!" with "没有需要保存的行" and
// did not load the grid again; a refused add or delete said only "新增失败" or
// "删除失败".
TEST_P(GridRowActionsTest, ASaveAnswersWhatHappened)
{
    StoreOrderedPanels(true);
    {
        const auto dialog = Opened();
        CGridCtrl &grid = Grid(*dialog);
        exec(QStringLiteral("update 订单明细 set 品名='别人改的' where ID=4"));
        boxes.clear();
        ControlCommandRecord record;
        SendDataChange(&grid, CMD_SAVE_ALL, &record);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("保存成功!")});
        ASSERT_TRUE(waitUntil([&] { return grid.LoadBusy == 0; }));
        EXPECT_EQ(grid.GetTextByHeader(QStringLiteral("品名"), grid.FindRowByKey(QStringLiteral("4"))), QStringLiteral("别人改的"));
    }

    // A rule of the database refuses the add and the delete: the grid's words,
    // and the reason on the next line.
    StoreOrderedPanels(false);
    exec(QStringLiteral("create unique index 品名唯一 on 订单明细(订单,品名)"));
    if (onPostgres()) {
        exec(QStringLiteral("create function 明细保护() returns trigger language plpgsql as $$ begin "
                            "if old.id = 6 then raise exception '第6行不能删除'; end if; return old; end $$"));
        exec(QStringLiteral("create trigger 明细保护 before delete on 订单明细 for each row execute function 明细保护()"));
    } else {
        exec(QStringLiteral("create trigger 明细保护 before delete on 订单明细 when old.ID = 6 "
                            "begin select raise(abort, '第6行不能删除'); end"));
    }
    const auto dialog = Opened();
    CGridCtrl &grid = Grid(*dialog);
    boxes.clear();
    {
        PanelUser user([](CMyLog &panel) {
            for (const auto &[name, value] : {std::pair{"品名", "品2"}, {"数量", "1"}, {"单价", "1"}})
                panel.SetControlValue(QString::fromUtf8(name), QString::fromUtf8(value));
            EXPECT_TRUE(PressOk(panel));
        });
        ControlCommandRecord record;
        record.value = QStringLiteral("订单=ID");
        SendDataChange(&grid, CMD_ADD, &record);
    }
    ASSERT_TRUE(waitUntil([&] { return boxes.count() > 0; }));
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("新增失败\r\n"))) << qPrintable(boxes.last().text);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("品名"))) << qPrintable(boxes.last().text);

    boxes.clear();
    boxes.answerWith(platform::IDYES);
    Command(grid, 6, CMD_DELETE, false);
    ASSERT_TRUE(waitUntil([&] { return boxes.count() > 1; }));
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("删除失败\r\n"))) << qPrintable(boxes.last().text);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("第6行不能删除"))) << qPrintable(boxes.last().text);
    EXPECT_EQ(Line(6, "品名"), QStringLiteral("品6"));
}

} // namespace
} // namespace vesk::test
