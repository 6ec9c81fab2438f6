#pragma once

// The order panel the control tests open: a numbers-only required amount with an
// SQL rule, a check box, a single-choice group of two check boxes, labels, date
// fields in three formats (one starting empty) and a save button. The designer's
// tests keep it through opening and saving.
#include "control_test_support.h"

#include "controls/group_box.h"

#include "core/dlg_file.h"

#include <memory>

namespace vesk::test {

inline std::unique_ptr<CDlgFile> OrderPanel()
{
    auto root = PanelDesign(QSize(520, 330), QStringLiteral("订单"), QStringLiteral("订单面板"), 2);
    root->Str3 = QStringLiteral("select * from 订单 where ID=?ID");
    root->Str4 = QStringLiteral("订单");
    root->Str5 = QStringLiteral("ID");
    const auto label = [&](int top, const QString &caption) {
        AddControl(*root, 1, {20, top, 80, 22}, QStringLiteral("lbl") + caption, caption);
    };
    label(20, QStringLiteral("金额"));
    CDlgFile &amount = AddControl(*root, 3, {110, 20, 150, 22}, QStringLiteral("金额"));
    SlotI(amount, 4) = 1;  // tab index
    SlotI(amount, 5) = 1;  // numbers only
    SlotI(amount, 7) = 1;  // SQL rule
    SlotE(amount, 0) = -1; // no input assist
    SlotE(amount, 1) = 0;  // required
    SlotS(amount, 2) = QStringLiteral("当前用户已停用,不能修改订单");
    SlotS(amount, 3) = QStringLiteral("select count(*) from 停用用户 where 用户名='CurUser()'");

    CDlgFile &approved = AddControl(*root, 5, {290, 20, 120, 22}, QStringLiteral("已审核"), QStringLiteral("已审核"));
    SlotI(approved, 4) = -1;
    SlotI(approved, 6) = 1; // saved with the record
    SlotS(approved, 2) = QStringLiteral("是");
    SlotS(approved, 3) = QStringLiteral("否");
    approved.Font.SetWeight(700);
    approved.Font.TextColor = 0x993300; // RGB(0, 0x33, 0x99)

    CDlgFile &payment = AddControl(*root, 2, {20, 56, 240, 70}, QStringLiteral("付款方式"), QStringLiteral("付款方式"));
    SlotI(payment, 4) = CGroupBox::SingleChoice;
    payment.Font.SetHeight(-14);
    for (const auto &[left, value] : {std::pair{14, "现金"}, {124, "转账"}}) {
        const QString text = QString::fromUtf8(value);
        CDlgFile &choice = AddControl(payment, 5, {left, 30, 100, 22}, text + QStringLiteral("项"), text);
        SlotI(choice, 4) = -1;
        SlotS(choice, 2) = text;
        SlotS(choice, 3) = QString();
    }

    const struct {
        int top;
        const char *name;
        int format, startNull;
    } dates[] = {
        {140, "下单日期", 0, 0}, {172, "下单时间", 1, 0}, {204, "提醒时刻", 2, 0}, {236, "交货日期", 0, 1}};
    for (const auto &d : dates) {
        const QString name = QString::fromUtf8(d.name);
        label(d.top, name);
        CDlgFile &date = AddControl(*root, 7, {110, d.top, 180, 22}, name);
        SlotI(date, 4) = -1;
        SlotI(date, 5) = d.format;
        SlotE(date, 0) = d.startNull;
    }
    AddControl(*root, 12, {400, 260, 90, 30}, QStringLiteral("保存"), QStringLiteral("保存")).Int8 = -1;
    return root;
}

} // namespace vesk::test
