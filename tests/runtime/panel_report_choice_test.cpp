// A panel's reports: the menu of the report nodes under the panel's node, and
// the report request built from a report's row and attach list controls, each
// asked for its query by the host.
#include "panel_engine_fixture.h"

#include "runtime/panel_report_choice.h"
#include "runtime/placeholder_grid.h"

#include "core/login_state.h"
#include "core/split_head.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTimer>

namespace vesk::test {
namespace {

constexpr int kPanelNode = 300;

class PanelReportChoiceTest : public LocalPanelTest {
protected:
    // The customer panel with a second grid, and report nodes under it: a
    // report whose design names the row list (the panel) and two attach lists
    // (the grids), one without a name, one with only an attach list.
    std::unique_ptr<CMyLog> OpenedPanel()
    {
        auto design = CustomerPanel();
        AddControl(*design, 8, {20, 340, 300, 60}, QStringLiteral("订单"));
        EXPECT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kPanelNode, 0, QStringLiteral("客户资料"), 2, 0}, design.get()));
        const auto report = [&](int id, const QString &name, const QString &rowList, const QString &attachLists) {
            const auto tree = ControlDesign(-1, QRect(0, 0, 210, 290), rowList, attachLists);
            EXPECT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{id, kPanelNode, name, 4, 0}, tree.get()));
        };
        report(310, QStringLiteral("客户报表"), QStringLiteral("客户面板"), QStringLiteral("联系人;订单"));
        report(311, QString(), QStringLiteral("客户面板"), QString());
        report(312, QStringLiteral("订单附表"), QString(), QStringLiteral("订单"));

        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(kPanelNode);
        EXPECT_TRUE(dialog->LoadPanel());
        dialog->RequestData(true);
        const auto grid = [&](const QString &name, const QString &sql, const QString &list, const QString &relation) {
            for (const KeyValueItem &item : dialog->Controls) {
                if (item.Name != name)
                    continue;
                auto *placeholder = dynamic_cast<PlaceholderGrid *>(item.Value.data());
                ASSERT_TRUE(placeholder) << qPrintable(name);
                placeholder->Source.GridType = 1;
                placeholder->Source.SQLText = sql;
                placeholder->Source.DataList = list;
                placeholder->Source.DataKeyField = QStringLiteral("ID");
                placeholder->Source.CurrentKeyValue = QStringLiteral("7");
                placeholder->Source.RelationRegulation = relation;
            }
        };
        grid(QStringLiteral("联系人"), QStringLiteral("select * from 联系人"), QStringLiteral("联系人"),
             QStringLiteral("客户ID=ID"));
        grid(QStringLiteral("订单"), QStringLiteral("select * from 订单 where 币种<>'US$'"), QStringLiteral("订单"),
             QStringLiteral("客户=ID"));
        return dialog;
    }
};
VESK_DATABASE_TEST_SUITE(PanelReportChoiceTest);

TEST_P(PanelReportChoiceTest, TheMenuListsTheNamedReportsOfThePanelsNode)
{
    auto dialog = OpenedPanel();
    QMenu menu;
    QString document;
    ASSERT_TRUE(AppendReportMenu(kPanelNode, menu, &document));
    QStringList names;
    QList<int> ids;
    for (const QAction *action : menu.actions()) {
        names << action->text();
        ids << action->data().toInt();
    }
    // The report without a name counts, but gets no entry.
    EXPECT_EQ(names, (QStringList{QStringLiteral("客户报表"), QStringLiteral("订单附表")}));
    EXPECT_EQ(ids, (QList<int>{310, 312}));
    EXPECT_TRUE(document.contains(QStringLiteral("ATTACHLISTCTRL")));

    // A node without reports: no entry, and the commands say so.
    QMenu none;
    QString noDocument;
    EXPECT_FALSE(AppendReportMenu(kCustomerNode, none, &noDocument));
    EXPECT_TRUE(none.actions().isEmpty());
    dialog->NodeID = kCustomerNode;
    int runs = 0;
    EXPECT_FALSE(ChoosePanelReport(*dialog, QString(), [&](QWidget *, const CSendData &) { ++runs; }));
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.last().text, QStringLiteral("当前对话框下无报表可显示"));
    EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));

    // A node whose only report has no name: an empty menu, which the user
    // closes, and nothing is said.
    const auto unnamed = ControlDesign(-1, QRect(0, 0, 210, 290), QStringLiteral("客户面板"), QString());
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{330, kCustomerNode, QString(), 4, 0}, unnamed.get()));
    boxes.clear();
    QList<qsizetype> menus;
    QTimer user;
    QObject::connect(&user, &QTimer::timeout, [&menus] {
        if (auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())) {
            menus << menu->actions().size();
            menu->close();
        }
    });
    user.start(10);
    EXPECT_FALSE(ChoosePanelReport(*dialog, QString(), [&](QWidget *, const CSendData &) { ++runs; }));
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(boxes.texts().isEmpty()) << qPrintable(boxes.texts().join(u'\n'));
    EXPECT_EQ(menus, QList<qsizetype>{0});
}

