// Two users saving one record through their panels, on each engine: a save
// writes the fields its user changed and nothing else, so neither puts back
// what the other saved; where both changed the same field, the later save is
// refused and says so. A save that fails says why.
#include "panel_engine_fixture.h"

#include "runtime/panel_host.h"

#include "core/xml_doc.h"
#include "data/ado_recordset.h"
#include "data/values_as_read.h"

namespace vesk::test {
namespace {

constexpr int kOrderNode = 131;

const QString kSaved = QStringLiteral("保存成功");
const QString kChangedMeanwhile =
    QStringLiteral("数据保存失败\r\n记录已被其他用户修改,请重新打开后再保存:备注");

class PanelSaveTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        exec(pick("create table 订单(ID integer primary key,单号 varchar(20),备注 varchar(200),单价 double,"
                  "下单 datetime)",
                  "create table 订单(ID integer primary key,单号 varchar(20),备注 varchar(200),"
                  "单价 double precision,下单 timestamp)"));
        exec(QStringLiteral("insert into 订单 values(1,'D-001','老客户',100.125,'2025-10-01 14:30:00')"));
        auto root = PanelDesign(QSize(420, 220), QStringLiteral("订单"), QStringLiteral("订单面板"), 2);
        root->Str3 = QStringLiteral("select * from 订单 where ID=1");
        root->Str4 = QStringLiteral("订单");
        root->Str5 = QStringLiteral("ID");
        int y = 0;
        for (const char *name : {"单号", "备注", "单价", "下单"})
            AddControl(*root, 3, {80, y += 30, 200, 22}, QString::fromUtf8(name));
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kOrderNode, 0, QStringLiteral("订单"), 2, 0}, root.get()));
    }

    std::unique_ptr<CMyLog> Opened()
    {
        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(kOrderNode);
        EXPECT_TRUE(dialog->LoadPanel());
        dialog->RequestData(true);
        EXPECT_EQ(dialog->CurrentKeyValue, QStringLiteral("1"));
        return dialog;
    }

    // Saves and answers what the save's reply showed.
    QString Save(CMyLog &dialog)
    {
        boxes.clear();
        EXPECT_EQ(dialog.SaveRecord(), 1);
        return boxes.count() > 0 ? boxes.last().text : QString();
    }

    // Read on a connection of its own, which no test has ended.
    QString Stored(const QString &column)
    {
        CADOConnection check;
        EXPECT_TRUE(check.Open(connectionString())) << qPrintable(check.GetLastErrorText());
        CADORecordset rs(check);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select %1 from 订单 where ID=1").arg(column)))
            << qPrintable(rs.GetLastErrorText());
        return rs.IsOpen() && rs.GetRecordCount() > 0 ? rs.GetFieldTextAt(0, 6, 1) : QString();
    }
};
VESK_DATABASE_TEST_SUITE(PanelSaveTest);

TEST_P(PanelSaveTest, TwoPanelsOnOneRecordKeepEachOthersChanges)
{
    // Numbers show with two decimals: the price reads "100.13" in both panels.
    ASSERT_NO_FATAL_FAILURE(UseSoftPrecision(2));
    const auto administrator = Opened();
    const auto user = Opened();
    ASSERT_EQ(user->GetControlValue(QStringLiteral("单价")), QStringLiteral("100.13"));

    administrator->SetControlValue(QStringLiteral("备注"), QStringLiteral("月结客户"));
    EXPECT_EQ(Save(*administrator), kSaved);
    // Meanwhile a price written by another program.
    exec(QStringLiteral("update 订单 set 单价=99.5 where ID=1"));

    // The user, still showing the old note and price, changes only the number.
    user->SetControlValue(QStringLiteral("单号"), QStringLiteral("D-002"));
    EXPECT_EQ(Save(*user), kSaved);
    EXPECT_EQ(Stored(QStringLiteral("单号")), QStringLiteral("D-002"));
    EXPECT_EQ(Stored(QStringLiteral("备注")), QStringLiteral("月结客户"));
    EXPECT_EQ(Stored(QStringLiteral("单价")).toDouble(), 99.5);
    EXPECT_EQ(Stored(QStringLiteral("下单")), QStringLiteral("2025-10-01 14:30:00"));

    // A field changed back to what it showed counts as left alone.
    user->SetControlValue(QStringLiteral("备注"), QStringLiteral("临时"));
    user->SetControlValue(QStringLiteral("备注"), QStringLiteral("老客户"));
    EXPECT_EQ(Save(*user), kSaved);
    EXPECT_EQ(Stored(QStringLiteral("备注")), QStringLiteral("月结客户"));
}

