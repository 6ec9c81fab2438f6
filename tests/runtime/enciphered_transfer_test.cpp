// The panel dialog's enciphered export (code 79) and import (code 80) on each
// engine: the changed rows of two tables, one with an attached file, carried from
// one database into a second and equal there, matched by BID on a second import;
// files cut, changed, plain, under another key, empty or naming tables that are not
// the panel's refused whole with nothing changed, also when a later table fails;
// the panel's rights and bad table names; and the layout of the file's blocks.
#include "panel_engine_fixture.h"

#include "runtime/control_command.h"
#include "runtime/design_slots.h"
#include "runtime/enciphered_transfer.h"
#include "runtime/placeholder_grid.h"

#include "core/des_cipher.h"
#include "core/ole_file.h"
#include "data/ado_recordset.h"
#include "platform/codepage.h"
#include "platform/db/driver.h"
#include "platform/file_dialog.h"
#include "support/full_folder.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace vesk::test {
namespace {

constexpr int kTransferPanel = 950;
const QString kValue = QStringLiteral("2024-01-01@订货;;往来单位");

void CreateTables(CADOConnection &c, bool postgres)
{
    const QStringList statements = postgres
        ? QStringList{QStringLiteral("create table 订货(ID serial primary key,BID varchar(40),品名 varchar(50),"
                                     "数量 integer,金额 numeric(12,4),交货 timestamp,备注 varchar(200),附件 bytea,"
                                     "LastTime timestamp)"),
                      QStringLiteral("create table 往来单位(ID serial primary key,BID varchar(40),名称 varchar(10) "
                                     "not null,电话 varchar(30),LastTime timestamp)")}
        : QStringList{QStringLiteral("create table 订货(ID integer primary key autoincrement,BID varchar(40),"
                                     "品名 varchar(50),数量 integer,金额 numeric(12,4),交货 datetime,备注 varchar(200),"
                                     "附件 blob,LastTime datetime)"),
                      QStringLiteral("create table 往来单位(ID integer primary key autoincrement,BID varchar(40),"
                                     "名称 varchar(10) not null,电话 varchar(30),LastTime datetime)")};
    for (const QString &statement : statements)
        ASSERT_TRUE(c.Execute(statement)) << qPrintable(c.GetLastErrorText());
}

// The import panel: the orders as its data source, the companies in its grid.
void StoreTransferPanel(CADOConnection &c)
{
    auto root = PanelDesign(QSize(400, 300), QStringLiteral("往来导入"), QStringLiteral("导入面板"));
    SetDesignS(*root, 2, QStringLiteral("select * from 订货 where 1=2"));
    SetDesignS(*root, 3, QStringLiteral("订货"));
    SetDesignS(*root, 4, QStringLiteral("ID"));
    CDlgFile &grid = AddControl(*root, 8, {10, 10, 380, 200}, QStringLiteral("往来"));
    SetDesignS(grid, 1, QStringLiteral("select * from 往来单位"));
    SetDesignS(grid, 2, QStringLiteral("往来单位"));
    ASSERT_NO_FATAL_FAILURE(StorePanel(c, ModelNodeRow{kTransferPanel, 0, QStringLiteral("往来导入"), 2, 0}, root.get()));
}

// Every column but the key, named in upper case, as display texts, by BID.
QMap<QString, QStringList> Rows(CADOConnection &c, const QString &table)
{
    QMap<QString, QStringList> rows;
    CADORecordset rs(c);
    EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select * from %1").arg(table))) << qPrintable(rs.GetLastErrorText());
    for (rs.MoveFirst(); !rs.IsEof(); rs.MoveNext()) {
        QStringList values;
        for (int i = 0; i < rs.GetFieldCount(); ++i)
            if (rs.GetFieldName(i).toUpper() != QLatin1String("ID"))
                values << rs.GetFieldName(i).toUpper() + QLatin1Char('=') + rs.GetFieldDisplayTextAt(i, 4, 1);
        QString bid;
        rs.GetFieldString(QStringLiteral("BID"), bid);
        rows.insert(bid, values);
    }
    return rows;
}

class TransferTest : public LocalPanelTest {
protected:
    void SetUp() override
    {
        LocalPanelTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_NO_FATAL_FAILURE(CreateTables(db, onPostgres()));
        ASSERT_NO_FATAL_FAILURE(StoreTransferPanel(db));
        exec(QStringLiteral("insert into 订货(BID,品名,数量,金额,交货,备注,LastTime) values"
                            "('O1','螺丝 M6',100,1234.5678,'2024-03-01 08:30:00','加急 <A&B> ''引号''','2024-03-01 09:00:00'),"
                            "('O2','  垫片',0,NULL,NULL,NULL,'2024-01-01 00:00:00'),"
                            "('O0','旧货',1,1,NULL,NULL,'2023-12-31 23:59:59')"));
        exec(QStringLiteral("insert into 往来单位(BID,名称,电话,LastTime) values('C1','华北贸易','010-1','2024-02-02 10:00:00'),"
                            "('C2','华南','020-2','2024-05-05 00:00:00')"));
        // The first order carries a contract, kept in the program's UserData.
        ASSERT_NO_FATAL_FAILURE(Attach(db, QStringLiteral("O1"), QStringLiteral("合同.pdf"), QStringLiteral("c1.pdf")));
        QDir().mkpath(folder.file(QStringLiteral("UserData")));
        WriteFile(folder.file(QStringLiteral("UserData/c1.pdf")), "PDF-1");
        previousDialogs_ = platform::setFileDialogHandler([this](const platform::FileDialogRequest &request) {
            dialogs.append(request);
            return answer;
        });
        answer = exchange.filePath(QStringLiteral("批次.zb"));
    }

    void TearDown() override
    {
        platform::setFileDialogHandler(previousDialogs_);
        second.Close();
        if (!secondDatabase_.isEmpty()) {
            CADOConnection admin;
            if (admin.Open(postgresConnectionString(QStringLiteral("postgres"))))
                admin.Execute(QStringLiteral("drop database if exists %1 with (force)").arg(secondDatabase_));
        }
        LocalPanelTest::TearDown();
    }

    static void WriteFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }
    static QByteArray ReadFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    static void Attach(CADOConnection &c, const QString &bid, const QString &name, const QString &stored)
    {
        CADORecordset rs(c);
        ASSERT_TRUE(rs.OpenQuery(QStringLiteral("select * from 订货 where BID='%1'").arg(bid)));
        ASSERT_FALSE(rs.IsEof());
        rs.EditMode = CADORecordset::EditInProgress;
        COleFile file;
        file.First = name;
        file.Second = stored;
        ASSERT_TRUE(rs.SetFieldObject(&file, QStringLiteral("附件")) && rs.Update()) << qPrintable(rs.GetLastErrorText());
    }

