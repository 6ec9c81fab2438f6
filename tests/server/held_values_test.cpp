// A value read from the database or typed by the user keeps its exact value
// wherever it is used again, through the real application server on both
// engines, and takes its form from its reader: a statement, a query condition,
// a calculation and a relation take the engine's exact form (a null as NULL,
// also inside quotes), a message and a script condition the form the row shows.
// Keys are read, compared and written by their digits.
#include "../data/sms_fixture.h"
#include "server_fixture.h"

#include "core/request_command.h"
#include "core/send_data.h"
#include "core/sql_literal.h"
#include "core/xml_doc.h"
#include "platform/db/ado_types.h"

#include <QStringList>

namespace vesk::test {
namespace {

// One column of each kind, with the value typed into it and the form a person
// reads of it; `sqliteShown` where SQLite holds less than was typed (a decimal
// column keeps a double there).
struct Kind {
    const char *column;
    const char *sqliteType;
    const char *postgresType;
    const char *typed;
    const char *shown;
    const char *sqliteShown = nullptr;
};
const Kind kKinds[] = {
    {"I", "int", "int", "42", "42"},
    {"B", "bigint", "bigint", "9007199254740993", "9007199254740993"},
    {"N", "numeric(30,10)", "numeric(30,10)", "123456789.1234567891", "123456789.1234567891", "123456789.12345679"},
    {"BigN", "numeric(20,0)", "numeric(20,0)", "1234567890123456789", "1234567890123456789"},
    {"R", "double", "double precision", "0.1234567", "0.1234567"},
    {"S", "single", "real", "19.99", "19.99"},
    {"M", "money", "money", "1500.5", "1500.5"},
    {"D", "date", "date", "2013-03-05", "2013-03-05"},
    {"T", "time", "time", "10:30:00", "10:30:00"},
    {"TS", "datetime", "timestamp", "2013-03-05 10:30:00", "2013-03-05 10:30:00"},
    {"F", "bit", "boolean", "1", "-1"},
    {"Txt", "varchar(40)", "varchar(40)", "a  b", "a  b"},
    {"C", "char(6)", "char(6)", "AB", "AB"},
    {"Nul", "date", "date", "", ""},
};

class HeldValuesTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        QStringList columns;
        QStringList lineColumns;
        for (const Kind &kind : kKinds) {
            const QString type = QString::fromUtf8(onPostgres() ? kind.postgresType : kind.sqliteType);
            columns << QStringLiteral("%1 %2").arg(kind.column, type);
            // A line relates to the master's char(6) code by a varchar.
            lineColumns << QStringLiteral("%1 %2").arg(kind.column, QLatin1String(kind.column) == QLatin1String("C")
                                                                       ? QStringLiteral("varchar(6)")
                                                                       : type);
        }
        exec(QStringLiteral("create table kinds(ID integer primary key, %1, Phone varchar(20))\r\ngo\r\n"
                            "create table copies(ID int, %1)\r\ngo\r\n"
                            "create table lines(ID integer primary key, %2, Note varchar(20))\r\ngo\r\n"
                            "create table codes(Code varchar(6))\r\ngo\r\ninsert into codes values('AB')\r\ngo\r\n"
                            "insert into copies(ID) values(0)\r\ngo\r\n"
                            "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(12,0,'judged',1,1)\r\ngo\r\n"
                            "insert into model(ID,ParentID,NodeName,NodeType,ShowType) values(15,0,'scripted',1,1)")
                 .arg(columns.join(u','), lineColumns.join(u',')));
        startServer();
    }

    bool onPostgres() const { return GetParam() == platform::db::Engine::Postgres; }

    QString shown(const Kind &kind) const
    {
        return QString::fromUtf8(!onPostgres() && kind.sqliteShown ? kind.sqliteShown : kind.shown);
    }

