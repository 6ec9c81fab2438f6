// What a panel's save writes: a new record whole; an existing one only in the
// fields its user changed, each beside its value as read, so that a field left
// alone keeps what the database holds (whatever the program's number of
// decimals shows of it, whatever another user saved in it meanwhile), and a
// field another user changed since it was read is not overwritten: that save is
// refused and says so. A field whose text is no number for its number column
// stops the save, naming it; a save that fails says why.
#include "panel_engine_fixture.h"

#include "runtime/panel_host.h"

#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/values_as_read.h"

namespace vesk::test {
namespace {

constexpr int kPriceNode = 121;

const QString kSaved = QStringLiteral("保存成功");
const QString kChangedMeanwhile = QStringLiteral("数据保存失败\r\n记录已被其他用户修改,请重新打开后再保存:名称");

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

    // Saves and answers what the save's reply showed.
    QString Save(CMyLog &dialog)
    {
        boxes.clear();
        EXPECT_EQ(dialog.SaveRecord(), 1);
        return boxes.count() > 0 ? boxes.last().text : QString();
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

TEST_P(RecordValuesTest, AFieldLeftAloneKeepsItsValueWhateverItsControlShows)
{
    // A program folder without "SoftPrecision": numbers show with no decimals.
    ASSERT_NO_FATAL_FAILURE(UseSoftPrecision(0));
    const auto dialog = Opened();
    ASSERT_EQ(dialog->GetControlValue(QStringLiteral("单价")), QStringLiteral("101"));
    ASSERT_EQ(dialog->GetControlValue(QStringLiteral("金额")), QStringLiteral("123"));

    dialog->SetControlValue(QStringLiteral("名称"), QStringLiteral("新螺丝"));
    EXPECT_EQ(Save(*dialog), kSaved);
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
    EXPECT_EQ(Save(*dialog), kSaved);
    EXPECT_EQ(Stored(QStringLiteral("单价")).toDouble(), 100.5);
    dialog->SetControlValue(QStringLiteral("单价"), QStringLiteral("99"));
    EXPECT_EQ(Save(*dialog), kSaved);
    EXPECT_EQ(Stored(QStringLiteral("单价")).toDouble(), 99.0);
    EXPECT_EQ(Stored(QStringLiteral("金额")).toDouble(), 123.45);
}

TEST_P(RecordValuesTest, TwoPanelsOnOneRecordKeepEachOthersChanges)
{
    // Numbers show with two decimals: the price reads "100.50" in both panels.
    ASSERT_NO_FATAL_FAILURE(UseSoftPrecision(2));
    const auto administrator = Opened();
    const auto user = Opened();
    ASSERT_EQ(user->GetControlValue(QStringLiteral("单价")), QStringLiteral("100.50"));

    administrator->SetControlValue(QStringLiteral("名称"), QStringLiteral("新螺丝"));
    EXPECT_EQ(Save(*administrator), kSaved);
    // Meanwhile prices written by another program.
    exec(QStringLiteral("update 价目 set 单价=99.125, 金额=7 where ID=1"));

    // The user, still showing the old name and prices, changes only the count.
    user->SetControlValue(QStringLiteral("数量"), QStringLiteral("5"));
    EXPECT_EQ(Save(*user), kSaved);
    EXPECT_EQ(Stored(QStringLiteral("数量")), QStringLiteral("5"));
    EXPECT_EQ(Stored(QStringLiteral("名称")), QStringLiteral("新螺丝"));
    EXPECT_EQ(Stored(QStringLiteral("单价")).toDouble(), 99.125);
    EXPECT_EQ(Stored(QStringLiteral("金额")).toDouble(), 7.0);
    EXPECT_EQ(Stored(QStringLiteral("建档")), QStringLiteral("2025-10-01 14:30:00"));

    // A field changed back to what it showed counts as left alone.
    user->SetControlValue(QStringLiteral("名称"), QStringLiteral("临时"));
    user->SetControlValue(QStringLiteral("名称"), QStringLiteral("螺丝"));
    EXPECT_EQ(Save(*user), kSaved);
    EXPECT_EQ(Stored(QStringLiteral("名称")), QStringLiteral("新螺丝"));
}

TEST_P(RecordValuesTest, TheLaterOfTwoChangesToOneFieldIsRefused)
{
    const auto administrator = Opened();
    const auto user = Opened();
    administrator->SetControlValue(QStringLiteral("名称"), QStringLiteral("新螺丝"));
    EXPECT_EQ(Save(*administrator), kSaved);
    // A save after a save compares with what the first one wrote.
    administrator->SetControlValue(QStringLiteral("名称"), QStringLiteral("新螺丝,已核对"));
    EXPECT_EQ(Save(*administrator), kSaved);

    user->SetControlValue(QStringLiteral("数量"), QStringLiteral("5"));
    user->SetControlValue(QStringLiteral("名称"), QStringLiteral("旧螺丝"));
    EXPECT_EQ(Save(*user), kChangedMeanwhile);
    EXPECT_EQ(Stored(QStringLiteral("名称")), QStringLiteral("新螺丝,已核对"));
    EXPECT_EQ(Stored(QStringLiteral("数量")), QStringLiteral("3"));

    // Opened again, the user sees the administrator's name and may change it.
    const auto again = Opened();
    EXPECT_EQ(again->GetControlValue(QStringLiteral("名称")), QStringLiteral("新螺丝,已核对"));
    again->SetControlValue(QStringLiteral("名称"), QStringLiteral("旧螺丝"));
    EXPECT_EQ(Save(*again), kSaved);
    EXPECT_EQ(Stored(QStringLiteral("名称")), QStringLiteral("旧螺丝"));
}

TEST_P(RecordValuesTest, ANewRecordIsWrittenWholeAndThenComparedWithWhatWasWritten)
{
    const auto dialog = Opened();
    auto recording = std::make_shared<RecordingExecutor>(service);
    SetLocalExecutor(recording);
    ASSERT_EQ(dialog->AddRecord(), 1);
    dialog->SetControlValue(QStringLiteral("名称"), QStringLiteral("垫圈"));
    dialog->SetControlValue(QStringLiteral("单价"), QStringLiteral("8"));
    EXPECT_EQ(Save(*dialog), kSaved);
    const auto written = [&] {
        QStringList documents;
        for (const auto &request : recording->requests)
            if (request->Command == RequestCommand::InsertRow || request->Command == RequestCommand::UpdateRow)
                documents << request->XmlData;
        return documents;
    };
    ASSERT_EQ(written().size(), 1);
    QList<QPair<QString, QString>> items;
    ASSERT_TRUE(ReadKeyedItems(written()[0], QStringLiteral("KEY"), &items));
    EXPECT_EQ(items.size(), 5); // every field but the key, the empty ones too
    EXPECT_FALSE(written()[0].contains(QString::fromUtf16(kValueAsReadAttribute)));
    const QString key = dialog->CurrentKeyValue;
    ASSERT_FALSE(key.isEmpty());

    // The next save sends every field with the value the insert stored; only the
    // changed one differs from it, and only that one is written.
    dialog->SetControlValue(QStringLiteral("单价"), QStringLiteral("9"));
    EXPECT_EQ(Save(*dialog), kSaved);
    ASSERT_EQ(written().size(), 2);
    CXmlDoc update(written()[1]);
    ASSERT_TRUE(update.FindElement());
    QStringList changed;
    int sent = 0;
    while (update.FindChildElement(QStringLiteral("ITEM"))) {
        ++sent;
        EXPECT_TRUE(update.HasChildAttribute(QString::fromUtf16(kValueAsReadAttribute)));
        if (!ItemKeepsValueAsRead(update))
            changed << update.GetChildAttribute(QStringLiteral("KEY")) + '=' + update.GetChildText() + " read as "
                           + update.GetChildAttribute(QString::fromUtf16(kValueAsReadAttribute));
    }
    EXPECT_EQ(sent, 5);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_TRUE(changed[0].startsWith(QStringLiteral("单价=9 read as 8"))) << qPrintable(changed[0]);

    // Another user's change of the name meanwhile stops the next change of it.
    exec(QStringLiteral("update 价目 set 名称='垫片' where ID=%1").arg(key));
    dialog->SetControlValue(QStringLiteral("名称"), QStringLiteral("弹簧垫圈"));
    EXPECT_EQ(Save(*dialog), kChangedMeanwhile);
}

TEST_P(RecordValuesTest, AFailedSaveSaysWhy)
{
    const auto dialog = Opened();
    dialog->SetControlValue(QStringLiteral("名称"), QString(51, QChar(u'长')));
    QString shown = Save(*dialog);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("数据保存失败\r\n"))) << qPrintable(shown);
    EXPECT_TRUE(shown.contains(QStringLiteral("最多50个字符"))) << qPrintable(shown);
    if (onPostgres())
        return; // a server whose connections were ended: NetworkPanelTest

    // Another program holds the file in a write of its own.
    dialog->SetControlValue(QStringLiteral("名称"), QStringLiteral("新螺丝"));
    CADOConnection other;
    ASSERT_TRUE(other.Open(connectionString())) << qPrintable(other.GetLastErrorText());
    ASSERT_TRUE(other.BeginTrans());
    ASSERT_TRUE(other.Execute(QStringLiteral("update 价目 set 数量=4 where ID=1")));
    shown = Save(*dialog);
    other.RollbackTrans();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("数据保存失败\r\n数据库正被其他程序使用"))) << qPrintable(shown);
    EXPECT_EQ(Stored(QStringLiteral("名称")), QStringLiteral("螺丝"));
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
