// A panel whose record is keyed by a text column, on each engine: it saves the
// record it shows, saves it again by the same key, and deletes it, whatever the
// key holds (letters, digits with a leading zero, a quote); and it tells other
// controls its key's type with its key.
#include "panel_engine_fixture.h"

#include "runtime/control_command.h"
#include "runtime/design_slots.h"

#include "core/sql_literal.h"
#include "core/xml_doc.h"
#include "data/ado_recordset.h"

namespace vesk::test {
namespace {

constexpr int kUnitPanel = 960;

class TextKeysTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        exec(QStringLiteral("create table 单位(代码 varchar(10) primary key,名称 varchar(50))"));
        exec(QStringLiteral("insert into 单位 values('A1','甲'),('0012','乙'),('O''K','丙'),('12','丁')"));
    }

    // The unit panel on the unit of `key`: its name in an edit, its key in another.
    void StoreUnitPanel(const QString &key)
    {
        exec(QStringLiteral("delete from model where ID=%1").arg(kUnitPanel));
        auto root = PanelDesign(QSize(360, 160), QStringLiteral("单位"), QStringLiteral("单位面板"), 2);
        SetDesignS(*root, 2, QStringLiteral("select * from 单位 where 代码='%1'").arg(QString(key).replace(u'\'', "''")));
        SetDesignS(*root, 3, QStringLiteral("单位"));
        SetDesignS(*root, 4, QStringLiteral("代码"));
        AddControl(*root, 3, {80, 20, 200, 22}, QStringLiteral("代码"));
        AddControl(*root, 3, {80, 50, 200, 22}, QStringLiteral("名称"));
        ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kUnitPanel, 0, QStringLiteral("单位"), 2, 0}, root.get()));
    }

    std::unique_ptr<CMyLog> OpenedUnit(const QString &key)
    {
        StoreUnitPanel(key);
        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(kUnitPanel);
        EXPECT_TRUE(dialog->LoadPanel());
        dialog->RequestData(true);
        return dialog;
    }

    static LRESULT Command(PanelHost &host, int code)
    {
        ControlCommandRecord record;
        record.target = host.Name;
        return SendToWnd(host.HostWindow(), code, &record);
    }

    QString NameOf(const QString &key)
    {
        return ValueOf(QStringLiteral("select 名称 from 单位 where 代码='%1'").arg(QString(key).replace(u'\'', "''")));
    }

    QString ValueOf(const QString &sql)
    {
        CADORecordset rs(db);
        if (!rs.OpenQuery(sql) || rs.IsEof())
            return QStringLiteral("<none>");
        return rs.GetFieldTextAt(0, 6, 1);
    }
};

TEST_P(TextKeysTest, ARecordKeyedByTextSavesTwiceAndDeletesByItsKey)
{
    // "0012" would be the number 12 if it went in bare, and "12" is another unit.
    for (const QString &key : {QStringLiteral("A1"), QStringLiteral("0012"), QStringLiteral("O'K")}) {
        SCOPED_TRACE(qPrintable(key));
        boxes.clear();
        auto dialog = OpenedUnit(key);
        ASSERT_EQ(dialog->CurrentKeyValue, key);
        dialog->SetControlValue(QStringLiteral("名称"), QStringLiteral("改一"));
        EXPECT_EQ(Command(*dialog, CMD_SAVE), 1);
        EXPECT_EQ(NameOf(key), QStringLiteral("改一"));
        // The record keeps its key as it was, so the next save finds it again.
        EXPECT_EQ(dialog->CurrentKeyValue, key);
        EXPECT_EQ(dialog->GetControlValue(QStringLiteral("代码")), key);
        dialog->SetControlValue(QStringLiteral("名称"), QStringLiteral("改二"));
        EXPECT_EQ(Command(*dialog, CMD_SAVE), 1);
        EXPECT_EQ(NameOf(key), QStringLiteral("改二"));
        EXPECT_EQ(boxes.texts(), (QStringList{QStringLiteral("保存成功"), QStringLiteral("保存成功")}));

        EXPECT_EQ(Command(*dialog, CMD_DELETE), 1);
        EXPECT_EQ(boxes.texts().last(), QStringLiteral("删除成功"));
        EXPECT_EQ(NameOf(key), QStringLiteral("<none>"));
        EXPECT_TRUE(dialog->CurrentKeyValue.isEmpty());
    }
    EXPECT_EQ(NameOf(QStringLiteral("12")), QStringLiteral("丁"));
    EXPECT_EQ(ValueOf(QStringLiteral("select count(*) from 单位")), QStringLiteral("1"));
}

// A panel of static values is handed its record by the window that opened it,
// without the record's columns: the key's type is not known, and a key of
// digits must still name its own row and never unit 12.
TEST_P(TextKeysTest, ARecordHandedToAPanelIsDeletedByItsOwnKey)
{
    exec(QStringLiteral("delete from model where ID=%1").arg(kUnitPanel));
    auto root = PanelDesign(QSize(360, 160), QStringLiteral("单位"), QStringLiteral("单位面板"), 1);
    AddControl(*root, 3, {80, 20, 200, 22}, QStringLiteral("名称"));
    ASSERT_NO_FATAL_FAILURE(StorePanel(db, ModelNodeRow{kUnitPanel, 0, QStringLiteral("单位"), 2, 0}, root.get()));
    CMyLog dialog;
    dialog.SetNodeID(kUnitPanel);
    dialog.ValuesDocument = QStringLiteral("<Contents><LIST>单位</LIST><KEY>代码</KEY><VALUE>0012</VALUE>"
                                           "<ITEM KEY=\"名称\">乙</ITEM></Contents>");
    ASSERT_TRUE(dialog.LoadPanel());
    dialog.RequestData(true);
    ASSERT_TRUE(dialog.Columns.isEmpty());
    ASSERT_EQ(dialog.CurrentKeyValue, QStringLiteral("0012"));
    EXPECT_EQ(Command(dialog, CMD_DELETE), 1);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("删除成功")});
    EXPECT_EQ(NameOf(QStringLiteral("0012")), QStringLiteral("<none>"));
    EXPECT_EQ(NameOf(QStringLiteral("12")), QStringLiteral("丁"));
}

TEST_P(TextKeysTest, ThePanelTellsItsKeyWithTheKeyColumnsType)
{
    auto dialog = OpenedUnit(QStringLiteral("0012"));
    ControlCommandRecord record;
    EXPECT_EQ(SendDataChange(dialog.get(), CMD_DESCRIBE_DATA_SOURCE, &record), 1);
    CXmlDoc answer;
    ASSERT_TRUE(answer.SetDocText(record.value) && answer.FindElement());
    ASSERT_TRUE(answer.FindChildElement(QStringLiteral("VAL")));
    EXPECT_EQ(answer.GetChildText(), QStringLiteral("0012"));
    const int type = answer.GetChildAttribute(QStringLiteral("TYPE")).toInt();
    EXPECT_EQ(type, dialog->Columns.value(0).Type);
    EXPECT_EQ(SqlKeyLiteral(answer.GetChildText(), type), QStringLiteral("'0012'"));
}

VESK_DATABASE_TEST_SUITE(TextKeysTest);

} // namespace
} // namespace vesk::test