    // A second database of the same engine with the same tables and panel, its own
    // rows: an older copy of company C1, a company and an order of its own.
    void CreateSecondDatabase()
    {
        QString connection;
        if (onPostgres()) {
            CADOConnection admin;
            ASSERT_TRUE(admin.Open(postgresConnectionString(QStringLiteral("postgres"))));
            secondDatabase_ = QStringLiteral("vesk_transfer_b_%1").arg(QCoreApplication::applicationPid());
            ASSERT_TRUE(admin.Execute(QStringLiteral("create database ") + secondDatabase_))
                << qPrintable(admin.GetLastErrorText());
            connection = postgresConnectionString(secondDatabase_);
        } else {
            const QString file = exchange.filePath(QStringLiteral("second.db"));
            platform::db::Error error;
            ASSERT_TRUE(platform::db::createSqliteDatabase(file, &error)) << qPrintable(error.description);
            connection = FileConnectionString(file);
        }
        ASSERT_TRUE(second.Open(connection)) << qPrintable(second.GetLastErrorText());
        ASSERT_TRUE(CreateSystemTables(second)) << qPrintable(second.GetLastErrorText());
        ASSERT_NO_FATAL_FAILURE(CreateTables(second, onPostgres()));
        ASSERT_NO_FATAL_FAILURE(StoreTransferPanel(second));
        ASSERT_TRUE(second.Execute(QStringLiteral("insert into 往来单位(BID,名称,电话,LastTime) values"
                                                  "('C1','旧名','000','2020-01-01 00:00:00'),"
                                                  "('C9','不动','999','2020-01-01 00:00:00')")));
        ASSERT_TRUE(second.Execute(QStringLiteral("insert into 订货(BID,品名,数量,LastTime) values"
                                                  "('X1','别的',1,'2020-01-01 00:00:00')")));
        // From here the panels and requests work on the second database.
        service = std::make_shared<CDataService>();
        ASSERT_TRUE(service->m_MainConnection.Open(connection));
        SetLocalExecutor(service);
    }

    // The panel dialog, its grid telling the companies' table as a grid does.
    std::unique_ptr<CMyLog> OpenedPanel()
    {
        auto dialog = std::make_unique<CMyLog>();
        dialog->SetNodeID(kTransferPanel);
        EXPECT_TRUE(dialog->LoadPanel());
        for (const KeyValueItem &item : dialog->Controls)
            if (auto *grid = dynamic_cast<PlaceholderGrid *>(item.Value.data()))
                grid->Source.DataList = QStringLiteral("往来单位");
        return dialog;
    }

    static LRESULT Command(CMyLog &dialog, int code, const QString &value = QString())
    {
        ControlCommandRecord record;
        record.target = dialog.Name;
        record.value = value;
        return SendToWnd(&dialog, code, &record);
    }

    // The exported file of the changed rows, made on the first database.
    QByteArray Export()
    {
        auto dialog = OpenedPanel();
        EXPECT_EQ(Command(*dialog, CMD_ENCIPHERED_EXPORT, kValue), 0);
        EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("导出完成")});
        boxes.clear();
        return ReadFile(answer);
    }

    // What an import must leave alone when it is refused.
    QStringList Snapshot()
    {
        QStringList state;
        for (const char *table : {"订货", "往来单位"}) {
            const QMap<QString, QStringList> rows = Rows(second, QString::fromUtf8(table));
            for (auto row = rows.begin(); row != rows.end(); ++row)
                state << row.key() + QLatin1Char(':') + row.value().join(QLatin1Char('|'));
        }
        state << QDir(folder.file(QStringLiteral("UserData"))).entryList(QDir::Files);
        return state;
    }

    QTemporaryDir exchange;
    QString answer;
    QList<platform::FileDialogRequest> dialogs;
    CADOConnection second;

private:
    platform::FileDialogHandler previousDialogs_;
    QString secondDatabase_;
};

TEST_P(TransferTest, ChangedRowsOfTwoTablesWithAnAttachmentArriveEqualInASecondDatabase)
{
    const QByteArray file = Export();
    ASSERT_FALSE(file.isEmpty());
    ASSERT_EQ(dialogs.size(), 1);
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].defaultSuffix, QStringLiteral("zb"));
    EXPECT_EQ(dialogs[0].filter, QStringLiteral("Tevo(*.zb)|*.zb||"));
    EXPECT_EQ(ReadFile(exchange.filePath(QStringLiteral("UserData/c1.pdf"))), QByteArray("PDF-1"));

    // The document: the counters are not exported, the old order is not either.
    ExportKey key;
    QString error, document;
    ASSERT_TRUE(ReadExportKey(&key, &error));
    ASSERT_TRUE(DecipherExportFile(file, key, &document, &error)) << qPrintable(error);
    QStringList columns;
    for (const auto &match : QRegularExpression(QStringLiteral("<COL TYPE=\"\\d+\">([^<]+)</COL>")).globalMatch(document))
        columns << match.captured(1);
    EXPECT_EQ(columns, (QStringList{"BID", "品名", "数量", "金额", "交货", "备注", "附件", "LASTTIME", "BID", "名称", "电话",
                                    "LASTTIME"}));
    EXPECT_FALSE(document.contains(QStringLiteral("O0")));

    const QMap<QString, QStringList> orders = Rows(db, QStringLiteral("订货"));
    const QMap<QString, QStringList> companies = Rows(db, QStringLiteral("往来单位"));
    ASSERT_NO_FATAL_FAILURE(CreateSecondDatabase());
    QFile::remove(folder.file(QStringLiteral("UserData/c1.pdf")));
    dialogs.clear();
    {
        auto dialog = OpenedPanel();
        EXPECT_EQ(Command(*dialog, CMD_ENCIPHERED_IMPORT), 0);
        ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("全部导入成功完成")});
        ASSERT_EQ(dialogs.size(), 1);
        EXPECT_FALSE(dialogs[0].save);
    }
    QMap<QString, QStringList> imported = Rows(second, QStringLiteral("订货"));
    EXPECT_EQ(imported.size(), 3);
    for (const char *bid : {"O1", "O2"})
        EXPECT_EQ(imported.value(QString::fromLatin1(bid)), orders.value(QString::fromLatin1(bid))) << bid;
    EXPECT_FALSE(imported.contains(QStringLiteral("O0")));
    EXPECT_TRUE(imported.contains(QStringLiteral("X1")));
    QMap<QString, QStringList> companiesThere = Rows(second, QStringLiteral("往来单位"));
    EXPECT_EQ(companiesThere.value(QStringLiteral("C1")), companies.value(QStringLiteral("C1")));
    EXPECT_EQ(companiesThere.value(QStringLiteral("C2")), companies.value(QStringLiteral("C2")));
    EXPECT_EQ(companiesThere.value(QStringLiteral("C9")).value(0), QStringLiteral("BID=C9"));
    EXPECT_EQ(companiesThere.size(), 3);
    EXPECT_EQ(ReadFile(folder.file(QStringLiteral("UserData/c1.pdf"))), QByteArray("PDF-1"));

    // The same file again updates the rows it brought: nothing is added twice.
    boxes.clear();
    {
        auto dialog = OpenedPanel();
        Command(*dialog, CMD_ENCIPHERED_IMPORT);
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("全部导入成功完成")});
    EXPECT_EQ(Rows(second, QStringLiteral("订货")), imported);
    EXPECT_EQ(Rows(second, QStringLiteral("往来单位")), companiesThere);
}

