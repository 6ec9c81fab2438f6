// The rights management over a model of 1,000 and of 10,000 nodes (each node has
// four children below it; folders and panels mixed) on an SQLite system database
// through the local executor: opening the dialog (the node query, the group query,
// both trees built) in BM_RightsDialogOpen, and selecting a group that has a rights
// row for every node in BM_RightsSelectGroup. Beside them the least an opening can
// do: the same node query and its rows put straight into a QTreeWidget, each under
// the item of its parent found by key (BM_NodeQueryAndDirectTree). Goal: the
// dialog over 10,000 nodes opens in under 1 s. The sides run in turns on a warm
// heap; the first open over 10,000 nodes in a process of its own is shown too.
#include "interleaved.h"

#include "core/login_state.h"
#include "core/request_environment.h"
#include "core/result_rows.h"
#include "data/ado_connection.h"
#include "data/data_service.h"
#include "data/new_database.h"
#include "rights/power_manage.h"
#include "shell/shell_requests.h"
#include "shell/tree_ctr.h"

#include <QApplication>
#include <QHash>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdio>
#include <map>
#include <memory>

namespace {

std::map<int, std::shared_ptr<CDataService>> g_services;

bool MakeDatabase(const QString &path, int nodes)
{
    QString error;
    CADOConnection db;
    const bool made =
        CreateSystemDatabaseFile(path, &error) && db.Open(FileConnectionString(path))
        && db.Execute(QStringLiteral("with recursive n(i) as (select 1 union all select i+1 from n where i<%1) "
                                     "insert into model(ID,ParentID,NodeName,NodeType,ShowType) "
                                     "select i, i/4, '节点' || i, i%3, 0 from n")
                          .arg(nodes))
        && db.Execute(QStringLiteral("insert into UserFuction(ID,ParentID,NodeName,NodeType,GroupName,GroupLevel,NodeShow,"
                                     "ReadOnly,NoAdd,Nodelete) select ID,ParentID,NodeName,NodeType,'管理员组','00',1,0,0,0 "
                                     "from model"));
    if (!made)
        std::fprintf(stderr, "bench_rights_dialog: %s %s\n", qUtf8Printable(error), qUtf8Printable(db.GetLastErrorText()));
    return made;
}

void Use(int nodes)
{
    SetLocalExecutor(g_services.at(nodes));
}

QTreeWidgetItem *AdministratorsItem(CPowerManage &dialog)
{
    for (const GroupItem &group : dialog.m_Groups) {
        if (group.GroupLevel == QLatin1String("00"))
            return dialog.GroupTreeItem(group.AutoID);
    }
    return nullptr;
}

int CountItems(QTreeWidget *tree)
{
    int count = 0;
    for (QTreeWidgetItemIterator it(tree); *it; ++it)
        ++count;
    return count;
}

void BM_RightsDialogOpen(benchmark::State &state)
{
    const int nodes = int(state.range(0));
    Use(nodes);
    int items = 0;
    for (auto _ : state) {
        CPowerManage dialog;
        dialog.OnInitDialog();
        state.PauseTiming();
        items = CountItems(dialog.NodeTree());
        state.ResumeTiming();
    }
    if (items != nodes)
        state.SkipWithError("the node tree lost nodes");
}

void BM_RightsSelectGroup(benchmark::State &state)
{
    const int nodes = int(state.range(0));
    Use(nodes);
    CPowerManage dialog;
    dialog.OnInitDialog();
    QTreeWidgetItem *administrators = AdministratorsItem(dialog);
    QTreeWidgetItem *root = dialog.GroupTree()->topLevelItem(0);
    for (auto _ : state) {
        dialog.GroupTree()->setCurrentItem(administrators);
        state.PauseTiming();
        dialog.GroupTree()->setCurrentItem(root);
        state.ResumeTiming();
    }
    dialog.GroupTree()->setCurrentItem(administrators);
    if (dialog.m_Rights.GetSize() != nodes)
        state.SkipWithError("the group's rights were not all loaded");
}

void BM_NodeQueryAndDirectTree(benchmark::State &state)
{
    const int nodes = int(state.range(0));
    Use(nodes);
    QTreeWidget tree;
    for (auto _ : state) {
        tree.clear();
        QList<ResultRow> rows;
        QueryRows(QStringLiteral("select ID,ParentID,NodeName,NodeType from Model where NodeType<3"), &rows);
        QHash<int, QTreeWidgetItem *> items;
        items.reserve(rows.size());
        auto *top = new QTreeWidgetItem;
        items.insert(0, top);
        for (const ResultRow &row : std::as_const(rows)) {
            auto *item = new QTreeWidgetItem(QStringList{row.value(QStringLiteral("NODENAME"))});
            items.value(row.value(QStringLiteral("PARENTID")).toInt(), top)->addChild(item);
            items.insert(row.value(QStringLiteral("ID")).toInt(), item);
        }
        tree.addTopLevelItem(top);
    }
    if (CountItems(&tree) != nodes + 1)
        state.SkipWithError("the direct tree lost nodes");
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vesk::bench::Interleaved bench(argc, argv);
    if (!bench.measuringFirstPass()) {
        mallopt(M_TRIM_THRESHOLD, 256 << 20);
        mallopt(M_MMAP_THRESHOLD, 64 << 20);
    }
    QApplication app(argc, argv);
    QTemporaryDir folder;
    for (int nodes : {1000, 10000}) {
        const QString path = folder.filePath(QStringLiteral("rights%1.db").arg(nodes));
        if (!MakeDatabase(path, nodes))
            return 1;
        auto service = std::make_shared<CDataService>();
        if (!service->m_MainConnection.Open(FileConnectionString(path)))
            return 1;
        g_services[nodes] = service;
    }
    SetLoginState(LoginState{7, QStringLiteral("管理员"), QStringLiteral("00"), QStringLiteral("0"), {}});
    for (int nodes : {1000, 10000}) {
        const auto on = [nodes](benchmark::internal::Benchmark *b) { b->Arg(nodes)->Unit(benchmark::kMillisecond); };
        const std::string size = nodes == 1000 ? "1,000" : "10,000";
        bench.Add({.label = "rights dialog over " + size + " nodes: open / the node query put straight into a QTreeWidget",
                   .ours = {"BM_RightsDialogOpen_" + std::to_string(nodes), "open (both trees built)", BM_RightsDialogOpen},
                   .peer = {"BM_NodeQueryAndDirectTree_" + std::to_string(nodes), "node query + direct QTreeWidget",
                            BM_NodeQueryAndDirectTree},
                   .goal = nodes == 10000 ? std::optional(vesk::bench::Goal{.oursAtMostSeconds = 1}) : std::nullopt,
                   .firstRuns = nodes == 10000 ? 5 : 0,
                   .configure = on});
        bench.AddSingle("BM_RightsSelectGroup_" + std::to_string(nodes), BM_RightsSelectGroup, on);
    }
    const int result = bench.Run();
    SetLocalExecutor(nullptr);
    g_services.clear();
    return result;
}
