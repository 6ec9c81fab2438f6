// A 10,000-node tree (every node with four children below it, four levels deep
// and more) into the data tree: the reply of its node query as the local executor
// writes it, read and built into items (BM_DataTreeFromReply), and the items built
// from the node list already read (BM_DataTreeBuildItems); beside it the same
// nodes put straight into a QTreeWidget, each under the item of its parent found
// by key (BM_QTreeWidgetDirect). Goal: at most 3 times the direct fill. The sides
// run in turns on a warm heap, as in the other control benchmarks.
#include "interleaved.h"

#include "controls/tree_ctrl_ch.h"

#include "core/dlg_file.h"
#include "core/get_data.h"
#include "core/registered_messages.h"
#include "core/xml_stream_writer.h"
#include "platform/window_message.h"

#include <QApplication>
#include <QHash>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

namespace {

constexpr int kNodes = 10000;

struct Node {
    int key;
    int parent;
    QString text;
};

QList<Node> TreeNodes()
{
    QList<Node> nodes;
    for (int key = 1; key <= kNodes; ++key)
        nodes.append({key, key / 4, QStringLiteral("部门%1").arg(key, 5, 10, QLatin1Char('0'))});
    return nodes;
}

// The reply of "select ID,上级ID,名称,编码 from 部门".
std::unique_ptr<CGetData> NodesReply(const QList<Node> &nodes)
{
    XmlStreamWriter doc(QStringLiteral("DATA"));
    doc.BeginElement(u"FIELD");
    doc.AddElement(u"COL", QStringLiteral("ID"), u"TYPE", QStringLiteral("3"));
    doc.AddElement(u"COL", QStringLiteral("上级ID"), u"TYPE", QStringLiteral("3"));
    doc.AddElement(u"COL", QStringLiteral("名称"), u"TYPE", QStringLiteral("202"));
    doc.AddElement(u"COL", QStringLiteral("编码"), u"TYPE", QStringLiteral("202"));
    doc.EndElement();
    for (const Node &node : nodes) {
        doc.BeginElement(u"ROW");
        doc.AddElement(u"ID", QString::number(node.key));
        doc.AddElement(u"上级ID", QString::number(node.parent));
        doc.AddElement(u"名称", node.text);
        doc.AddElement(u"编码", QStringLiteral("C") + QString::number(node.key));
        doc.EndElement();
    }
    auto reply = std::make_unique<CGetData>();
    reply->Status = 1;
    reply->ResultXml = doc.Finish();
    return reply;
}

std::unique_ptr<QWidget> g_window;
CTreeCtrlCh *g_tree = nullptr;
QTreeWidget *g_direct = nullptr;
QList<Node> g_nodes;
std::unique_ptr<CGetData> g_reply;

int CountItems(const QTreeWidgetItem *item)
{
    int count = 1;
    for (int i = 0; i < item->childCount(); ++i)
        count += CountItems(item->child(i));
    return count;
}

void FillDirect()
{
    g_direct->clear();
    auto *root = new QTreeWidgetItem(QStringList{QStringLiteral("组织机构")});
    QHash<int, QTreeWidgetItem *> items;
    items.reserve(g_nodes.size());
    items.insert(0, root);
    for (const Node &node : std::as_const(g_nodes)) {
        auto *item = new QTreeWidgetItem(QStringList{node.text});
        item->setData(0, Qt::UserRole, node.key);
        items.value(node.parent)->addChild(item);
        items.insert(node.key, item);
    }
    g_direct->addTopLevelItem(root);
}

void BM_DataTreeFromReply(benchmark::State &state)
{
    for (auto _ : state)
        platform::SendMessage(g_tree, WM_SOCKETRET, CTreeCtrlCh::ReplyNodes, LPARAM(g_reply.get()));
    if (g_tree->topLevelItemCount() != 1 || CountItems(g_tree->topLevelItem(0)) != kNodes + 1)
        state.SkipWithError("the tree lost nodes");
}

void BM_DataTreeBuildItems(benchmark::State &state)
{
    for (auto _ : state)
        g_tree->BuildItems();
    if (CountItems(g_tree->topLevelItem(0)) != kNodes + 1)
        state.SkipWithError("the tree lost nodes");
}

void BM_QTreeWidgetDirect(benchmark::State &state)
{
    FillDirect();
    for (auto _ : state)
        FillDirect();
    if (CountItems(g_direct->topLevelItem(0)) != kNodes + 1)
        state.SkipWithError("the direct fill lost nodes");
}


} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    vesk::bench::Interleaved bench(argc, argv);
    // A warm heap: what is freed stays with the process. Setting the trim
    // threshold fixes the mapping threshold where it stands (128 KiB), so that is
    // raised too, to the most glibc takes (32 MiB; it refuses more).
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    QApplication app(argc, argv);
    g_window = std::make_unique<QWidget>();
    g_window->resize(600, 400);
    CDlgFile design;
    design.ControlKind = 21;
    const QStringList strings = {QStringLiteral("部门树"), QString(), QStringLiteral("部门"),
                                 QStringLiteral("组织机构"), QStringLiteral("ID"), QStringLiteral("上级ID"),
                                 QStringLiteral("名称"), QStringLiteral("编码")};
    for (int i = 0; i < strings.size(); ++i)
        design.String(i + 1) = strings[i];
    g_tree = new CTreeCtrlCh(g_window.get());
    g_tree->ReadDesign(design);
    g_tree->CreateRuntimeWindow(QRect(10, 10, 280, 380), g_window.get(), 1000);
    g_direct = new QTreeWidget(g_window.get());
    g_direct->setGeometry(300, 10, 280, 380);
    g_direct->setHeaderHidden(true);
    g_window->show();
    g_nodes = TreeNodes();
    g_reply = NodesReply(g_nodes);
    // The node list the item builds start from.
    platform::SendMessage(g_tree, WM_SOCKETRET, CTreeCtrlCh::ReplyNodes, LPARAM(g_reply.get()));
    const auto ms = [](benchmark::internal::Benchmark *b) { b->Unit(benchmark::kMillisecond); };
    using vesk::bench::Goal;
    bench.Add({.label = "10,000-node data tree from its reply / the same nodes straight into a QTreeWidget",
               .ours = {"BM_DataTreeFromReply", "data tree from its reply", BM_DataTreeFromReply},
               .peer = {"BM_QTreeWidgetDirect", "QTreeWidget direct", BM_QTreeWidgetDirect},
               .goal = Goal{.limit = 3},
               .configure = ms});
    bench.Add({.label = "10,000-node data tree items from its nodes / the same nodes straight into a QTreeWidget",
               .ours = {"BM_DataTreeBuildItems", "data tree items from its nodes", BM_DataTreeBuildItems},
               .peer = {"BM_QTreeWidgetDirect_2", "QTreeWidget direct", BM_QTreeWidgetDirect},
               .goal = Goal{.limit = 3},
               .configure = ms});
    const int result = bench.Run();
    g_window.reset();
    return result;
}