// A file whose own name holds ":" goes with its row: its stored name is what
// follows the last ":", and the export carries that file.
TEST_P(TransferTest, AFileWhoseNameHoldsAColonGoesWithItsRow)
{
    ASSERT_NO_FATAL_FAILURE(Attach(db, QStringLiteral("O2"), QStringLiteral("会议:纪要.txt"), QStringLiteral("m2.txt")));
    WriteFile(folder.file(QStringLiteral("UserData/m2.txt")), "MINUTES");
    ASSERT_FALSE(Export().isEmpty());
    EXPECT_EQ(ReadFile(exchange.filePath(QStringLiteral("UserData/m2.txt"))), QByteArray("MINUTES"));

    const QMap<QString, QStringList> orders = Rows(db, QStringLiteral("订货"));
    ASSERT_NO_FATAL_FAILURE(CreateSecondDatabase());
    QFile::remove(folder.file(QStringLiteral("UserData/m2.txt")));
    {
        auto dialog = OpenedPanel();
        Command(*dialog, CMD_ENCIPHERED_IMPORT);
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("全部导入成功完成")});
    EXPECT_EQ(Rows(second, QStringLiteral("订货")).value(QStringLiteral("O2")), orders.value(QStringLiteral("O2")));
    EXPECT_EQ(ReadFile(folder.file(QStringLiteral("UserData/m2.txt"))), QByteArray("MINUTES"));
}

TEST_P(TransferTest, CutChangedForeignAndStrayFilesAreRefusedWholeAndChangeNothing)
{
    const QByteArray file = Export();
    ExportKey key, other{1, 2, 3, 4, 5, 6, 7, 8};
    QString error, document;
    ASSERT_TRUE(ReadExportKey(&key, &error));
    ASSERT_TRUE(DecipherExportFile(file, key, &document, &error));
    ASSERT_NO_FATAL_FAILURE(CreateSecondDatabase());
    // A file that is well made but names what the panel may not write, or whose
    // second table cannot take its row after the first table took its own.
    const auto listed = [&key](const QString &lists) {
        return EncipherExportDocument(QStringLiteral("<Contents>") + lists + QStringLiteral("</Contents>"), key);
    };
    const QString newOrder = QStringLiteral("<LIST Name=\"订货\"><FIELD><COL TYPE=\"202\">BID</COL><COL TYPE=\"205\">附件"
                                            "</COL></FIELD><ROW><BID>O7</BID><附件>新.pdf:n7.pdf</附件></ROW></LIST>");
    WriteFile(exchange.filePath(QStringLiteral("UserData/n7.pdf")), "PDF-7");
    QByteArray changed = file;
    changed[changed.size() / 2] = char(changed[changed.size() / 2] ^ 0x20);
    QByteArray plain = platform::toCodePage936(document);
    plain.append(2, '\0');

    const QList<std::pair<const char *, QByteArray>> cases = {
        {"cut", file.left(file.size() - 3)},
        {"changed in the middle", changed},
        {"not enciphered", plain},
        {"enciphered under another key", EncipherExportDocument(document, other)},
        {"empty", QByteArray()},
        {"the users' table", listed(QStringLiteral("<LIST Name=\"UserList\"><FIELD><COL TYPE=\"202\">BID</COL></FIELD>"
                                                   "<ROW><BID>x</BID></ROW></LIST>"))},
        {"the rights' table", listed(QStringLiteral("<LIST Name=\"UserFuction\"><FIELD><COL TYPE=\"202\">ID</COL>"
                                                    "</FIELD><ROW><BID>x</BID></ROW></LIST>"))},
        {"a table the database lacks", listed(QStringLiteral("<LIST Name=\"客户\"><FIELD><COL TYPE=\"202\">BID</COL>"
                                                             "</FIELD><ROW><BID>x</BID></ROW></LIST>"))},
        {"rows before their columns", listed(QStringLiteral("<LIST Name=\"订货\"><ROW><BID>O8</BID></ROW><FIELD>"
                                                            "<COL TYPE=\"202\">BID</COL></FIELD></LIST>"))},
        {"a later table failing", listed(newOrder + QStringLiteral("<LIST Name=\"往来单位\"><FIELD><COL TYPE=\"202\">"
                                                                   "名称</COL><COL TYPE=\"202\">BID</COL></FIELD><ROW>"
                                                                   "<BID>C5</BID><名称>一个放不下的很长的名称</名称></ROW>"
                                                                   "</LIST>"))},
    };
    const QStringList before = Snapshot();
    for (const auto &[name, bytes] : cases) {
        WriteFile(answer, bytes);
        boxes.clear();
        auto dialog = OpenedPanel();
        EXPECT_EQ(Command(*dialog, CMD_ENCIPHERED_IMPORT), 0);
        ASSERT_EQ(boxes.count(), 1) << name;
        EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("导入失败:"))) << name << qPrintable(boxes.texts()[0]);
        EXPECT_TRUE(boxes.texts()[0].endsWith(QStringLiteral("\n数据未做任何改变。"))) << name;
        // The reason in words a user reads, not the database layer's report.
        EXPECT_FALSE(boxes.texts()[0].contains(QStringLiteral("CADORecordset"))) << name << qPrintable(boxes.texts()[0]);
        EXPECT_EQ(Snapshot(), before) << name;
    }
    // The same first table alone goes in, with its attachment.
    WriteFile(answer, listed(newOrder));
    boxes.clear();
    auto dialog = OpenedPanel();
    Command(*dialog, CMD_ENCIPHERED_IMPORT);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("全部导入成功完成")});
    EXPECT_TRUE(Rows(second, QStringLiteral("订货")).contains(QStringLiteral("O7")));
    EXPECT_EQ(ReadFile(folder.file(QStringLiteral("UserData/n7.pdf"))), QByteArray("PDF-7"));
}