    // "?I/?B/..." of every kind, and what a person reads of it.
    static QString words(const QString &marker)
    {
        QStringList out;
        for (const Kind &kind : kKinds)
            out << marker + QString::fromUtf8(kind.column);
        return out.join(u'/') + u'/';
    }
    QString shownRow() const
    {
        QStringList out;
        for (const Kind &kind : kKinds)
            out << shown(kind);
        return out.join(u'/') + u'/';
    }

    // For each kind: whether the two rows hold the same value, compared by the engine.
    void expectSameValues(const QString &table, const QString &where, const char *what)
    {
        for (const Kind &kind : kKinds) {
            const QString column = QString::fromUtf8(kind.column);
            const QString same = column == QLatin1String("Nul")
                                     ? QStringLiteral("c.Nul is null")
                                     : QStringLiteral("c.%1=k.%1").arg(column);
            EXPECT_EQ(scalar(QStringLiteral("select count(*) from kinds k, %1 c where k.ID=1 and %2 and %3")
                                 .arg(table, where, same)),
                      QStringLiteral("1"))
                << what << ": " << kind.column;
        }
    }

    QString flag(int node) { return scalar(QStringLiteral("select FlowFlag from model where ID=%1").arg(node)); }
};
VESK_SERVER_TEST_SUITE(HeldValuesTest);

