#pragma once

// The order-lines panel the grid tests open: one grid over the whole panel with
// its query, key, page size and three operations. The designer's tests keep it
// through opening and saving.
#include "support/panel_designs.h"

#include "core/dlg_file.h"

#include <QString>

#include <memory>

namespace vesk::test {

inline const QString kOrderLineOperations = QStringLiteral(
    "<Contents>"
    "<ITEM><IMAGENUM>0</IMAGENUM><IMAGETIP>查看</IMAGETIP><SQL></SQL><SUCCESSTIP></SUCCESSTIP>"
    "<FAILEDTIP></FAILEDTIP><VERIFY></VERIFY><MESSAGE></MESSAGE></ITEM>"
    "<ITEM><IMAGENUM>1</IMAGENUM><IMAGETIP>修改</IMAGETIP></ITEM>"
    "<ITEM><IMAGENUM>2</IMAGENUM><IMAGETIP>删除</IMAGETIP><SQL>delete from 明细 where ID=?ID</SQL></ITEM>"
    "</Contents>");

// An order-lines panel: one grid over the whole panel.
inline std::unique_ptr<CDlgFile> GridPanel()
{
    auto root = PanelDesign(QSize(780, 545), QStringLiteral("订单明细"), QStringLiteral("明细面板"), 2);
    CDlgFile &grid = AddControl(*root, 8, {10, 10, 760, 500}, QStringLiteral("明细"));
    grid.Caption = QStringLiteral("select * from 明细 where 订单=?订单号"); // S1: SQLText
    grid.Str3 = QStringLiteral("明细");
    grid.Str4 = QStringLiteral("ID");
    grid.Str32 = kOrderLineOperations;
    grid.Page = 50; // I4: PageRecordCount
    grid.Ext2 = 1;  // E1: NoAdd
    return root;
}

} // namespace vesk::test