// The export command may name tables the panel does not show; its file comes
// back whole through the same panel, a row larger than any piece the reader
// takes at once among them.
TEST_P(TransferTest, EveryTableTheExportNamesComesBackThroughTheSamePanel)
{
    const QString create = onPostgres()
                               ? QStringLiteral("create table 客户档案(ID serial primary key,BID varchar(40),名称 varchar(50),"
                                                "资料 text,LastTime timestamp)")
                               : QStringLiteral("create table 客户档案(ID integer primary key autoincrement,BID varchar(40),"
                                                "名称 varchar(50),资料 text,LastTime datetime)");
    exec(create);
    QString large;
    for (int i = 0; large.size() < 300000; ++i)
        large += QStringLiteral("第%1行 <资料> & \"引\"号;").arg(i);
    exec(QStringLiteral("insert into 客户档案(BID,名称,资料,LastTime) values('K1','华东','%1','2024-02-01 00:00:00'),"
                        "('K2','西北',NULL,'2024-03-01 00:00:00')")
             .arg(large));
    {
        auto dialog = OpenedPanel();
        Command(*dialog, CMD_ENCIPHERED_EXPORT, QStringLiteral("2024-01-01@订货;客户档案"));
    }
    ASSERT_EQ(boxes.texts(), QStringList{QStringLiteral("导出完成")});
    boxes.clear();
    const QMap<QString, QStringList> orders = Rows(db, QStringLiteral("订货"));
    const QMap<QString, QStringList> customers = Rows(db, QStringLiteral("客户档案"));
    ASSERT_EQ(customers.value(QStringLiteral("K1")).value(2), QStringLiteral("资料=") + large);

    ASSERT_NO_FATAL_FAILURE(CreateSecondDatabase());
    ASSERT_TRUE(second.Execute(create)) << qPrintable(second.GetLastErrorText());
    {
        auto dialog = OpenedPanel();
        Command(*dialog, CMD_ENCIPHERED_IMPORT);
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("全部导入成功完成")});
    EXPECT_EQ(Rows(second, QStringLiteral("客户档案")), customers);
    const QMap<QString, QStringList> imported = Rows(second, QStringLiteral("订货"));
    for (const char *bid : {"O1", "O2"})
        EXPECT_EQ(imported.value(QString::fromLatin1(bid)), orders.value(QString::fromLatin1(bid))) << bid;
}

// A file may carry a new row more than once: the later copies update the row
// the first one added, also after megabytes of other new rows came between.
TEST_P(TransferTest, ARowAFileAddsTwiceIsOneRow)
{
    ASSERT_NO_FATAL_FAILURE(CreateSecondDatabase());
    ASSERT_TRUE(second.Execute(onPostgres() ? QStringLiteral("create table 客户档案(ID serial primary key,BID varchar(40),"
                                                             "名称 varchar(50),资料 text,LastTime timestamp)")
                                            : QStringLiteral("create table 客户档案(ID integer primary key autoincrement,"
                                                             "BID varchar(40),名称 varchar(50),资料 text,LastTime datetime)")))
        << qPrintable(second.GetLastErrorText());
    ExportKey key;
    QString error;
    ASSERT_TRUE(ReadExportKey(&key, &error));
    const QString large(5 << 20, u'x');
    const auto row = [](const char *bid, const QString &name, const QString &data = QString()) {
        return QStringLiteral("<ROW><BID>%1</BID><名称>%2</名称><资料>%3</资料></ROW>").arg(QLatin1String(bid), name, data);
    };
    WriteFile(answer, EncipherExportDocument(QStringLiteral("<Contents><LIST Name=\"客户档案\"><FIELD><COL TYPE=\"202\">BID"
                                                            "</COL><COL TYPE=\"202\">名称</COL><COL TYPE=\"203\">资料</COL>"
                                                            "</FIELD>")
                                                 + row("D1", QStringLiteral("一")) + row("D1", QStringLiteral("二"))
                                                 + row("D2", QStringLiteral("大"), large) + row("D3", QStringLiteral("三"))
                                                 + row("D1", QStringLiteral("再")) + row("D3", QStringLiteral("叁"))
                                                 + QStringLiteral("</LIST></Contents>"),
                                             key));
    {
        auto dialog = OpenedPanel();
        Command(*dialog, CMD_ENCIPHERED_IMPORT);
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("全部导入成功完成")});
    const QMap<QString, QStringList> rows = Rows(second, QStringLiteral("客户档案"));
    EXPECT_EQ(rows.keys(), (QStringList{"D1", "D2", "D3"}));
    EXPECT_EQ(rows.value(QStringLiteral("D1")).value(1), QStringLiteral("名称=再"));
    EXPECT_EQ(rows.value(QStringLiteral("D2")).value(2), QStringLiteral("资料=") + large);
    EXPECT_EQ(rows.value(QStringLiteral("D3")).value(1), QStringLiteral("名称=叁"));
}

// A file from SQLite names a column by its whole name; PostgreSQL keeps its
// first 63 bytes. The import writes the value into that column, never leaves it
// out.
TEST_P(TransferTest, AColumnNameTheEngineCutsIsImported)
{
    ASSERT_NO_FATAL_FAILURE(CreateSecondDatabase());
    const QString column = QStringLiteral("备注").repeated(11);
    ASSERT_TRUE(second.Execute(onPostgres() ? QStringLiteral("create table 客户档案(ID serial primary key,BID varchar(40),"
                                                             "%1 varchar(50),LastTime timestamp)").arg(column)
                                            : QStringLiteral("create table 客户档案(ID integer primary key autoincrement,"
                                                             "BID varchar(40),%1 varchar(50),LastTime datetime)").arg(column)))
        << qPrintable(second.GetLastErrorText());
    ExportKey key;
    QString error;
    ASSERT_TRUE(ReadExportKey(&key, &error));
    WriteFile(answer, EncipherExportDocument(QStringLiteral("<Contents><LIST Name=\"客户档案\"><FIELD><COL TYPE=\"202\">BID"
                                                            "</COL><COL TYPE=\"202\">%1</COL></FIELD>"
                                                            "<ROW><BID>E1</BID><%1>长名</%1></ROW></LIST></Contents>")
                                                 .arg(column),
                                             key));
    {
        auto dialog = OpenedPanel();
        Command(*dialog, CMD_ENCIPHERED_IMPORT);
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("全部导入成功完成")});
    CADORecordset rs(second);
    ASSERT_TRUE(rs.OpenQuery(QStringLiteral("select %1 from 客户档案 where BID='E1'").arg(column)))
        << qPrintable(rs.GetLastErrorText());
    ASSERT_FALSE(rs.IsEof());
    QString value;
    rs.GetFieldString(0, value);
    EXPECT_EQ(value, QStringLiteral("长名"));
}