// One row of every kind through every reader: a copying trigger (a statement,
// the empty date in quotes reaching it as NULL), a query condition (the engine
// comparing), a message and a script condition (the form the row shows, also
// for the fields an update leaves as read), a calculation, the lines of a
// master-and-lines save and a Word nested grid (relations), and the grid's
// message per row, which words each value as the message after a write does.
TEST_P(HeldValuesTest, EveryKindReachesEveryReaderInItsForm)
{
    SmsServerScope sms;
    QStringList names, quoted;
    for (const Kind &kind : kKinds) {
        const QString column = QString::fromUtf8(kind.column);
        names << column;
        const bool number = QStringList{"I", "B", "N", "BigN", "R"}.contains(column);
        quoted << (number ? QStringLiteral("?") + column : QStringLiteral("'?%1'").arg(column));
    }
    QStringList shift;
    for (const QString &name : std::as_const(names))
        shift << name + u'=' + name;
    QStringList conditions{QStringLiteral("ID=?ID")};
    for (qsizetype i = 0; i + 1 < names.size(); ++i)
        conditions << names[i] + u'=' + quoted[i];
    QString script = QStringLiteral("?I == 42 && '?B' == '9007199254740993' && '?N' == '%1' && "
                                    "'?BigN' == '1234567890123456789' && ?R == 0.1234567 && ?S >= 19.99 && "
                                    "?S < 19.991 && ?M == 1500.5 && '?D' == '2013-03-05' && '?T' == '10:30:00' && "
                                    "'?TS' == '2013-03-05 10:30:00' && ?F == -1 && '?Txt' == 'a  b' && '?C' == 'AB' && "
                                    "'?Nul' == ''")
                         .arg(shown(kKinds[2]));
    for (const int moment : {5, 6}) {
        exec(QStringLiteral("insert into Msg(ID,CtrlName,STime,PhoneField,Content) values(7,'kindsForm',%1,'Phone',%2)")
                 .arg(moment)
                 .arg(SqlQuoted(words(QStringLiteral("?")))));
        exec(QStringLiteral("insert into WorkFlow(ID,CtrlName,STime,Engine,TouchCon,Flow) values(7,'kindsForm',%1,1,%2,"
                            "'<F><ITEM ConVal=\"1\" SwitchNode=\"12\">judged</ITEM></F>')")
                 .arg(moment)
                 .arg(SqlQuoted(QStringLiteral("select count(*) from kinds where %1 and Nul is null and '?Nul' is null "
                                               "and exists(select 1 from codes where Code='?C')")
                                    .arg(conditions.join(QStringLiteral(" and "))))));
        exec(QStringLiteral("insert into WorkFlow(ID,CtrlName,STime,Engine,TouchCon,Flow) values(7,'kindsForm',%1,0,%2,"
                            "'<F><ITEM ConVal=\"-1\" SwitchNode=\"15\">scripted</ITEM></F>')")
                 .arg(moment)
                 .arg(SqlQuoted(script)));
    }
    exec(QStringLiteral("insert into TheTrigger(ID,CtrlName,STime,SQLText) values(7,'kindsForm',5,%1)")
             .arg(SqlQuoted(QStringLiteral("insert into copies(ID,%1) values(?ID,%2)")
                                .arg(names.join(u','), quoted.join(u',')))));
    exec(QStringLiteral("insert into SQLCal(ID,CtrlName,Name,STime,Command,Shift,Result) values(7,'kindsForm','c',6,%1,%2,"
                        "'copiesRow')")
             .arg(SqlQuoted(QStringLiteral("select %1 from kinds where ID=?ID").arg(names.join(u','))),
                  SqlQuoted(shift.join(u';'))));
    ASSERT_NO_FATAL_FAILURE(logIn());

    // A row document; with `asRead` every item carries its value as read.
    const auto rowDocument = [](const QString &phone, const QString *readPhone) {
        CXmlDoc row;
        row.AddSiblingElement(QStringLiteral("Contents"));
        const auto item = [&row](const QString &key, const QString &value, const QString *asRead) {
            row.AddChildElement(QStringLiteral("ITEM"), value);
            row.SetChildAttribute(QStringLiteral("KEY"), key);
            if (asRead)
                row.SetChildAttribute(QStringLiteral("OLD"), *asRead);
        };
        if (!readPhone)
            item(QStringLiteral("ID"), QStringLiteral("1"), nullptr);
        for (const Kind &kind : kKinds) {
            const QString value = QString::fromUtf8(kind.typed);
            item(QString::fromUtf8(kind.column), value, readPhone ? &value : nullptr);
        }
        item(QStringLiteral("Phone"), phone, readPhone);
        return row.GetDocText();
    };
    CSendData insert = request(RequestCommand::InsertRow);
    insert.TableName = QStringLiteral("kinds");
    insert.KeyField = QStringLiteral("ID");
    insert.Number1 = 7;
    insert.FileName = QStringLiteral("kindsForm");
    insert.XmlData = rowDocument(QStringLiteral("13800000001"), nullptr);
    insert.Text6 = QStringLiteral("copies"); // the calculation's receiving row
    insert.Text7 = QStringLiteral("ID");
    insert.Text8 = QStringLiteral("0");
    const auto inserted = submit(insert);
    ASSERT_TRUE(inserted);
    ASSERT_EQ(inserted->Status, 1) << qPrintable(inserted->Message);

    // A statement and a calculation: the copies hold what the row holds.
    expectSameValues(QStringLiteral("copies"), QStringLiteral("c.ID=1"), "copied by a trigger");
    expectSameValues(QStringLiteral("copies"), QStringLiteral("c.ID=0"), "copied by a calculation");
    EXPECT_EQ(flag(12), QStringLiteral("judged"));
    EXPECT_EQ(flag(15), QStringLiteral("scripted"));
    const QString message = QStringLiteral("13800000001: ") + shownRow();
    EXPECT_EQ(ReadOutbox(), QStringList{message});

    // An update that changes the number only: every other field goes as read
    // (as the panel sends it), so its rules take it as the row holds it.
    exec(QStringLiteral("update model set FlowFlag=null"));
    const QString oldPhone = QStringLiteral("13800000001");
    CSendData update = insert;
    update.Command = RequestCommand::UpdateRow;
    update.KeyValue = QStringLiteral("1");
    update.XmlData = rowDocument(QStringLiteral("13800000002"), &oldPhone);
    const auto updated = submit(update);
    ASSERT_TRUE(updated);
    ASSERT_EQ(updated->Status, 1) << qPrintable(updated->Message);
    EXPECT_EQ(flag(12), QStringLiteral("judged"));
    EXPECT_EQ(flag(15), QStringLiteral("scripted"));
    EXPECT_EQ(ReadOutbox(), QStringList({message, message}));

    // The grid's message per row words each value alike.
    CSendData perRow = request(RequestCommand::QueueMessagePerRow, QStringLiteral("select * from kinds"));
    perRow.KeyField = QStringLiteral("Phone@") + words(QStringLiteral("?"));
    perRow.IdentityFilled = true;
    const auto queued = submit(perRow);
    ASSERT_TRUE(queued);
    EXPECT_EQ(queued->Status, 1) << qPrintable(queued->Message);
    EXPECT_EQ(ReadOutbox().value(2), QStringLiteral("13800000002: ") + shownRow());

    // The lines of a master-and-lines save take the master's values exactly.
    CXmlDoc save;
    save.AddSiblingElement(QStringLiteral("SAVE"));
    save.AddChildElement(QStringLiteral("MAST"));
    save.SetChildAttribute(QStringLiteral("LIST"), QStringLiteral("kinds"));
    save.SetChildAttribute(QStringLiteral("KEYFIELD"), QStringLiteral("ID"));
    save.SetChildAttribute(QStringLiteral("KEYVALUE"), QStringLiteral("1"));
    save.AddChildElement(QStringLiteral("SUB"));
    save.EnterElement();
    save.AddChildElement(QStringLiteral("ITEM"));
    save.SetChildAttribute(QStringLiteral("LIST"), QStringLiteral("lines"));
    save.SetChildAttribute(QStringLiteral("RELATION"), shift.join(u';'));
    save.EnterElement();
    save.AddChildElement(QStringLiteral("ROW"));
    save.SetChildAttribute(QStringLiteral("STATUS"), QStringLiteral("2"));
    save.SetChildAttribute(QStringLiteral("KEYFIELD"), QStringLiteral("ID"));
    save.EnterElement();
    save.AddChildElement(QStringLiteral("ITEM"), QStringLiteral("7"));
    save.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("ID"));
    save.AddChildElement(QStringLiteral("ITEM"), QStringLiteral("line"));
    save.SetChildAttribute(QStringLiteral("KEY"), QStringLiteral("Note"));
    save.LeaveElement();
    save.LeaveElement();
    save.LeaveElement();
    CSendData masterAndLines = request(RequestCommand::SaveMasterDetail);
    masterAndLines.XmlData = save.GetDocText();
    const auto saved = submit(masterAndLines);
    ASSERT_TRUE(saved);
    ASSERT_EQ(saved->Status, 1) << qPrintable(saved->Message);
    expectSameValues(QStringLiteral("lines"), QStringLiteral("c.ID=7"), "a line of the master");
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from lines where C='AB'")), QStringLiteral("1"));

    // A Word nested grid finds the master's line by every relation.
    QStringList related;
    for (const QString &name : {"I", "B", "N", "BigN", "R", "S", "M", "D", "T", "TS", "F", "Txt", "C"})
        related << name + u'=' + name;
    CSendData word = request(RequestCommand::WordOutputData);
    word.TableName = QStringLiteral("<W><GRID FIELD=\"Phone\" CTRL=\"select * from kinds\">"
                                    "<GRID FIELD=\"Note\" CTRL=\"select * from lines\" Related=\"%1\"/></GRID></W>")
                         .arg(related.join(u';'));
    const auto nested = submit(word);
    ASSERT_TRUE(nested);
    ASSERT_EQ(nested->Status, 1) << qPrintable(nested->Message);
    EXPECT_EQ(nested->Text2.count(QStringLiteral("RCNT=\"1\"")), 2) << qPrintable(nested->Text2);
}

