// The item lists of drop-downs and check lists, asked for in one batch request
// while the panel is built and handed to each control as WM_INITDATA.
#include "panel_engine_fixture.h"

#include "runtime/my_log.h"

#include "core/request_command.h"
#include "core/result_rows.h"

namespace vesk::test {
namespace {

constexpr int kListsPanel = 801;

class InitialListsTest : public LocalPanelTest {};

TEST_P(InitialListsTest, ListQueriesInAnyCaseAreAskedForOnceAndFillTheFirstControlOfTheirName)
{
    exec(QStringLiteral("create table 类别(名称 varchar(20))"));
    for (const char *name : {"批发", "零售", "批发", ""})
        exec(QStringLiteral("insert into 类别 values('%1')").arg(QString::fromUtf8(name)));
    exec(QStringLiteral("create table 地区表(名称 varchar(20),省 varchar(20))"));
    exec(QStringLiteral("insert into 地区表 values('北京','北京')"));
    exec(QStringLiteral("insert into 地区表 values('西安','陕西')"));

    const QString categories = QStringLiteral("select 名称 from 类别");
    const QString regions = QStringLiteral("SELECT 名称 FROM 地区表 ORDER BY 名称");
    const QString sorted = QStringLiteral("select 名称 from 类别 order by 名称 desc");
    const struct {
        int kind;
        const char *name;
        QString list;
        QStringList items; // what the control holds afterwards
    } controls[] = {
        {6, "客户类别", categories, {QStringLiteral("批发"), QStringLiteral("零售")}},
        {6, "地区", regions, {QStringLiteral("北京"), QStringLiteral("西安")}}, // keywords in capitals too
        {6, "城市", QStringLiteral("select 名称 from 地区表 where 省='?省份'"), {}}, // a parameter: not asked
        {6, "固定", QStringLiteral("甲;乙;丙"), {}},                                  // a fixed list: not asked
        {6, "客户类别", categories, {}},                                              // a namesake: never filled
        {20, "清单", sorted, {QStringLiteral("零售"), QStringLiteral("批发")}},
        {3, "编辑", categories, {}},                                                  // an edit has no list
    };
    auto root = PanelDesign(QSize(400, 300), QStringLiteral("清单"));
    int y = 0;
    for (const auto &c : controls)
        SetDesignS(AddControl(*root, c.kind, {10, y += 30, 200, 22}, QString::fromUtf8(c.name)), 1, c.list);
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kListsPanel, 0, QStringLiteral("清单"), 2, 0}, root.get()));
    auto recording = std::make_shared<RecordingExecutor>(service);
    SetLocalExecutor(recording);

    CMyLog dialog;
    dialog.SetNodeID(kListsPanel);
    ASSERT_TRUE(dialog.LoadPanel());

    const QStringList batches = recording->SqlOf(RequestCommand::QueryBatch);
    ASSERT_EQ(batches.size(), 1);
    QList<QPair<QString, QString>> asked;
    ASSERT_TRUE(ReadKeyedItems(batches[0], QStringLiteral("NAME"), &asked));
    EXPECT_EQ(asked, (QList<QPair<QString, QString>>{{QStringLiteral("客户类别"), categories},
                                                      {QStringLiteral("地区"), regions},
                                                      {QStringLiteral("客户类别"), categories},
                                                      {QStringLiteral("清单"), sorted}}));
    const QList<PlaceholderControl *> made = Placeholders(dialog);
    ASSERT_EQ(made.size(), int(std::size(controls)));
    for (qsizetype i = 0; i < made.size(); ++i)
        EXPECT_EQ(made[i]->Items(), controls[i].items) << controls[i].name << " " << i;
    EXPECT_EQ(boxes.count(), 0);
}

// The user's name goes into the lists' statements as a value, wherever they stand:
// a name holding markup characters leaves the batch a document, and every list
// that names the user still comes.
TEST_P(InitialListsTest, ListsNamingTheUserComeWhateverTheUsersNameHolds)
{
    exec(QStringLiteral("create table 负责(名称 varchar(20),负责人 varchar(20))"));
    const QString user = QStringLiteral("李<四>&\"五\"");
    exec(QStringLiteral("insert into 负责 values('甲公司','%1')").arg(user));
    exec(QStringLiteral("insert into 负责 values('乙公司','张三')"));
    SetLoginState(LoginState{7, user, QStringLiteral("00"), QStringLiteral("0"), {}});

    auto root = PanelDesign(QSize(400, 200), QStringLiteral("负责"));
    SetDesignS(AddControl(*root, 6, {10, 30, 200, 22}, QStringLiteral("客户")), 1,
               QStringLiteral("select 名称 from 负责 where 负责人='CurUser()'"));
    SetDesignS(AddControl(*root, 20, {10, 60, 200, 22}, QStringLiteral("全部")), 1,
               QStringLiteral("select 名称 from 负责"));
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kListsPanel, 0, QStringLiteral("负责"), 2, 0}, root.get()));

    CMyLog dialog;
    dialog.SetNodeID(kListsPanel);
    ASSERT_TRUE(dialog.LoadPanel());
    const QList<PlaceholderControl *> made = Placeholders(dialog);
    ASSERT_EQ(made.size(), 2);
    EXPECT_EQ(made[0]->Items(), QStringList{QStringLiteral("甲公司")});
    QStringList all = made[1]->Items();
    all.sort();
    EXPECT_EQ(all, (QStringList{QStringLiteral("乙公司"), QStringLiteral("甲公司")}));
}

VESK_DATABASE_TEST_SUITE(InitialListsTest);

} // namespace
} // namespace vesk::test
