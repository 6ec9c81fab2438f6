// A grid's rows as the user sees and saves them: columns wide enough for what they
// show, a text that does not fit kept inside its own row, values the user did not
// touch written back exactly as they were read, and texts that are no numbers
// refused for number columns by name. Both engines.
#include "grid_binding_fixture.h"

#include "support/grab_png.h"

#include <QInputMethodEvent>
#include <QLineEdit>
#include <QPointer>

namespace vesk::test {
namespace {

// The column under a heading; -1 when none.
int ColumnNamed(const CGridCtrl &grid, const QString &heading)
{
    for (int col = 1; col < grid.GetColumnCount(); ++col)
        if (grid.GetItemText(0, col) == heading)
            return col;
    return -1;
}

class GridRecordValuesTest : public GridBindingFixture {
protected:
    QString Png(const QString &name) const
    {
        return QStringLiteral("%1-%2").arg(name, onPostgres() ? "pg" : "sqlite");
    }

    // The order panels, the price column shown with the program's decimals (none
    // in these tests' folder) instead of its own two when `wholePrices`.
    void StoreOrderedPanels(bool uniteSave, bool wholePrices)
    {
        GridBindingFixture::StoreOrderedPanels(uniteSave, [wholePrices](CDlgFile &grid) {
            if (wholePrices)
                grid.String(27) = QString();
        });
    }
};
VESK_DATABASE_TEST_SUITE(GridRecordValuesTest);

// Before, a row edited in one field wrote every other field as the grid showed it:
// a price of 8009.75 shown as "8010" was stored as 8010.
TEST_P(GridRecordValuesTest, ValuesTheUserDidNotChangeAreWrittenBackAsRead)
{
    ASSERT_NO_FATAL_FAILURE(UseSoftPrecision(0));
    for (const bool uniteSave : {false, true}) {
        SCOPED_TRACE(uniteSave ? "saved all at once" : "saved row by row");
        exec(QStringLiteral("update 订单明细 set 单价=8009.75,数量=3 where ID=3"));
        StoreOrderedPanels(uniteSave, true);
        CMyLog dialog;
        OpenOrderPanel(dialog);
        CGridCtrl &grid = Grid(dialog);
        ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() > 1; }));
        const int price = ColumnNamed(grid, QStringLiteral("单价"));
        ASSERT_GT(price, 0);
        EXPECT_EQ(grid.GetItemText(3, price), QStringLiteral("8010"));
        ControlCommandRecord record;
        {
            PanelUser user([&](CMyLog &panel) {
                // The window's plain field shows the price as stored, not as the
                // grid rounds it.
                EXPECT_DOUBLE_EQ(panel.GetControlValue(QStringLiteral("单价")).toDouble(), 8009.75);
                panel.SetControlValue(QStringLiteral("数量"), QStringLiteral("42"));
                EXPECT_TRUE(PressOk(panel)) << qPrintable(boxes.texts().join(u'|'));
            });
            grid.SetFocusCell(3, 1);
            EXPECT_EQ(SendDataChange(&grid, CMD_EDIT, &record), 1);
            if (uniteSave)
                SendDataChange(&grid, CMD_SAVE_ALL, &record);
        }
        ASSERT_TRUE(waitUntil([&] { return ValueOf(QStringLiteral("select 数量 from 订单明细 where ID=3")) == "42"; }))
            << qPrintable(boxes.texts().join(u'|'));
        EXPECT_EQ(ValueOf(QStringLiteral("select 单价 from 订单明细 where ID=3")).toDouble(), 8009.75);
        // A value the user typed is stored as typed, also when it is what was shown.
        ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() > 3; }));
        {
            PanelUser retyping([&](CMyLog &panel) {
                panel.SetControlValue(QStringLiteral("单价"), QStringLiteral("7"));
                EXPECT_TRUE(PressOk(panel));
            });
            grid.SetFocusCell(3, 1);
            EXPECT_EQ(SendDataChange(&grid, CMD_EDIT, &record), 1);
            if (uniteSave)
                SendDataChange(&grid, CMD_SAVE_ALL, &record);
        }
        ASSERT_TRUE(waitUntil([&] { return ValueOf(QStringLiteral("select 单价 from 订单明细 where ID=3")).toDouble() == 7.0; }));
        // A value saved that the grid shows rounded is known in full afterwards:
        // changing it again is no change of a value another user saved.
        for (const char *typed : {"7.25", "8"}) {
            ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() > 3 && grid.LoadBusy == 0; }));
            boxes.clear();
            PanelUser user([&](CMyLog &panel) {
                panel.SetControlValue(QStringLiteral("单价"), QString::fromLatin1(typed));
                EXPECT_TRUE(PressOk(panel));
            });
            grid.SetFocusCell(3, 1);
            EXPECT_EQ(SendDataChange(&grid, CMD_EDIT, &record), 1);
            if (uniteSave)
                SendDataChange(&grid, CMD_SAVE_ALL, &record);
            ASSERT_TRUE(waitUntil([&] {
                return ValueOf(QStringLiteral("select 单价 from 订单明细 where ID=3")).toDouble() == QString::fromLatin1(typed).toDouble();
            })) << typed << " " << qPrintable(boxes.texts().join(u'|'));
        }
    }
}

