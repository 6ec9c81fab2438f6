#pragma once

// The grid settings sheet on a goods panel's canvas, both engines: a goods table,
// sub-panels of the goods panel, and the panel with a master grid, a detail grid
// and the controls a grid's companions and calculations may name.
#include "designer_fixture.h"

#include "support/grab_png.h"
#include "support/qt_printers.h"

#include "designer/editors/item_list_editor.h"
#include "designer/rule_editors.h"
#include "designer/editors/sql_cal_dlg.h"
#include "designer/grid/grid_base_set.h"
#include "designer/grid/grid_cal_set.h"
#include "designer/grid/column_format_list.h"
#include "designer/grid/grid_modify_set.h"
#include "designer/grid/grid_oprate_dlg.h"
#include "designer/grid/grid_section.h"
#include "designer/grid/grid_property_set.h"

#include "controls/edit_list_ctrl.h"
#include "grid/grid_ctrl.h"

#include "runtime/my_log.h"

#include "core/request_submission.h"
#include "shell/shell_requests.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>

namespace vesk::test {

inline constexpr int kGoodsNode = 120;

inline void LeaveEdit(QWidget *edit)
{
    QFocusEvent out(QEvent::FocusOut);
    QCoreApplication::sendEvent(edit, &out);
}

class GridSettingsTest : public DesignerTest {
protected:
    void SetUp() override
    {
        DesignerTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        exec(pick("create table 货品(ID integer primary key,类别 varchar(20),品名 varchar(50),数量 integer,"
                  "单价 numeric(10,2),金额 double precision,入库日期 datetime)",
                  "create table 货品(ID integer primary key,类别 varchar(20),品名 varchar(50),数量 integer,"
                  "单价 numeric(10,2),金额 double precision,入库日期 timestamp)"));
        exec(QStringLiteral("insert into 货品 values(1,'文具','铅笔',4,2.50,0,'2024-03-01 00:00:00')"));
        exec(QStringLiteral("insert into 货品 values(2,'文具','橡皮',1,1.20,0,'2024-03-02 00:00:00')"));
        // Sub-panels of the goods panel (a nameless one among them) and one elsewhere.
        StorePanel(db, ModelNodeRow{121, kGoodsNode, QStringLiteral("货品编辑"), 3}, nullptr);
        StorePanel(db, ModelNodeRow{122, kGoodsNode, QString(), 3}, nullptr);
        StorePanel(db, ModelNodeRow{123, kGoodsNode, QStringLiteral("货品查看"), 3}, nullptr);
        StorePanel(db, ModelNodeRow{124, 999, QStringLiteral("别处"), 3}, nullptr);
    }

    // The goods panel: a master grid, a detail grid and the controls a grid's
    // companions and calculations may name.
    CDlgView &OpenGoodsPanel(const std::function<void(CDlgFile &grid)> &adjust = {})
    {
        auto root = PanelDesign(QSize(700, 520), QStringLiteral("货品录入"), QStringLiteral("货品"), 2);
        root->Str3 = QStringLiteral("select * from 货品 where ID=1");
        root->Str4 = QStringLiteral("货品");
        root->Str5 = QStringLiteral("ID");
        AddControl(*root, 1, {10, 10, 60, 22}, QStringLiteral("lbl记录"), QStringLiteral("记录"));
        AddControl(*root, 3, {80, 10, 80, 22}, QStringLiteral("记录数"));
        AddControl(*root, 6, {170, 10, 80, 22}, QStringLiteral("当前页"));
        AddControl(*root, 7, {260, 10, 120, 22}, QStringLiteral("入库日期"));
        AddControl(*root, 5, {390, 10, 80, 22}, QStringLiteral("已审核"), QStringLiteral("已审核"));
        CDlgFile &grid = AddControl(*root, 8, {10, 40, 660, 220}, QStringLiteral("货品表"),
                                    QStringLiteral("select ID,品名,数量,入库日期 from 货品"));
        grid.String(3) = QStringLiteral("货品");
        grid.String(4) = QStringLiteral("ID");
        grid.Integer(5) = 30;
        if (adjust)
            adjust(grid);
        CDlgFile &detail = AddControl(*root, 8, {10, 270, 660, 200}, QStringLiteral("明细表"),
                                      QStringLiteral("select ID,品名 from 货品"));
        detail.Integer(8) = 1; // a detail grid
        Store(kGoodsNode, *root);
        return *Open(kGoodsNode)->GetActiveView();
    }

    // The goods panel running as a user opens it, its data requested.
    static std::unique_ptr<CMyLog> RunningPanel()
    {
        auto panel = std::make_unique<CMyLog>();
        panel->SetNodeID(kGoodsNode);
        EXPECT_TRUE(panel->LoadPanel());
        panel->RequestData(true);
        panel->show();
        QCoreApplication::processEvents();
        return panel;
    }

    static QString CellOf(CGridCtrl *grid, int row, const QString &column)
    {
        for (int col = 1; col < grid->GetColumnCount(); ++col)
            if (grid->GetHeaderText(col) == column)
                return grid->GetItemText(row, col);
        return QStringLiteral("<no column %1>").arg(column);
    }

    // "属性设置" on the goods grid with the user's part in the sheet, then "确定",
    // which must pass (a sheet left open is cancelled).
    void ConfirmInSheet(CDlgView &view, const std::function<void(CGridPropertySet &)> &act)
    {
        WhenModal<CGridPropertySet> user([&](CGridPropertySet &sheet) {
            act(sheet);
            boxes.clear();
            sheet.OkButton()->click();
            EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.last().text);
            if (sheet.isVisible())
                sheet.reject();
        });
        ASSERT_NO_FATAL_FAILURE(OpenProperties(view, QStringLiteral("货品表")));
        ASSERT_EQ(user.Met(), 1);
    }

    static CGridCtrl *Grid(const CDlgView &view, const QString &name)
    {
        return dynamic_cast<CGridCtrl *>(Control(view, name));
    }

    // The sheet on a grid of the canvas, shown but not run.
    static std::unique_ptr<CGridPropertySet> Sheet(CDlgView &view, CGridCtrl *grid)
    {
        auto sheet = std::make_unique<CGridPropertySet>(&view);
        sheet->Canvas = &view;
        sheet->Panel = view.Panel;
        sheet->Grid = grid;
        sheet->show();
        return sheet;
    }

    QList<ResultRow> CalculationRows(const QString &control)
    {
        QList<ResultRow> rows;
        EXPECT_TRUE(QueryRows(
            QStringLiteral("select * from SQLCal where ID=%1 and CtrlName='%2' order by AutoID").arg(kGoodsNode).arg(control),
            &rows));
        return rows;
    }

    // A calculation stored directly, as an earlier session left it.
    void StoreCalculation(const QString &name, const QString &shift)
    {
        exec(QStringLiteral("insert into SQLCal(ID,CtrlName,Name,STime,Command,Shift,Result) values(%1,'货品表','%2',"
                            "6,'select 数量*单价 as 小计,品名 as 名 from 货品 where ID=?ID','%3','货品表')")
                 .arg(kGoodsNode)
                 .arg(name, shift));
    }
};

} // namespace vesk::test
