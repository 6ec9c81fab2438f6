// The panel dialog's bound detail grids ("从表绑定"): confirmed without a change
// the stored list keeps its bytes, a bound name no detail grid of the design bears
// stays bound and shows until it is unticked, and a changed list keeps the stored
// order of the names it keeps. Both engines.
#include "property_dialogs_fixture.h"

#include "designer/properties/panel_property.h"

#include <QListWidget>

namespace vesk::test {
namespace {

class PanelChildTablesTest : public PropertyDialogsTest {
protected:
    // The fixture's panel as a data window of 部门 with two detail grids, bound in
    // an order of their own and with a name none of them bears.
    std::unique_ptr<CDlgFile> StoredPanel() const override
    {
        std::unique_ptr<CDlgFile> root = Design();
        root->String(3) = QStringLiteral("select * from 部门");
        root->String(4) = QStringLiteral("部门");
        root->String(5) = QStringLiteral("ID");
        root->String(9) = QStringLiteral("付款明细;旧明细;订单明细");
        int top = 10;
        for (const char *name : {"订单明细", "付款明细"}) {
            CDlgFile &grid = AddControl(*root, CONTROL_GRID, {540, top, 200, 120}, QString::fromUtf8(name));
            grid.Integer(8) = 1; // a detail
            top += 130;
        }
        return root;
    }

    // The panel's "属性设置", its dialog run by `user`.
    void WithPanelDialog(const std::function<void(CDlgProperty &)> &user)
    {
        WhenModal<CDlgProperty> modal(user);
        const QRect panel = view->CanvasRect(view->Panel);
        Click(*view, QPoint(panel.left() + 8, panel.bottom() - 8));
        ASSERT_EQ(view->Selected.data(), view->Panel.data());
        view->OnCommand(ID_CONTROL_PROPERTIES);
        EXPECT_EQ(modal.Met(), 1);
    }

    static QStringList Entries(const QListWidget *list, bool tickedOnly)
    {
        QStringList names;
        for (int i = 0; i < list->count(); ++i)
            if (!tickedOnly || list->item(i)->checkState() == Qt::Checked)
                names.append(list->item(i)->text());
        return names;
    }

    static void Tick(QListWidget *list, const QString &name, bool ticked)
    {
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text() == name)
                list->item(i)->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
};

TEST_P(PanelChildTablesTest, BoundDetailGridsTheListDoesNotHoldStayBoundInTheirOrder)
{
    // Unchanged: every bound name ticked, the unlisted one too; the design keeps its bytes.
    ASSERT_NO_FATAL_FAILURE(WithPanelDialog([&](CDlgProperty &dialog) {
        grabToPng(&dialog, Png("panel-property-child-tables"));
        EXPECT_EQ(Entries(dialog.ChildTables, false),
                  (QStringList{QStringLiteral("订单明细"), QStringLiteral("付款明细"), QStringLiteral("旧明细")}));
        EXPECT_EQ(Entries(dialog.ChildTables, true), Entries(dialog.ChildTables, false));
        dialog.OnOK();
    }));
    EXPECT_EQ(boxes.count(), 0) << qPrintable(boxes.texts().join(u'|'));
    EXPECT_EQ(view->Panel->ChildTable, QStringLiteral("付款明细;旧明细;订单明细"));
    ASSERT_NO_FATAL_FAILURE(Save());
    EXPECT_TRUE(StoredBytes(kNode) == originalBytes);

    // The unlisted name unticked goes; the others keep their stored order.
    ASSERT_NO_FATAL_FAILURE(WithPanelDialog([&](CDlgProperty &dialog) {
        Tick(dialog.ChildTables, QStringLiteral("旧明细"), false);
        dialog.OnOK();
    }));
    EXPECT_EQ(view->Panel->ChildTable, QStringLiteral("付款明细;订单明细"));

    // A grid unticked and ticked again is bound after the ones kept.
    ASSERT_NO_FATAL_FAILURE(WithPanelDialog([&](CDlgProperty &dialog) {
        EXPECT_EQ(Entries(dialog.ChildTables, false),
                  (QStringList{QStringLiteral("订单明细"), QStringLiteral("付款明细")}));
        Tick(dialog.ChildTables, QStringLiteral("付款明细"), false);
        dialog.OnOK();
    }));
    EXPECT_EQ(view->Panel->ChildTable, QStringLiteral("订单明细"));
    ASSERT_NO_FATAL_FAILURE(WithPanelDialog([&](CDlgProperty &dialog) {
        Tick(dialog.ChildTables, QStringLiteral("付款明细"), true);
        dialog.OnOK();
    }));
    EXPECT_EQ(view->Panel->ChildTable, QStringLiteral("订单明细;付款明细"));
    ASSERT_NO_FATAL_FAILURE(Save());
    EXPECT_EQ(StoredDesign(kNode)->String(9), QStringLiteral("订单明细;付款明细"));
}

VESK_DATABASE_TEST_SUITE(PanelChildTablesTest);

} // namespace
} // namespace vesk::test