// A table may hold a BID more than once: a row of the file updates the first
// of them, as filtering the table by the BID finds it, and leaves the others.
TEST_P(TransferTest, ARepeatedBidInTheTableUpdatesItsFirstRow)
{
    ASSERT_NO_FATAL_FAILURE(CreateSecondDatabase());
    ASSERT_TRUE(second.Execute(QStringLiteral("insert into 往来单位(BID,名称,电话,LastTime) values"
                                              "('C7','先','1','2020-01-01 00:00:00'),('C7','后','2','2020-01-01 00:00:00')")));
    ExportKey key;
    QString error;
    ASSERT_TRUE(ReadExportKey(&key, &error));
    WriteFile(answer, EncipherExportDocument(QStringLiteral("<Contents><LIST Name=\"往来单位\"><FIELD><COL TYPE=\"202\">BID"
                                                            "</COL><COL TYPE=\"202\">名称</COL></FIELD><ROW><BID>C7</BID>"
                                                            "<名称>新</名称></ROW></LIST></Contents>"),
                                             key));
    {
        auto dialog = OpenedPanel();
        Command(*dialog, CMD_ENCIPHERED_IMPORT);
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("全部导入成功完成")});
    CADORecordset rs(second);
    ASSERT_TRUE(rs.OpenQuery(QStringLiteral("select 名称,电话 from 往来单位 where BID='C7' order by ID")));
    QStringList rows;
    for (rs.MoveFirst(); !rs.IsEof(); rs.MoveNext())
        rows << rs.GetFieldTextAt(0, 6, 1) + u':' + rs.GetFieldTextAt(1, 6, 1);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("新:1"), QStringLiteral("后:2")}));
}

// A table without a primary key: a row of the file finds the row it changes by
// its BID, whatever form the engine gives back its other values in (a date
// written without its time, a time with microseconds); a row the file added is
// found by its BID when a later row of the file changes it again.
TEST_P(TransferTest, RowsOfATableWithoutAKeyAreFoundByTheirBid)
{
    ASSERT_NO_FATAL_FAILURE(CreateSecondDatabase());
    ASSERT_TRUE(second.Execute(QStringLiteral("drop table 往来单位"))) << qPrintable(second.GetLastErrorText());
    ASSERT_TRUE(second.Execute(onPostgres()
                                   ? QStringLiteral("create table 往来单位(BID varchar(40),名称 varchar(10),电话 varchar(30),"
                                                    "LastTime timestamp default clock_timestamp())")
                                   : QStringLiteral("create table 往来单位(BID varchar(40),名称 varchar(10),电话 varchar(30),"
                                                    "LastTime datetime)")))
        << qPrintable(second.GetLastErrorText());
    ASSERT_TRUE(second.Execute(onPostgres() ? QStringLiteral("insert into 往来单位(BID,名称,电话) values('C7','旧','1')")
                                            : QStringLiteral("insert into 往来单位 values('C7','旧','1','2020-01-01')")));
    ExportKey key;
    QString error;
    ASSERT_TRUE(ReadExportKey(&key, &error));
    WriteFile(answer, EncipherExportDocument(QStringLiteral("<Contents><LIST Name=\"往来单位\"><FIELD><COL TYPE=\"202\">BID"
                                                            "</COL><COL TYPE=\"202\">名称</COL></FIELD>"
                                                            "<ROW><BID>C7</BID><名称>新</名称></ROW>"
                                                            "<ROW><BID>C8</BID><名称>加</名称></ROW>"
                                                            "<ROW><BID>C8</BID><名称>再</名称></ROW></LIST></Contents>"),
                                             key));
    {
        auto dialog = OpenedPanel();
        Command(*dialog, CMD_ENCIPHERED_IMPORT);
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("全部导入成功完成")});
    CADORecordset rs(second);
    ASSERT_TRUE(rs.OpenQuery(QStringLiteral("select BID,名称,电话 from 往来单位 order by BID")));
    QStringList rows;
    for (rs.MoveFirst(); !rs.IsEof(); rs.MoveNext())
        rows << rs.GetFieldTextAt(0, 6, 1) + u':' + rs.GetFieldTextAt(1, 6, 1) + u':' + rs.GetFieldTextAt(2, 6, 1);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("C7:新:1"), QStringLiteral("C8:再:")}));
}

TEST_P(TransferTest, RightsTableNamesAndTheKeySettingAreObeyed)
{
    // Names that are no business table of the panel stop the export; no file.
    for (const QString &value : {QStringLiteral("2024-01-01@订货;UserList"), QStringLiteral("2024-01-01@订货;x;drop table 订货"),
                                 QStringLiteral("2024-01-01@不存在")}) {
        boxes.clear();
        auto dialog = OpenedPanel();
        Command(*dialog, CMD_ENCIPHERED_EXPORT, value);
        ASSERT_EQ(boxes.count(), 1);
        EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("导出失败:"))) << qPrintable(boxes.texts()[0]);
        EXPECT_FALSE(QFile::exists(answer)) << qPrintable(value);
    }
    // A time limit that reads as no date refuses the export: nothing of it
    // reaches the statement.
    boxes.clear();
    {
        auto dialog = OpenedPanel();
        Command(*dialog, CMD_ENCIPHERED_EXPORT, QStringLiteral("2099' or '1'='1@订货"));
    }
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("导出失败:导出时间2099' or '1'='1不是日期")))
        << qPrintable(boxes.texts()[0]);
    EXPECT_FALSE(QFile::exists(answer));

    boxes.clear();
    Export();
    ASSERT_NO_FATAL_FAILURE(CreateSecondDatabase());
    const QStringList before = Snapshot();
    // A read-only panel that may not add imports nothing.
    {
        auto dialog = OpenedPanel();
        dialog->ROnly = 1;
        dialog->NoAdd = 1;
        Command(*dialog, CMD_ENCIPHERED_IMPORT);
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("导入失败:您的权限不允许修改数据\n数据未做任何改变。")});
    EXPECT_EQ(Snapshot(), before);
    // Without adding, only the company both databases have is updated.
    boxes.clear();
    {
        auto dialog = OpenedPanel();
        dialog->NoAdd = 1;
        Command(*dialog, CMD_ENCIPHERED_IMPORT);
    }
    // The rows left out, each with its place in its table's list (the engine
    // gives the orders in an order of its own) and the reason.
    const auto leftOut = [&] {
        EXPECT_EQ(boxes.count(), 1);
        QStringList lines = boxes.texts().value(0).split(u'\n');
        std::sort(lines.begin() + 1, lines.end());
        return lines;
    };
    const QString orderAt = QStringLiteral("订货第%1条(BID=O%2):您的权限不允许增加");
    const QStringList firstLines = leftOut();
    ASSERT_EQ(firstLines.size(), 4) << qPrintable(firstLines.join(u'|'));
    EXPECT_EQ(firstLines[0], QStringLiteral("导入完成。成功导入1条,应导入4条。未导入的记录:"));
    EXPECT_EQ(firstLines[1], QStringLiteral("往来单位第2条(BID=C2):您的权限不允许增加"));
    EXPECT_TRUE((firstLines.mid(2) == QStringList{orderAt.arg(1).arg(1), orderAt.arg(2).arg(2)})
                || (firstLines.mid(2) == QStringList{orderAt.arg(1).arg(2), orderAt.arg(2).arg(1)}))
        << qPrintable(firstLines.join(u'|'));
    EXPECT_EQ(Rows(second, QStringLiteral("往来单位")).value(QStringLiteral("C1")).value(1), QStringLiteral("名称=华北贸易"));
    EXPECT_EQ(Rows(second, QStringLiteral("订货")).size(), 1);
    // A read-only panel that may add takes the new rows and leaves the stored one.
    ASSERT_TRUE(second.Execute(QStringLiteral("update 往来单位 set 名称='旧名' where BID='C1'")));
    const qsizetype stored = Rows(second, QStringLiteral("往来单位")).size() + Rows(second, QStringLiteral("订货")).size();
    boxes.clear();
    {
        auto dialog = OpenedPanel();
        dialog->ROnly = 1;
        Command(*dialog, CMD_ENCIPHERED_IMPORT);
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("导入完成。成功导入3条,应导入4条。未导入的记录:\n"
                                                        "往来单位第1条(BID=C1):您的权限不允许修改数据")});
    EXPECT_EQ(Rows(second, QStringLiteral("往来单位")).value(QStringLiteral("C1")).value(1), QStringLiteral("名称=旧名"));
    EXPECT_EQ(Rows(second, QStringLiteral("往来单位")).size() + Rows(second, QStringLiteral("订货")).size(), stored + 3);

    // Under another key the file is foreign; a key that is no key stops both.
    ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("ExportKey"), QStringLiteral("0123456789ABCDEF")));
    boxes.clear();
    {
        auto dialog = OpenedPanel();
        Command(*dialog, CMD_ENCIPHERED_IMPORT);
    }
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("导入失败:文件已损坏")));
    ASSERT_TRUE(WriteIniString(QStringLiteral("BaseSet"), QStringLiteral("ExportKey"), QStringLiteral("12345")));
    boxes.clear();
    {
        auto dialog = OpenedPanel();
        Command(*dialog, CMD_ENCIPHERED_EXPORT, kValue);
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("导出失败:设置ExportKey应为16位十六进制数")});
    // A cancelled dialog does nothing at all.
    answer.clear();
    boxes.clear();
    {
        auto dialog = OpenedPanel();
        Command(*dialog, CMD_ENCIPHERED_IMPORT);
        Command(*dialog, CMD_ENCIPHERED_EXPORT, kValue);
    }
    EXPECT_EQ(boxes.count(), 0);
}

