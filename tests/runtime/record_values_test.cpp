// What a panel's save writes: a field the user left alone goes back exactly as it
// was read, whatever the program's number of decimals shows of it; a field whose
// text is no number for its number column stops the save, naming it.
#include "panel_engine_fixture.h"

#include "runtime/panel_host.h"

#include "data/ado_recordset.h"

namespace vesk::test {
namespace {

constexpr int kPriceNode = 121;

class RecordValuesTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        exec(pick("create table 价目(ID integer primary key,名称 varchar(50),单价 double,金额 numeric(12,2),"
                  "数量 integer,建档 datetime)",
                  "create table 价目(ID integer primary key,名称 varchar(50),单价 double precision,"
                  "金额 numeric(12,2),数量 integer,建档 timestamp)"));
        exec(QStringLiteral("insert into 价目 values(1,'螺丝',100.5,123.45,3,'2025-10-01 14:30:00')"));
        auto root = PanelDesign(QSize(420, 260), QStringLiteral("价目"), QStringLiteral("价目面板"), 2);
        root->Str3 = QStringLiteral("select * from 价目 where ID=1");
        root->Str4 = QStringLiteral("价目");
        root->Str5 = QStringLiteral("ID");
        int y = 0;
        for (const char *name : {"名称", "单价", "金额", "数量", "建档"})
            AddControl(*root, 3, {80, y += 30, 200, 22}, QString::fromUtf8(name));
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kPriceNode, 0, QStringLiteral("价目"), 2, 0}, root.get()));
    }

    std::unique_ptr<CMyLog> Opened()
    {
        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(kPriceNode);
        EXPECT_TRUE(dialog->LoadPanel());
        dialog->RequestData(true);
        return dialog;
    }

    QString Stored(const QString &expression)
    {
        CADORecordset rs(db);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select %1 from 价目 where ID=1").arg(expression)))
            << qPrintable(rs.GetLastErrorText());
        return rs.IsOpen() && rs.GetRecordCount() > 0 ? rs.GetFieldTextAt(0, 6, 1) : QString();
    }
};
VESK_DATABASE_TEST_SUITE(RecordValuesTest);

TEST_P(RecordValuesTest, AFieldLeftAloneIsStoredAgainExactlyAsItWasRead)
{
    // A program folder without "SoftPrecision": numbers show with no decimals.
    ASSERT_NO_FATAL_FAILURE(UseSoftPrecision(0));
    const auto dialog = Opened();
    ASSERT_EQ(dialog->GetControlValue(QStringLiteral("单价")), QStringLiteral("101"));
    ASSERT_EQ(dialog->GetControlValue(QStringLiteral("金额")), QStringLiteral("123"));

    dialog->SetControlValue(QStringLiteral("名称"), QStringLiteral("新螺丝"));
    ASSERT_EQ(dialog->SaveRecord(), 1);
    EXPECT_EQ(boxes.texts().last(), QStringLiteral("保存成功"));
    EXPECT_EQ(Stored(QStringLiteral("名称")), QStringLiteral("新螺丝"));
    EXPECT_EQ(Stored(QStringLiteral("单价")).toDouble(), 100.5);
    EXPECT_EQ(Stored(QStringLiteral("金额")).toDouble(), 123.45);
    EXPECT_EQ(Stored(QStringLiteral("数量")), QStringLiteral("3"));
    EXPECT_EQ(Stored(QStringLiteral("建档")), QStringLiteral("2025-10-01 14:30:00"));
    if (!onPostgres()) {
        EXPECT_EQ(Stored(QStringLiteral("typeof(单价)")), QStringLiteral("real"));
    }

    // Saved once more, and then with the rounded value typed over it: what the
    // user typed is what is stored.
    ASSERT_EQ(dialog->SaveRecord(), 1);
    EXPECT_EQ(Stored(QStringLiteral("单价")).toDouble(), 100.5);
    dialog->SetControlValue(QStringLiteral("单价"), QStringLiteral("99"));
    ASSERT_EQ(dialog->SaveRecord(), 1);
    EXPECT_EQ(Stored(QStringLiteral("单价")).toDouble(), 99.0);
    EXPECT_EQ(Stored(QStringLiteral("金额")).toDouble(), 123.45);
}

TEST_P(RecordValuesTest, ATextThatIsNoNumberStopsTheSaveNamingTheField)
{
    const auto dialog = Opened();
    auto recording = std::make_shared<RecordingExecutor>(service);
    SetLocalExecutor(recording);
    for (const char *typed : {"abc", "1.2.3", "-", "2026-01-01"}) {
        SCOPED_TRACE(typed);
        dialog->SetControlValue(QStringLiteral("名称"), QStringLiteral("改了"));
        dialog->SetControlValue(QStringLiteral("数量"), QString::fromUtf8(typed));
        EXPECT_EQ(dialog->SaveRecord(), 0);
        ASSERT_GT(boxes.count(), 0);
        EXPECT_EQ(boxes.last().text, QStringLiteral("数据错误:数量的数据应为数值型,请检查！"));
        EXPECT_EQ(boxes.last().caption, QStringLiteral("警告"));
    }
    EXPECT_TRUE(recording->requests.isEmpty());
    EXPECT_EQ(Stored(QStringLiteral("名称")), QStringLiteral("螺丝"));
    EXPECT_EQ(Stored(QStringLiteral("数量")), QStringLiteral("3"));
}

} // namespace
} // namespace vesk::test