TEST_P(PanelReportChoiceTest, TheRequestTakesTheRowListAndJoinsTheAttachLists)
{
    auto dialog = OpenedPanel();
    ASSERT_EQ(dialog->CurrentKeyValue, QStringLiteral("1"));
    QMenu menu;
    QString document;
    ASSERT_TRUE(AppendReportMenu(kPanelNode, menu, &document));

    const CSendData full = BuildPanelReportRequest(*dialog, QStringLiteral("310"), document);
    EXPECT_EQ(full.Command, 6);
    EXPECT_EQ(full.Number1, 310);
    EXPECT_EQ(full.Text10, dialog->SQLText);
    EXPECT_EQ(full.Text6, QStringLiteral("客户"));
    EXPECT_EQ(full.Text7, QStringLiteral("ID"));
    EXPECT_EQ(full.Text8, QStringLiteral("1"));
    EXPECT_TRUE(full.Text16.isEmpty());
    EXPECT_TRUE(full.Text12.isEmpty());
    // Attach lists in their order, joined by "$", each whole: a "$" of a
    // statement's own ("US$") cuts nothing.
    const auto split = [](const QString &list) { return SplitWholeValues(list, QStringLiteral("$")); };
    EXPECT_EQ(split(full.SqlText), (QStringList{QStringLiteral("select * from 联系人"),
                                                QStringLiteral("select * from 订单 where 币种<>'US$'")}));
    EXPECT_EQ(split(full.TableName), (QStringList{QStringLiteral("联系人"), QStringLiteral("订单")}));
    EXPECT_EQ(split(full.KeyField), (QStringList{QStringLiteral("ID"), QStringLiteral("ID")}));
    EXPECT_EQ(split(full.KeyValue), (QStringList{QStringLiteral("7"), QStringLiteral("7")}));
    EXPECT_EQ(split(full.Text17), (QStringList{QStringLiteral("客户ID=ID"), QStringLiteral("客户=ID")}));

    // Without a document the structure is asked for; no row list, one attach list.
    const CSendData attachOnly = BuildPanelReportRequest(*dialog, QStringLiteral("312"), QString());
    EXPECT_EQ(attachOnly.Number1, 312);
    EXPECT_TRUE(attachOnly.Text10.isEmpty());
    EXPECT_TRUE(attachOnly.Text6.isEmpty());
    EXPECT_EQ(split(attachOnly.SqlText), QStringList{QStringLiteral("select * from 订单 where 币种<>'US$'")});
    EXPECT_EQ(split(attachOnly.Text17), QStringList{QStringLiteral("客户=ID")});

    // A document without the report: only the id.
    const CSendData bare = BuildPanelReportRequest(*dialog, QStringLiteral("999"), document);
    EXPECT_EQ(bare.Number1, 999);
    for (const QString &field : {bare.SqlText, bare.Text10, bare.Text6, bare.Text7, bare.Text8, bare.Text17})
        EXPECT_TRUE(field.isEmpty()) << qPrintable(field);

    // A report named by the command runs without the menu.
    CSendData seen;
    EXPECT_TRUE(ChoosePanelReport(*dialog, QStringLiteral("310"), [&](QWidget *parent, const CSendData &request) {
        EXPECT_EQ(parent, dialog.get());
        seen.CopyFrom(request);
    }));
    EXPECT_EQ(seen.Number1, 310);
    EXPECT_EQ(seen.SqlText, full.SqlText);
    EXPECT_EQ(boxes.count(), 0);
}