// Texts go into the file in code page 936 as their characters convert there. A
// text with a character that code page lacks (the text of bytes that are no
// UTF-8 too) refuses the whole export, naming the table, the column and the
// character: a "?" in its place would come back into the row at the import.
TEST_P(TransferTest, TextsAreWrittenAsTheirCharactersConvertOrRefuseTheExport)
{
    const auto gbk = [](const QString &text) { return platform::toCodePage936(text); };
    const struct {
        const char *bid;
        QString stored; // SQL
        QByteArray element;
        bool sqliteOnly = false;
    } written[] = {
        {"T1", QStringLiteral("'加急 <A&B> >'"), gbk(QStringLiteral("<备注>加急 &lt;A&amp;B&gt; &gt;</备注>"))},
        {"T2", QStringLiteral("'z€ü'"), gbk(QStringLiteral("<备注>z")) + "\x80" + gbk(QStringLiteral("ü</备注>"))},
        {"T3", QStringLiteral("''"), gbk(QStringLiteral("<备注/>"))},
        // A byte order mark before the text is no character of it, as the
        // program reads the text everywhere.
        {"T4", QStringLiteral("cast(x'EFBBBF41E4B8AD' as text)"), gbk(QStringLiteral("<备注>A中</备注>")), true},
    };
    for (const auto &c : written)
        if (!c.sqliteOnly || !onPostgres())
            exec(QStringLiteral("insert into 订货(BID,备注,LastTime) values('%1',%2,'2024-04-01 00:00:00')")
                     .arg(QLatin1String(c.bid), c.stored));
    QByteArray plain;
    QString error;
    ASSERT_TRUE(BuildExportBytes(db, ParseExportValue(QStringLiteral("2024-01-01@订货")), QString(), &plain, &error))
        << qPrintable(error);
    for (const auto &c : written) {
        if (c.sqliteOnly && onPostgres())
            continue;
        SCOPED_TRACE(c.bid);
        const qsizetype row = plain.indexOf(QByteArray("<BID>") + c.bid + "</BID>");
        ASSERT_GE(row, 0);
        EXPECT_TRUE(plain.mid(row, plain.indexOf("</ROW>", row) - row).contains(c.element));
    }

    const struct {
        QString stored; // SQL
        QString named;  // the character as the refusal names it
        bool sqliteOnly = false;
    } refused[] = {
        {QStringLiteral("'x한y😀z Größe ø'"), QStringLiteral("\"한\"(U+D55C)")},
        {QStringLiteral("'a😀'"), QStringLiteral("\"😀\"(U+1F600)")},
        {QStringLiteral("'Größe'"), QStringLiteral("\"ö\"(U+00F6)")},
        // Bytes that are no UTF-8 read as U+FFFD, which code page 936 lacks.
        {QStringLiteral("cast(x'61C0AF263C62' as text)"), QStringLiteral("(U+FFFD)"), true},
    };
    for (const auto &c : refused) {
        if (c.sqliteOnly && onPostgres())
            continue;
        SCOPED_TRACE(qPrintable(c.stored));
        exec(QStringLiteral("delete from 订货 where BID='R1'"));
        exec(QStringLiteral("insert into 订货(BID,备注,LastTime) values('R1',%1,'2024-04-01 00:00:00')").arg(c.stored));
        plain.clear();
        error.clear();
        EXPECT_FALSE(BuildExportBytes(db, ParseExportValue(QStringLiteral("2024-01-01@订货")), QString(), &plain, &error));
        EXPECT_TRUE(error.contains(QStringLiteral("订货")) && error.contains(QStringLiteral("备注"))
                    && error.contains(c.named))
            << qPrintable(error);
    }

    // Through the panel's command: the export says why and writes no file.
    exec(QStringLiteral("delete from 订货 where BID='R1'"));
    exec(QStringLiteral("insert into 订货(BID,备注,LastTime) values('R1','x한y😀z Größe ø','2024-04-01 00:00:00')"));
    auto dialog = OpenedPanel();
    boxes.clear();
    Command(*dialog, CMD_ENCIPHERED_EXPORT, kValue);
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("导出失败:"))) << qPrintable(boxes.last().text);
    EXPECT_TRUE(boxes.last().text.contains(QStringLiteral("\"한\"(U+D55C)"))) << qPrintable(boxes.last().text);
    EXPECT_FALSE(QFile::exists(answer));
}