TEST_P(PanelSaveTest, TheLaterOfTwoChangesToOneFieldIsRefused)
{
    const auto administrator = Opened();
    const auto user = Opened();
    administrator->SetControlValue(QStringLiteral("备注"), QStringLiteral("月结客户"));
    EXPECT_EQ(Save(*administrator), kSaved);
    // A save after a save compares with what the first one wrote.
    administrator->SetControlValue(QStringLiteral("备注"), QStringLiteral("月结客户,已核对"));
    EXPECT_EQ(Save(*administrator), kSaved);

    user->SetControlValue(QStringLiteral("单号"), QStringLiteral("D-002"));
    user->SetControlValue(QStringLiteral("备注"), QStringLiteral("新客户"));
    EXPECT_EQ(Save(*user), kChangedMeanwhile);
    EXPECT_EQ(Stored(QStringLiteral("备注")), QStringLiteral("月结客户,已核对"));
    EXPECT_EQ(Stored(QStringLiteral("单号")), QStringLiteral("D-001"));

    // Opened again, the user sees the administrator's note and may change it.
    const auto again = Opened();
    EXPECT_EQ(again->GetControlValue(QStringLiteral("备注")), QStringLiteral("月结客户,已核对"));
    again->SetControlValue(QStringLiteral("备注"), QStringLiteral("新客户"));
    EXPECT_EQ(Save(*again), kSaved);
    EXPECT_EQ(Stored(QStringLiteral("备注")), QStringLiteral("新客户"));
}

TEST_P(PanelSaveTest, ANewRecordIsWrittenWholeAndThenComparedWithWhatWasWritten)
{
    const auto dialog = Opened();
    auto recording = std::make_shared<RecordingExecutor>(service);
    SetLocalExecutor(recording);
    ASSERT_EQ(dialog->AddRecord(), 1);
    dialog->SetControlValue(QStringLiteral("单号"), QStringLiteral("D-100"));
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
    EXPECT_EQ(items.size(), 4); // every field but the key, the empty ones too
    EXPECT_FALSE(written()[0].contains(QString::fromUtf16(kValueAsReadAttribute)));
    const QString key = dialog->CurrentKeyValue;
    ASSERT_FALSE(key.isEmpty());

    // The next save writes the changed field with the value the insert stored.
    dialog->SetControlValue(QStringLiteral("单价"), QStringLiteral("9"));
    EXPECT_EQ(Save(*dialog), kSaved);
    ASSERT_EQ(written().size(), 2);
    CXmlDoc update(written()[1]);
    ASSERT_TRUE(update.FindElement() && update.FindChildElement(QStringLiteral("ITEM")));
    EXPECT_EQ(update.GetChildAttribute(QStringLiteral("KEY")), QStringLiteral("单价"));
    EXPECT_EQ(update.GetChildText(), QStringLiteral("9"));
    EXPECT_EQ(update.GetChildAttribute(QString::fromUtf16(kValueAsReadAttribute)).toDouble(), 8.0);
    EXPECT_FALSE(update.FindChildElement(QStringLiteral("ITEM")));

    // Another user's change of the number meanwhile stops the next change of it.
    exec(QStringLiteral("update 订单 set 单号='D-101' where ID=%1").arg(key));
    dialog->SetControlValue(QStringLiteral("单号"), QStringLiteral("D-102"));
    EXPECT_EQ(Save(*dialog), QStringLiteral("数据保存失败\r\n记录已被其他用户修改,请重新打开后再保存:单号"));
}

TEST_P(PanelSaveTest, AFailedSaveSaysWhy)
{
    const auto dialog = Opened();
    dialog->SetControlValue(QStringLiteral("单号"), QString(21, QChar(u'D')));
    QString shown = Save(*dialog);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("数据保存失败\r\n"))) << qPrintable(shown);
    EXPECT_TRUE(shown.contains(QStringLiteral("最多20个字符"))) << qPrintable(shown);
    if (onPostgres())
        return; // a server whose connections were ended: NetworkPanelTest

    // Another program holds the file in a write of its own.
    dialog->SetControlValue(QStringLiteral("单号"), QStringLiteral("D-002"));
    CADOConnection other;
    ASSERT_TRUE(other.Open(connectionString())) << qPrintable(other.GetLastErrorText());
    ASSERT_TRUE(other.BeginTrans());
    ASSERT_TRUE(other.Execute(QStringLiteral("update 订单 set 备注='别处' where ID=1")));
    shown = Save(*dialog);
    other.RollbackTrans();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("数据保存失败\r\n数据库正被其他程序使用"))) << qPrintable(shown);
    EXPECT_EQ(Stored(QStringLiteral("单号")), QStringLiteral("D-001"));
}

} // namespace
} // namespace vesk::test