// A key beyond a double's 53 bits is read, compared and written by its digits:
// a client reads it whole, an update and a delete by it reach that row and not
// its neighbour, and a key the column cannot hold as sent is refused, never
// stored as another.
TEST_P(HeldValuesTest, AKeyBeyondADoubleReachesItsOwnRowOnly)
{
    exec(QStringLiteral("create table keyed(ID numeric(20,0) primary key, Name varchar(10))\r\ngo\r\n"
                        "insert into keyed values(1234567890123456768,'neighbour')\r\ngo\r\n"
                        "insert into keyed values(1234567890123456789,'own')"));
    ASSERT_NO_FATAL_FAILURE(logIn());
    const auto rows = submit(request(RequestCommand::Query, QStringLiteral("select ID from keyed where Name='own'")));
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->Status, 1) << qPrintable(rows->Message);
    CXmlDoc doc;
    ASSERT_TRUE(doc.SetDocText(rows->ResultXml) && doc.FindElement() && doc.FindChildElement(QStringLiteral("ROW")));
    doc.EnterElement();
    ASSERT_TRUE(doc.FindChildElement(QStringLiteral("ID")));
    const QString read = doc.GetChildText();
    EXPECT_EQ(read, QStringLiteral("1234567890123456789.000000"));

    // The key as a client sends it back.
    const QString key = SqlKeyLiteral(read, platform::db::ado::adNumeric);
    CSendData update = request(RequestCommand::UpdateRow);
    update.TableName = QStringLiteral("keyed");
    update.KeyField = QStringLiteral("ID");
    update.KeyValue = key;
    update.XmlData = QStringLiteral("<Contents><ITEM KEY=\"Name\" OLD=\"own\">changed</ITEM></Contents>");
    const auto updated = submit(update);
    ASSERT_TRUE(updated);
    ASSERT_EQ(updated->Status, 1) << qPrintable(updated->Message);
    EXPECT_EQ(updated->NewKey, QStringLiteral("1234567890123456789"));
    EXPECT_EQ(scalar(QStringLiteral("select Name from keyed where ID=1234567890123456768")), QStringLiteral("neighbour"));
    EXPECT_EQ(scalar(QStringLiteral("select Name from keyed where ID=1234567890123456789")), QStringLiteral("changed"));

    CSendData remove = update;
    remove.Command = RequestCommand::DeleteRow;
    remove.XmlData.clear();
    const auto deleted = submit(remove);
    ASSERT_TRUE(deleted);
    ASSERT_EQ(deleted->Status, 1) << qPrintable(deleted->Message);
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from keyed where ID=1234567890123456768")), QStringLiteral("1"));
    EXPECT_EQ(scalar(QStringLiteral("select count(*) from keyed")), QStringLiteral("1"));

    // A new row's key is stored as sent, or refused: PostgreSQL holds twenty
    // digits, SQLite only the real nearest them, which is another key.
    CSendData insert = request(RequestCommand::InsertRow);
    insert.TableName = QStringLiteral("keyed");
    insert.KeyField = QStringLiteral("ID");
    insert.XmlData = QStringLiteral("<Contents><ITEM KEY=\"ID\">99999999999999999999</ITEM>"
                                    "<ITEM KEY=\"Name\">far</ITEM></Contents>");
    const auto inserted = submit(insert);
    ASSERT_TRUE(inserted);
    if (onPostgres()) {
        EXPECT_EQ(inserted->Status, 1) << qPrintable(inserted->Message);
        EXPECT_EQ(inserted->NewKey, QStringLiteral("99999999999999999999"));
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from keyed where ID=99999999999999999999")), QStringLiteral("1"));
    } else {
        EXPECT_EQ(inserted->Status, 0) << qPrintable(inserted->NewKey);
        EXPECT_TRUE(inserted->Message.contains(QStringLiteral("99999999999999999999"))) << qPrintable(inserted->Message);
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from keyed where Name='far'")), QStringLiteral("0"));
    }
}

} // namespace
} // namespace vesk::test