// The time limit compares as a time on every engine, however the date is typed;
// an empty one takes every row that has a time.
TEST_P(TransferTest, TheTimeLimitComparesAsATimeHoweverItIsTyped)
{
    const auto exported = [&](const QString &limit) {
        QByteArray plain;
        QString error;
        EXPECT_TRUE(BuildExportBytes(db, ParseExportValue(limit + QStringLiteral("@订货")), QString(), &plain, &error))
            << qPrintable(limit) << ": " << qPrintable(error);
        QStringList bids;
        const QString document = platform::fromCodePage936(plain);
        for (const auto &match : QRegularExpression(QStringLiteral("<BID>([^<]+)</BID>")).globalMatch(document))
            bids << match.captured(1);
        bids.sort();
        return bids;
    };
    for (const char *limit : {"2024-01-01", "2024-1-1", "2024/01/01", " 2024/1/1 00:00:00 "})
        EXPECT_EQ(exported(QString::fromUtf8(limit)), (QStringList{"O1", "O2"})) << limit;
    EXPECT_EQ(exported(QStringLiteral("2024-3-1 9:00:00")), QStringList{"O1"});
    EXPECT_EQ(exported(QStringLiteral("2024/03/01 09:00:01")), QStringList());
    EXPECT_EQ(exported(QString()), (QStringList{"O0", "O1", "O2"}));

    QByteArray plain;
    QString error;
    for (const char *limit : {"2024-13-01", "昨天", "2024-01-01' or '1'='1"}) {
        EXPECT_FALSE(BuildExportBytes(db, ParseExportValue(QString::fromUtf8(limit) + QStringLiteral("@订货")), QString(),
                                      &plain, &error))
            << limit;
        EXPECT_TRUE(error.startsWith(QStringLiteral("导出时间"))) << qPrintable(error);
    }
}

// A row whose BID is null travels marked as such and is added as a row of its
// own: it never writes over a stored row without a BID (nor folds into another
// such row of the file), also from an older file that wrote it "<BID/>".
TEST_P(TransferTest, RowsWithoutABidAreAddedAndWriteOverNoRow)
{
    exec(QStringLiteral("insert into 订货(BID,品名,数量,LastTime) values(NULL,'无号甲',5,'2024-06-01 00:00:00'),"
                        "(NULL,'无号乙',6,'2024-06-02 00:00:00')"));
    const QByteArray file = Export();
    ExportKey key;
    QString error, document;
    ASSERT_TRUE(ReadExportKey(&key, &error));
    ASSERT_TRUE(DecipherExportFile(file, key, &document, &error)) << qPrintable(error);
    EXPECT_EQ(document.count(QStringLiteral("<BID NULL=\"1\"/>")), 2);

    ASSERT_NO_FATAL_FAILURE(CreateSecondDatabase());
    ASSERT_TRUE(second.Execute(QStringLiteral("insert into 订货(BID,品名,数量,LastTime) values"
                                              "(NULL,'别人的',1,'2020-01-01 00:00:00'),('','空号',2,'2020-01-01 00:00:00')")));
    const auto withoutBid = [&] {
        CADORecordset rs(second);
        EXPECT_TRUE(rs.OpenQuery(QStringLiteral("select BID,品名,数量 from 订货 where BID is null or BID='' order by 品名")));
        QStringList rows;
        for (rs.MoveFirst(); rs.IsOpen() && !rs.IsEof(); rs.MoveNext())
            rows << (rs.IsFieldNull(0) ? QStringLiteral("null") : QStringLiteral("'") + rs.GetFieldTextAt(0, 6, 1) + u'\'')
                        + u':' + rs.GetFieldTextAt(1, 6, 1) + u':' + rs.GetFieldTextAt(2, 6, 1);
        rows.sort();
        return rows;
    };
    {
        auto dialog = OpenedPanel();
        Command(*dialog, CMD_ENCIPHERED_IMPORT);
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("全部导入成功完成")});
    EXPECT_EQ(withoutBid(), (QStringList{"'':空号:2", "null:别人的:1", "null:无号乙:6", "null:无号甲:5"}));

    // An older file's "<BID/>" rows: added, each on its own.
    boxes.clear();
    WriteFile(answer, EncipherExportDocument(QStringLiteral("<Contents><LIST Name=\"订货\"><FIELD><COL TYPE=\"202\">BID"
                                                            "</COL><COL TYPE=\"202\">品名</COL></FIELD>"
                                                            "<ROW><BID/><品名>旧文件一</品名></ROW>"
                                                            "<ROW><BID></BID><品名>旧文件二</品名></ROW></LIST></Contents>"),
                                             key));
    {
        auto dialog = OpenedPanel();
        Command(*dialog, CMD_ENCIPHERED_IMPORT);
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("全部导入成功完成")});
    EXPECT_EQ(withoutBid(), (QStringList{"'':空号:2", "null:别人的:1", "null:无号乙:6", "null:无号甲:5",
                                         "null:旧文件一:0", "null:旧文件二:0"}));
}

// A row without a BID meets a target whose BID may not be null: the import is
// refused in the database's words and leaves the target as it was.
TEST_P(TransferTest, ARowWithoutABidIntoABidThatMayNotBeNullRefusesTheImport)
{
    exec(QStringLiteral("insert into 订货(BID,品名,数量,LastTime) values(NULL,'无号',5,'2024-06-01 00:00:00')"));
    const QByteArray file = Export();
    ASSERT_FALSE(file.isEmpty());
    ASSERT_NO_FATAL_FAILURE(CreateSecondDatabase());
    ASSERT_TRUE(second.Execute(onPostgres() ? QStringLiteral("alter table 订货 alter column BID set not null")
                                            : QStringLiteral("create trigger 订货无号 before insert on 订货 when new.BID "
                                                             "is null begin select raise(abort, 'NOT NULL constraint "
                                                             "failed: 订货.BID'); end")))
        << qPrintable(second.GetLastErrorText());
    const QStringList before = Snapshot();
    boxes.clear();
    {
        auto dialog = OpenedPanel();
        Command(*dialog, CMD_ENCIPHERED_IMPORT);
    }
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_NE(boxes.texts()[0], QStringLiteral("全部导入成功完成"));
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("订货"))) << qPrintable(boxes.texts()[0]);
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("BID"), Qt::CaseInsensitive)) << qPrintable(boxes.texts()[0]);
    EXPECT_EQ(Snapshot(), before);
}