// A text that is no number for a number column stops the row's write, naming the
// column; nothing is stored, also when the user then cancels the window.
TEST_P(GridRecordValuesTest, ATextThatIsNoNumberIsRefusedByItsColumnsName)
{
    CMyLog dialog;
    OpenOrderPanel(dialog);
    CGridCtrl &grid = Grid(dialog);
    ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() > 1; }));
    PanelUser user([&](CMyLog &panel) {
        panel.SetControlValue(QStringLiteral("数量"), QStringLiteral("1.2.3"));
        EXPECT_FALSE(PressOk(panel));
        // The window stays open with the value; the user gives up.
        EXPECT_TRUE(ClickButton(panel, QStringLiteral("取消")));
    });
    grid.SetFocusCell(2, 1);
    ControlCommandRecord record;
    EXPECT_EQ(SendDataChange(&grid, CMD_EDIT, &record), 0);
    EXPECT_TRUE(boxes.texts().contains(QStringLiteral("数据错误:数量的数据应为数值型,请检查！")))
        << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(ValueOf(QStringLiteral("select 数量 from 订单明细 where ID=2")), QStringLiteral("3"));
}

// A number field holding no number refuses the edit window's OK while it stays
// open with everything the user typed, for adding and for editing; corrected,
// the same window's OK stores the whole record. Before, the window closed first
// and every change typed in it was lost.
TEST_P(GridRecordValuesTest, ARefusedNumberKeepsTheWindowOpenWithWhatWasTyped)
{
    const struct {
        const char *name;
        int command;
        QString typedName;
        QString stored; // the row that holds the typed name afterwards
    } cases[] = {
        {"add", CMD_ADD, QStringLiteral("新加的品"), QStringLiteral("select 数量 from 订单明细 where 品名='新加的品'")},
        {"edit", CMD_EDIT, QStringLiteral("改过的品"), QStringLiteral("select 数量 from 订单明细 where ID=2")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        CMyLog dialog;
        OpenOrderPanel(dialog);
        CGridCtrl &grid = Grid(dialog);
        ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() > 2; }));
        // Whether the window was still on screen when the warning came.
        QList<bool> openAtWarning;
        QPointer<CMyLog> window;
        boxes.answerWith([&](const platform::MessageBoxRequest &box) {
            if (box.text.startsWith(QStringLiteral("数据错误")))
                openAtWarning.append(window && window->isVisible());
            return platform::IDOK;
        });
        const auto type = [](QWidget *field, const QString &text) {
            ASSERT_NE(field, nullptr);
            QTest::mouseClick(field, Qt::LeftButton);
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            // Chinese comes through the input method, as the user's does.
            QInputMethodEvent committed;
            committed.setCommitString(text);
            QApplication::sendEvent(field, &committed);
        };
        int answered = 0;
        PanelUser user([&](CMyLog &panel) {
            ++answered;
            window = &panel;
            type(PanelControl(panel, QStringLiteral("订单")), QStringLiteral("1"));
            type(PanelControl(panel, QStringLiteral("品名")), c.typedName);
            type(PanelControl(panel, QStringLiteral("单价")), QStringLiteral("2.5"));
            type(PanelControl(panel, QStringLiteral("数量")), QStringLiteral("abc"));
            EXPECT_FALSE(PressOk(panel)) << "the window closed on a refused value";
            grabToPng(&panel, Png(QStringLiteral("grid-refused-%1").arg(QString::fromLatin1(c.name))));
            const auto shown = [&panel](const char *name) {
                auto *field = qobject_cast<QLineEdit *>(PanelControl(panel, QString::fromUtf8(name)));
                return field ? field->text() : QStringLiteral("<none>");
            };
            EXPECT_EQ(shown("品名"), c.typedName);
            EXPECT_EQ(shown("单价"), QStringLiteral("2.5"));
            EXPECT_EQ(shown("数量"), QStringLiteral("abc"));
            type(PanelControl(panel, QStringLiteral("数量")), QStringLiteral("6"));
            EXPECT_TRUE(PressOk(panel)) << qPrintable(boxes.texts().join(u'|'));
        });
        grid.SetFocusCell(2, 1);
        ControlCommandRecord record;
        EXPECT_EQ(SendDataChange(&grid, c.command, &record), 1);
        EXPECT_EQ(answered, 1);
        EXPECT_EQ(boxes.texts().value(0), QStringLiteral("数据错误:数量的数据应为数值型,请检查！"));
        EXPECT_EQ(openAtWarning, QList<bool>{true});
        ASSERT_TRUE(waitUntil([&] { return ValueOf(c.stored) == QStringLiteral("6"); }))
            << qPrintable(ValueOf(c.stored)) << " " << qPrintable(boxes.texts().join(u'|'));
    }
    EXPECT_EQ(ValueOf(QStringLiteral("select 品名 from 订单明细 where ID=2")), QStringLiteral("改过的品"));
}

