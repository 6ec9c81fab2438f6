// Two users on the same order's lines, each in a grid of their own, on both
// engines: a save writes only what its user changed in a row, so that it keeps
// what the other user saved in the row's other fields; a change to a field the
// other user changed since it was read is refused and says so; a row the other
// user deleted is not saved. Row by row and all at once alike. A write the
// database refuses says why.
#include "grid_binding_fixture.h"

namespace vesk::test {
namespace {

const QString kChangedMeanwhile = QStringLiteral("记录已被其他用户修改,请重新打开后再保存:数量");

// A grid saving row by row and one saving all at once, with what each says.
const struct {
    bool uniteSave;
    const char *saved;
    const char *refused;
} kSaveModes[] = {{false, "更新成功", "更新失败"}, {true, "保存成功!", "保存失败!"}};

class GridSharedRowsTest : public GridBindingFixture {
protected:
    // The user edits the line of that key in the grid's edit window, types the
    // values and presses OK. What the save showed.
    QString EditLine(CMyLog &dialog, int key, const QList<QPair<QString, QString>> &values)
    {
        return EditInWindow(Grid(dialog), key, [&](CMyLog &panel) {
            for (const auto &[name, value] : values)
                panel.SetControlValue(name, value);
        });
    }
};
VESK_DATABASE_TEST_SUITE(GridSharedRowsTest);

TEST_P(GridSharedRowsTest, ASaveKeepsWhatAnotherUserSavedAndRefusesToOverwriteIt)
{
    for (const auto &mode : kSaveModes) {
        SCOPED_TRACE(mode.uniteSave ? "saved all at once" : "saved row by row");
        StoreOrderedPanels(mode.uniteSave);
        exec(QStringLiteral("update 订单明细 set 品名='品3',数量=4 where ID=3"));
        exec(QStringLiteral("update 订单明细 set 数量=6 where ID=5"));
        const QString saved = QString::fromUtf8(mode.saved);
        const QString refused = QString::fromUtf8(mode.refused);

        // A and B both show line 3 with 4 pieces.
        {
            const auto a = Opened();
            const auto b = Opened();
            EXPECT_EQ(Grid(*b).GetTextByHeader(QStringLiteral("数量"), Grid(*b).FindRowByKey(QStringLiteral("3"))), QStringLiteral("4"));
            EXPECT_EQ(EditLine(*a, 3, {{QStringLiteral("数量"), QStringLiteral("42")}}), saved);
            EXPECT_EQ(Line(3, "数量"), QStringLiteral("42"));
            // B changes only the name: A's quantity stays.
            EXPECT_EQ(EditLine(*b, 3, {{QStringLiteral("品名"), QStringLiteral("乙改的名")}}), saved);
            EXPECT_EQ(Line(3, "品名"), QStringLiteral("乙改的名"));
            EXPECT_EQ(Line(3, "数量"), QStringLiteral("42"));
        }
        // Both change line 5's quantity: the later is refused and says why.
        {
            const auto a = Opened();
            const auto b = Opened();
            EXPECT_EQ(EditLine(*a, 5, {{QStringLiteral("数量"), QStringLiteral("50")}}), saved);
            // A row's own write says why under the grid's words; a save of all rows
            // says "保存失败!" after the request has shown why: the reason shows once.
            EXPECT_EQ(EditLine(*b, 5, {{QStringLiteral("数量"), QStringLiteral("7")}, {QStringLiteral("品名"), QStringLiteral("乙")}}),
                      mode.uniteSave ? refused : refused + QStringLiteral("\r\n") + kChangedMeanwhile);
            EXPECT_EQ(boxes.texts().filter(kChangedMeanwhile).size(), 1) << qPrintable(boxes.texts().join(u'|'));
            EXPECT_EQ(Line(5, "数量"), QStringLiteral("50"));
            EXPECT_EQ(Line(5, "品名"), QStringLiteral("品5"));
            // A, whose grid now holds what it saved, may change it again.
            EXPECT_EQ(EditLine(*a, 5, {{QStringLiteral("数量"), QStringLiteral("51")}}), saved);
            EXPECT_EQ(Line(5, "数量"), QStringLiteral("51"));
        }
        // A line deleted by another user is not saved, nor added again.
        {
            const auto b = Opened();
            exec(QStringLiteral("delete from 订单明细 where ID=9"));
            const QString shown = EditLine(*b, 9, {{QStringLiteral("品名"), QStringLiteral("已删的行")}});
            EXPECT_TRUE(shown.startsWith(refused)) << qPrintable(shown);
            EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 订单明细 where ID=9 or 品名='已删的行'")), QStringLiteral("0"));
            exec(QStringLiteral("insert into 订单明细(ID,订单,品名,数量,单价) values(9,1,'品9',3,13.5)"));
        }
    }
}

// An empty price reads as 0 and shows "0.00": its user fills it in, row by row
// and all at once; a price another user put there meanwhile is still theirs.
TEST_P(GridSharedRowsTest, AnEmptyPriceIsFilledInThroughTheGrid)
{
    for (const auto &mode : kSaveModes) {
        SCOPED_TRACE(mode.uniteSave ? "saved all at once" : "saved row by row");
        StoreOrderedPanels(mode.uniteSave);
        exec(QStringLiteral("update 订单明细 set 单价=null where ID in (4,6)"));
        const auto dialog = Opened();
        CGridCtrl &grid = Grid(*dialog);
        EXPECT_EQ(grid.GetTextByHeader(QStringLiteral("单价"), grid.FindRowByKey(QStringLiteral("4"))), QStringLiteral("0.00"));
        EXPECT_EQ(EditLine(*dialog, 4, {{QStringLiteral("单价"), QStringLiteral("7.5")}}), QString::fromUtf8(mode.saved));
        EXPECT_EQ(Line(4, "单价").toDouble(), 7.5);
        exec(QStringLiteral("update 订单明细 set 单价=3 where ID=6"));
        // A row's own write says why under the grid's words; a save of all rows
        // after the request has shown why.
        boxes.clear();
        const QString changed = QStringLiteral("记录已被其他用户修改,请重新打开后再保存:单价");
        const QString refused = QString::fromUtf8(mode.refused);
        EXPECT_EQ(EditLine(*dialog, 6, {{QStringLiteral("单价"), QStringLiteral("9")}}),
                  mode.uniteSave ? refused : refused + QStringLiteral("\r\n") + changed);
        EXPECT_EQ(boxes.texts().filter(changed).size(), 1) << qPrintable(boxes.texts().join(u'|'));
        EXPECT_EQ(Line(6, "单价").toDouble(), 3.0);
        exec(QStringLiteral("update 订单明细 set 单价=9 where ID=4\r\ngo\r\nupdate 订单明细 set 单价=13.5 where ID=6"));
    }
}

// Values another control's write hands to a row are the row as stored: the
// user's next change of one of them is no change of another user's.
TEST_P(GridSharedRowsTest, ValuesHandedToARowAfterAWriteAreItsValuesAsRead)
{
    for (const bool uniteSave : {false, true}) {
        SCOPED_TRACE(uniteSave ? "saved all at once" : "saved row by row");
        StoreOrderedPanels(uniteSave);
        const auto dialog = Opened();
        // What a rule of that write stored in the line, handed to the grid.
        exec(QStringLiteral("update 订单明细 set 数量=9 where ID=3"));
        ControlCommandRecord handed;
        handed.part = QStringLiteral("3");
        handed.value = QStringLiteral("<DATA><ITEM KEY=\"数量\">9</ITEM></DATA>");
        SendDataChange(&Grid(*dialog), CMD_SET_VALUE, &handed);
        CGridCtrl &grid = Grid(*dialog);
        ASSERT_EQ(grid.GetTextByHeader(QStringLiteral("数量"), grid.FindRowByKey(QStringLiteral("3"))), QStringLiteral("9"));
        EXPECT_EQ(EditLine(*dialog, 3, {{QStringLiteral("数量"), QStringLiteral("10")}}),
                  uniteSave ? QStringLiteral("保存成功!") : QStringLiteral("更新成功"));
        EXPECT_EQ(Line(3, "数量"), QStringLiteral("10"));
    }
}

// A database rule that refuses a row's write: the grid's words, and the
// database's reason on the next line.
TEST_P(GridSharedRowsTest, ARefusedWriteSaysWhy)
{
    exec(QStringLiteral("create unique index 品名唯一 on 订单明细(订单,品名)"));
    for (const bool uniteSave : {false, true}) {
        SCOPED_TRACE(uniteSave ? "saved all at once" : "saved row by row");
        StoreOrderedPanels(uniteSave);
        const auto dialog = Opened();
        const QString shown = EditLine(*dialog, 3, {{QStringLiteral("品名"), QStringLiteral("品1")}});
        if (uniteSave) {
            // The request has shown why, once; the grid's words follow.
            EXPECT_EQ(shown, QStringLiteral("保存失败!"));
            EXPECT_EQ(boxes.texts().filter(QStringLiteral("品名")).size(), 1) << qPrintable(boxes.texts().join(u'|'));
        } else {
            const QString words = QStringLiteral("更新失败\r\n");
            EXPECT_TRUE(shown.startsWith(words)) << qPrintable(shown);
            EXPECT_TRUE(shown.mid(words.size()).contains(QStringLiteral("品名"))) << qPrintable(shown);
        }
        EXPECT_EQ(Line(3, "品名"), QStringLiteral("品3"));
    }
}

} // namespace
} // namespace vesk::test