// The export refuses a file larger than its own import reads, rather than say
// it is done.
TEST_P(TransferTest, AnExportLargerThanTheImportReadsIsRefused)
{
    EXPECT_EQ(ParseExportValue(kValue).MaxFileSize, kMaxExportFileSize);
    ExportRequest request = ParseExportValue(QStringLiteral("2024-01-01@订货"));
    QByteArray plain;
    QString error;
    ASSERT_TRUE(BuildExportBytes(db, request, QString(), &plain, &error)) << qPrintable(error);
    const qint64 size = plain.size();
    request.MaxFileSize = size;
    EXPECT_TRUE(BuildExportBytes(db, request, QString(), &plain, &error)) << qPrintable(error);
    request.MaxFileSize = size - 1;
    plain.clear();
    EXPECT_FALSE(BuildExportBytes(db, request, QString(), &plain, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("导入不能读取"))) << qPrintable(error);
    EXPECT_TRUE(plain.isEmpty());
}

// An export file the disk cannot take whole is refused in the system's words and
// leaves nothing: never "导出完成" over a file cut short.
TEST_P(TransferTest, AnExportTheDiskCannotTakeWholeIsRefusedAndLeavesNoFile)
{
    FullFolder full;
    VESK_REQUIRE_FULL_FOLDER(full);
    QStringList rows;
    for (int i = 0; i < 100; ++i)
        rows << QStringLiteral("('D%1','公司%1','010-%1','2024-06-01 00:00:00')").arg(i);
    exec(QStringLiteral("insert into 往来单位(BID,名称,电话,LastTime) values") + rows.join(u','));
    QDir().mkpath(full.file(QStringLiteral("UserData")));
    ASSERT_TRUE(full.Fill(4096));
    answer = full.file(QStringLiteral("批次.zb"));
    {
        auto dialog = OpenedPanel();
        Command(*dialog, CMD_ENCIPHERED_EXPORT, QStringLiteral("2024-01-01@往来单位"));
    }
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("导出失败:无法写入文件%1(No space left on device)")
                                             .arg(QDir::toNativeSeparators(answer))});
    EXPECT_EQ(full.entries(), QStringList());
}

// An import the panel's rights and the file's rows cut short names each row left
// out and why, and what a second import of the file would add again: it never
// advises one, which would add the rows without a BID twice and still leave the
// others out.
TEST_P(TransferTest, AnImportThatLeavesRowsOutNamesThemAndAdvisesNoRepeat)
{
    exec(QStringLiteral("create table 流水(ID integer primary key,名称 varchar(20))"));
    QString rows;
    for (int i = 1; i <= 21; ++i)
        rows += QStringLiteral("<ROW><名称>流水%1</名称></ROW>").arg(i);
    ExportKey key;
    QString error;
    ASSERT_TRUE(ReadExportKey(&key, &error));
    WriteFile(answer,
              EncipherExportDocument(QStringLiteral("<Contents><LIST Name=\"往来单位\"><FIELD><COL TYPE=\"202\">BID</COL>"
                                                    "<COL TYPE=\"202\">名称</COL></FIELD>"
                                                    "<ROW><BID>C1</BID><名称>改名</名称></ROW>"
                                                    "<ROW><名称>无号</名称></ROW>"
                                                    "<ROW><BID NULL=\"1\"/><名称>空号</名称></ROW>"
                                                    "<ROW><BID>C5</BID><名称>新公司</名称></ROW></LIST>"
                                                    "<LIST Name=\"流水\"><FIELD><COL TYPE=\"202\">名称</COL></FIELD>")
                                         + rows + QStringLiteral("</LIST></Contents>"),
                                     key));
    {
        auto dialog = OpenedPanel();
        dialog->ROnly = 1;
        Command(*dialog, CMD_ENCIPHERED_IMPORT);
    }
    QStringList expected{QStringLiteral("导入完成。成功导入2条,应导入25条。未导入的记录:"),
                         QStringLiteral("往来单位第1条(BID=C1):您的权限不允许修改数据"),
                         QStringLiteral("往来单位第2条:记录没有BID,无法对应")};
    for (int i = 1; i <= 18; ++i)
        expected << QStringLiteral("流水第%1条:表中没有BID列,记录无法对应").arg(i);
    expected << QStringLiteral("……另有3条未导入")
             << QStringLiteral("没有BID的1条记录已作为新记录增加,再次导入本文件会再次增加它们。");
    ASSERT_EQ(boxes.count(), 1);
    EXPECT_EQ(boxes.texts()[0].split(u'\n'), expected);
    EXPECT_EQ(Rows(db, QStringLiteral("往来单位")).value(QStringLiteral("C1")).value(1), QStringLiteral("名称=华北贸易"));
    EXPECT_EQ(Rows(db, QStringLiteral("往来单位")).value(QStringLiteral("C5")).value(1), QStringLiteral("名称=新公司"));
    EXPECT_EQ(Rows(db, QStringLiteral("流水")).size(), 0);
}

VESK_DATABASE_TEST_SUITE(TransferTest);

TEST(EncipheredFileTest, WholeBlocksAreEncipheredAndTheRestStaysPlain)
{
    ExportKey key{0x13, 0x34, 0x57, 0x79, 0x9B, 0xBC, 0xDF, 0xF1};
    const DesSchedule schedule = DesKeySchedule(key.data(), DesEncrypt);
    // 35 characters and the two zero bytes: four blocks and five plain bytes; 38
    // characters: five blocks.
    for (auto [characters, blocks] : {std::pair{35, 4}, {38, 5}, {6, 1}, {5, 0}}) {
        const QString text(characters, u'a');
        QByteArray plain = text.toLatin1();
        plain.append(2, '\0');
        const QByteArray file = EncipherExportDocument(text, key);
        ASSERT_EQ(file.size(), characters + 2);
        QByteArray expected = plain;
        auto *data = reinterpret_cast<std::uint8_t *>(expected.data());
        DesEcb(std::size_t(blocks), data, schedule, data);
        EXPECT_EQ(file, expected) << characters;
        EXPECT_EQ(file.mid(blocks * 8), plain.mid(blocks * 8)) << characters;
    }
    // A file without a digest, as other installations write it, reads; so does an
    // export of no rows.
    QString document, error;
    const QString peer = QStringLiteral("<Contents><LIST Name=\"订货\"><FIELD><COL TYPE=\"202\">BID</COL></FIELD>"
                                        "<ROW><BID>汉字</BID></ROW></LIST></Contents>");
    ASSERT_TRUE(DecipherExportFile(EncipherExportDocument(peer, key), key, &document, &error)) << qPrintable(error);
    EXPECT_EQ(document, peer);
    EXPECT_EQ(ParseExportValue(QStringLiteral("2024-01-01@订货;;往来单位;")).Tables,
              (QStringList{QStringLiteral("订货"), QStringLiteral("往来单位")}));
    // A root naming a digest it does not carry in our form is refused.
    EXPECT_FALSE(DecipherExportFile(EncipherExportDocument(QStringLiteral("<Contents Digest='00'></Contents>"), key), key,
                                    &document, &error));
}

} // namespace
} // namespace vesk::test