// Columns are as wide as what their first rows show (up to their limit), not only
// as their headings; a text wider than that stays inside its own cell.
TEST_P(GridRecordValuesTest, ColumnsFitTheirValuesAndALongTextStaysInItsRow)
{
    exec(QStringLiteral("update 订单明细 set 品名='D00001' where ID=1"));
    exec(QStringLiteral("update 订单明细 set 品名='%1' where ID=2").arg(QString(50, QChar(u'长'))));
    StoreOrderedPanels(false, false);
    CMyLog dialog;
    OpenOrderPanel(dialog);
    dialog.resize(640, 485);
    dialog.show();
    CGridCtrl &grid = Grid(dialog);
    ASSERT_TRUE(waitUntil([&] { return grid.GetRowCount() > 1; }));
    QCoreApplication::processEvents();
    const int name = ColumnNamed(grid, QStringLiteral("品名"));
    ASSERT_GT(name, 0);
    const QFontMetrics metrics(grid.font());
    EXPECT_GE(grid.GetColumnWidth(name), metrics.horizontalAdvance(QStringLiteral("D00001")));
    for (int col = 1; col < grid.GetColumnCount(); ++col)
        for (int row = 1; row < 10; ++row)
            if (grid.GetItemText(row, col).size() < 12) {
                EXPECT_GE(grid.GetColumnWidth(col), metrics.horizontalAdvance(grid.GetItemText(row, col)))
                    << row << "," << col;
            }
    grabToPng(&dialog, Png(QStringLiteral("grid-fitted")));

    // Row 2's long name keeps to one line in the middle of its cell (before, two
    // wrapped lines showed cut in half), and nothing of it reaches into row 3.
    QRect second, third;
    ASSERT_TRUE(grid.GetCellRect(2, name, &second));
    ASSERT_TRUE(grid.GetCellRect(3, name, &third));
    const QImage withText = grid.viewport()->grab().toImage();
    const auto inkIn = [&withText](int left, int right, int top, int bottom) {
        int ink = 0;
        for (int y = top; y <= bottom; ++y)
            for (int x = left; x <= right; ++x)
                ink += QColor(withText.pixel(x, y)).lightness() < 128 ? 1 : 0;
        return ink;
    };
    const int l = second.left() + 2, r = second.right() - 2;
    EXPECT_EQ(inkIn(l, r, second.top() + 1, second.top() + 2), 0);
    EXPECT_EQ(inkIn(l, r, second.bottom() - 2, second.bottom() - 1), 0);
    EXPECT_GT(inkIn(l, r, second.top() + 3, second.bottom() - 3), 0);
    grid.SetItemText(2, name, QString());
    grid.viewport()->repaint();
    const QImage without = grid.viewport()->grab().toImage();
    int changed = 0;
    for (int y = third.top(); y <= third.bottom(); ++y)
        for (int x = third.left(); x <= third.right(); ++x)
            changed += withText.pixel(x, y) != without.pixel(x, y) ? 1 : 0;
    EXPECT_EQ(changed, 0);
}

} // namespace
} // namespace vesk::test
