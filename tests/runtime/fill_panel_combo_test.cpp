// The list of a node's data collection windows that the property dialogs offer:
// an empty first entry, then "name-id" for each window of the node that has both,
// in the order the query gives them; a failed query leaves the empty entry alone.
// Both engines.
#include "panel_engine_fixture.h"

#include "core/fill_panel_combo.h"

#include <QComboBox>

namespace vesk::test {
namespace {

class FillPanelComboTest : public LocalPanelTest {};

TEST_P(FillPanelComboTest, TheNodesDataCollectionWindowsByNameAndId)
{
    exec(QStringLiteral("insert into model(ID,ParentID,NodeType,NodeName) values(50,0,2,'订单')"));
    const struct {
        int id, parent, type;
        const char *name;
    } nodes[] = {
        {51, 50, 3, "选客户"}, {52, 50, 3, ""}, {53, 50, 2, "明细"}, {54, 60, 3, "别的节点的"}, {55, 50, 3, "选-日期"},
    };
    for (const auto &n : nodes)
        exec(QStringLiteral("insert into model(ID,ParentID,NodeType,NodeName) values(%1,%2,%3,'%4')")
                 .arg(n.id)
                 .arg(n.parent)
                 .arg(n.type)
                 .arg(QString::fromUtf8(n.name)));

    QComboBox combo;
    combo.addItem(QStringLiteral("旧的"));
    FillPanelCombo(&combo, 50);
    QStringList entries;
    for (int i = 0; i < combo.count(); ++i)
        entries << combo.itemText(i);
    EXPECT_EQ(entries, (QStringList{QString(), QStringLiteral("选客户-51"), QStringLiteral("选-日期-55")}));

    // A node without windows, and a query that fails: the empty entry only.
    FillPanelCombo(&combo, 51);
    EXPECT_EQ(combo.count(), 1);
    EXPECT_TRUE(combo.itemText(0).isEmpty());
    auto recorder = std::make_shared<RecordingExecutor>(service);
    recorder->failWhen = [](const CSendData &) { return true; };
    SetLocalExecutor(recorder);
    FillPanelCombo(&combo, 50);
    SetLocalExecutor(service);
    EXPECT_EQ(combo.count(), 1);
    EXPECT_TRUE(combo.itemText(0).isEmpty());
    ASSERT_EQ(recorder->SqlOf(2), QStringList{QStringLiteral("select ID,NodeName from Model where NodeType=3 and ParentID=50")});
    FillPanelCombo(nullptr, 50); // nothing to fill: nothing happens
}

VESK_DATABASE_TEST_SUITE(FillPanelComboTest);

} // namespace
} // namespace vesk::test
