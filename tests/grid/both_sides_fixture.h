#pragma once

// The same user steps on the client's own database and through the application
// server: `Base` is GridBindingFixture (the own database) or NetworkOrderTest
// (the server, started once the designs are stored).
#include "network_order_fixture.h"

#include <type_traits>

namespace vesk::test {

template <class Base>
class BothSidesTest : public Base {
protected:
    static constexpr bool kOnServer = std::is_base_of_v<NetworkOrderTest, Base>;

    bool OnPostgres() const { return this->GetParam() == platform::db::Engine::Postgres; }

    // Stores the designs (node, name, design) with the line panel (`line`, else
    // LinePanel()); through the server it then starts and the administrator
    // logs in.
    void Store(const QList<std::tuple<int, QString, const CDlgFile *>> &designs, const CDlgFile *line = nullptr)
    {
        const auto ownLine = LinePanel();
        auto all = designs;
        all.append({kLineNode, QStringLiteral("明细"), line ? line : ownLine.get()});
        if constexpr (kOnServer) {
            ASSERT_NO_FATAL_FAILURE(this->StoreAndConnect(all));
        } else {
            for (const auto &[node, name, design] : all) {
                this->exec(QStringLiteral("delete from model where ID=%1").arg(node));
                StorePanel(this->db, ModelNodeRow{node, 0, name, 2, 1}, design);
            }
        }
    }

    // Stores one more model node (a report, with its type) beside the designs.
    void StoreNode(const ModelNodeRow &node, const CDlgFile *design)
    {
        if constexpr (kOnServer) {
            CADOConnection server;
            ASSERT_TRUE(server.Open(this->database->connectionString())) << qPrintable(server.GetLastErrorText());
            ASSERT_NO_FATAL_FAILURE(StorePanel(server, node, design));
        } else {
            ASSERT_NO_FATAL_FAILURE(StorePanel(this->db, node, design));
        }
    }

    // The user adds a line of that name in the grid's line window (its order
    // field holding `order`) and presses OK; `fields` is the add command's value.
    static void AddLine(CGridCtrl &grid, const QString &name, const QString &order, const QString &fields = {})
    {
        PanelUser user([&](CMyLog &panel) {
            panel.SetControlValue(QStringLiteral("订单"), order);
            panel.SetControlValue(QStringLiteral("品名"), name);
            panel.SetControlValue(QStringLiteral("数量"), QStringLiteral("1"));
            panel.SetControlValue(QStringLiteral("单价"), QStringLiteral("2"));
            EXPECT_TRUE(PressOk(panel));
        });
        ControlCommandRecord record;
        record.value = fields;
        ASSERT_EQ(SendDataChange(&grid, CMD_ADD, &record), 1);
    }

    // "保存" of a grid that saves all at once; what it said.
    QStringList SaveAll(CGridCtrl &grid)
    {
        this->boxes.clear();
        ControlCommandRecord record;
        record.target = grid.ControlName;
        SendDataChange(&grid, CMD_SAVE_ALL, &record);
        EXPECT_TRUE(waitUntil([&] { return grid.LoadBusy == 0; }));
        return this->boxes.texts();
    }
};

} // namespace vesk::test