// A detail grid's query goes as designed, its filter condition apart: the fill
// fills the query's words first and only then puts the condition in.
TEST_P(PanelReportChoiceTest, ADetailGridsFilterConditionTravelsApartFromItsQuery)
{
    auto dialog = OpenedPanel();
    for (const KeyValueItem &item : dialog->Controls) {
        if (item.Name != QStringLiteral("订单"))
            continue;
        auto *placeholder = dynamic_cast<PlaceholderGrid *>(item.Value.data());
        ASSERT_TRUE(placeholder);
        placeholder->Source.SQLText = QStringLiteral("select * from 订单 where 客户=?ID and Filter()");
        placeholder->Source.FilterText = QStringLiteral("产品<>'US$?ID'");
    }
    QMenu menu;
    QString document;
    ASSERT_TRUE(AppendReportMenu(kPanelNode, menu, &document));
    const CSendData full = BuildPanelReportRequest(*dialog, QStringLiteral("310"), document);
    // One condition per query, joined as the queries are: its own "$" cuts nothing.
    const auto split = [](const QString &list) { return SplitWholeValues(list, QStringLiteral("$")); };
    EXPECT_EQ(split(full.SqlText), (QStringList{QStringLiteral("select * from 联系人"),
                                                QStringLiteral("select * from 订单 where 客户=?ID and Filter()")}));
    EXPECT_EQ(split(full.Text13), (QStringList{QString(), QStringLiteral("产品<>'US$?ID'")}));
    // As the row list, the grid's rows with its condition.
    const auto rowList = ControlDesign(-1, QRect(0, 0, 210, 290), QStringLiteral("订单"), QString());
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{313, kPanelNode, QStringLiteral("订单报表"), 4, 0}, rowList.get()));
    const CSendData rows = BuildPanelReportRequest(*dialog, QStringLiteral("313"), QString());
    EXPECT_EQ(rows.Text10, QStringLiteral("select * from 订单 where 客户=?ID and (产品<>'US$?ID')"));
    EXPECT_TRUE(rows.Text13.isEmpty());
}

// A detail grid's query as designed holds the login's words: they go in with
// the query, before the condition, whose values stay the user's own text, and
// so reach the fill both as an attach list and as the report's rows.
TEST_P(PanelReportChoiceTest, TheLoginsWordsOfADetailGridsQueryGoInBeforeItsCondition)
{
    auto dialog = OpenedPanel();
    for (const KeyValueItem &item : dialog->Controls) {
        if (item.Name != QStringLiteral("订单"))
            continue;
        auto *placeholder = dynamic_cast<PlaceholderGrid *>(item.Value.data());
        ASSERT_TRUE(placeholder);
        placeholder->Source.SQLText = QStringLiteral("select * from 订单 where 经手人='CurUser()' and Filter()");
        placeholder->Source.FilterText = QStringLiteral("备注<>'CurUser()'");
    }
    SetLoginState(LoginState{7, QStringLiteral("O'Brien"), QStringLiteral("01"), QStringLiteral("0"), {}});
    QMenu menu;
    QString document;
    ASSERT_TRUE(AppendReportMenu(kPanelNode, menu, &document));
    const CSendData full = BuildPanelReportRequest(*dialog, QStringLiteral("310"), document);
    const auto split = [](const QString &list) { return SplitWholeValues(list, QStringLiteral("$")); };
    EXPECT_EQ(split(full.SqlText), (QStringList{QStringLiteral("select * from 联系人"),
                                                QStringLiteral("select * from 订单 where 经手人='O''Brien' and Filter()")}))
        << qPrintable(full.SqlText);
    EXPECT_EQ(split(full.Text13), (QStringList{QString(), QStringLiteral("备注<>'CurUser()'")}));

    const auto rowList = ControlDesign(-1, QRect(0, 0, 210, 290), QStringLiteral("订单"), QString());
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{313, kPanelNode, QStringLiteral("订单报表"), 4, 0}, rowList.get()));
    const CSendData rows = BuildPanelReportRequest(*dialog, QStringLiteral("313"), QString());
    SetLoginState(LoginState());
    EXPECT_EQ(rows.Text10, QStringLiteral("select * from 订单 where 经手人='O''Brien' and (备注<>'CurUser()')"))
        << qPrintable(rows.Text10);
}

} // namespace
} // namespace vesk::test
